#include "media/block_codec.h"

#include <algorithm>
#include <cstring>
#include <new>

uint8_t block_method = 0;
std::unique_ptr<HuffNode[]> huff_nodes;

namespace {

// Bit reader state: the bytes left to read, the current byte (a copy, shifted as bits are taken,
// so the packed data stays untouched), the bits already taken from it and the bytes touched.
struct BitReader {
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
    uint8_t current = 0;
    int32_t bits_taken = 0;
    int32_t bytes_touched = 0;
    bool exhausted = true;
};
BitReader bit_reader;

bool replace_node_table() {
    huff_nodes.reset();
    huff_nodes.reset(new (std::nothrow) HuffNode[HUFF_NODE_COUNT]);
    if (!huff_nodes) return false;
    std::memset(huff_nodes.get(), 0, sizeof(HuffNode) * HUFF_NODE_COUNT);
    return true;
}

// The lowest entry that no used entry names as a node child.
int find_root(const HuffNode* nodes) {
    bool referenced[HUFF_NODE_COUNT] = {};
    for (int i = 0; i < HUFF_NODE_COUNT; ++i) {
        const HuffNode& n = nodes[i];
        if (!n.used) continue;
        if (n.left_kind == HUFF_NODE && n.left_value >= 0 && n.left_value < HUFF_NODE_COUNT)
            referenced[n.left_value] = true;
        if (n.right_kind == HUFF_NODE && n.right_value >= 0 && n.right_value < HUFF_NODE_COUNT)
            referenced[n.right_value] = true;
    }
    for (int i = 0; i < HUFF_NODE_COUNT; ++i)
        if (!referenced[i]) return i;
    return -1;
}

// Tops up a most-significant-first bit buffer holding `bits` bits from eight bytes at `at`,
// of which at least eight remain. Bits past the counted ones are the stream's own next bits, so
// ORing them in again at the next refill changes nothing.
inline void refill_wide(uint64_t& buffer, int& bits, const uint8_t*& at) {
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    buffer |= __builtin_bswap64(v) >> bits;
    const int bytes = (63 - bits) >> 3;
    at += bytes;
    bits += bytes * 8;
}

}  // namespace

int32_t block_unpack_stored(const uint8_t* packed, const int32_t* packed_length, uint8_t* out,
                            int32_t* out_length) {
    const int32_t n = *packed_length;
    if (n > 0 && n <= *out_length) std::memcpy(out, packed, static_cast<size_t>(n));
    *out_length = n;
    return 0;
}

int32_t block_unpack_rle(const uint8_t* packed, const int32_t* packed_length, uint8_t* out,
                         int32_t* out_length) {
    const int32_t in_end = *packed_length;
    const int32_t out_end = *out_length;
    int32_t in = 0;
    int32_t written = 0;
    while (in < in_end) {
        const int32_t c = static_cast<int8_t>(packed[in]);
        if (c < 0) {
            const int32_t count = -c;
            if (in + 1 >= in_end || written + count > out_end) {
                *out_length = written;
                return -1;
            }
            std::memset(out + written, packed[in + 1], static_cast<size_t>(count));
            written += count;
            in += 2;
        } else {
            if (in + 1 + c > in_end || written + c > out_end) {
                *out_length = written;
                return -1;
            }
            std::memcpy(out + written, packed + in + 1, static_cast<size_t>(c));
            written += c;
            in += c + 1;
        }
    }
    *out_length = written;
    return 0;
}

void bits_start(const uint8_t* data, int32_t length) {
    BitReader& r = bit_reader;
    r.next = data;
    r.end = data + (length > 0 ? length : 0);
    r.bits_taken = 0;
    r.bytes_touched = 1;
    r.exhausted = r.next == r.end;
    if (!r.exhausted) r.current = *r.next;
}

int32_t bits_get() {
    BitReader& r = bit_reader;
    if (r.exhausted) return -1;
    const int32_t bit = r.current >> 7;
    if (r.bits_taken == 7) {
        ++r.next;
        r.bits_taken = 0;
        ++r.bytes_touched;
        r.exhausted = r.next == r.end;
        if (!r.exhausted) r.current = *r.next;
    } else {
        ++r.bits_taken;
        r.current = static_cast<uint8_t>(r.current << 1);
    }
    return bit;
}

