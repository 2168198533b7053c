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
#include "paired.h"

#if KORVANE_BENCH_ZLIB
#include <zlib.h>
#endif
#if KORVANE_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

using datakit::Bytes;
using datakit::QkBlockKind;

constexpr size_t MEMBER_SIZE = 1 << 20;

// Picture-like bytes: runs of one value with short noisy stretches, over a skewed set of values.
Bytes member_data(uint32_t seed) {
    Bytes out;
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return (s >> 16) & 0x7FFF;
    };
    while (out.size() < MEMBER_SIZE) {
        out.insert(out.end(), 4 + next() % 60, static_cast<uint8_t>(next() % 16));
        // Up to 11 noisy bytes follow the run, n being drawn once: about one in five may be any
        // byte, the others are 0 to 23.
        for (uint32_t i = 0, n = next() % 12; i < n; ++i)
            out.push_back(static_cast<uint8_t>(next() % 5 == 0 ? next() : next() % 24));
    }
    // The last run or noisy stretch can pass 1 MB, so the surplus is cut off.
    out.resize(MEMBER_SIZE);
    return out;
}

// One block cut out of a packed member: its method byte, its payload without the header, and the
// number of bytes it must unpack to.
struct Block {
    uint8_t method;
    Bytes packed;
    int32_t chunk;
};

