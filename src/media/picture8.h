#pragma once
// Palette-indexed 8-bit pictures: the Picture8 record (the first stage of loading an 8-bit PCX),
// an 8-bit draw target with its own blits, the raw ".hf" picture file, picture sets that play as
// animations, and loaders that turn 8-bit data into Picture16.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "media/pixel_buffer.h"

struct MemFile;
struct Palette;
struct Picture16;

struct Picture8 {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    PixelBuffer<uint8_t> pixels;  // width x height indices, row-major

    Picture8() = default;
    Picture8(const Picture8&) = delete;
    Picture8& operator=(const Picture8&) = delete;
    Picture8(Picture8&&) = default;
    Picture8& operator=(Picture8&&) = default;
};

// Where the 8-bit blits draw: a buffer of 640 x 480 bytes, rows draw_pitch apart; none at start.
extern uint8_t* draw_target8;

// Largest width and height of the 8-bit picture files.
inline constexpr int PIC8_SIZE_LIMIT = 5000;

// Life and files.
// Empty picture; with a path, loaded with pic8_load; with a buffer, that becomes draw_target8.
void pic8_init(Picture8* pic, const char* path, uint8_t* buffer);
void pic8_free(Picture8* pic);
// Decodes an 8-bit PCX stream into the picture and closes the stream: 0, or -1 for a missing
// stream, one shorter than its header and palette, a size over the limit or a failed allocation.
// Pixels a short data stream does not reach are 0.
int pcx8_decode(Picture8* pic, MemFile* stream);
// An 8-bit PCX disk file or archive member decoded with pcx8_decode: 0 or -1.
int pcx8_load_file(Picture8* pic, const char* path);
int pcx8_load_pack(Picture8* pic, const char* member, const char* archive_path);
// By the name's last letters, in either case: ".hf" -> hf_read (0 or -1), ".pcx"/".pcc" ->
// pcx8_load_file (1, or -1 on failure); anything else -1.
int pic8_load(Picture8* pic, const char* path);
// Writes an 8-bit PCX with a palette of 6-bit values: 0, or -1 when the file cannot be written.
int pcx8_save(const char* path, const Picture8* pic, const uint8_t* colours768);
int pcx8_save(const char* path, const Picture8* pic, const Palette* pal);
// The raw file: four u32 (width, height, x offset, y offset), then the pixel bytes.
int hf_read(Picture8* pic, const char* path);
int hf_write(const Picture8* pic, const char* path);
// The same into an open file, which is closed on failure.
int hf_write_stream(const Picture8* pic, std::FILE* file);
// A picture stored uncompressed after a PCX header: the size from the u16 at offsets 8 and 10,
// the pixels the last width x height bytes of the file.
int pic8_load_raw_pcx(Picture8* pic, const char* path);
// Copies a record held in memory (the four u32 of the raw file, then the pixels) of record_size
// bytes when its width and height are 0 to 5000 and its pixels lie inside it: 0, else -1.
int pic8_from_record(Picture8* pic, const uint8_t* record, size_t record_size);
void pic8_copy(Picture8* dest, const Picture8* src);
// All-zero picture.
void pic8_create(Picture8* pic, int width, int height);
// Copy of the inclusive rectangle of the source, clipped to it.
void pic8_cut(Picture8* dest, const Picture8* src, int x1, int y1, int x2, int y2);
void pic8_cut_cells(const Picture8* src, Picture8* cells, int cell_width, int cell_height, int n);
// Copy of the inclusive rectangle of draw_target8 (which must lie inside 640 x 480); offsets 0.
void pic8_grab(Picture8* pic, int x1, int y1, int x2, int y2);
void pic8_grab_from(Picture8* pic, uint8_t* buffer, int x1, int y1, int x2, int y2);
// Shrinks to the bounding box of the non-zero pixels: 0, 1 when all are 0, -1 on allocation
// failure.
int pic8_trim(Picture8* pic);
void pic8_set_target(Picture8* pic, uint8_t* buffer);

