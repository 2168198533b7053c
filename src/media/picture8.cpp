/*
 * Loads, saves, edits and draws pictures that hold one palette index per byte, and steps through
 * animations built from them. Raw picture files and picture sets share one record parser and one
 * record writer, so both follow the same layout. The clipped blits first reduce a picture to a
 * Span inside the target, then go row by row from src_row to dst_row. They draw into the shared
 * draw_target8, which has to be set beforehand, and a call that is handed a buffer leaves it set
 * for later calls. Picture sets draw their current frame with pic8_put_key.
 */
#include "media/picture8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "media/draw_target.h"
#include "media/mem_file.h"
#include "media/pack_archive.h"
#include "media/palette.h"
#include "media/pcx.h"
#include "media/picture16.h"
#include "media/picture_storage.h"
#include "media/pixel_buffer.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/files.h"

// Holds a borrowed pointer: this code stores and replaces it but does not free it, so the buffer
// must outlive its use as the target. While it is null, the blits that draw here return without
// doing anything.
uint8_t* draw_target8 = nullptr;

namespace {

using namespace picture_storage;

// Clipping uses these fixed sizes while row addresses use draw_pitch, so a target buffer needs 480
// rows, each with at least 640 usable bytes.
constexpr int TARGET_WIDTH = 640;
constexpr int TARGET_HEIGHT = 480;
constexpr size_t RECORD_HEADER = 16;

// Writes little-endian on any host, matching the le32 reads in parse_record and pset_load; p needs
// room for 4 bytes.
void put_u32(uint8_t* p, uint32_t v) { plat::ByteWriter(p, 4).le32(v); }

// Leaves *out untouched on failure; a null or empty path counts as failure.
bool read_whole_file(const char* path, std::vector<uint8_t>* out) {
    if (!path || !*path) return false;
    auto bytes = plat::read_data_file(path);
    if (!bytes) return false;
    *out = std::move(*bytes);
    return true;
}

// The part of a w x h picture at (x, y) that falls inside [x1, x2) x [y1, y2) of the target.
struct Span {
    // (sx, sy) is the first visible pixel within the picture, (dx, dy) the place it lands on the
    // target. After a successful clip w and h are at least 1.
    int sx, sy, dx, dy, w, h;
};

// Intersects the picture with the rectangle, itself first cut down to the target, and measures how
// much was lost on the left and top. A picture 16 wide at x = -5 gives left 0 and right 11, so sx
// = 5, dx = 0 and w = 11. On false, *s is not written.
bool clip_span(long long x, long long y, int w, int h, int x1, int y1, int x2, int y2, Span* s) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, TARGET_WIDTH);
    y2 = std::min(y2, TARGET_HEIGHT);
    long long lx = x, ly = y;
    long long left = std::max<long long>(lx, x1), top = std::max<long long>(ly, y1);
    long long right = std::min<long long>(lx + w, x2), bottom = std::min<long long>(ly + h, y2);
    // Catches a picture wholly outside, an empty clip rectangle and a zero-sized picture alike.
    if (left >= right || top >= bottom) return false;
    s->sx = static_cast<int>(left - lx);
    s->sy = static_cast<int>(top - ly);
    s->dx = static_cast<int>(left);
    s->dy = static_cast<int>(top);
    s->w = static_cast<int>(right - left);
    s->h = static_cast<int>(bottom - top);
    return true;
}

// Clipped to the clip rectangle, the picture's offsets added.
bool clip_to_rect(const Picture8* pic, int x, int y, Span* s) {
    if (!draw_target8 || !has_pixels(pic)) return false;
    // Position and offset are added in 64 bits, since two large int values could overflow before
    // the clip gets to reject them.
    return clip_span(static_cast<long long>(x) + pic->x_offset,
                     static_cast<long long>(y) + pic->y_offset, pic->width, pic->height, clip_x1,
                     clip_y1, clip_x2, clip_y2, s);
}

// Limited to the 640 x 480 target, no offsets.
bool clip_to_target(const Picture8* pic, int x, int y, Span* s) {
    if (!draw_target8 || !has_pixels(pic)) return false;
    return clip_span(x, y, pic->width, pic->height, 0, 0, TARGET_WIDTH, TARGET_HEIGHT, s);
}

