/*
 * Seeds sound files whose header and data agree or disagree in chosen ways.
 */
#include "datakit/sound_writer.h"
#include "make_fuzz_corpus/seeds.h"
#include "media/sound_manager.h"

KORVANE_FUZZ_SEEDS(dsf) {
    datakit::DsfFields mono;
    datakit::DsfFields stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.frequency = 11025;
    stereo8.format_rate = 44100;
    // The header claims 1000 bytes and the file carries 10, so a reader has to go by the smaller
    // count.
    datakit::DsfFields too_long;
    too_long.data_size = 1000;
    datakit::DsfFields empty;
    empty.data_size = 0;
    return {
        {"mono16", datakit::dsf(mono, datakit::tone16(22050, 440, 20))},
        {"stereo8", datakit::dsf(stereo8, datakit::Bytes(64, 0x80))},
        {"data_past_the_end", datakit::dsf(too_long, datakit::Bytes(10, 1))},
        {"no_data", datakit::dsf(empty, {})},
        {"header_only", datakit::dsf(mono, {})},
    };
}
