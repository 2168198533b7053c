/*
 * Packs an 8-bit and a 16-bit picture, saves both through the game's writers and returns the file
 * bytes for the run_pack target.
 */
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"
#include "media/picture16.h"
#include "media/picture8.h"
#include "media/run_pack.h"

namespace {

void fill8(Picture8& pic, int width, int height) {
    pic8_create(&pic, width, height);
    // Every third pixel is zero (0, 1, 2, 0, 4, 5), so zero and non-zero stretches alternate along
    // the rows.
    for (int i = 0; i < width * height; ++i)
        pic.pixels[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i);
}

}  // namespace

KORVANE_FUZZ_SEEDS(run_pack) {
    Picture8 pic8;
    fill8(pic8, 12, 5);
    RunPicture8 run8;
    run8_pack(&run8, &pic8);
    Picture16 pic16;
    pic_create(&pic16, 7, 4);
    for (int i = 0; i < 7 * 4; ++i)
        pic16.pixels[i] = static_cast<uint16_t>(i % 4 == 0 ? 0 : 0x1234 + i);
    RunPicture16 run16;
    run16_pack(&run16, &pic16);
    std::vector<FuzzSeed> seeds = {
        {"run8", fuzzseeds::written_by([&](const char* p) { run8_save(&run8, p); })},
        {"run16", fuzzseeds::written_by([&](const char* p) { run16_save(&run16, p); })},
    };
    // The packs can go now: written_by has already run each save, and the seeds hold their own
    // bytes.
    run8_free(&run8);
    run16_free(&run16);
    return seeds;
}
