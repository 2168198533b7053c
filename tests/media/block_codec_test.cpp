#include "media/block_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sample_bytes.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using Bytes = std::vector<uint8_t>;

Bytes repeat(uint8_t v, size_t n) { return Bytes(n, v); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Unpacks into a buffer of exactly the chunk length, so that any write past it is caught by the
// address sanitizer.
struct Unpacked {
    int32_t status;
    int32_t length;
    Bytes out;
};

using Unpacker = int32_t (*)(const uint8_t*, const int32_t*, uint8_t*, int32_t*);

Unpacked unpack(Unpacker fn, const Bytes& packed, int32_t chunk) {
    Bytes in = packed;  // exact size: reads past the packed bytes are caught too
    Unpacked r{0, chunk, Bytes(static_cast<size_t>(chunk))};
    const int32_t in_length = static_cast<int32_t>(in.size());
    r.status = fn(in.data(), &in_length, r.out.data(), &r.length);
    return r;
}

// ---- Run-length ----

struct RleCase {
    std::string name;
    Bytes packed;
    int32_t chunk;
    int32_t status;
    Bytes expected;  // checked when the status is 0
};

class RleUnpack : public testing::TestWithParam<RleCase> {};

TEST_P(RleUnpack, DecodesOrRefuses) {
    const RleCase& c = GetParam();
    const Unpacked r = unpack(block_unpack_rle, c.packed, c.chunk);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
        EXPECT_EQ(r.length, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(Bytes(r.out.begin(), r.out.begin() + r.length), c.expected);
    }
}

const Bytes literal127 = noise(127, 7);

INSTANTIATE_TEST_SUITE_P(
    Cases, RleUnpack,
    testing::Values(
        RleCase{"Repeat128", {0x80, 0x41}, 128, 0, repeat(0x41, 128)},
        RleCase{"Literal127", concat({{0x7F}, literal127}), 127, 0, literal127},
        RleCase{"ZeroControlWritesNothing", {0x00, 0x00, 0x02, 'x', 'y'}, 2, 0, {'x', 'y'}},
        RleCase{
            "Mixed", {0xFD, 'a', 0x02, 'b', 'c', 0xFF, 'd'}, 6, 0, {'a', 'a', 'a', 'b', 'c', 'd'}},
        // The reader then sees a length mismatch.
        RleCase{"ShortOfChunk", {0xFE, 'a'}, 5, 0, {'a', 'a'}},
        RleCase{"LiteralPastPackedEnd", {0x05, 'a', 'b'}, 5, -1, {}},
        RleCase{"RepeatWithoutValue", {0x01, 'a', 0xFF}, 5, -1, {}},
        RleCase{"RepeatPastChunk", {0x80, 0x41}, 100, -1, {}},
        RleCase{"LiteralPastChunk", {0x03, 'a', 'b', 'c'}, 2, -1, {}},
        // A full chunk followed by a record that runs past the packed bytes is still refused.
        RleCase{"FullChunkThenTruncatedRecord", {0x02, 'a', 'b', 0x03, 'c'}, 2, -1, {}}),
    [](const auto& info) { return info.param.name; });

// ---- Stored ----

TEST(StoredUnpack, CopiesAndReportsThePackedLength) {
    const Bytes data = noise(300, 3);
    Unpacked r = unpack(block_unpack_stored, data, 300);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.length, 300);
    EXPECT_EQ(r.out, data);

    // Longer than the chunk: nothing is written past it, the length shows the mismatch.
    r = unpack(block_unpack_stored, data, 200);
    EXPECT_EQ(r.length, 300);
    r = unpack(block_unpack_stored, data, 400);
    EXPECT_EQ(r.length, 300);
}

// ---- Bit reader ----

