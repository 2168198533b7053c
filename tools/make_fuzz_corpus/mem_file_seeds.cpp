/*
 * Gives the mem_file target a hand-written byte sequence, the 256 values 0 to 255, and a single
 * byte.
 */
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(mem_file) {
    return {
        {"reads_and_seeks", {0, 10, 0, 1, 2, 0, 2, 0, 0, 3, 20, 0, 1, 250, 1, 0, 60, 0}},
        {"ramp", fuzzseeds::ramp(16, 16)},
        {"one_byte", {2}},
    };
}
