// Seeds of the character sprite cache: two sprite-source records, then an archive of sheets under
// the names the cache asks for (8-bit sheets of flat blocks, so they pack small).
#include <cstdint>
#include <vector>

#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

namespace {

// Each 32 x 32 block has one palette index, 9 higher per step right or down. The largest sheet
// here, 320 x 112, ends at block (9, 3) with index 12 * 9 = 108, so the byte does not overflow.
datakit::Bytes sheet(int width, int height) {
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((x / 32 + y / 32) * 9);
    return datakit::pcx8(width, height, indices, fuzzseeds::grey_palette());
}

// The archive follows the layouts directly, with no length between them, so the layouts need the
// same size in every seed.
std::vector<uint8_t> seed(const std::vector<uint8_t>& layouts,
                          const std::vector<datakit::QkMember>& members) {
    std::vector<uint8_t> out = layouts;
    const datakit::Bytes archive = datakit::qk_archive(members);
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

}  // namespace

KORVANE_FUZZ_SEEDS(char_sprites) {
    // These are 24 bytes, and the seed of 0xFF bytes below keeps that count so that its archive
    // starts at the same offset.
    const std::vector<uint8_t> layouts = {0, 0, 3, 3, 1, 2, 0, 0, 2, 1, 2, 2,
                                          0, 0, 2, 1, 0, 1, 2, 2, 1, 1, 1, 1};
    const datakit::Bytes full = sheet(320, 112);
    // One row of three blocks, with indices 0, 9 and 18.
    const datakit::Bytes small = sheet(96, 32);
    return {{"every sheet", seed(layouts, {{"p00a000.pcx", full},
                                           {"p01a000.pcx", small},
                                           {"yh000.pcx", full},
                                           {"yh001.pcx", small},
                                           {"sm500.pcx", full},
                                           {"ss000.pcx", small}})},
            {"one small sheet", seed(layouts, {{"p00a000.pcx", small}})},
            {"largest cells", seed(std::vector<uint8_t>(24, 0xFF), {{"p00a000.pcx", full}})}};
}