// r counts from the top of the visible part and must stay below s.h. Rows step by the full picture
// width, not by the clipped s.w.
const uint8_t* src_row(const Picture8* pic, const Span& s, int r) {
    return pic->pixels + static_cast<size_t>(s.sy + r) * pic->width + s.sx;
}

uint8_t* dst_row(const Span& s, int r) {
    return draw_target8 + static_cast<size_t>(s.dy + r) * draw_pitch + s.dx;
}

// Reads a raw record from memory into a new picture; false when it does not hold one.
bool parse_record(const uint8_t* rec, size_t size, Picture8* out) {
    // The picture is written to after every check and the allocation have passed, so a bad record
    // leaves it as it was.
    if (!rec) return false;
    plat::ByteReader in(rec, size);
    const uint32_t w = in.le32(), h = in.le32();
    const int32_t xo = in.sle32(), yo = in.sle32();
    if (!in.ok()) return false;
    // Testing the unsigned values also rejects sizes that would turn negative as int. It bounds
    // the product below to 5000 x 5000 = 25,000,000 bytes.
    if (w > static_cast<uint32_t>(PIC8_SIZE_LIMIT) || h > static_cast<uint32_t>(PIC8_SIZE_LIMIT))
        return false;
    const auto body = in.bytes(static_cast<size_t>(w) * h);
    if (!in.ok()) return false;
    PixelBuffer<uint8_t> p;
    // A record with zero width or height is valid: the picture ends up with no pixels but keeps
    // the stored sizes and offsets.
    if (!body.empty()) {
        if (!p.allocate(body.size())) return false;
        std::memcpy(p, body.data(), body.size());
    }
    out->pixels = std::move(p);
    out->width = static_cast<int32_t>(w);
    out->height = static_cast<int32_t>(h);
    out->x_offset = xo;
    out->y_offset = yo;
    return true;
}

bool write_record(const Picture8* pic, std::FILE* f, bool* size_ok) {
    uint8_t head[RECORD_HEADER];
    // A picture without pixels is written as 0 x 0, whatever its fields say, so that the header
    // agrees with the missing body. Its offsets are still kept.
    bool pix = has_pixels(pic);
    put_u32(head, static_cast<uint32_t>(pix ? pic->width : 0));
    put_u32(head + 4, static_cast<uint32_t>(pix ? pic->height : 0));
    put_u32(head + 8, static_cast<uint32_t>(pic->x_offset));
    put_u32(head + 12, static_cast<uint32_t>(pic->y_offset));
    if (std::fwrite(head, 1, RECORD_HEADER, f) != RECORD_HEADER) return false;
    *size_ok = !pix || (pic->width <= PIC8_SIZE_LIMIT && pic->height <= PIC8_SIZE_LIMIT);
    if (!*size_ok) return false;
    return !pix || std::fwrite(pic->pixels, 1, pixel_count(pic), f) == pixel_count(pic);
}

// Must match the number of bytes write_record produces, because pset_save builds its offset table
// from this before any record is written. A 10 x 10 picture takes 16 + 100 = 116 bytes.
size_t record_length(const Picture8* pic) {
    return RECORD_HEADER + (has_pixels(pic) ? pixel_count(pic) : 0);
}

}  // namespace

void pic8_init(Picture8* pic, const char* path, uint8_t* buffer) {
    if (!pic) return;
    // This frees whatever the picture holds, so pic must already be a constructed Picture8, not
    // raw memory. The result of the load is dropped; a caller that needs it should call pic8_load
    // itself.
    pic8_free(pic);
    pic->width = pic->height = pic->x_offset = pic->y_offset = 0;
    if (path) pic8_load(pic, path);
    if (buffer) draw_target8 = buffer;
}

void pic8_free(Picture8* pic) { free_pixels(pic); }