// 8-bit blits; positions plus the picture's offsets where clipped.
// Opaque, clipped to the clip rectangle.
void pic8_put(const Picture8* pic, int x, int y);
// Clipped; only indices at or above the threshold are drawn.
void pic8_put_key(const Picture8* pic, int x, int y, int threshold);
// Every pixel at or above the threshold drawn as the one colour index; limited to 640 x 480.
void pic8_put_shape(const Picture8* pic, int x, int y, int threshold, uint8_t colour);
// Make the buffer draw_target8, then draw opaque or keyed, limited to 640 x 480.
void pic8_put_to(const Picture8* pic, uint8_t* buffer, int x, int y);
void pic8_put_key_to(const Picture8* pic, uint8_t* buffer, int x, int y, int threshold);
// The picture's rows, 16 bytes each, at (x, y); the picture must be 16 wide and lie inside the
// target, else nothing is drawn.
void pic8_put_cell16(const Picture8* pic, int x, int y);
// Into another 8-bit picture; the destination's last column and row are never written.
void pic8_put_into(const Picture8* src, Picture8* dest, int x, int y);
void pic8_put_key_into(const Picture8* src, Picture8* dest, int x, int y, int threshold);
// Opaque nearest-pixel stretch onto the inclusive rectangle, which must lie inside 640 x 480.
void pic8_put_scaled(const Picture8* pic, int x1, int y1, int x2, int y2);
// Clipped; each non-zero source index s over destination index d becomes entry s x 256 + d of
// tables[table].
void pic8_put_table(const Picture8* pic, uint8_t* const* tables, int x, int y, int table);
// The same, the table of each pixel chosen by the map picture's pixel at that place.
void pic8_put_table_map(const Picture8* pic, const Picture8* map, uint8_t* const* tables, int x,
                        int y);
// Each destination index d of the inclusive rectangle becomes entry colour x 256 + d of
// tables[table]; colour 0 changes nothing. Clipped to the clip rectangle.
void fill_rect8_table(uint8_t* const* tables, int x1, int y1, int x2, int y2, uint8_t colour,
                      int table);
void row_copy8(const uint8_t* src, uint8_t* dest, int n);
// Copies only the bytes at or above the threshold.
void row_copy8_threshold(const uint8_t* src, uint8_t* dest, int n, int threshold);

// Palettes and conversion to 16 bits.
// Remaps indices 1..254 to their nearest entries (1..254) of the target palette.
void pic8_remap_palette(Picture8* pic, const Palette* own, const Palette* target);
// The last 768 bytes of a PCX file into palette16 as 5-5-5 values: 0 or -1.
int palette16_from_pcx_file(const char* path);
// Builds palette16 from 256 triples of 6-bit values and converts the 8-bit picture; the picture
// takes its width, height and offsets.
void pic_from_indexed(Picture16* pic, const Picture8* src, const uint8_t* colours768);
// A u32 width and height, pixels from offset 16, mapped through palette16: 0 or -1.
int pic_load_raw8(Picture16* pic, const char* path);

// An animation of Picture8 frames.
struct PictureSet {
    int32_t frame_count = 0;
    int32_t current = -1;  // -1 when empty
    int32_t x = 320;
    int32_t y = 240;
    int32_t threshold = 1;               // indices below it are transparent
    std::unique_ptr<Picture8[]> frames;  // frame_count frames
};

void pset_init(PictureSet* set, const char* path);
void pset_free(PictureSet* set);
void pset_clear(PictureSet* set);
// Reads a picture set file; current frame 0: 0, or -1 with the set emptied.
int pset_load(PictureSet* set, const char* path);
int pset_save(const PictureSet* set, const char* path);
void pset_copy(PictureSet* set, const PictureSet* other);
void pset_next(PictureSet* set);
void pset_prev(PictureSet* set);
// Clamped to 0..count - 1.
void pset_set_frame(PictureSet* set, int n);
void pset_draw(PictureSet* set);
void pset_draw_at(PictureSet* set, int x, int y);
void pset_draw_frame(PictureSet* set, int n);
void pset_draw_frame_at(PictureSet* set, int n, int x, int y);
void pset_play(PictureSet* set);
void pset_play_at(PictureSet* set, int x, int y);
void pset_play_frame(PictureSet* set, int n);
void pset_play_frame_at(PictureSet* set, int n, int x, int y);
