/*
 * Encodes small 8-bit and 24-bit PCX pictures for the pcx target; a 24-bit row takes three bytes a
 * pixel, so width 33 needs a ramp 99 wide.
 */
#include "datakit/pcx_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(pcx) {
    return {
        {"pcx8_small", datakit::pcx8(5, 3, fuzzseeds::ramp(5, 3), fuzzseeds::grey_palette())},
        {"pcx8_runs",
         datakit::pcx8(64, 4, std::vector<uint8_t>(256, 200), fuzzseeds::grey_palette())},
        {"pcx24_small", datakit::pcx24(3, 2, fuzzseeds::ramp(9, 2))},
        {"pcx24_wide", datakit::pcx24(33, 3, fuzzseeds::ramp(99, 3, 5))},
    };
}