// Takes over the stream: each return path passes it to mf_close, so callers must not close or use
// it afterwards. The size checks come before pic8_free, so a stream rejected by them leaves the
// old picture intact.
int pcx8_decode(Picture8* pic, MemFile* stream) {
    if (!stream || !stream->data || stream->size <= 0 || !pic ||
        stream->size < PCX_HEADER_SIZE + PCX_PALETTE_SIZE) {
        mf_close(stream);
        return -1;
    }
    const size_t size = static_cast<size_t>(stream->size);
    const PcxHead head = pcx_read_head(stream->data, size);
    if (pcx_over_limit(head)) {
        mf_close(stream);
        return -1;
    }
    pic8_free(pic);
    pic->width = head.width;
    pic->height = head.height;
    pic->x_offset = pic->y_offset = 0;
    const size_t total = static_cast<size_t>(head.width) * static_cast<size_t>(head.height);
    if (!pic->pixels.allocate(total)) {
        mf_close(stream);
        return -1;
    }
    // Pixels a short data stream does not reach stay transparent.
    std::memset(pic->pixels, 0, total);
    // The packed data is what lies between the header at the front and the palette at the end;
    // without the second subtraction, palette bytes could be unpacked as pixels. The minimum size
    // tested above keeps the difference from wrapping below zero.
    pcx_unpack(stream->data + PCX_HEADER_SIZE, size - PCX_HEADER_SIZE - PCX_PALETTE_SIZE,
               pic->pixels, total);
    mf_close(stream);
    return 0;
}

int pcx8_load_file(Picture8* pic, const char* path) {
    if (!pic || !path) return -1;
    MemFile* stream = mf_open_mode(path, "rb");
    if (!stream) return -1;
    return pcx8_decode(pic, stream);
}

int pcx8_load_pack(Picture8* pic, const char* member, const char* archive_path) {
    if (!pic || !member || !archive_path) return -1;
    PackArchive archive;
    if (pack_open(archive, archive_path) != 0) return -1;
    // Size and data are both fetched while the archive is open. The data is then moved into the
    // stream, which pcx8_decode closes.
    uint32_t size = pack_member_size(archive, member);
    PackMember data = pack_load(archive, member);
    pack_close(archive);
    MemFile* stream = mf_wrap_member(std::move(data), size);
    if (!stream) return -1;
    return pcx8_decode(pic, stream);
}

int pic8_load(Picture8* pic, const char* path) {
    if (!pic || !path) return -1;
    if (ends_with_nocase(path, ".hf")) return hf_read(pic, path);
    if (ends_with_nocase(path, ".pcx") || ends_with_nocase(path, ".pcc"))
        return pcx8_load_file(pic, path) == 0 ? 1 : -1;
    return -1;
}

int pcx8_save(const char* path, const Picture8* pic, const uint8_t* colours768) {
    if (!pic) return -1;
    return pcx8_write(path, pic->width, pic->height, pic->pixels, colours768);
}

int pcx8_save(const char* path, const Picture8* pic, const Palette* pal) {
    return pal ? pcx8_save(path, pic, pal->colours) : -1;
}

int hf_read(Picture8* pic, const char* path) {
    if (!pic || !path || !*path) return -1;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes)) return -1;
    return parse_record(bytes.data(), bytes.size(), pic) ? 0 : -1;
}

int hf_write(const Picture8* pic, const char* path) {
    if (!pic || !path) return -1;
    std::FILE* f = plat::open_file(path, "w+b");
    if (!f) return -1;
    // hf_write_stream closes the file itself when it fails, and the short circuit then skips this
    // fclose, so the file is closed once on either path.
    return hf_write_stream(pic, f) == 0 && std::fclose(f) == 0 ? 0 : -1;
}

// On success the file stays open, so the caller can write more and has to close it.
int hf_write_stream(const Picture8* pic, std::FILE* file) {
    if (!file) return -1;
    bool size_ok = true;
    if (!pic || !write_record(pic, file, &size_ok)) {
        std::fclose(file);
        return -1;
    }
    return 0;
}

