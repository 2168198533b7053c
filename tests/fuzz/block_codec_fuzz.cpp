// The block codec's unpackers: byte 0 picks the method, bytes 1-2 (little-endian) the chunk
// length, the rest is the packed block. The output buffer is exactly the chunk long.
#include <cstdint>
#include <vector>

#include "media/block_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int method = data[0] % 3;
    const int32_t chunk = (data[1] | (data[2] << 8)) % 8193;
    // Copies of exactly the packed length and the chunk, so any access past them is caught; the
    // archive reader always hands the codec real buffers, so an empty one is given one spare
    // byte behind its end rather than a null pointer.
    std::vector<uint8_t> packed(data + 3, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(chunk));
    const int32_t packed_length = static_cast<int32_t>(packed.size());
    int32_t out_length = chunk;
    packed.reserve(1);
    out.reserve(1);
    uint8_t* dest = out.data();
    const uint8_t* src = packed.data();
    if (method == 0)
        block_unpack_stored(src, &packed_length, dest, &out_length);
    else if (method == 1)
        block_unpack_rle(src, &packed_length, dest, &out_length);
    else
        block_unpack_huffman(src, &packed_length, dest, &out_length);
    bits_start(src, packed_length);
    for (int i = 0; i < 64 && bits_get() >= 0; ++i) {}
    return 0;
}
