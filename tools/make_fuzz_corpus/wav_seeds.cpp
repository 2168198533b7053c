/*
 * Gives the wav target a 16-bit mono tone, the same file cut to half its bytes, 8-bit stereo at
 * the silent level 0x80, and a file without samples.
 */
#include "datakit/sound_writer.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(wav) {
    const datakit::Bytes mono = datakit::wav(22050, 1, 16, datakit::tone16(22050, 440, 20));
    datakit::Bytes cut = mono;
    cut.resize(cut.size() / 2);
    return {
        {"mono16", mono},
        {"stereo8", datakit::wav(11025, 2, 8, datakit::Bytes(64, 0x80))},
        {"cut_in_the_data", cut},
        {"no_samples", datakit::wav(8000, 1, 8, {})},
    };
}