int pic8_load_raw_pcx(Picture8* pic, const char* path) {
    if (!pic || !path) return -1;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes)) return -1;
    plat::ByteReader in(bytes, 8);
    const int w = in.le16(), h = in.le16();
    if (!in.ok()) return -1;
    if (w > PIC8_SIZE_LIMIT || h > PIC8_SIZE_LIMIT) return -1;
    // The pixels are found from the end of the file, so anything between header and pixels is
    // skipped. For 320 x 200 they are the last 64,000 bytes.
    size_t n = static_cast<size_t>(w) * h;
    if (bytes.size() < n) return -1;
    if (n == 0) {
        pic8_free(pic);
    } else if (!replace_pixels(pic, w, h)) {
        return -1;
    } else {
        std::memcpy(pic->pixels, bytes.data() + bytes.size() - n, n);
    }
    pic->width = w;
    pic->height = h;
    pic->x_offset = pic->y_offset = 0;
    return 0;
}

int pic8_from_record(Picture8* pic, const uint8_t* record, size_t record_size) {
    if (!pic) return -1;
    return parse_record(record, record_size, pic) ? 0 : -1;
}

void pic8_copy(Picture8* dest, const Picture8* src) { copy_picture(dest, src); }

void pic8_create(Picture8* pic, int width, int height) { create_picture(pic, width, height); }

void pic8_cut(Picture8* dest, const Picture8* src, int x1, int y1, int x2, int y2) {
    cut_rect(dest, src, x1, y1, x2, y2);
}

void pic8_cut_cells(const Picture8* src, Picture8* cells, int cell_width, int cell_height, int n) {
    cut_cells(src, cells, cell_width, cell_height, n);
}

void pic8_grab(Picture8* pic, int x1, int y1, int x2, int y2) {
    if (!pic || !draw_target8) return;
    // A rectangle that reaches outside the target is refused whole instead of being clipped, and
    // the picture keeps its contents.
    if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= TARGET_WIDTH || y2 >= TARGET_HEIGHT) return;
    // Both corners are included: x from 0 to 639 makes a picture 640 wide.
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    pic->x_offset = pic->y_offset = 0;
    if (!replace_pixels(pic, w, h)) return;
    for (int r = 0; r < h; ++r)
        std::memcpy(pic->pixels + static_cast<size_t>(r) * w,
                    draw_target8 + static_cast<size_t>(y1 + r) * draw_pitch + x1,
                    static_cast<size_t>(w));
}

void pic8_grab_from(Picture8* pic, uint8_t* buffer, int x1, int y1, int x2, int y2) {
    // The buffer stays the draw target after the grab, even when the rectangle is refused.
    draw_target8 = buffer;
    pic8_grab(pic, x1, y1, x2, y2);
}

int pic8_trim(Picture8* pic) {
    if (!has_pixels(pic)) return 1;
    const int w = pic->width, h = pic->height;
    // The bounds start inside out, so the first non-zero pixel sets all four, and bottom stays at
    // -1 when there is none.
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pic->pixels[static_cast<size_t>(y) * w + x]) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (bottom < 0) return 1;
    int nw = right - left + 1, nh = bottom - top + 1;
    // The smaller copy is built in a separate buffer, since the rows are still being read from the
    // old one. If the allocation fails, the picture is unchanged.
    PixelBuffer<uint8_t> p = alloc_pixels<uint8_t>(nw, nh);
    if (!p) return -1;
    for (int y = 0; y < nh; ++y)
        std::memcpy(p + static_cast<size_t>(y) * nw,
                    pic->pixels + static_cast<size_t>(top + y) * w + left, static_cast<size_t>(nw));
    pic->pixels = std::move(p);
    pic->width = nw;
    pic->height = nh;
    // The cut margins go into the offsets, because the picture's top left corner is now the pixel
    // that used to be at (left, top).
    pic->x_offset = moved_offset(pic->x_offset, left);
    pic->y_offset = moved_offset(pic->y_offset, top);
    return 0;
}

// The picture argument is ignored; the target is shared by every picture. A null buffer turns
// drawing off.
void pic8_set_target(Picture8*, uint8_t* buffer) { draw_target8 = buffer; }