TEST(BitReader, TakesBitsMostSignificantFirstAndStopsAtTheEnd) {
    const uint8_t bytes[] = {0xA5, 0x80};
    bits_start(bytes, 2);
    std::vector<int32_t> bits;
    for (int i = 0; i < 17; ++i) bits.push_back(bits_get());
    EXPECT_EQ(bits, (std::vector<int32_t>{1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(bytes[0], 0xA5);  // the packed data is not shifted in place
    bits_start(bytes, 0);
    EXPECT_EQ(bits_get(), -1);
}

// ---- Huffman ----

struct HuffCase {
    std::string name;
    Bytes packed;
    int32_t chunk;
    int32_t status;
    Bytes expected;
};

class HuffmanUnpack : public testing::TestWithParam<HuffCase> {};

TEST_P(HuffmanUnpack, DecodesOrRefuses) {
    const HuffCase& c = GetParam();
    const Unpacked r = unpack(block_unpack_huffman, c.packed, c.chunk);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.length, c.chunk);
    if (c.status == 0) {
        EXPECT_EQ(r.out, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HuffmanUnpack,
    testing::Values(
        HuffCase{"OneNode",
                 {1, 0x41, 0x42, 0x11, 0x5A},
                 8,
                 0,
                 {0x41, 0x42, 0x41, 0x42, 0x42, 0x41, 0x42, 0x41}},
        // Node 1 points at node 0, so node 1 is the root: bits 1, 00, 01.
        HuffCase{"RootNotFirst",
                 {2, 0x41, 0x42, 0x11, 0x00, 0x43, 0x12, 0x88},
                 3,
                 0,
                 {0x43, 0x41, 0x42}},
        // Padding after the last code is never decoded.
        HuffCase{"PaddingIgnored", {1, 0x41, 0x42, 0x11, 0xFF}, 3, 0, {0x42, 0x42, 0x42}},
        // A kind other than 1 is followed as a node index (kind 3 from node 0 to node 1).
        HuffCase{
            "OtherKindIsANode", {2, 0x01, 0x5A, 0x13, 0x41, 0x42, 0x11, 0x20}, 2, 0, {0x41, 0x5A}},
        // Only kind 2 names a child when looking for the root: node 1's kind-3 side to node 0
        // leaves node 0 the root, so bit 1 gives node 0's right leaf.
        HuffCase{"RootSearchCountsOnlyKindTwo",
                 {2, 0x41, 0x42, 0x11, 0x00, 0x43, 0x13, 0x80},
                 1,
                 0,
                 {0x42}},
        // A whole table and no bits is a good block for an empty chunk.
        HuffCase{"TableAloneForAnEmptyChunk", {1, 0x41, 0x42, 0x11}, 0, 0, {}},
        HuffCase{"NoNodes", {0, 0xFF, 0xFF}, 1, -1, {}}, HuffCase{"EmptyBlock", {}, 1, -1, {}},
        HuffCase{"TableLongerThanBlock", {3, 0x41, 0x42, 0x11, 0x43}, 1, -1, {}},
        HuffCase{"BitsRunOut", {1, 0x41, 0x42, 0x11, 0x5A}, 9, -1, {}},
        HuffCase{"NoBitsAtAll", {1, 0x41, 0x42, 0x11}, 1, -1, {}},
        HuffCase{"PathToUnusedNode", {1, 0x07, 0x42, 0x12, 0x00}, 1, -1, {}},
        // Node 0 refers to itself, so the root is the unused entry 1.
        HuffCase{"SelfLoopHasNoRoot", {1, 0x00, 0x41, 0x12, 0x00}, 1, -1, {}},
        // From the root 0 into node 1, which leads only to itself: plenty of bits, no leaf.
        HuffCase{"Cycle",
                 concat({{2, 0x01, 0x41, 0x12, 0x01, 0x01, 0x22}, repeat(0x00, 100)}),
                 1,
                 -1,
                 {}},
        HuffCase{"CycleOutOfBits", {2, 0x01, 0x41, 0x12, 0x01, 0x01, 0x22, 0x00}, 1, -1, {}}),
    [](const auto& info) { return info.param.name; });

TEST(HuffmanNodeTable, IsReplacedForEveryBlock) {
    Unpacked r = unpack(block_unpack_huffman, {2, 0x41, 0x42, 0x11, 0x00, 0x43, 0x12, 0x88}, 3);
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(huff_nodes);
    EXPECT_TRUE(huff_nodes[1].used);
    r = unpack(block_unpack_huffman, {1, 0x41, 0x42, 0x11, 0x5A}, 8);
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(huff_nodes[1].used);
}

// ---- Packers ----

using Packer = int32_t (*)(uint8_t*, int32_t*, const uint8_t*, const int32_t*);

struct Packed {
    int32_t status;
    Bytes out;
};

Packed pack(Packer fn, const Bytes& data, int32_t room) {
    Packed p{0, Bytes(static_cast<size_t>(room))};
    int32_t out_length = room;
    const int32_t in_length = static_cast<int32_t>(data.size());
    p.status = fn(p.out.data(), &out_length, data.data(), &in_length);
    if (p.status == 0) p.out.resize(static_cast<size_t>(out_length));
    return p;
}

struct PackCase {
    std::string name;
    Bytes data;
    bool rle_pays;
    bool huffman_pays;
};

class PackerRoundTrip : public testing::TestWithParam<PackCase> {};

// Each packer either refuses or produces what its unpacker turns back into the input.
TEST_P(PackerRoundTrip, PaysAsExpectedAndUnpacksToTheInput) {
    const PackCase& c = GetParam();
    const auto n = static_cast<int32_t>(c.data.size());
    struct Method {
        Packer packer;
        Unpacker unpacker;
        uint8_t method;
        bool pays;
    };
    for (const Method& m :
         {Method{block_pack_stored, block_unpack_stored, BLOCK_STORED, true},
          Method{block_pack_rle, block_unpack_rle, BLOCK_RUN_LENGTH, c.rle_pays},
          Method{block_pack_huffman, block_unpack_huffman, BLOCK_HUFFMAN, c.huffman_pays}}) {
        SCOPED_TRACE(int(m.method));
        block_method = 0;
        const Packed p = pack(m.packer, c.data, 25000);
        ASSERT_EQ(p.status == 0, m.pays);
        if (!m.pays) continue;
        EXPECT_EQ(block_method, m.method);
        const Unpacked u = unpack(m.unpacker, p.out, n);
        EXPECT_EQ(u.status, 0);
        EXPECT_EQ(u.length, n);
        EXPECT_EQ(u.out, c.data);
    }
}

Bytes skewed_all_values() {
    Bytes d(20000, 'e');
    for (int v = 0; v < 256; ++v) d[static_cast<size_t>(v) * 70] = static_cast<uint8_t>(v);
    return d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackerRoundTrip,
    testing::Values(
        PackCase{"Mixed", mixed_data(20000, 1), true, true},
        PackCase{"Noise", noise(20000, 2), false, false},
        PackCase{"OneValue", repeat(0x00, 20000), true, true},
        PackCase{"OneValueAtTheHuffmanMinimum", repeat('z', 1000), true, true},
        PackCase{"UnderTheHuffmanMinimum", mixed_data(999, 3), true, false},
        PackCase{"TwoValues", concat({repeat('a', 600), {'b'}, repeat('a', 600)}), true, true},
        // 256 leaves: the largest node table, 255 nodes.
        PackCase{"EveryByteValue", skewed_all_values(), true, true},
        PackCase{"LongRuns", concat({repeat(1, 300), repeat(2, 129), repeat(3, 4)}), true, false},
        PackCase{"Empty", {}, true, false}),
    [](const auto& info) { return info.param.name; });

TEST(RlePack, WritesRunsInRecordsOf128) {
    const Packed p = pack(block_pack_rle, repeat(0, 20000), 25000);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.out.size(), 314u);  // 157 repeat records
    EXPECT_EQ(p.out[0], 0x80);
}

// The records the run-length packer writes: runs of four or more become repeats of at most 128,
// shorter runs join literal records of at most 127 bytes.
TEST(RlePack, RecordsAtEachLimit) {
    struct Case {
        const char* name;
        Bytes data;
        Bytes want;
    };
    const Bytes lit127 = noise(127, 11);
    Bytes lit128 = lit127;
    lit128.push_back(static_cast<uint8_t>(lit127[126] + 1));
    const Case cases[] = {
        {"run of 4 is a repeat",
         concat({repeat('a', 4), repeat('b', 4), {'c'}}),
         {0xFC, 'a', 0xFC, 'b', 0x01, 'c'}},
        {"run of 3 stays literal",
         concat({repeat('a', 3), repeat('b', 6)}),
         {0x03, 'a', 'a', 'a', 0xFA, 'b'}},
        {"run of 128 is one record",
         concat({repeat('a', 128), repeat('b', 100)}),
         {0x80, 'a', 0x9C, 'b'}},
        {"run of 129 is two",
         concat({repeat('a', 129), repeat('b', 100)}),
         {0x80, 'a', 0xFF, 'a', 0x9C, 'b'}},
        {"literal of 127 then a new record", concat({lit128, repeat('z', 300)}),
         concat({{0x7F}, lit127, {0x01, lit128[127]}, {0x80, 'z', 0x80, 'z', 0xD4, 'z'}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Packed p = pack(block_pack_rle, c.data, 25000);
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.out, c.want);
    }
}

// Run-length output pays up to two thirds of the input, and the buffer bounds it exactly.
TEST(RlePack, PaysUpToTwoThirds) {
    // 9 bytes into 6: exactly two thirds.
    const Bytes at_limit = concat({repeat('a', 4), repeat('b', 4), {'c'}});
    EXPECT_EQ(pack(block_pack_rle, at_limit, 25000).status, 0);
    EXPECT_EQ(pack(block_pack_rle, at_limit, 6).status, 0);
    EXPECT_EQ(pack(block_pack_rle, at_limit, 5).status, -1);
    // 10 bytes into 7: one third of a byte over.
    const Bytes past = concat({repeat('a', 4), repeat('b', 4), {'c', 'd'}});
    EXPECT_EQ(pack(block_pack_rle, past, 25000).status, -1);
    // A repeat record that ends exactly at the end of the buffer.
    const Bytes ends_in_a_run = concat({{'a', 'b', 'c', 'd', 'e'}, repeat('z', 10)});
    EXPECT_EQ(pack(block_pack_rle, ends_in_a_run, 8).status, 0);
    EXPECT_EQ(pack(block_pack_rle, ends_in_a_run, 7).status, -1);
}

// Equal counts are taken lowest entry first: b and c (250 each) join first, then a (500) beats
// the new node to the left side. After folding, the table holds the b-c node, then the root.
TEST(HuffmanPack, TiesGoToTheLowestEntry) {
    const Bytes data = concat({repeat('a', 500), repeat('b', 250), repeat('c', 250)});
    const Packed p = pack(block_pack_huffman, data, 25000);
    ASSERT_EQ(p.status, 0);
    ASSERT_GE(p.out.size(), 9u);
    EXPECT_EQ(Bytes(p.out.begin(), p.out.begin() + 7), (Bytes{2, 'b', 'c', 0x11, 'a', 0, 0x21}));
    // a is 0, b 10, c 11: 500 zero bits, then the b codes.
    EXPECT_EQ(p.out[7], 0x00);
    EXPECT_EQ(p.out.size(), 7u + 1500 / 8 + 1);
    const Unpacked u = unpack(block_unpack_huffman, p.out, 1000);
    EXPECT_EQ(u.out, data);
}

// 128 values in turn get 7-bit codes: 1 + 3 * 127 + ceil(7n / 8) bytes. Huffman pays when that
// is at most n - 5, and the buffer bounds it exactly.
TEST(HuffmanPack, PaysUpToFiveBytesUnderTheInput) {
    auto cycle = [](size_t n) {
        Bytes d(n);
        for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i % 128);
        return d;
    };
    const Bytes at_limit = cycle(3096);  // packs to 3091 bytes
    const Packed p = pack(block_pack_huffman, at_limit, 25000);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.out.size(), 3091u);
    EXPECT_EQ(p.out[0], 127);
    const Unpacked u = unpack(block_unpack_huffman, p.out, 3096);
    EXPECT_EQ(u.status, 0);
    EXPECT_EQ(u.out, at_limit);
    EXPECT_EQ(pack(block_pack_huffman, at_limit, 3091).status, 0);
    EXPECT_EQ(pack(block_pack_huffman, at_limit, 3090).status, -1);
    EXPECT_EQ(pack(block_pack_huffman, cycle(3095), 25000).status, -1);  // 3091: four under
}

// A packer whose output would not fit the buffer refuses without writing past it.
TEST(Packers, RefuseWhenTheOutputDoesNotFit) {
    const Bytes data = mixed_data(20000, 4);
    EXPECT_EQ(pack(block_pack_stored, data, 19999).status, -1);
    // A buffer of exactly the input's length holds it.
    const Packed stored = pack(block_pack_stored, data, 20000);
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.out, data);
    EXPECT_EQ(pack(block_pack_rle, data, 100).status, -1);
    EXPECT_EQ(pack(block_pack_huffman, data, 100).status, -1);
}

// Counts in Fibonacci order make a chain-shaped tree; 33 values need a 32-bit code.
TEST(HuffmanPack, RefusesCodesLongerThan31Bits) {
    Bytes data;
    uint64_t a = 1, b = 1;
    for (int v = 0; v < 33; ++v) {
        data.insert(data.end(), a, static_cast<uint8_t>(v));
        const uint64_t t = a + b;
        a = b;
        b = t;
    }
    EXPECT_EQ(pack(block_pack_huffman, data, 25000).status, -1);

    // With 32 values the longest code is 31 bits, which still packs.
    Bytes shorter(data.begin(), data.end() - static_cast<std::ptrdiff_t>(b - a));
    ASSERT_EQ(shorter.back(), 31);
    const Packed p = pack(block_pack_huffman, shorter, 1 << 22);
    ASSERT_EQ(p.status, 0);
    const Unpacked u = unpack(block_unpack_huffman, p.out, static_cast<int32_t>(shorter.size()));
    EXPECT_EQ(u.status, 0);
    EXPECT_EQ(u.out, shorter);
}

}  // namespace

// ---- Huffman against the bit-at-a-time decoder ----

// The decoder as first written: the tree walked one bit at a time. Kept as the reference the
// table decoder must match, status and every byte written, on good and on damaged blocks.
namespace reference_huffman {

int32_t unpack(const uint8_t* packed, int32_t length, uint8_t* out, int32_t wanted) {
    if (length < 1) return -1;
    const int32_t count = packed[0];
    if (1 + 3 * count > length) return -1;
    std::vector<HuffNode> nodes(HUFF_NODE_COUNT, HuffNode{});
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* rec = packed + 1 + 3 * i;
        nodes[i] = HuffNode{1, rec[0], rec[1], rec[2] & 0x0F, rec[2] >> 4, 0, 0, 0};
    }
    bool referenced[HUFF_NODE_COUNT] = {};
    for (const HuffNode& n : nodes) {
        if (!n.used) continue;
        if (n.left_kind == HUFF_NODE) referenced[n.left_value] = true;
        if (n.right_kind == HUFF_NODE) referenced[n.right_value] = true;
    }
    int root = -1;
    for (int i = 0; i < HUFF_NODE_COUNT && root < 0; ++i)
        if (!referenced[i]) root = i;
    if (root < 0 || root > 256) return -1;
    const uint8_t* next = packed + 1 + 3 * count;
    const uint8_t* const end = packed + length;
    uint32_t current = 0;
    int32_t bits_left = 0;
    for (int32_t i = 0; i < wanted; ++i) {
        int32_t node = root;
        for (int depth = 0;; ++depth) {
            if (bits_left == 0) {
                if (next == end) return -1;
                current = *next++;
                bits_left = 8;
            }
            --bits_left;
            const HuffNode& n = nodes[node];
            if (!n.used) return -1;
            const int bit = (current >> bits_left) & 1;
            const int32_t kind = bit ? n.right_kind : n.left_kind;
            const int32_t value = bit ? n.right_value : n.left_value;
            if (kind == HUFF_LEAF) {
                out[i] = static_cast<uint8_t>(value);
                break;
            }
            node = value;
            if (depth == 256) return -1;
        }
    }
    return 0;
}

}  // namespace reference_huffman

