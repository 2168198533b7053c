#pragma once
// Transparent-run packed pictures. The picture is laid into rows of 1024 pixels and stored as a
// sequence of 16-bit counts: a skip count of transparent (0) pixels, a literal count followed by
// that many pixels, a skip count again, and so on; no count exceeds 64000 and trailing skip counts
// are left off. Drawing walks the same 1024-pixel rows from the draw position. The file form is
// the five i32 fields followed by the packed data.
#include <cstdint>

#include "media/pixel_buffer.h"

struct Picture8;
struct Picture16;

struct RunPicture8 {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    int32_t packed_length = 0;  // bytes
    PixelBuffer<uint8_t> data;  // u16 counts (little-endian) and pixel bytes
};

struct RunPicture16 {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    int32_t packed_length = 0;   // 16-bit units
    PixelBuffer<uint16_t> data;  // counts and pixel values
};

// Width of the rows the packed data is laid into.
inline constexpr int RUN_FRAME_WIDTH = 1024;
inline constexpr int RUN_FRAME_HEIGHT = 480;

// Packs the picture, drawn at the top left of a cleared 1024 x 480 frame (parts beyond it are
// cut): 0, or -1 when the data cannot be allocated (the run picture is then emptied).
int run8_pack(RunPicture8* run, const Picture8* pic);
int run16_pack(RunPicture16* run, const Picture16* pic);
// Draws at (x, y) plus the offsets into draw_target8 or draw_target; pixels falling outside the
// 640 x 480 target are skipped, and nothing is drawn when the position lies at or beyond 640 x 480
// or the picture lies wholly left of or above the origin.
void run8_draw(const RunPicture8* run, int x, int y);
void run16_draw(const RunPicture16* run, int x, int y);
// 0, or -1 when the file cannot be written.
int run8_save(const RunPicture8* run, const char* path);
int run16_save(const RunPicture16* run, const char* path);
// 0, or -1 when the file cannot be opened, a stored size is negative or the data is short; on -1
// the run picture keeps what it held.
int run8_load(RunPicture8* run, const char* path);
int run16_load(RunPicture16* run, const char* path);
void run8_free(RunPicture8* run);
void run16_free(RunPicture16* run);
