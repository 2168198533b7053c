#include <cstdint>
#include <vector>

#include "make_fuzz_corpus/seeds.h"
#include "platform/byte_writer.h"

namespace {

std::vector<uint8_t> with_kind(uint8_t kind, std::vector<uint8_t> body) {
    body.insert(body.begin(), kind);
    return body;
}

void be32(std::vector<uint8_t>& out, uint32_t v) { plat::ByteWriter(out).be32(v); }

}  // namespace

KORVANE_FUZZ_SEEDS(window_data) {
    // Two face-table entries, then a face file of two offsets and two 36-byte headers.
    std::vector<uint8_t> faces = {2, 0x00, 0x05, 0, 0, 0x40, 0x00, 1, 0};
    be32(faces, 8);
    be32(faces, 44);
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 36; ++i)
            faces.push_back(static_cast<uint8_t>(i == 3 ? 10 : i == 11 ? 2 : 0));
    std::vector<uint8_t> damaged = faces;
    damaged[9] = 0x7F;  // the first offset far outside the file
    // Result entries (native words): a level up, an item used, an end.
    const std::vector<uint8_t> report = {1, 0, 4, 0, 19, 0, 4, 0x40, 2, 0, 0xFF, 0xFF};
    const std::vector<uint8_t> unterminated = {2, 0, 1, 0, 16, 0, 4};
    // A question and two answers, big-endian codes ended by 0xFFFF and 0xFFFE.
    const std::vector<uint8_t> talk = {0, 0x41, 0xFF, 0xFF, 0xF6, 0,    0,
                                       3, 0xFF, 0xFF, 0,    0x42, 0xFF, 0xFE};
    // A description table of two entries.
    const std::vector<uint8_t> table = {0, 0, 0, 1, 'a', 'b', 0};
    return {
        {"faces", with_kind(0, faces)},   {"faces_damaged", with_kind(0, damaged)},
        {"report", with_kind(1, report)}, {"report_unterminated", with_kind(1, unterminated)},
        {"talk", with_kind(2, talk)},     {"descriptions", with_kind(3, table)},
    };
}
