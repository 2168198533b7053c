#pragma once
// The PCX file format, below the picture types that are filled from it: the header and the checks
// the loaders make on it, the run-length coding of the pixel data both ways, and the writing of
// 8-bit files. An 8-bit file is one plane of palette indices followed by 768 bytes of palette; a
// 24-bit file holds each row as a red, a green and a blue plane row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/byte_reader.h"

#pragma pack(push, 1)
// The 128-byte file header, numbers little-endian.
struct PcxHeader {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bits_per_pixel;  // per plane
    uint16_t xmin;
    uint16_t ymin;
    uint16_t xmax;
    uint16_t ymax;
    uint16_t h_resolution;
    uint16_t v_resolution;
    uint8_t palette16[48];
    uint8_t reserved;
    uint8_t planes;
    uint16_t bytes_per_line;
    uint16_t palette_type;
    uint8_t filler[58];
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128);
static_assert(offsetof(PcxHeader, xmax) == 8);
static_assert(offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytes_per_line) == 66);

inline constexpr int PCX_HEADER_SIZE = 128;
// The palette at the end of an 8-bit file: 256 triples of 8-bit values.
inline constexpr int PCX_PALETTE_SIZE = 768;
// Largest width and height either decoder accepts.
inline constexpr int PCX_SIZE_LIMIT = 5000;

// The header fields the loaders read; ok is false when fewer than the header's bytes are given.
struct PcxHead {
    bool ok = false;
    uint8_t bits_per_pixel = 0;
    uint8_t planes = 0;
    int width = 0;  // the stored u16 maxima plus one
    int height = 0;
};

PcxHead pcx_read_head(const uint8_t* data, size_t size);
bool pcx_over_limit(const PcxHead& head);
// Why a header is refused, or empty when the loaders take it: 8 bits a plane, 1 or 3 planes, and
// for 1 plane its palette present and a size within the limit. file_size is the whole file's.
std::string pcx_refusal(const PcxHead& head, long file_size);

// Decodes the data of an 8-bit picture into up to count bytes; a run goes on across rows. Returns
// the bytes written, fewer when the data ends first.
size_t pcx_unpack(const uint8_t* data, size_t size, uint8_t* out, size_t count);
// Decodes one plane row of width bytes of a 24-bit picture from the reader; a run that would cross
// the end of the row is cut there. False when the data ends before the row is full.
bool pcx_unpack_row(plat::ByteReader& in, uint8_t* row, int width);

// Writes the header of a width x height picture of 8 bits a plane: false when the write fails.
bool pcx_write_header(std::FILE* file, int width, int height, int planes);
// Writes one row run-length coded: the bytes written, 0 when a write fails.
int pcx_encode_row(const uint8_t* bytes, int count, std::FILE* file);
// Writes one run of 1..63: 1 or 2 bytes written, 0 for a length of 0 or a failed write.
int pcx_put_run(uint8_t value, int length, std::FILE* file);
// Writes an 8-bit file of width x height indices with a palette of 6-bit values: 0, or -1 for no
// pixels or a file that cannot be written.
int pcx8_write(const char* path, int width, int height, const uint8_t* indices,
               const uint8_t* colours768);
