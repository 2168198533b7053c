#pragma once
// Picture16: the image type of the PC layer. Its pixels are u16 values already in the display's
// pixel format (media/pixel_format.h); the value 0 is the transparent value of every keyed
// operation and is copied like any other by the opaque ones. A picture without pixels is empty
// whatever its width and height say, and every operation treats it so. Drawing into the draw
// target is in the blit module.
#include <cstdint>

#include "media/pixel_buffer.h"

struct PackArchive;

struct MemFile;

struct Picture16 {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;  // added to the position by the clipped blits into the draw target
    int32_t y_offset = 0;
    // Channel adjustments, read only by the tint and adjust blits (the tint blit takes the first
    // as a channel selector and the second as an amount).
    int32_t red_adjust = 0;
    int32_t green_adjust = 0;
    int32_t blue_adjust = 0;
    PixelBuffer<uint16_t> pixels;  // width x height, row-major, top row first
    // State of the last clipped draw, written by pic_clip and read by the blit that called it.
    int32_t draw_x = 0;  // offsets included
    int32_t draw_y = 0;
    int32_t clipped_width = 0;
    int32_t clipped_height = 0;
    uint16_t* draw_dest = nullptr;
    const uint16_t* draw_src = nullptr;

    // Not copied (pic_copy makes a deep copy); moving hands the pixels over and leaves the
    // source without any.
    Picture16() = default;
    Picture16(const Picture16&) = delete;
    Picture16& operator=(const Picture16&) = delete;
    Picture16(Picture16&&) = default;
    Picture16& operator=(Picture16&&) = default;

    bool empty() const { return pixels == nullptr; }
};

// Width, height and both offsets 0, no pixels (any held are freed); returns the picture.
Picture16* pic_init(Picture16* pic);
// Frees the pixels (end of life).
void pic_free(Picture16* pic);
// Frees the pixels; width, height and offsets keep their values.
void pic_release(Picture16* pic);
// Replaces the pixels by width x height zero pixels; offsets unchanged. A failed allocation (or a
// negative size) leaves the new size and no pixels.
void pic_create(Picture16* pic, int width, int height);
// Deep copy: width, height, both offsets and the pixels.
void pic_copy(Picture16* dest, const Picture16* src);
// Every pixel 0.
void pic_clear(Picture16* pic);
// Copy of the inclusive rectangle (x1, y1)-(x2, y2) of the source, clipped to it; the
// destination's offsets are unchanged. A rectangle wholly outside changes nothing.
void pic_cut(Picture16* dest, const Picture16* src, int x1, int y1, int x2, int y2);
// Cuts up to n whole cells, row by row from the top left, into cells[0..]; later elements
// untouched.
void pic_cut_cells(const Picture16* src, Picture16* cells, int cell_width, int cell_height, int n);
// Copies the source into the destination at (x, y), offsets ignored. The destination's last column
// and last row are never written.
void pic_put_into(const Picture16* src, Picture16* dest, int x, int y);
// The same, skipping source pixels of value 0.
void pic_put_key_into(const Picture16* src, Picture16* dest, int x, int y);
// Every non-zero pixel becomes the colour.
void pic_paint_opaque(Picture16* pic, uint16_t colour);
// A one-pixel outline of the colour round the non-zero shapes.
void pic_outline(Picture16* pic, uint16_t colour);
// Mirrors left to right in place.
void pic_mirror(Picture16* pic);

// PCX pictures: 8 bits per pixel with a 256-colour palette (1 plane) or 24-bit colour (3 planes),
// read from archive members and disk files in the display's pixel format, and written as 24-bit
// files (screenshots). In an 8-bit picture palette index 0 is transparent and every other colour
// that would come out as 0 becomes 1; a 24-bit picture has no opaque black.

// The palette of the picture converted last, as pixel values.
extern uint16_t palette16[256];
// Loads the named PCX member of the archive (or a disk file) into the picture. On every failure
// the picture keeps what it held, except that an 8-bit picture over the size limit leaves it
// empty.
void pic_load_pack(Picture16* pic, const char* member, const char* archive_path);
// The same from an archive the caller holds open, so that several members take one opening.
void pic_load_pack_member(Picture16* pic, const char* member, PackArchive& archive);
void pic_load_pcx(Picture16* pic, const char* path);
// Writes the picture as a 24-bit PCX file; false, with a line on standard error when the file
// cannot be written, and false for an empty picture.
bool pic_save_pcx24(const Picture16* pic, const char* path);
// Decodes a 24-bit PCX stream into the picture and closes the stream. A size over the limit or a
// stream shorter than its header or its image data leaves the picture as it was. A run that would
// cross the end of a plane row is cut there.
void pcx24_decode(Picture16* pic, MemFile* stream);
// Builds palette16 from 256 triples of 6-bit values and converts width x height indices (none
// when null); the picture takes the size, offsets 0.
void pic_from_indices(Picture16* pic, int width, int height, const uint8_t* indices,
                      const uint8_t* colours768);

// Row copies shared with the blits; a count of 0 (or less) copies nothing.
void row_copy16(const uint16_t* src, uint16_t* dest, int n);
// Source pixel i goes to destination pixel n - 1 - i.
void row_copy16_reversed(const uint16_t* src, uint16_t* dest, int n);
// Copies only the non-zero pixels.
void row_copy16_key(const uint16_t* src, uint16_t* dest, int n);
// The same one pixel at a time: the fallback of the vector copy, and what it is tested against.
void row_copy16_key_scalar(const uint16_t* src, uint16_t* dest, int n);
// row_copy16_key over rows rows, the source advancing src_pitch and the destination dest_pitch
// pixels from row to row.
void rows_copy16_key(const uint16_t* src, int src_pitch, uint16_t* dest, int dest_pitch, int n,
                     int rows);

// Offered operations (no caller in the game).

// Shrinks to the bounding box of the non-zero pixels, adding the cut left columns and top rows to
// the offsets: 0, 1 when every pixel is 0 (nothing changes), -1 when allocation fails.
int pic_trim(Picture16* pic);
// Copies the inclusive rectangle, turning 5-5-5 pixels into 5-6-5 (new lowest green bit 0). The
// rectangle must lie inside the source; one that does not copies nothing.
void pic_cut_to_565(Picture16* dest, const Picture16* src, int x1, int y1, int x2, int y2);
// Copies the inclusive rectangle; flag 0x80 stores the rows bottom to top, flag 8 mirrors each row.
// The rectangle must lie inside the source; one that does not copies nothing.
void pic_cut_flipped(Picture16* dest, const Picture16* src, int x1, int y1, int x2, int y2,
                     int flags);
// Reads a raw picture file (four i32 width, height, x offset, y offset, then 5-5-5 u16 pixels;
// sizes at most 5000), converting to 5-6-5 on a 5-6-5 display: 0, or -1 with the picture unchanged.
int pic_load_raw16(Picture16* pic, const char* path);
// Writes that file with the pixels as they are in memory: 0, or -1.
int pic_save_raw16(const Picture16* pic, const char* path);
void pic_adjust_clear(Picture16* pic);
void pic_adjust_set(Picture16* pic, int red, int green, int blue);
void pic_adjust_add(Picture16* pic, int red, int green, int blue);
// Sets the first two adjustments: the channel (1 red, 2 green, else blue) and the amount.
void pic_tint_set(Picture16* pic, int channel, int amount);