int32_t block_unpack_huffman(const uint8_t* packed, const int32_t* packed_length, uint8_t* out,
                             int32_t* out_length) {
    if (!replace_node_table()) return -1;
    const int32_t length = *packed_length;
    if (length < 1) return -1;
    const int32_t count = packed[0];
    if (1 + 3 * count > length) return -1;
    HuffNode* nodes = huff_nodes.get();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* rec = packed + 1 + 3 * i;
        HuffNode& n = nodes[i];
        n.used = 1;
        n.left_value = rec[0];
        n.right_value = rec[1];
        n.left_kind = rec[2] & 0x0F;
        n.right_kind = rec[2] >> 4;
    }
    const int root = find_root(nodes);

    // Transitions by node and bit: a node index below 256, 256 + byte for a leaf, or a failure
    // for a side of an unused entry (node values are single bytes, so only entries 0..255 and
    // the root can be reached).
    constexpr int16_t LEAF_BASE = 256;
    constexpr int16_t DECODE_FAIL = 512;
    constexpr int FIRST_BITS = 11;
    int16_t next_of[2 * 257];
    auto side = [](const HuffNode& n, int32_t kind, int32_t value) {
        if (!n.used) return static_cast<int16_t>(DECODE_FAIL);
        return static_cast<int16_t>(kind == HUFF_LEAF ? LEAF_BASE + (value & 0xFF) : value);
    };
    for (int i = 0; i < 257; ++i) {
        const HuffNode& n = nodes[i];
        next_of[2 * i] = side(n, n.left_kind, n.left_value);
        next_of[2 * i + 1] = side(n, n.right_kind, n.right_value);
    }
    if (root < 0 || root > 256) return -1;

    // The first FIRST_BITS bits of a code are looked up at once: the table tells, for every
    // value of them read from the root, the leaf (or failure) they reach and in how many bits, or
    // the node they lead to. Filled depth first, so each prefix is visited once.
    struct FirstBits {
        int16_t next;    // leaf, DECODE_FAIL, or the node reached after all FIRST_BITS bits
        uint8_t length;  // bits taken
    };
    FirstBits first[1 << FIRST_BITS];
    struct Pending {
        int16_t node;
        uint8_t depth;
        uint16_t prefix;
    };
    Pending stack[FIRST_BITS + 1];
    int top = 0;
    stack[top++] = {static_cast<int16_t>(root), 0, 0};
    while (top > 0) {
        const Pending p = stack[--top];
        if (p.depth == FIRST_BITS) {
            first[p.prefix] = {p.node, FIRST_BITS};
            continue;
        }
        // The right side is pushed first so that the left is finished first; the stack never
        // holds more than one pending right side per depth.
        for (int bit = 1; bit >= 0; --bit) {
            const int16_t child = next_of[2 * p.node + bit];
            const uint16_t prefix = static_cast<uint16_t>(p.prefix << 1 | bit);
            const int depth = p.depth + 1;
            if (child >= LEAF_BASE) {
                const int shift = FIRST_BITS - depth;
                for (int k = 0; k < (1 << shift); ++k)
                    first[(prefix << shift) | k] = {child, static_cast<uint8_t>(depth)};
            } else {
                stack[top++] = {child, static_cast<uint8_t>(depth), prefix};
            }
        }
    }

    // The bits are taken as bits_get takes them, most significant first, from a 64-bit buffer
    // whose top `count` bits are the next ones. A code is looked up whole when the buffer holds
    // FIRST_BITS bits; near the end of the block, and past the table for longer codes, the tree
    // is walked one bit at a time with the same limits as ever.
    const uint8_t* next = packed + 1 + 3 * count;
    const uint8_t* const end = packed + length;
    uint64_t buffer = 0;
    int count_bits = 0;
    const auto refill = [&] {
        if (end - next >= 8) {
            refill_wide(buffer, count_bits, next);
            return;
        }
        while (count_bits <= 56 && next != end) {
            buffer |= static_cast<uint64_t>(*next++) << (56 - count_bits);
            count_bits += 8;
        }
    };
    // One or two codes per look-up: where the bits after a first code start a second code that
    // also ends within the table's bits, the entry holds both bytes. Entries whose first code is
    // longer than the table or fails hold none and are left to the single look-up.
    struct Codes {
        uint8_t first_byte, second_byte;
        uint8_t count;   // bytes given: 0, 1 or 2
        uint8_t length;  // bits of the codes given
    };
    Codes codes[1 << FIRST_BITS];
    constexpr int MASK = (1 << FIRST_BITS) - 1;
    for (int v = 0; v <= MASK; ++v) {
        const FirstBits a = first[v];
        codes[v] = {0, 0, 0, 0};
        if (a.next < LEAF_BASE || a.next == DECODE_FAIL) continue;
        codes[v] = {static_cast<uint8_t>(a.next - LEAF_BASE), 0, 1, a.length};
        const FirstBits b = first[(v << a.length) & MASK];
        if (b.next < LEAF_BASE || b.next == DECODE_FAIL || a.length + b.length > FIRST_BITS)
            continue;
        codes[v] = {static_cast<uint8_t>(a.next - LEAF_BASE),
                    static_cast<uint8_t>(b.next - LEAF_BASE), 2,
                    static_cast<uint8_t>(a.length + b.length)};
    }

    // One byte: a whole code from the table when the buffer holds FIRST_BITS bits, else (near
    // the end, and past the table for longer codes) the tree walked bit by bit with the limits
    // it always had. False when the block gives no byte.
    const auto decode_one = [&](uint8_t* dst) {
        if (count_bits < FIRST_BITS) refill();
        int32_t node = root;
        int depth = 0;
        if (count_bits >= FIRST_BITS) {
            const FirstBits f = first[buffer >> (64 - FIRST_BITS)];
            buffer <<= f.length;
            count_bits -= f.length;
            if (f.next >= LEAF_BASE) {
                if (f.next == DECODE_FAIL) return false;
                *dst = static_cast<uint8_t>(f.next - LEAF_BASE);
                return true;
            }
            node = f.next;
            depth = FIRST_BITS;
        }
        // A path through more nodes than a table holds can only be a loop.
        for (;; ++depth) {
            if (count_bits == 0) {
                refill();
                if (count_bits == 0) return false;
            }
            const int bit = static_cast<int>(buffer >> 63);
            buffer <<= 1;
            --count_bits;
            node = next_of[2 * node + bit];
            if (node >= LEAF_BASE) {
                if (node == DECODE_FAIL) return false;
                *dst = static_cast<uint8_t>(node - LEAF_BASE);
                return true;
            }
            if (depth == 256) return false;
        }
    };

    const int32_t wanted = *out_length;
    int32_t i = 0;
    // A byte written past the last one decoded, and what it replaced: when the block fails right
    // there, the output is left as the bit-at-a-time decoder leaves it.
    int32_t spare_at = -1;
    uint8_t spare_was = 0;
    const auto fail_at = [&](int32_t at) {
        if (spare_at == at) out[at] = spare_was;
        return -1;
    };
    // While room for two bytes and eight packed bytes remain, every round refills and writes two
    // bytes, of which the entry's count are kept: no branch on how many codes it held.
    // The reader's state lives in locals here, so that it stays in registers; it is handed back
    // to the shared state around the rare single look-ups.
    {
        uint64_t buf = buffer;
        int bits = count_bits;
        const uint8_t* at = next;
        while (wanted - i >= 2 && end - at >= 8) {
            refill_wide(buf, bits, at);
            const Codes c = codes[buf >> (64 - FIRST_BITS)];
            if (c.count == 0) {
                buffer = buf;
                count_bits = bits;
                next = at;
                if (!decode_one(out + i)) return fail_at(i);
                buf = buffer;
                bits = count_bits;
                at = next;
                ++i;
                continue;
            }
            spare_at = c.count == 1 ? i + 1 : -1;
            spare_was = out[i + 1];
            out[i] = c.first_byte;
            out[i + 1] = c.second_byte;
            i += c.count;
            buf <<= c.length;
            bits -= c.length;
        }
        buffer = buf;
        count_bits = bits;
        next = at;
    }
    for (; i < wanted; ++i)
        if (!decode_one(out + i)) return fail_at(i);
    return 0;
}

