#pragma once
// Block codec of the .qk archives. A block is stored as u8 method, u16 packed length
// (little-endian) and the packed bytes; it unpacks to a length the archive reader knows (its
// chunk). Methods: 1 stored, 2 run-length, 4 Huffman.
//
// Unpackers take (packed bytes, packed length, output buffer, output length). On entry the output
// length is the chunk length and the room of the output buffer; nothing is read past the packed
// length or written past the chunk. They return 0, or -1 when the block is malformed.
// Packers take (output buffer, output length, input bytes, input length). On entry the output
// length is the room of the output buffer; on success they set it to the packed length, leave
// their method in block_method and return 0. They return -1 when the method does not pay or the
// output would not fit.
#include <cstdint>
#include <memory>

inline constexpr uint8_t BLOCK_STORED = 1;
inline constexpr uint8_t BLOCK_RUN_LENGTH = 2;
inline constexpr uint8_t BLOCK_HUFFMAN = 4;

// Method of the block last read or packed; 0 before each block is read.
extern uint8_t block_method;

// One entry of the Huffman node table.
struct HuffNode {
    int32_t used;
    int32_t left_value;
    int32_t right_value;
    int32_t left_kind;  // 1 leaf (value is the byte), otherwise value is a node index
    int32_t right_kind;
    int32_t count;       // packer only
    int32_t byte_value;  // packer only
    int32_t taken;       // packer only
};

inline constexpr int HUFF_NODE_COUNT = 512;
inline constexpr int32_t HUFF_LEAF = 1;
inline constexpr int32_t HUFF_NODE = 2;

// The node table, replaced (freed, allocated, cleared) at the start of every Huffman block.
extern std::unique_ptr<HuffNode[]> huff_nodes;

// Copies the packed bytes; the output length becomes the packed length (a packed length over the
// chunk copies nothing and so shows as a length mismatch).
int32_t block_unpack_stored(const uint8_t* packed, const int32_t* packed_length, uint8_t* out,
                            int32_t* out_length);
// Run-length records; the output length becomes the number of bytes written. -1 when a record
// runs past the packed bytes or past the chunk.
int32_t block_unpack_rle(const uint8_t* packed, const int32_t* packed_length, uint8_t* out,
                         int32_t* out_length);
// Node table and codes; decodes exactly the output length. -1 when the node table cannot be
// allocated or does not fit the block, or the codes run out of bits, reach an unused node or
// go round a loop.
int32_t block_unpack_huffman(const uint8_t* packed, const int32_t* packed_length, uint8_t* out,
                             int32_t* out_length);

// Bit reader over length bytes, most significant bit first.
void bits_start(const uint8_t* data, int32_t length);
// The next bit (0 or 1) and advances; -1 once the bytes are used up.
int32_t bits_get();

int32_t block_pack_stored(uint8_t* out, int32_t* out_length, const uint8_t* in,
                          const int32_t* in_length);
// Repeat records for runs of 4 or more equal bytes, literal records otherwise; pays only when the
// output is at most two thirds of the input.
int32_t block_pack_rle(uint8_t* out, int32_t* out_length, const uint8_t* in,
                       const int32_t* in_length);
// Refuses inputs under 1000 bytes; pays when the output plus 5 bytes fits the input length.
int32_t block_pack_huffman(uint8_t* out, int32_t* out_length, const uint8_t* in,
                           const int32_t* in_length);