void pic8_put(const Picture8* pic, int x, int y) {
    Span s;
    if (!clip_to_rect(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r) row_copy8(src_row(pic, s, r), dst_row(s, r), s.w);
}

void pic8_put_key(const Picture8* pic, int x, int y, int threshold) {
    Span s;
    if (!clip_to_rect(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r)
        row_copy8_threshold(src_row(pic, s, r), dst_row(s, r), s.w, threshold);
}

// Uses the target limits alone, so neither the clip rectangle nor the picture's offsets have an
// effect here.
void pic8_put_shape(const Picture8* pic, int x, int y, int threshold, uint8_t colour) {
    Span s;
    if (!clip_to_target(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r) {
        const uint8_t* src = src_row(pic, s, r);
        uint8_t* dst = dst_row(s, r);
        for (int i = 0; i < s.w; ++i)
            if (src[i] >= threshold) dst[i] = colour;
    }
}

void pic8_put_to(const Picture8* pic, uint8_t* buffer, int x, int y) {
    // Set before clipping, because clip_to_target tests draw_target8. The buffer remains the
    // target even if the picture turns out to be invisible.
    draw_target8 = buffer;
    Span s;
    if (!clip_to_target(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r) row_copy8(src_row(pic, s, r), dst_row(s, r), s.w);
}

void pic8_put_key_to(const Picture8* pic, uint8_t* buffer, int x, int y, int threshold) {
    draw_target8 = buffer;
    Span s;
    if (!clip_to_target(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r)
        row_copy8_threshold(src_row(pic, s, r), dst_row(s, r), s.w, threshold);
}

// Draws the leftmost 16 columns of a picture that is at least 16 wide, ignoring offsets and the
// clip rectangle. There is no partial drawing: with x = 625 the cell would end past column 639, so
// nothing appears.
void pic8_put_cell16(const Picture8* pic, int x, int y) {
    if (!draw_target8 || !has_pixels(pic) || pic->width < 16) return;
    if (x < 0 || y < 0 || x > TARGET_WIDTH - 16 || pic->height > TARGET_HEIGHT - y) return;
    for (int r = 0; r < pic->height; ++r)
        std::memcpy(draw_target8 + static_cast<size_t>(y + r) * draw_pitch + x,
                    pic->pixels + static_cast<size_t>(r) * pic->width, 16);
}

void pic8_put_into(const Picture8* src, Picture8* dest, int x, int y) {
    put_rows(src, dest, x, y, row_copy8);
}

void pic8_put_key_into(const Picture8* src, Picture8* dest, int x, int y, int threshold) {
    put_rows(src, dest, x, y, [threshold](const uint8_t* s, uint8_t* d, int n) {
        row_copy8_threshold(s, d, n, threshold);
    });
}

// Steps through the source with integer error accumulators instead of dividing per pixel. Column j
// reads source column j x width / n, rounded down: a width of 2 over 5 columns gives 0 0 0 1 1. As
// j stays below n, the column read stays below the width; rows work the same way.
void pic8_put_scaled(const Picture8* pic, int x1, int y1, int x2, int y2) {
    if (!draw_target8 || !has_pixels(pic)) return;
    if (x1 < 0 || x1 >= TARGET_WIDTH || x2 < 0 || x2 >= TARGET_WIDTH || y1 < 0 ||
        y1 >= TARGET_HEIGHT || y2 < 0 || y2 >= TARGET_HEIGHT || x1 > x2 || y1 > y2)
        return;
    const int n = x2 - x1 + 1, m = y2 - y1 + 1;
    int src_y = 0, row_acc = 0;
    for (int i = 0; i < m; ++i) {
        const uint8_t* src = pic->pixels + static_cast<size_t>(src_y) * pic->width;
        uint8_t* dst = draw_target8 + static_cast<size_t>(y1 + i) * draw_pitch + x1;
        int src_x = 0, col_acc = 0;
        for (int j = 0; j < n; ++j) {
            dst[j] = src[src_x];
            col_acc += pic->width;
            while (col_acc >= n) {
                ++src_x;
                col_acc -= n;
            }
        }
        row_acc += pic->height;
        while (row_acc >= m) {
            ++src_y;
            row_acc -= m;
        }
    }
}

// The index reaches 255 x 256 + 255, so a table needs 65,536 entries. Source index 3 over
// destination 10 reads entry 778. Source index 0 leaves the destination alone.
void pic8_put_table(const Picture8* pic, uint8_t* const* tables, int x, int y, int table) {
    if (!tables || table < 0 || table >= BLEND_TABLE_COUNT || !tables[table]) return;
    const uint8_t* t = tables[table];
    Span s;
    if (!clip_to_rect(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r) {
        const uint8_t* src = src_row(pic, s, r);
        uint8_t* dst = dst_row(s, r);
        for (int i = 0; i < s.w; ++i)
            if (src[i]) dst[i] = t[src[i] * 256 + dst[i]];
    }
}

void pic8_put_table_map(const Picture8* pic, const Picture8* map, uint8_t* const* tables, int x,
                        int y) {
    if (!tables || !has_pixels(map)) return;
    Span s;
    if (!clip_to_rect(pic, x, y, &s)) return;
    for (int r = 0; r < s.h; ++r) {
        const uint8_t* src = src_row(pic, s, r);
        uint8_t* dst = dst_row(s, r);
        // The map is read at the picture's own coordinates, not the target's, so it stays aligned
        // with the picture when the left or top is clipped away.
        int my = s.sy + r;
        // Rows below the map are left undrawn, and since my only grows, the loop can stop. Columns
        // beyond the map's width are skipped one at a time.
        if (my >= map->height) break;
        for (int i = 0; i < s.w; ++i) {
            int mx = s.sx + i;
            if (!src[i] || mx >= map->width) continue;
            int table = map->pixels[static_cast<size_t>(my) * map->width + mx];
            if (table >= BLEND_TABLE_COUNT || !tables[table]) continue;
            dst[i] = tables[table][src[i] * 256 + dst[i]];
        }
    }
}

void fill_rect8_table(uint8_t* const* tables, int x1, int y1, int x2, int y2, uint8_t colour,
                      int table) {
    if (!draw_target8 || colour == 0 || !tables || table < 0 || table >= BLEND_TABLE_COUNT ||
        !tables[table])
        return;
    if (x1 > x2 || y1 > y2) return;
    Span s;
    if (!clip_span(x1, y1, x2 - x1 + 1, y2 - y1 + 1, clip_x1, clip_y1, clip_x2, clip_y2, &s))
        return;
    // The colour is the same for every pixel, so its 256-entry row of the table is picked once.
    // Colour 2 over destination 7 reads entry 2 x 256 + 7 = 519.
    const uint8_t* t = tables[table] + colour * 256;
    for (int r = 0; r < s.h; ++r) {
        uint8_t* dst = dst_row(s, r);
        for (int i = 0; i < s.w; ++i) dst[i] = t[dst[i]];
    }
}

// memmove allows the source and destination rows to overlap, as they may when both lie in one
// buffer.
void row_copy8(const uint8_t* src, uint8_t* dest, int n) {
    if (n > 0) std::memmove(dest, src, static_cast<size_t>(n));
}

// Bytes below the threshold leave the destination showing through. A threshold of 1 makes index 0
// transparent, 0 or less copies everything, and 256 or more copies nothing.
void row_copy8_threshold(const uint8_t* src, uint8_t* dest, int n, int threshold) {
    for (int i = 0; i < n; ++i)
        if (src[i] >= threshold) dest[i] = src[i];
}

void pic8_remap_palette(Picture8* pic, const Palette* own, const Palette* target) {
    if (!own || !target) return;
    uint8_t match[256];
    // Starting from the identity keeps indices 0 and 255 unchanged, as the search below covers 1
    // to 254.
    for (int i = 0; i < 256; ++i) match[i] = static_cast<uint8_t>(i);
    for (int i = 1; i <= 254; ++i) {
        const uint8_t* c = own->colours + i * 3;
        int best = 1, best_diff = 0x7FFFFFFF;
        for (int j = 1; j <= 254; ++j) {
            const uint8_t* t = target->colours + j * 3;
            // Distance is the sum of the three channel differences: (10, 20, 30) against (12, 19,
            // 30) gives 3. The strict comparison below lets the lowest index win a tie.
            int diff = std::abs(c[0] - t[0]) + std::abs(c[1] - t[1]) + std::abs(c[2] - t[2]);
            if (diff < best_diff) {
                best_diff = diff;
                best = j;
                if (diff == 0) break;
            }
        }
        match[i] = static_cast<uint8_t>(best);
    }
    if (!has_pixels(pic)) return;
    for (size_t i = 0, n = pixel_count(pic); i < n; ++i) pic->pixels[i] = match[pic->pixels[i]];
}

int palette16_from_pcx_file(const char* path) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes) || bytes.size() < 768) return -1;
    const uint8_t* p = bytes.data() + bytes.size() - 768;
    // Each 8-bit channel loses its low three bits and is packed with the first one highest. The
    // triple 255, 128, 64 becomes 31, 16, 8, which packs to 32264.
    for (int i = 0; i < 256; ++i)
        palette16[i] = static_cast<uint16_t>(((p[i * 3] / 8) << 10) | ((p[i * 3 + 1] / 8) << 5) |
                                             (p[i * 3 + 2] / 8));
    return 0;
}

void pic_from_indexed(Picture16* pic, const Picture8* src, const uint8_t* colours768) {
    if (!pic || !src || !colours768) return;
    pic_from_indices(pic, src->width, src->height, src->pixels, colours768);
    pic->x_offset = src->x_offset;
    pic->y_offset = src->y_offset;
}

// Colours come from the current palette16, so it must be filled before this call; loading another
// palette later does not change pictures already converted.
int pic_load_raw8(Picture16* pic, const char* path) {
    if (!pic) return -1;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes)) return -1;
    plat::ByteReader in(bytes);
    const uint32_t w = in.le32(), h = in.le32();
    // Steps over the two stored offsets, which this loader does not use.
    in.skip(RECORD_HEADER - 8);
    if (!in.ok()) return -1;
    if (w > static_cast<uint32_t>(PIC8_SIZE_LIMIT) || h > static_cast<uint32_t>(PIC8_SIZE_LIMIT))
        return -1;
    const auto body = in.bytes(static_cast<size_t>(w) * h);
    if (!in.ok()) return -1;
    pic_create(pic, static_cast<int>(w), static_cast<int>(h));
    // No pixels is a success for a zero-sized picture, but a failed allocation when the file did
    // hold pixels.
    if (!pic->pixels) return body.empty() ? 0 : -1;
    for (size_t i = 0; i < body.size(); ++i) pic->pixels[i] = palette16[body[i]];
    return 0;
}

void pset_init(PictureSet* set, const char* path) {
    if (!set) return;
    pset_clear(set);
    // The start position is the middle of the 640 x 480 target.
    set->x = 320;
    set->y = 240;
    set->threshold = 1;
    if (path) pset_load(set, path);
}

// Drops the frames but keeps frame_count and current. pset_draw copes because it tests frames
// first; pset_clear also resets the two counters.
void pset_free(PictureSet* set) {
    if (!set) return;
    set->frames.reset();
}

void pset_clear(PictureSet* set) {
    if (!set) return;
    pset_free(set);
    set->frame_count = 0;
    set->current = -1;
}

// The file holds a u32 frame count, one u32 offset per frame, then the records; offsets count from
// the end of the table. Frames are built in a local array and handed over once all have parsed, so
// a bad record leaves the set empty, not half filled.
int pset_load(PictureSet* set, const char* path) {
    if (!set) return -1;
    pset_clear(set);
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, &bytes)) return -1;
    plat::ByteReader in(bytes);
    const uint32_t n = in.le32();
    // Every frame needs its offset and at least a record header.
    if (!in.ok() || n > in.remaining() / (4 + RECORD_HEADER)) return -1;
    plat::ByteReader offsets(in.bytes(static_cast<size_t>(n) * 4));
    const size_t base = in.pos();
    const size_t data_len = in.remaining();
    std::unique_ptr<Picture8[]> frames(new (std::nothrow) Picture8[n > 0 ? n : 1]);
    if (!frames) return -1;
    size_t start = offsets.le32();
    for (uint32_t i = 0; i < n; ++i) {
        // A record ends where the next one starts, and the last ends with the file, so offsets
        // must not decrease. Two 10 x 10 frames have offsets 0 and 116, with 232 bytes of data.
        const size_t end = i + 1 < n ? offsets.le32() : data_len;
        if (start > end || end > data_len ||
            pic8_from_record(&frames[i], bytes.data() + base + start, end - start) != 0)
            return -1;
        start = end;
    }
    set->frames = std::move(frames);
    set->frame_count = static_cast<int32_t>(n);
    set->current = n > 0 ? 0 : -1;
    return 0;
}

