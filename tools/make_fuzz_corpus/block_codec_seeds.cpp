#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datakit/qk_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

namespace {

// Method selector, chunk length, then one member's first packed block without its method and
// length bytes.
std::vector<uint8_t> block_input(uint8_t selector, const datakit::Bytes& data,
                                 datakit::QkBlockKind kind) {
    const datakit::Bytes member = datakit::qk_pack_member(data, kind);
    const std::size_t block = member.size() > 3 ? member.size() - 3 : 0;
    std::vector<uint8_t> out(3 + block);
    out[0] = selector;
    out[1] = static_cast<uint8_t>(data.size());
    out[2] = static_cast<uint8_t>(data.size() >> 8);
    std::copy(member.end() - static_cast<std::ptrdiff_t>(block), member.end(), out.begin() + 3);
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