void expect_same_huffman(const std::string& name, const Bytes& packed, int32_t chunk) {
    SCOPED_TRACE(name + " (" + std::to_string(packed.size()) + " bytes, chunk " +
                 std::to_string(chunk) + ")");
    // Both write into buffers of exactly the chunk holding a different byte at every place, so
    // a byte written (or put back) where the reference left the buffer alone shows, and so does
    // a read past the input.
    const Bytes in = packed;
    const auto in_length = static_cast<int32_t>(in.size());
    Bytes got(static_cast<size_t>(chunk));
    for (size_t k = 0; k < got.size(); ++k) got[k] = static_cast<uint8_t>(k * 37 + 11);
    Bytes want = got;
    int32_t out_length = chunk;
    const int32_t got_status = block_unpack_huffman(in.data(), &in_length, got.data(), &out_length);
    const int32_t status = reference_huffman::unpack(in.data(), in_length, want.data(), chunk);
    ASSERT_EQ(got_status, status);
    ASSERT_EQ(out_length, chunk);
    ASSERT_EQ(got, want);
}

Bytes packed_huffman(const Bytes& data) {
    const Packed p = pack(block_pack_huffman, data, 1 << 22);
    EXPECT_EQ(p.status, 0);
    return p.out;
}

// Frequencies that grow like the Fibonacci numbers give codes of every length up to the
// packer's limit: the decoder meets codes longer than its first-bits table.
Bytes long_codes() {
    Bytes d;
    uint32_t a = 1, b = 1;
    for (int v = 0; v < 20; ++v) {
        d.insert(d.end(), a, static_cast<uint8_t>(v * 9));
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    return d;
}

TEST(HuffmanTableDecoder, MatchesTheBitDecoderOnPackedBlocks) {
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"mixed", mixed_data(20000, 1)},
        {"mixed small", mixed_data(1000, 5)},
        {"every byte value", skewed_all_values()},
        {"one value", repeat(7, 20000)},
        {"two values", concat({repeat('a', 600), {'b'}, repeat('a', 600)})},
        {"long codes", long_codes()},
    };
    for (const Case& c : cases) {
        const Bytes packed = packed_huffman(c.data);
        const auto n = static_cast<int32_t>(c.data.size());
        expect_same_huffman(c.name, packed, n);
        // Asking for fewer bytes stops early; one more than the block holds runs out of bits
        // (or decodes padding), as the bit decoder does.
        expect_same_huffman(std::string(c.name) + " one byte", packed, 1);
        expect_same_huffman(std::string(c.name) + " one short", packed, n - 1);
        expect_same_huffman(std::string(c.name) + " one past", packed, n + 1);
        expect_same_huffman(std::string(c.name) + " far past", packed, n + 64);
    }
}

