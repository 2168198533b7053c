/*
 * Creates, cuts, copies, converts, loads and saves 16-bit pictures, leaving allocation and
 * clipping to picture_storage and the run-length coding to the pcx functions. The 8-bit loaders
 * turn a stream into palette indices and then into pixels in pic_from_indices, while 24-bit files
 * go through pcx24_decode, which builds pixels one plane row at a time. A stream is handed down
 * the load path and closed by the function it ends in. Both decoders check the header first, since
 * sizes and data bounds come from it. Pixel layout follows the display format's masks and shifts,
 * and palette16 is shared state that each indexed conversion rewrites.
 */
#include "media/picture16.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "media/mem_file.h"
#include "media/pack_archive.h"
#include "media/palette.h"
#include "media/pcx.h"
#include "media/picture_storage.h"
#include "media/pixel_buffer.h"
#include "media/pixel_format.h"
#include "media/vector_rows.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/cpu_features.h"
#include "platform/data_report.h"
#include "platform/files.h"

namespace {

using namespace picture_storage;

constexpr int RAW_SIZE_LIMIT = 5000;

// Corners are inclusive, so in a picture 10 wide x2 may be at most 9, and x1 == x2 is a valid
// column one pixel wide. Swapped corners are refused, which keeps the callers' x2 - x1 + 1 at 1 or
// more.
bool rect_inside(const Picture16* src, int x1, int y1, int x2, int y2) {
    return x1 >= 0 && y1 >= 0 && x1 <= x2 && y1 <= y2 && x2 < src->width && y2 < src->height;
}

// A little-endian i32 file field.
bool read_i32(std::FILE* f, int32_t* v) {
    uint8_t b[4];
    // The reader is given the count fread returned, so a short read shows up in ok(). The value is
    // stored either way and may be used only when true is returned.
    plat::ByteReader in(b, std::fread(b, 1, sizeof b, f));
    *v = in.sle32();
    return in.ok();
}

bool write_i32(std::FILE* f, int32_t v) {
    uint8_t b[4];
    plat::ByteWriter(b, sizeof b).sle32(v);
    return std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

// The colour adjustments and the state of the last draw keep their values; only size, offsets and
// pixels are reset.
Picture16* pic_init(Picture16* pic) {
    pic->width = 0;
    pic->height = 0;
    pic->x_offset = 0;
    pic->y_offset = 0;
    pic->pixels = nullptr;  // a picture set up again frees what it held
    return pic;
}

void pic_free(Picture16* pic) { free_pixels(pic); }

void pic_release(Picture16* pic) { pic_free(pic); }

void pic_create(Picture16* pic, int width, int height) { create_picture(pic, width, height); }

void pic_copy(Picture16* dest, const Picture16* src) { copy_picture(dest, src); }

void pic_clear(Picture16* pic) { clear_pixels(pic); }

void pic_cut(Picture16* dest, const Picture16* src, int x1, int y1, int x2, int y2) {
    cut_rect(dest, src, x1, y1, x2, y2);
}

void pic_cut_cells(const Picture16* src, Picture16* cells, int cell_width, int cell_height, int n) {
    cut_cells(src, cells, cell_width, cell_height, n);
}

// The row function handed to put_rows is the one difference from pic_put_key_into: this one lets
// zero pixels overwrite the destination, the keyed one leaves the destination showing through
// them.
void pic_put_into(const Picture16* src, Picture16* dest, int x, int y) {
    put_rows(src, dest, x, y, row_copy16);
}

void pic_put_key_into(const Picture16* src, Picture16* dest, int x, int y) {
    put_rows(src, dest, x, y, row_copy16_key);
}

// Zero pixels are skipped, so the transparent shape survives. A colour of 0 would turn the whole
// picture transparent.
void pic_paint_opaque(Picture16* pic, uint16_t colour) {
    if (!has_pixels(pic)) return;
    uint16_t* p = pic->pixels;
    for (size_t i = 0, n = pixel_count(pic); i < n; ++i)
        if (p[i]) p[i] = colour;
}

// Works in place in one pass over the inner pixels, so a shape pixel on the picture's border gets
// no outline of its own, though outline may be painted onto the border. At least 3 x 3 pixels are
// needed for there to be an inner pixel.
void pic_outline(Picture16* pic, uint16_t colour) {
    if (!has_pixels(pic) || pic->width < 3 || pic->height < 3) return;
    const int w = pic->width;
    for (int y = 1; y < pic->height - 1; ++y) {
        uint16_t* row = pic->pixels + static_cast<size_t>(y) * w;
        for (int x = 1; x < w - 1; ++x) {
            uint16_t v = row[x];
            // Outline pixels painted to the right and below are visited later in this same pass;
            // skipping the colour stops them from growing further. A lone pixel at (2, 2) paints
            // (3, 2), which is then passed over. Shape pixels that already have the colour get no
            // outline for the same reason.
            if (v == 0 || v == colour) continue;
            if (row[x - 1] == 0) row[x - 1] = colour;
            if (row[x + 1] == 0) row[x + 1] = colour;
            if (row[x - w] == 0) row[x - w] = colour;
            if (row[x + w] == 0) row[x + w] = colour;
        }
    }
}

void pic_mirror(Picture16* pic) {
    if (!has_pixels(pic)) return;
    for (int y = 0; y < pic->height; ++y) {
        uint16_t* row = pic->pixels + static_cast<size_t>(y) * pic->width;
        // Swapping stops at half the width, or each pair would be swapped back. At width 5 columns
        // 0 and 4, then 1 and 3 change places and column 2 stays.
        for (int i = 0; i < pic->width / 2; ++i) std::swap(row[i], row[pic->width - 1 - i]);
    }
}

void row_copy16(const uint16_t* src, uint16_t* dest, int n) {
    // The test keeps a negative count from becoming a huge size_t. memmove allows the two rows to
    // overlap.
    if (n > 0) std::memmove(dest, src, static_cast<size_t>(n) * sizeof(uint16_t));
}

// The rows must not overlap: run in place, the second half would read pixels the first half had
// already overwritten.
void row_copy16_reversed(const uint16_t* src, uint16_t* dest, int n) {
    for (int i = 0; i < n; ++i) dest[n - 1 - i] = src[i];
}

void row_copy16_key_scalar(const uint16_t* src, uint16_t* dest, int n) {
    for (int i = 0; i < n; ++i)
        if (src[i]) dest[i] = src[i];
}

// The processor's vector level picks the implementation at run time, so every level has to give
// the same pixels as row_copy16_key_scalar.
void rows_copy16_key(const uint16_t* src, int src_pitch, uint16_t* dest, int dest_pitch, int n,
                     int rows) {
    key_rows_at(plat::vector_level(), src, src_pitch, dest, dest_pitch, n, rows);
}

void row_copy16_key(const uint16_t* src, uint16_t* dest, int n) {
    // With a single row the pitches are not used to step anywhere, so n serves for both.
    rows_copy16_key(src, n, dest, n, n, 1);
}

// Finds the top row, then the bottom row from below, then the left and right edges between them,
// and copies that box. With non-zero pixels at just (2, 1) and (4, 3), the result is 3 x 3 and the
// offsets move by 2 and 1.
int pic_trim(Picture16* pic) {
    if (!has_pixels(pic)) return 1;
    const int w = pic->width, h = pic->height;
    auto at = [&](int x, int y) { return pic->pixels[static_cast<size_t>(y) * w + x]; };
    int top = -1;
    // The break leaves just the inner loop; the test on top ends the outer one.
    for (int y = 0; y < h && top < 0; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y)) {
                top = y;
                break;
            }
    if (top < 0) return 1;
    // Row top is known to hold a pixel, so the upward scan can stop before it, and bottom keeps
    // this value when no lower row has one.
    int bottom = top;
    for (int y = h - 1; y > top; --y) {
        bool any = false;
        for (int x = 0; x < w && !any; ++x) any = at(x, y) != 0;
        if (any) {
            bottom = y;
            break;
        }
    }
    // The edges start crossed over so that the first pixel found can set both. The scan is sure to
    // find one, because an all-zero picture has already returned.
    int left = w - 1, right = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y)) {
                if (x < left) left = x;
                if (x > right) right = x;
            }
    int nw = right - left + 1, nh = bottom - top + 1;
    PixelBuffer<uint16_t> p = alloc_pixels<uint16_t>(nw, nh);
    // Nothing in the picture has changed yet, so a failed allocation leaves it whole.
    if (!p) return -1;
    for (int y = 0; y < nh; ++y)
        std::memcpy(p + static_cast<size_t>(y) * nw,
                    pic->pixels + static_cast<size_t>(top + y) * w + left,
                    static_cast<size_t>(nw) * sizeof(uint16_t));
    // The old pixels go here, so this has to follow the row copies that read them.
    pic->pixels = std::move(p);
    pic->width = nw;
    pic->height = nh;
    pic->x_offset = moved_offset(pic->x_offset, left);
    pic->y_offset = moved_offset(pic->y_offset, top);
    return 0;
}

