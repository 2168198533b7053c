/*
 * Seeds whole archives: an empty one, one for each of three packing kinds alone, and one of three
 * members that mixes kinds.
 */
#include "datakit/qk_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(archive) {
    using datakit::QkBlockKind;
    // 3000 equal bytes form one long run, while the ramp gives the Huffman seed varied values.
    const datakit::Bytes text(3000, 'a');
    const datakit::Bytes mixed = fuzzseeds::ramp(70, 60);
    return {
        {"empty", datakit::qk_archive({})},
        {"one_stored", datakit::qk_archive({{"a.dat", {1, 2, 3}, QkBlockKind::STORED}})},
        {"run_length", datakit::qk_archive({{"run.dat", text, QkBlockKind::RUN_LENGTH}})},
        {"huffman", datakit::qk_archive({{"huff.dat", mixed, QkBlockKind::HUFFMAN}})},
        {"three_members", datakit::qk_archive({{"x.pcx", text, QkBlockKind::BEST},
                                               {"y.pcx", mixed, QkBlockKind::BEST},
                                               {"z.pcx", {9}, QkBlockKind::STORED}})},
    };
}