// Walks the member's blocks, each a method byte, a 16-bit length with the low byte first, and the
// payload. Length bytes 0x34 0x12 mean 0x1234 = 4660, so the next block starts 4663 bytes on. size
// is the unpacked size and ends the walk, so the member must hold enough blocks to cover it.
std::vector<Block> split_blocks(const Bytes& member, size_t size) {
    std::vector<Block> blocks;
    size_t at = 0;
    for (size_t done = 0; done < size;) {
        // The unpacked length is not in the header: a block stands for PACK_CHUNK_SIZE bytes,
        // except that the last takes what is left.
        const int32_t chunk = static_cast<int32_t>(std::min<size_t>(size - done, PACK_CHUNK_SIZE));
        const uint16_t len = static_cast<uint16_t>(member[at + 1] | (member[at + 2] << 8));
        blocks.push_back({member[at],
                          Bytes(member.begin() + static_cast<std::ptrdiff_t>(at + 3),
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
    Bytes out(MEMBER_SIZE);
    for (auto _ : state) {
        size_t done = 0;
        for (const Block& b : blocks) {
            // Both lengths go by address, so each pass starts from fresh copies; out_length goes
            // in as the expected length and is checked afterwards.
            const int32_t in_length = static_cast<int32_t>(b.packed.size());
            int32_t out_length = b.chunk;
            // kind is only what the packer was asked for; a block is unpacked by the method it
            // carries, and one that is neither Huffman nor run-length counts as stored.
            const int32_t status =
                b.method == BLOCK_HUFFMAN ? block_unpack_huffman(b.packed.data(), &in_length,
                                                                 out.data() + done, &out_length)
                : b.method == BLOCK_RUN_LENGTH
                    ? block_unpack_rle(b.packed.data(), &in_length, out.data() + done, &out_length)
                    : block_unpack_stored(b.packed.data(), &in_length, out.data() + done,
                                          &out_length);
            if (status != 0 || out_length != b.chunk) state.SkipWithError("unpack failed");
            done += static_cast<size_t>(b.chunk);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Compared once, after the loop, so the check is not timed; it sees the bytes of the last
    // pass.
    if (out != data) state.SkipWithError("wrong bytes");
    // Blocks that really use the asked method; a count below the number of blocks means part of
    // the time went to another unpacker.
    size_t wanted = 0;
    for (uint8_t m : methods) wanted += m == static_cast<uint8_t>(kind);
    state.counters["blocks_of_kind"] = static_cast<double>(wanted);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(MEMBER_SIZE));
}

void BM_UnpackHuffman1MB(benchmark::State& state) { unpack_blocks(state, QkBlockKind::HUFFMAN); }
void BM_UnpackRunLength1MB(benchmark::State& state) {
    unpack_blocks(state, QkBlockKind::RUN_LENGTH);
}

// pack_load of a 1 MB member from an archive in a temporary directory (the page cache holds it).
void pack_load_member(benchmark::State& state, QkBlockKind kind) {
    // mkdtemp replaces the Xs in place, so this has to be a writable array, and dir points into
    // it.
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
    // The file was written as bench.qk, so on a case-sensitive file system the open works only if
    // pack_open ignores case.
    if (pack_open(archive, "BENCH.QK") != 0) state.SkipWithError("open failed");
    for (auto _ : state) {
        // p lives for one pass, so its destruction is timed together with the load.
        PackMember p = pack_load(archive, "member.bin");
        if (!p) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(p.get());
    }
    pack_close(archive);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(MEMBER_SIZE));
    // Step back out before deleting; the process would otherwise be left in a removed directory.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

void BM_PackLoadHuffman1MB(benchmark::State& state) {
    pack_load_member(state, QkBlockKind::HUFFMAN);
}
void BM_PackLoadRunLength1MB(benchmark::State& state) {
    pack_load_member(state, QkBlockKind::RUN_LENGTH);
}

#if KORVANE_BENCH_ZLIB
// The member's Huffman blocks unpacked, against inflating the same 1 MB packed by zlib with
// Huffman codes only (raw deflate, no matches): the same payload, the same kind of work.
struct HuffmanPair {
    Bytes data = member_data(1);
    std::vector<Block> blocks;
    Bytes deflated;
    Bytes out = Bytes(MEMBER_SIZE);

    HuffmanPair() {
        std::vector<uint8_t> methods;
        blocks = split_blocks(datakit::qk_pack_member(data, QkBlockKind::HUFFMAN, &methods),
                              data.size());
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_HUFFMAN_ONLY);
        // deflateBound gives room for the worst case, which lets the single deflate call with
        // Z_FINISH take the whole input; total_out then trims the buffer to the real size.
        deflated.resize(deflateBound(&z, MEMBER_SIZE));
        z.next_in = data.data();
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = deflated.data();
        z.avail_out = static_cast<uInt>(deflated.size());
        deflate(&z, Z_FINISH);
        deflated.resize(z.total_out);
        deflateEnd(&z);
    }
    bool ours() {
        size_t done = 0;
        bool ok = true;
        for (const Block& b : blocks) {
            const int32_t in_length = static_cast<int32_t>(b.packed.size());
            int32_t out_length = b.chunk;
            ok &= (b.method == BLOCK_HUFFMAN
                       ? block_unpack_huffman(b.packed.data(), &in_length, out.data() + done,
                                              &out_length)
                       : block_unpack_stored(b.packed.data(), &in_length, out.data() + done,
                                             &out_length)) == 0;
            done += static_cast<size_t>(b.chunk);
        }
        // The comparison is part of the timed work, as it is in zlib(), so both sides carry the
        // same extra cost.
        return ok && out == data;
    }
    // Sets up and frees the inflate state on every call, so that is timed too. out may still hold
    // the right bytes from the call before, so the test for Z_STREAM_END is needed to notice a
    // stream that ended early.
    bool zlib() {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = deflated.data();
        z.avail_in = static_cast<uInt>(deflated.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int status = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        return status == Z_STREAM_END && out == data;
    }
};

void BM_UnpackHuffmanVsZlib(benchmark::State& state) {
    static HuffmanPair pair;
    Paired paired;
    bool ok = true;
    for (auto _ : state) {
        paired.work([&] { ok &= pair.ours(); });
        paired.reference([&] { ok &= pair.zlib(); });
    }
    if (!ok) state.SkipWithError("wrong bytes");
    paired.report(state);
    // Payload only: the 3-byte block headers are not counted.
    state.counters["packed_bytes"] = 0;
    for (const Block& b : pair.blocks)
        state.counters["packed_bytes"] += static_cast<double>(b.packed.size());
    state.counters["zlib_bytes"] = static_cast<double>(pair.deflated.size());
}
BENCHMARK(BM_UnpackHuffmanVsZlib)->Unit(benchmark::kMillisecond);

#if KORVANE_BENCH_LIBDEFLATE
// This bench sits inside the zlib condition because HuffmanPair packs its stream with zlib. The
// decompressor is allocated once, outside the timing, unlike the inflate state in zlib().
void BM_UnpackHuffmanVsLibdeflate(benchmark::State& state) {
    static HuffmanPair pair;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Paired paired;
    bool ok = true;
    for (auto _ : state) {
        paired.work([&] { ok &= pair.ours(); });
        paired.reference([&] {
            size_t n = 0;
            ok &= libdeflate_deflate_decompress(d, pair.deflated.data(), pair.deflated.size(),
                                                pair.out.data(), pair.out.size(),
                                                &n) == LIBDEFLATE_SUCCESS;
            // Given a place for the length, libdeflate reports success for short output too, so n
            // has to be checked.
            ok &= n == MEMBER_SIZE && pair.out == pair.data;
        });
    }
    libdeflate_free_decompressor(d);
    if (!ok) state.SkipWithError("wrong bytes");
    paired.report(state);
}
BENCHMARK(BM_UnpackHuffmanVsLibdeflate)->Unit(benchmark::kMillisecond);
#endif
#endif

}  // namespace

BENCHMARK(BM_UnpackHuffman1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackRunLength1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLoadHuffman1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLoadRunLength1MB)->Unit(benchmark::kMillisecond);