void pic_cut_to_565(Picture16* dest, const Picture16* src, int x1, int y1, int x2, int y2) {
    // dest gets its new size before the source rows are read, so it must be a different picture
    // from src.
    if (!dest || !has_pixels(src) || dest == src || !rect_inside(src, x1, y1, x2, y2)) return;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (!replace_pixels(dest, w, h)) return;
    for (int y = 0; y < h; ++y) {
        const uint16_t* s = src->pixels + static_cast<size_t>(y1 + y) * src->width + x1;
        uint16_t* d = dest->pixels + static_cast<size_t>(y) * w;
        // Red and green move up one bit to make room for the sixth green bit, while blue stays.
        // White 0x7FFF becomes 0xFFC0 | 0x001F = 0xFFDF.
        for (int x = 0; x < w; ++x)
            d[x] = static_cast<uint16_t>(((s[x] & 0x7FE0) << 1) | (s[x] & 0x001F));
    }
}

void pic_cut_flipped(Picture16* dest, const Picture16* src, int x1, int y1, int x2, int y2,
                     int flags) {
    if (!dest || !has_pixels(src) || dest == src || !rect_inside(src, x1, y1, x2, y2)) return;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (!replace_pixels(dest, w, h)) return;
    for (int y = 0; y < h; ++y) {
        const uint16_t* s = src->pixels + static_cast<size_t>(y1 + y) * src->width + x1;
        // For a cut 3 rows high, source row 0 lands in row 2 and row 2 in row 0. The two flags are
        // independent, and both together turn the cut by 180 degrees.
        int dy = (flags & 0x80) ? h - 1 - y : y;
        uint16_t* d = dest->pixels + static_cast<size_t>(dy) * w;
        if (flags & 8)
            row_copy16_reversed(s, d, w);
        else
            row_copy16(s, d, w);
    }
}