int32_t block_pack_stored(uint8_t* out, int32_t* out_length, const uint8_t* in,
                          const int32_t* in_length) {
    const int32_t n = *in_length;
    if (n < 0 || n > *out_length) return -1;
    if (n > 0) std::memcpy(out, in, static_cast<size_t>(n));
    *out_length = n;
    block_method = BLOCK_STORED;
    return 0;
}

int32_t block_pack_rle(uint8_t* out, int32_t* out_length, const uint8_t* in,
                       const int32_t* in_length) {
    const int32_t n = *in_length;
    if (n < 0) return -1;
    // Output may never grow past the input length (the method would not pay) nor the buffer.
    const int32_t limit = n < *out_length ? n : *out_length;
    int32_t o = 0;
    int32_t literal_start = -1;  // output index of the open literal record's control byte
    int32_t i = 0;
    while (i < n) {
        int32_t run = 1;
        while (i + run < n && in[i + run] == in[i]) ++run;
        if (run >= 4) {
            literal_start = -1;
            while (run > 0) {
                const int32_t piece = run < 128 ? run : 128;
                if (o + 2 > limit) return -1;
                out[o++] = static_cast<uint8_t>(-piece);
                out[o++] = in[i];
                i += piece;
                run -= piece;
            }
            continue;
        }
        if (literal_start < 0 || out[literal_start] == 127) {
            if (o + 1 > limit) return -1;
            literal_start = o;
            out[o++] = 0;
        }
        if (o + 1 > limit) return -1;
        out[o++] = in[i++];
        ++out[literal_start];
    }
    if (3 * static_cast<int64_t>(o) > 2 * static_cast<int64_t>(n)) return -1;
    *out_length = o;
    block_method = BLOCK_RUN_LENGTH;
    return 0;
}