// Cut at every length: the table decoder must not look at a byte past the end, and must give
// up at the same byte as the bit decoder.
TEST(HuffmanTableDecoder, MatchesTheBitDecoderOnEveryTruncation) {
    for (const Bytes& data : {mixed_data(1200, 9), long_codes()}) {
        const Bytes packed = packed_huffman(data);
        const auto n = static_cast<int32_t>(data.size());
        for (size_t len = 0; len <= packed.size(); len += (len < 900 ? 1 : 97))
            expect_same_huffman(
                "cut", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len)), n);
    }
}

// Damaged node tables and random bits: unused nodes, cycles, roots past the table, odd kinds.
TEST(HuffmanTableDecoder, MatchesTheBitDecoderOnRandomBlocks) {
    uint32_t s = 2024;
    const auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return s >> 16;
    };
    for (int t = 0; t < 3000; ++t) {
        const int count = static_cast<int>(next() % 12);
        Bytes packed{static_cast<uint8_t>(count)};
        for (int i = 0; i < count; ++i) {
            const bool tidy = t % 3 != 0;  // most records name nodes of the table or leaves
            const uint8_t kinds =
                tidy ? static_cast<uint8_t>((next() % 2 ? 1 : 2) | (next() % 2 ? 0x10 : 0x20))
                     : static_cast<uint8_t>(next());
            packed.push_back(static_cast<uint8_t>(tidy ? next() % (count + 1) : next()));
            packed.push_back(static_cast<uint8_t>(tidy ? next() % (count + 1) : next()));
            packed.push_back(kinds);
        }
        const int bits = static_cast<int>(next() % 40);
        for (int i = 0; i < bits; ++i) packed.push_back(static_cast<uint8_t>(next()));
        expect_same_huffman("random " + std::to_string(t), packed,
                            static_cast<int32_t>(1 + next() % 120));
    }
}