// Everything is read into locals and handed to the picture at the end, which is what keeps it
// unchanged on failure. A file of zero width or height succeeds and leaves a picture without
// pixels.
int pic_load_raw16(Picture16* pic, const char* path) {
    if (!pic || !path) return -1;
    std::FILE* f = plat::open_data_file(path);
    if (!f) return -1;
    int32_t w = 0, h = 0, xo = 0, yo = 0;
    bool ok = read_i32(f, &w) && read_i32(f, &h) && read_i32(f, &xo) && read_i32(f, &yo) &&
              w >= 0 && h >= 0 && w <= RAW_SIZE_LIMIT && h <= RAW_SIZE_LIMIT;
    PixelBuffer<uint16_t> p;
    // Computed before ok is looked at, so for a refused negative size it is meaningless; it is
    // used only once ok holds.
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (ok && n > 0) {
        ok = p.allocate(n);
        for (size_t i = 0; ok && i < n; ++i) {
            uint8_t b[2];
            plat::ByteReader in(b, std::fread(b, 1, sizeof b, f));
            uint16_t v = in.le16();
            if (!in.ok()) {
                ok = false;
                break;
            }
            // File pixels are 5-5-5, so on a 5-6-5 display red and green shift up one bit: full
            // green 0x03E0 becomes 0x07C0.
            if (pixel_format_is_565())
                v = static_cast<uint16_t>(((v & (red_mask | green_mask)) << 1) | (v & blue_mask));
            p[i] = v;
        }
    }
    std::fclose(f);
    if (!ok) return -1;
    pic->pixels = std::move(p);
    pic->width = w;
    pic->height = h;
    pic->x_offset = xo;
    pic->y_offset = yo;
    return 0;
}