namespace {

int lowest_free(const HuffNode* nodes) {
    for (int i = 0; i < HUFF_NODE_COUNT; ++i)
        if (!nodes[i].used) return i;
    return -1;
}

// The untaken used entry with the lowest count; the lowest index wins a tie.
int take_lowest(HuffNode* nodes) {
    int best = -1;
    for (int i = 0; i < HUFF_NODE_COUNT; ++i) {
        const HuffNode& n = nodes[i];
        if (!n.used || n.taken) continue;
        if (best < 0 || n.count < nodes[best].count) best = i;
    }
    if (best >= 0) nodes[best].taken = 1;
    return best;
}

struct Code {
    uint32_t bits = 0;
    int32_t length = 0;
};

// Assigns every leaf below `node` its path (0 left, 1 right); false when a path gets too long
// for a 31-bit code or leads outside the table.
bool assign_codes(const HuffNode* nodes, int node, uint32_t bits, int32_t length, Code* codes) {
    if (node < 0 || node >= HUFF_NODE_COUNT || !nodes[node].used || length >= 31) return false;
    const HuffNode& n = nodes[node];
    for (int side = 0; side < 2; ++side) {
        const int32_t kind = side ? n.right_kind : n.left_kind;
        const int32_t value = side ? n.right_value : n.left_value;
        const uint32_t b = (bits << 1) | static_cast<uint32_t>(side);
        if (kind == HUFF_LEAF) {
            codes[value].bits = b;
            codes[value].length = length + 1;
        } else if (!assign_codes(nodes, value, b, length + 1, codes)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int32_t block_pack_huffman(uint8_t* out, int32_t* out_length, const uint8_t* in,
                           const int32_t* in_length) {
    const int32_t n = *in_length;
    if (n < 1000) return -1;
    if (!replace_node_table()) return -1;
    HuffNode* nodes = huff_nodes.get();

    // One leaf per distinct byte value, in order of first occurrence.
    int leaf_of[256];
    for (int& l : leaf_of) l = -1;
    int leaves = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        if (leaf_of[b] < 0) {
            const int e = lowest_free(nodes);
            if (e < 0) return -1;
            leaf_of[b] = e;
            nodes[e].used = 1;
            nodes[e].byte_value = b;
            ++leaves;
        }
        ++nodes[leaf_of[b]].count;
    }

    if (leaves == 1) {
        // A lone value still needs a node to hang from: one node with the value on both sides,
        // a 1-bit code.
        const int32_t value = nodes[0].byte_value;
        nodes[0] = HuffNode{1, value, value, HUFF_LEAF, HUFF_LEAF, n, 0, 0};
    } else {
        for (int j = 0; j < leaves - 1; ++j) {
            const int a = take_lowest(nodes);
            const int b = take_lowest(nodes);
            const int e = lowest_free(nodes);
            if (a < 0 || b < 0 || e < 0) return -1;
            nodes[e] =
                HuffNode{1, a, b, HUFF_NODE, HUFF_NODE, nodes[a].count + nodes[b].count, 0, 0};
        }
        // Fold every leaf into its parent. Leaves are the entries 0 .. leaves - 1.
        for (int i = leaves; i < HUFF_NODE_COUNT; ++i) {
            HuffNode& p = nodes[i];
            if (!p.used) continue;
            for (int side = 0; side < 2; ++side) {
                int32_t& kind = side ? p.right_kind : p.left_kind;
                int32_t& value = side ? p.right_value : p.left_value;
                if (value >= leaves) continue;
                if (!nodes[value].used) return -1;
                kind = HUFF_LEAF;
                const int32_t byte = nodes[value].byte_value;
                nodes[value] = HuffNode{};
                value = byte;
            }
        }
        // Compact: move each used entry into the lowest free place and correct its parent.
        for (int i = 0; i < HUFF_NODE_COUNT; ++i) {
            if (!nodes[i].used) continue;
            const int e = lowest_free(nodes);
            if (e < 0 || e > i) continue;
            nodes[e] = nodes[i];
            nodes[i] = HuffNode{};
            for (int k = 0; k < HUFF_NODE_COUNT; ++k) {
                HuffNode& p = nodes[k];
                if (!p.used) continue;
                if (p.left_kind == HUFF_NODE && p.left_value == i) p.left_value = e;
                if (p.right_kind == HUFF_NODE && p.right_value == i) p.right_value = e;
            }
        }
    }

    int count = 0;
    while (count < HUFF_NODE_COUNT && nodes[count].used) ++count;
    if (count > 255) return -1;
    const int root = find_root(nodes);
    Code codes[256];
    if (!assign_codes(nodes, root, 0, 0, codes)) return -1;

    // Node table, then the codes. It pays only when the output plus 5 bytes fits the input.
    const int64_t limit = std::min<int64_t>(static_cast<int64_t>(n) - 5, *out_length);
    int64_t total_bits = 0;
    for (int32_t i = 0; i < n; ++i) total_bits += codes[in[i]].length;
    const int64_t size = 1 + 3 * static_cast<int64_t>(count) + (total_bits + 7) / 8;
    if (size > limit) return -1;

    uint8_t* o = out;
    *o++ = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        const HuffNode& p = nodes[i];
        *o++ = static_cast<uint8_t>(p.left_value);
        *o++ = static_cast<uint8_t>(p.right_value);
        *o++ = static_cast<uint8_t>((p.left_kind & 0x0F) | (p.right_kind << 4));
    }
    uint64_t acc = 0;  // bits waiting to be written, the oldest highest
    int acc_bits = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Code& c = codes[in[i]];
        acc = (acc << c.length) | c.bits;
        acc_bits += c.length;
        while (acc_bits >= 8) {
            acc_bits -= 8;
            *o++ = static_cast<uint8_t>(acc >> acc_bits);
        }
    }
    if (acc_bits > 0) *o++ = static_cast<uint8_t>(acc << (8 - acc_bits));
    *out_length = static_cast<int32_t>(o - out);
    block_method = BLOCK_HUFFMAN;
    return 0;
}
