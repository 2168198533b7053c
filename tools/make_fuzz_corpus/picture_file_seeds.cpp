/*
 * Makes single pictures and picture sets for the picture_file target. The single ones come from
 * the game's own hf_write, by way of a temporary file, and the sets are put together here from
 * those same bytes.
 */
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"
#include "media/picture8.h"
#include "platform/byte_writer.h"

namespace {

std::vector<uint8_t> hf_bytes(int width, int height, int x_offset, int y_offset) {
    Picture8 pic;
    pic8_create(&pic, width, height);
    // Starts at 1, so the 6 by 4 picture holds 1 to 24 and no zero pixel; the cast would wrap from
    // the 256th pixel on.
    for (int i = 0; i < width * height; ++i) pic.pixels[i] = static_cast<uint8_t>(i + 1);
    pic.x_offset = x_offset;
    pic.y_offset = y_offset;
    return fuzzseeds::written_by([&](const char* p) { hf_write(&pic, p); });
}

void append_le32(std::vector<uint8_t>& out, uint32_t v) { plat::ByteWriter(out).le32(v); }

// A picture set: the frame count, each frame's offset into the records, then the records (each
// laid out as a ".hf" file).
std::vector<uint8_t> picture_set(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out;
    append_le32(out, static_cast<uint32_t>(records.size()));
    // Offsets count from the first record, not from the start of the set, so two records get 0 and
    // the size of the first. An empty list leaves just the four-byte zero count.
    uint32_t offset = 0;
    for (const auto& r : records) {
        append_le32(out, offset);
        offset += static_cast<uint32_t>(r.size());
    }
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

}  // namespace

KORVANE_FUZZ_SEEDS(picture_file) {
    const std::vector<uint8_t> a = hf_bytes(6, 4, 3, -2);
    const std::vector<uint8_t> b = hf_bytes(1, 9, 0, 0);
    return {
        {"hf", a},
        {"hf_column", b},
        {"picture_set", picture_set({a, b})},
        {"picture_set_empty", picture_set({})},
    };
}