int pic_save_raw16(const Picture16* pic, const char* path) {
    if (!pic || !path) return -1;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return -1;
    // A picture without pixels is written as 0 x 0 whatever its size fields say, so the header
    // matches the missing pixel data. Its offsets are still written.
    bool pix = has_pixels(pic);
    bool ok = write_i32(f, pix ? pic->width : 0) && write_i32(f, pix ? pic->height : 0) &&
              write_i32(f, pic->x_offset) && write_i32(f, pic->y_offset);
    if (pix)
        for (size_t i = 0, n = pixel_count(pic); ok && i < n; ++i) {
            uint8_t b[2];
            plat::ByteWriter(b, sizeof b).le16(pic->pixels[i]);
            ok = std::fwrite(b, 1, 2, f) == 2;
        }
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // it can also fail itself when buffered bytes are flushed.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

void pic_adjust_clear(Picture16* pic) { pic_adjust_set(pic, 0, 0, 0); }

void pic_adjust_set(Picture16* pic, int red, int green, int blue) {
    if (!pic) return;
    pic->red_adjust = red;
    pic->green_adjust = green;
    pic->blue_adjust = blue;
}

// Sums are not clamped here, so repeated calls accumulate without bound.
void pic_adjust_add(Picture16* pic, int red, int green, int blue) {
    if (!pic) return;
    pic->red_adjust += red;
    pic->green_adjust += green;
    pic->blue_adjust += blue;
}

// Shares its fields with the red and green adjustments, so setting a tint overwrites those and a
// later pic_adjust_set overwrites the tint. The blue adjustment is left alone.
void pic_tint_set(Picture16* pic, int channel, int amount) {
    if (!pic) return;
    pic->red_adjust = channel;
    pic->green_adjust = amount;
}

// Rewritten whole by pic_from_indices, even when that call ends without pixels. 24-bit loads leave
// it as it was.
uint16_t palette16[256] = {};

namespace {

bool stream_open(const MemFile* stream) { return stream && stream->data && stream->size > 0; }

// The state a picture is left in by an 8-bit load over the size limit: 0 x 0, no pixels.
void make_empty(Picture16* pic) {
    pic_release(pic);
    pic->width = pic->height = 0;
    pic->x_offset = pic->y_offset = 0;
}

// Decodes the indices of an 8-bit PCX stream whose header has been checked, then closes it. A
// failed allocation leaves the indices empty.
PixelBuffer<uint8_t> decode_indices(MemFile* stream, const PcxHead& head) {
    PixelBuffer<uint8_t> indices;
    const size_t total = static_cast<size_t>(head.width) * static_cast<size_t>(head.height);
    if (indices.allocate(total)) {
        // The run data lies between header and palette, so a 1000-byte stream has 104 bytes of it.
        // The stream must hold at least 896 bytes, or the unsigned subtraction wraps to a huge
        // size.
        const size_t written = pcx_unpack(
            stream->data + PCX_HEADER_SIZE,
            static_cast<size_t>(stream->size) - PCX_HEADER_SIZE - PCX_PALETTE_SIZE, indices, total);
        // Pixels a short data stream does not reach stay transparent.
        std::memset(indices + written, 0, total - written);
    }
    mf_close(stream);
    return indices;
}

// The 8-bit path from a whole-file stream: palette from the last 768 bytes, entry 0 black, then
// the pixels. The stream is closed. Callers have checked the header and the size.
void load_indexed_stream(Picture16* pic, MemFile* stream, const PcxHead& head) {
    Palette pal;
    // The palette is read before the pixels because decode_indices closes the stream. Decoding
    // works from the stream's data pointer, so the position left here does not matter to it.
    mf_seek(stream, -PCX_PALETTE_SIZE, 2);
    uint8_t bytes[PCX_PALETTE_SIZE];
    if (mf_read(bytes, 1, PCX_PALETTE_SIZE, stream) != PCX_PALETTE_SIZE) {
        mf_close(stream);
        return;
    }
    // Brings 8-bit values down to the 6 bits pic_from_indices expects: 255 becomes 63.
    for (int i = 0; i < PCX_PALETTE_SIZE; ++i) pal.colours[i] = static_cast<uint8_t>(bytes[i] >> 2);
    // Index 0 has to be black to come out as pixel 0, the transparent value, since
    // pic_from_indices raises black for the other entries only.
    pal.colours[0] = pal.colours[1] = pal.colours[2] = 0;
    // A failed allocation leaves the picture empty at the picture's size.
    const PixelBuffer<uint8_t> indices = decode_indices(stream, head);
    pic_from_indices(pic, head.width, head.height, indices, pal.colours);
}

// Loads a PCX member whose whole file is in the stream; the stream is closed. A refused picture
// is reported.
void load_from_stream(Picture16* pic, MemFile* stream, const char* archive_path,
                      const char* member) {
    const PcxHead head = pcx_read_head(stream->data, static_cast<size_t>(stream->size));
    const std::string refusal = pcx_refusal(head, stream->size);
    // Reporting does not end the load; the tests below decide what a refused picture is left with.
    if (!refusal.empty()) plat::report_data_member(archive_path, member, refusal);
    if (!head.ok || head.bits_per_pixel != 8) {
        mf_close(stream);
        return;
    }
    if (head.planes == 1) {
        if (stream->size < PCX_HEADER_SIZE + PCX_PALETTE_SIZE) {
            mf_close(stream);
        } else if (pcx_over_limit(head)) {
            mf_close(stream);
            make_empty(pic);
        } else {
            load_indexed_stream(pic, stream, head);
        }
    } else if (head.planes == 3) {
        pcx24_decode(pic, stream);
    } else {
        mf_close(stream);
    }
}

uint8_t channel_of(uint16_t pixel, uint32_t mask, int shift, int up) {
    // The low bits are filled with zeros, so a full 5-bit channel gives 31 << 3 = 248, not 255.
    // pcx24_decode shifts down by the same amounts, so a saved pixel loads back unchanged in the
    // same display format.
    return static_cast<uint8_t>(((pixel & mask) >> shift) << up);
}

}  // namespace

void pic_load_pack(Picture16* pic, const char* member, const char* archive_path) {
    if (!pic || !member || !archive_path) return;
    PackArchive archive;
    if (pack_open(archive, archive_path) != 0) return;
    pic_load_pack_member(pic, member, archive);
    pack_close(archive);
}

void pic_load_pack_member(Picture16* pic, const char* member, PackArchive& archive) {
    if (!pic || !member || !archive.file) return;
    PackMember data = pack_load(archive, member);
    // The size is looked up in the archive, not in data, so moving data in the same call does no
    // harm.
    MemFile* stream = mf_wrap_member(std::move(data), pack_member_size(archive, member));
    if (stream) load_from_stream(pic, stream, archive.path.c_str(), member);
}

void pic_load_pcx(Picture16* pic, const char* path) {
    if (!pic || !path) return;
    uint8_t bytes[PCX_HEADER_SIZE];
    std::FILE* f = plat::open_data_file(path);
    if (!f) return;
    size_t got = std::fread(bytes, 1, PCX_HEADER_SIZE, f);
    std::fclose(f);
    // The first 128 bytes are enough to choose the path; the file is opened again for the pixels.
    // A shorter file gives a head that is not ok.
    const PcxHead head = pcx_read_head(bytes, got);
    const std::string refusal = pcx_refusal(head, plat::file_length(path));
    if (!refusal.empty()) plat::report_data_file(path, refusal);
    if (!head.ok || head.bits_per_pixel != 8) return;
    if (head.planes == 1) {
        if (plat::file_length(path) < PCX_HEADER_SIZE + PCX_PALETTE_SIZE) return;
        if (pcx_over_limit(head)) {
            make_empty(pic);
            return;
        }
        MemFile* stream = mf_open_mode(path, "rb");
        if (!stream_open(stream)) {
            mf_close(stream);
            return;
        }
        // The stream decoded is checked on its own: its size bounds what is read.
        const PcxHead read = pcx_read_head(stream->data, static_cast<size_t>(stream->size));
        if (stream->size < PCX_HEADER_SIZE + PCX_PALETTE_SIZE || pcx_over_limit(read)) {
            mf_close(stream);
            return;
        }
        // As for a stream: a failed allocation still hands its size on.
        const PixelBuffer<uint8_t> indices = decode_indices(stream, read);
        Palette pal;
        pal_load_pcx(&pal, path);
        pal.colours[0] = pal.colours[1] = pal.colours[2] = 0;
        pic_from_indices(pic, read.width, read.height, indices, pal.colours);
    } else if (head.planes == 3) {
        // An open that gives null needs no test here, as pcx24_decode checks the stream before
        // using it.
        pcx24_decode(pic, mf_open(path));
    }
}

void pcx24_decode(Picture16* pic, MemFile* stream) {
    if (!stream_open(stream) || !pic || stream->size < PCX_HEADER_SIZE) {
        mf_close(stream);
        return;
    }
    const uint8_t* data = stream->data;
    const PcxHead head = pcx_read_head(data, static_cast<size_t>(stream->size));
    const int width = head.width, height = head.height;
    if (pcx_over_limit(head)) {
        mf_close(stream);
        return;
    }
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    PixelBuffer<uint16_t> pixels;
    // The one failure that changes the picture: it loses its pixels and takes the new size, as an
    // 8-bit load does when its allocation fails.
    if (!pixels.allocate(total)) {
        mf_close(stream);
        pic_release(pic);
        pic->width = width;
        pic->height = height;
        pic->x_offset = pic->y_offset = 0;
        return;
    }
    const bool is565 = pixel_format_is_565();
    const int shift[3] = {red_shift, green_shift, 0};
    // Bits dropped from each 8-bit channel: 255 becomes 31, or 63 for green on a 5-6-5 display.
    const int down[3] = {3, is565 ? 2 : 3, 3};
    std::vector<uint8_t> plane_row(static_cast<size_t>(width));
    plat::ByteReader in(data, static_cast<size_t>(stream->size));
    in.seek(PCX_HEADER_SIZE);
    bool complete = true;
    for (int y = 0; y < height && complete; ++y) {
        uint16_t* row = pixels + static_cast<size_t>(y) * width;
        for (int plane = 0; plane < 3 && complete; ++plane) {
            complete = pcx_unpack_row(in, plane_row.data(), width);
            for (int x = 0; complete && x < width; ++x) {
                const auto v = static_cast<uint16_t>((plane_row[x] >> down[plane]) << shift[plane]);
                // The red plane assigns and the other two are merged in, so the new buffer need
                // not be zeroed first.
                row[x] = plane == 0 ? v : static_cast<uint16_t>(row[x] | v);
            }
        }
    }
    mf_close(stream);
    // The partly filled buffer is dropped on return and the picture has not been touched yet.
    if (!complete) return;
    pic_release(pic);
    pic->pixels = std::move(pixels);
    pic->width = width;
    pic->height = height;
    pic->x_offset = pic->y_offset = 0;
}

void pic_from_indices(Picture16* pic, int width, int height, const uint8_t* indices,
                      const uint8_t* colours768) {
    if (!pic || !colours768) return;
    const bool is565 = pixel_format_is_565();
    for (int i = 0; i < 256; ++i) {
        int r = colours768[i * 3] >> 1;
        // 6-bit values halve to 5 bits, except green on a 5-6-5 display, which keeps all 6.
        int g = is565 ? colours768[i * 3 + 1] : colours768[i * 3 + 1] >> 1;
        int b = colours768[i * 3 + 2] >> 1;
        // Dark colours can round to 0 and would turn transparent; the lowest blue bit keeps them
        // opaque. A file triple of 3, 3, 3 is 0, 0, 0 after the loader's shift and ends as pixel
        // 1.
        if (i != 0 && r == 0 && g == 0 && b == 0) b = 1;
        palette16[i] = static_cast<uint16_t>((r << red_shift) | (g << green_shift) | b);
    }
    pic_release(pic);
    pic->width = width;
    pic->height = height;
    pic->x_offset = pic->y_offset = 0;
    // The size is already set, so null indices leave a picture of the asked size without pixels.
    if (!indices || width <= 0 || height <= 0) return;
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!pic->pixels.allocate(total)) return;
    // Whole textures are converted as a battle scene starts: a local palette, which the stores
    // cannot change, and eight pixels looked up before they are stored together.
    uint16_t colours[256];
    std::memcpy(colours, palette16, sizeof colours);
    uint16_t* out = pic->pixels;
    size_t i = 0;
    for (; i + 8 <= total; i += 8) {
        uint16_t eight[8];
        for (int k = 0; k < 8; ++k) eight[k] = colours[indices[i + k]];
        std::memcpy(out + i, eight, sizeof eight);
    }
    // Takes the remainder after the groups of eight: of 20 pixels, the last 4.
    for (; i < total; ++i) out[i] = colours[indices[i]];
}