int pset_save(const PictureSet* set, const char* path) {
    if (!set || !path) return -1;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return -1;
    int n = set->frames ? set->frame_count : 0;
    uint8_t word[4];
    put_u32(word, static_cast<uint32_t>(n));
    bool ok = std::fwrite(word, 1, 4, f) == 4;
    size_t offset = 0;
    for (int i = 0; ok && i < n; ++i) {
        put_u32(word, static_cast<uint32_t>(offset));
        ok = std::fwrite(word, 1, 4, f) == 4;
        // The table comes before the records, so each offset is worked out from the lengths of the
        // frames ahead of it.
        offset += record_length(&set->frames[i]);
    }
    bool size_ok = true;
    for (int i = 0; ok && i < n; ++i) ok = write_record(&set->frames[i], f, &size_ok);
    // fclose comes first in the condition so that the file is closed even after a failed write,
    // and a failure while closing counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

void pset_copy(PictureSet* set, const PictureSet* other) {
    // Copying a set onto itself has to stop here, because pset_clear would destroy the frames
    // about to be copied. Position and threshold are not copied.
    if (!set || !other || set == other) return;
    pset_clear(set);
    int n = other->frames ? other->frame_count : 0;
    if (n <= 0) return;
    std::unique_ptr<Picture8[]> frames(new (std::nothrow) Picture8[n]);
    if (!frames) return;
    for (int i = 0; i < n; ++i) pic8_copy(&frames[i], &other->frames[i]);
    set->frames = std::move(frames);
    set->frame_count = n;
    set->current = 0;
}

void pset_next(PictureSet* set) {
    if (!set || set->frame_count <= 0) return;
    // Wraps to frame 0 after the last; from -1 it also goes to 0.
    set->current = set->current + 1 >= set->frame_count ? 0 : set->current + 1;
}

void pset_prev(PictureSet* set) {
    if (!set || set->frame_count <= 0) return;
    set->current = set->current <= 0 ? set->frame_count - 1 : set->current - 1;
}

void pset_set_frame(PictureSet* set, int n) {
    if (!set || set->frame_count <= 0) return;
    // std::clamp needs its lower bound not above the upper one, which the frame_count test
    // ensures.
    set->current = std::clamp(n, 0, set->frame_count - 1);
}

void pset_draw(PictureSet* set) {
    if (!set || !set->frames || set->current < 0 || set->current >= set->frame_count) return;
    pic8_put_key(&set->frames[set->current], set->x, set->y, set->threshold);
}

// The position is stored, so later pset_draw calls draw here too.
void pset_draw_at(PictureSet* set, int x, int y) {
    if (!set) return;
    set->x = x;
    set->y = y;
    pset_draw(set);
}

void pset_draw_frame(PictureSet* set, int n) {
    pset_set_frame(set, n);
    pset_draw(set);
}

void pset_draw_frame_at(PictureSet* set, int n, int x, int y) {
    pset_set_frame(set, n);
    pset_draw_at(set, x, y);
}

// Draws before advancing, so the first call after loading shows frame 0.
void pset_play(PictureSet* set) {
    pset_draw(set);
    pset_next(set);
}

void pset_play_at(PictureSet* set, int x, int y) {
    pset_draw_at(set, x, y);
    pset_next(set);
}

// Leaves the set on the frame after the one drawn. With 4 frames, n = 9 is clamped to 3, and after
// drawing, current wraps to 0.
void pset_play_frame(PictureSet* set, int n) {
    pset_draw_frame(set, n);
    pset_next(set);
}

void pset_play_frame_at(PictureSet* set, int n, int x, int y) {
    pset_draw_frame_at(set, n, x, y);
    pset_next(set);
}
