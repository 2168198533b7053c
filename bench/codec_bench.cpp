// Unpacking speed of 1 MB archive members: block by block in memory, and whole through pack_load
// from an archive file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "datakit/qk_writer.h"
#include "media/block_codec.h"
#include "media/pack_archive.h"

namespace {

using datakit::Bytes;
using datakit::QkBlockKind;

constexpr size_t kMember = 1 << 20;

// Picture-like bytes: runs of one value with short noisy stretches, over a skewed set of values.
Bytes member_data(uint32_t seed) {
    Bytes out;
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return (s >> 16) & 0x7FFF;
    };
    while (out.size() < kMember) {
        out.insert(out.end(), 4 + next() % 60, static_cast<uint8_t>(next() % 16));
        for (uint32_t i = 0, n = next() % 12; i < n; ++i)
            out.push_back(static_cast<uint8_t>(next() % 5 == 0 ? next() : next() % 24));
    }
    out.resize(kMember);
    return out;
}

struct Block {
    uint8_t method;
    Bytes packed;
    int32_t chunk;
};

std::vector<Block> split_blocks(const Bytes& member, size_t size) {
    std::vector<Block> blocks;
    size_t at = 0;
    for (size_t done = 0; done < size;) {
        const int32_t chunk = static_cast<int32_t>(std::min<size_t>(size - done, kPackChunkSize));
        const uint16_t len = static_cast<uint16_t>(member[at + 1] | (member[at + 2] << 8));
        blocks.push_back({member[at], Bytes(member.begin() + static_cast<std::ptrdiff_t>(at + 3),
                                            member.begin() + static_cast<std::ptrdiff_t>(at + 3 + len)),
                          chunk});
        at += 3 + len;
        done += static_cast<size_t>(chunk);
    }
    return blocks;
}

void unpack_blocks(benchmark::State& state, QkBlockKind kind) {
    const Bytes data = member_data(1);
    std::vector<uint8_t> methods;
    const std::vector<Block> blocks =
        split_blocks(datakit::qk_pack_member(data, kind, &methods), data.size());
    Bytes out(kMember);
    for (auto _ : state) {
        size_t done = 0;
        for (const Block& b : blocks) {
            const int32_t in_length = static_cast<int32_t>(b.packed.size());
            int32_t out_length = b.chunk;
            const int32_t status =
                b.method == kBlockHuffman
                    ? block_unpack_huffman(b.packed.data(), &in_length, out.data() + done, &out_length)
                : b.method == kBlockRunLength
                    ? block_unpack_rle(b.packed.data(), &in_length, out.data() + done, &out_length)
                    : block_unpack_stored(b.packed.data(), &in_length, out.data() + done, &out_length);
            if (status != 0 || out_length != b.chunk) state.SkipWithError("unpack failed");
            done += static_cast<size_t>(b.chunk);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (out != data) state.SkipWithError("wrong bytes");
    size_t wanted = 0;
    for (uint8_t m : methods) wanted += m == static_cast<uint8_t>(kind);
    state.counters["blocks_of_kind"] = static_cast<double>(wanted);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMember));
}

void BM_UnpackHuffman1MB(benchmark::State& state) { unpack_blocks(state, QkBlockKind::Huffman); }
void BM_UnpackRunLength1MB(benchmark::State& state) { unpack_blocks(state, QkBlockKind::RunLength); }

// pack_load of a 1 MB member from an archive in a temporary directory (the page cache holds it).
void pack_load_member(benchmark::State& state, QkBlockKind kind) {
    char tmpl[] = "/tmp/korvane-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const Bytes data = member_data(1);
    datakit::write_qk("bench.qk", {{"member.bin", data, kind}});
    PackArchive archive;
    if (pack_open(archive, "BENCH.QK") != 0) state.SkipWithError("open failed");
    for (auto _ : state) {
        PackMember p = pack_load(archive, "member.bin");
        if (!p) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(p.get());
    }
    pack_close(archive);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMember));
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

void BM_PackLoadHuffman1MB(benchmark::State& state) { pack_load_member(state, QkBlockKind::Huffman); }
void BM_PackLoadRunLength1MB(benchmark::State& state) { pack_load_member(state, QkBlockKind::RunLength); }

}  // namespace

BENCHMARK(BM_UnpackHuffman1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackRunLength1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLoadHuffman1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLoadRunLength1MB)->Unit(benchmark::kMillisecond);