bool pic_save_pcx24(const Picture16* pic, const char* path) {
    if (!pic || !pic->pixels || pic->width <= 0 || pic->height <= 0 || !path) return false;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) {
        plat::report_write_failure(path, std::strerror(errno));
        return false;
    }
    const int w = pic->width;
    const int green_up = pixel_format_is_565() ? 2 : 3;
    std::vector<uint8_t> red(w), green(w), blue(w);
    bool ok = pcx_write_header(f, w, pic->height, 3);
    for (int y = 0; ok && y < pic->height; ++y) {
        const uint16_t* row = pic->pixels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            red[x] = channel_of(row[x], red_mask, red_shift, 3);
            green[x] = channel_of(row[x], green_mask, green_shift, green_up);
            blue[x] = channel_of(row[x], blue_mask, blue_shift, 3);
        }
        // A row of one or more pixels codes to at least one byte, so 0 can only mean a failed
        // write, and it stops the planes and rows that follow.
        ok = pcx_encode_row(red.data(), w, f) && pcx_encode_row(green.data(), w, f) &&
             pcx_encode_row(blue.data(), w, f);
    }
    // Kept before fclose, which may change errno. EIO stands in when no error number was set.
    const int write_errno = errno;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) plat::report_write_failure(path, std::strerror(write_errno ? write_errno : EIO));
    return ok;
}
