#pragma once
// PCX pictures: 8 bits per pixel with a 256-colour palette (1 plane) or 24-bit colour (3 planes),
// read from archive members and disk files into Picture16 in the display's pixel format, and
// written as 24-bit files (screenshots). In an 8-bit picture palette index 0 is transparent and
// every other colour that would come out as 0 becomes 1; a 24-bit picture has no opaque black.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct MemFile;
struct Palette;
struct Picture8;
struct Picture16;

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

// Largest width and height either decoder accepts.
inline constexpr int PCX_SIZE_LIMIT = 5000;

// The palette of the picture converted last, as pixel values.
extern uint16_t palette16[256];

// Loads the named PCX member of the archive (or a disk file) into the picture. On every failure
// the picture keeps what it held, except that an 8-bit picture over the size limit leaves it
// empty.
void pic_load_pack(Picture16* pic, const char* member, const char* archive_path);
void pic_load_pcx(Picture16* pic, const char* path);
// Writes the picture as a 24-bit PCX file; false, with a line on standard error when the file
// cannot be written, and false for an empty picture.
bool pic_save_pcx24(const Picture16* pic, const char* path);

// Decodes an 8-bit PCX stream into an 8-bit picture and closes the stream: 0, or -1 for a missing
// stream, one shorter than its header and palette, a size over the limit or a failed allocation.
// Pixels a short data stream does not reach are 0.
int pcx8_decode(Picture8* pic, MemFile* stream);
// Decodes a 24-bit PCX stream into the picture and closes the stream. A size over the limit or a
// stream shorter than its header or its image data leaves the picture as it was. A run that would
// cross the end of a plane row is cut there.
void pcx24_decode(Picture16* pic, MemFile* stream);
// Builds palette16 from 256 triples of 6-bit values and converts the 8-bit picture; the picture
// takes its width, height and offsets.
void pic_from_indexed(Picture16* pic, const Picture8* src, const uint8_t* colours768);

// Writes one row run-length coded: the bytes written, 0 when a write fails.
int pcx_encode_row(const uint8_t* bytes, int count, std::FILE* file);
// Writes one run of 1..63: 1 or 2 bytes written, 0 for a length of 0 or a failed write.
int pcx_put_run(uint8_t value, int length, std::FILE* file);
// Writes an 8-bit PCX with a palette of 6-bit values: 0, or -1 when the file cannot be written.
int pcx8_save(const char* path, const Picture8* pic, const uint8_t* colours768);
int pcx8_save(const char* path, const Picture8* pic, const Palette* pal);
