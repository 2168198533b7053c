/*
 * Seeds single packed blocks, each behind a three-byte header that gives the decoder to use and
 * the unpacked length. The selector has to agree with the kind packed: 0 stored, 1 run length, 2
 * Huffman.
 */
#include <cstdint>
#include <vector>

#include "datakit/qk_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"
#include "platform/byte_writer.h"

namespace {

// Method selector, chunk length, then one member's first packed block without its method and
// length bytes.
std::vector<uint8_t> block_input(uint8_t selector, const datakit::Bytes& data,
                                 datakit::QkBlockKind kind) {
    // The member's own three leading bytes are dropped because the header replaces them; 500 bytes
    // of data give the length bytes F4 01.
    const datakit::Bytes member = datakit::qk_pack_member(data, kind);
    std::vector<uint8_t> out;
    plat::ByteWriter w(out);
    w.u8(selector).le16(static_cast<uint16_t>(data.size()));
    if (member.size() > 3) w.bytes(std::span(member).subspan(3));
    return out;
}

}  // namespace

KORVANE_FUZZ_SEEDS(block_codec) {
    using datakit::QkBlockKind;
    const datakit::Bytes runs(500, 7);
    const datakit::Bytes mixed = fuzzseeds::ramp(40, 20);
    return {
        {"stored", block_input(0, mixed, QkBlockKind::STORED)},
        {"run_length", block_input(1, runs, QkBlockKind::RUN_LENGTH)},
        {"huffman", block_input(2, mixed, QkBlockKind::HUFFMAN)},
        {"huffman_runs", block_input(2, runs, QkBlockKind::HUFFMAN)},
    };
}
