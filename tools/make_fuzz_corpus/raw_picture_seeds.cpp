/*
 * Collects a raw 16-bit picture, a palette file, an 8-bit PCX and a block of table bytes for the
 * raw_picture target.
 */
#include "datakit/pcx_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"
#include "media/palette.h"
#include "media/picture16.h"

KORVANE_FUZZ_SEEDS(raw_picture) {
    Picture16 pic;
    pic_create(&pic, 4, 3);
    // Runs from 0 to 11 * 0x0421 = 0x2D6B, so the values fit 16 bits.
    for (int i = 0; i < 12; ++i) pic.pixels[i] = static_cast<uint16_t>(0x0421 * i);
    Palette pal;
    pal_set(&pal, fuzzseeds::grey_palette().data());
    // This is 1,048,576 bytes; byte 37 becomes 259 - 256 = 3.
    std::vector<uint8_t> blend(16 * 256 * 256);
    for (size_t i = 0; i < blend.size(); ++i) blend[i] = static_cast<uint8_t>(i * 7);
    return {
        {"raw16", fuzzseeds::written_by([&](const char* p) { pic_save_raw16(&pic, p); })},
        {"palette_col", fuzzseeds::written_by([&](const char* p) { pal_save_col(&pal, p); })},
        {"pcx8", datakit::pcx8(4, 2, fuzzseeds::ramp(4, 2), fuzzseeds::grey_palette())},
        {"blend_tables", blend},
    };
}
