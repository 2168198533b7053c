#pragma once
// Writers of the game's PCX pictures: 8 bits per pixel in one plane with a 256-colour palette, and
// 24-bit colour in three planes. Every plane row is run-length coded on its own, and a row holds
// exactly width bytes (no padding), as the game's reader expects.
#include <cstdint>

#include "datakit/datakit.h"

namespace datakit {

// indices: width x height palette indices, row-major. palette: 256 red, green, blue triples of
// 8-bit values (768 bytes; a shorter one is padded with 0). Empty for a size outside 1..65535.
Bytes pcx8(int width, int height, const Bytes& indices, const Bytes& palette);

// rgb: width x height pixels of red, green, blue bytes, row-major. Empty for a size outside
// 1..65535.
Bytes pcx24(int width, int height, const Bytes& rgb);

// One row run-length coded the PCX way: runs of at most 63, a single byte below 0xC0 alone, every
// other run as 0xC0 + length followed by the value.
void pcx_pack_row(const uint8_t* row, int count, Bytes& out);

}  // namespace datakit
