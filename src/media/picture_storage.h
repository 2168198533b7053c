#pragma once
// Pixel storage shared by the 16-bit and the 8-bit pictures: both own `pixels` (width x height,
// row-major) and treat a picture without pixels as empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "media/pixel_buffer.h"

namespace picture_storage {

// w x h new pixels, none when either is not positive or they cannot be had.
template <typename Pixel>
PixelBuffer<Pixel> alloc_pixels(int w, int h) {
    PixelBuffer<Pixel> p;
    if (w > 0 && h > 0) p.allocate(static_cast<size_t>(w) * static_cast<size_t>(h));
    return p;
}

template <typename Pic>
using PixelOf = std::remove_pointer_t<decltype(std::declval<Pic&>().pixels.get())>;

template <typename Pic>
bool has_pixels(const Pic* pic) {
    return pic && pic->pixels && pic->width > 0 && pic->height > 0;
}

template <typename Pic>
size_t pixel_count(const Pic* pic) {
    return static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height);
}

// Gives the picture new pixels of w x h (old ones freed first); false when none could be had.
template <typename Pic>
bool replace_pixels(Pic* pic, int w, int h) {
    pic->pixels = alloc_pixels<PixelOf<Pic>>(w, h);
    pic->width = w;
    pic->height = h;
    return pic->pixels != nullptr;
}

// The picture's pixels freed; its size and offsets stay.
template <typename Pic>
void free_pixels(Pic* pic) {
    if (pic) pic->pixels = nullptr;
}

// Every pixel of the picture set to 0 (transparent); nothing for a picture without pixels.
template <typename Pic>
void clear_pixels(Pic* pic) {
    if (has_pixels(pic)) std::memset(pic->pixels, 0, pixel_count(pic) * sizeof(PixelOf<Pic>));
}

// New w x h pixels, all 0, in place of the old ones.
template <typename Pic>
void create_picture(Pic* pic, int w, int h) {
    if (pic && replace_pixels(pic, w, h)) clear_pixels(pic);
}

// Deep copy: width, height, both offsets and the pixels. A source without pixels leaves the
// destination without any, at the source's size.
template <typename Pic>
void copy_picture(Pic* dest, const Pic* src) {
    if (!dest || !src || dest == src) return;
    dest->x_offset = src->x_offset;
    dest->y_offset = src->y_offset;
    if (!has_pixels(src)) {
        dest->pixels = nullptr;
        dest->width = src->width;
        dest->height = src->height;
        return;
    }
    if (replace_pixels(dest, src->width, src->height))
        std::memcpy(dest->pixels, src->pixels, pixel_count(src) * sizeof(PixelOf<Pic>));
}

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
    int x, y, w, h;
};

// The part of the inclusive rectangle (x1, y1)-(x2, y2) that lies inside a width x height
// picture; false when nothing of it does (or it is inverted).
inline bool clip_inclusive_rect(int width, int height, int x1, int y1, int x2, int y2,
                                PixelRect* out) {
    if (x1 > width - 1 || y1 > height - 1 || x2 < 0 || y2 < 0) return false;
    // Clipped in 64 bits so that no corner value can overflow.
    long long lx1 = x1, ly1 = y1;
    long long w = static_cast<long long>(x2) - x1 + 1;
    long long h = static_cast<long long>(y2) - y1 + 1;
    if (static_cast<long long>(x2) + 1 > width) w = width - lx1;
    if (static_cast<long long>(y2) + 1 > height) h = height - ly1;
    if (lx1 < 0) {
        w += lx1;
        lx1 = 0;
    }
    if (ly1 < 0) {
        h += ly1;
        ly1 = 0;
    }
    // An inverted rectangle (x2 < x1) leaves nothing.
    if (w <= 0 || h <= 0) return false;
    *out = {static_cast<int>(lx1), static_cast<int>(ly1), static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// The inclusive rectangle (x1, y1)-(x2, y2) of the source, clipped to it, becomes the
// destination's pixels; its offsets are kept. A rectangle wholly outside changes nothing.
template <typename Pic>
void cut_rect(Pic* dest, const Pic* src, int x1, int y1, int x2, int y2) {
    if (!dest || !has_pixels(src) || dest == src) return;
    PixelRect r;
    if (!clip_inclusive_rect(src->width, src->height, x1, y1, x2, y2, &r)) return;
    if (!replace_pixels(dest, r.w, r.h)) return;
    for (int row = 0; row < r.h; ++row)
        std::memcpy(dest->pixels + static_cast<size_t>(row) * r.w,
                    src->pixels + static_cast<size_t>(r.y + row) * src->width + r.x,
                    static_cast<size_t>(r.w) * sizeof(PixelOf<Pic>));
}

// Cuts up to n whole cells, row by row from the top left, into cells[0..]; later elements are
// left as they are.
template <typename Pic>
void cut_cells(const Pic* src, Pic* cells, int cell_width, int cell_height, int n) {
    if (!has_pixels(src) || !cells || cell_width <= 0 || cell_height <= 0) return;
    const int cols = src->width / cell_width, rows = src->height / cell_height;
    int k = 0;
    for (int r = 0; r < rows && k < n; ++r)
        for (int c = 0; c < cols && k < n; ++c, ++k)
            cut_rect(&cells[k], src, c * cell_width, r * cell_height,
                     c * cell_width + cell_width - 1, r * cell_height + cell_height - 1);
}

// An offset read from a file moved by d, in 64 bits and held to the 32-bit range: an offset near
// either end stays there instead of overflowing.
inline int32_t moved_offset(int32_t offset, int d) {
    int64_t v = int64_t{offset} + d;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Where a source of sw x sh put at (x, y) into a destination of dw x dh lands, clipped so that
// the destination's last column and last row are never written.
struct PutSpan {
    int sx, sy, dx, dy, count, rows;
};

inline bool put_span(int sw, int sh, int dw, int dh, int x, int y, PutSpan* out) {
    if (x + sw <= 0 || x >= dw - 1 || y + sh <= 0 || y >= dh - 1) return false;
    PutSpan s{0, 0, x, y, sw, sh};
    if (x < 0) {
        s.sx = -x;
        s.count = sw + x;
        s.dx = 0;
    }
    if (s.dx + s.count > dw - 1) s.count = dw - 1 - s.dx;
    if (y < 0) {
        s.sy = -y;
        s.rows = sh + y;
        s.dy = 0;
    }
    if (s.dy + s.rows > dh - 1) s.rows = dh - 1 - s.dy;
    *out = s;
    return true;
}

// Puts the source at (x, y) into the destination, clipped as put_span says, a row at a time
// through row_op(source row, destination row, pixels).
template <typename Pic, typename RowOp>
void put_rows(const Pic* src, Pic* dest, int x, int y, RowOp row_op) {
    if (!has_pixels(src) || !has_pixels(dest)) return;
    PutSpan sp;
    if (!put_span(src->width, src->height, dest->width, dest->height, x, y, &sp)) return;
    for (int r = 0; r < sp.rows; ++r)
        row_op(src->pixels + static_cast<size_t>(sp.sy + r) * src->width + sp.sx,
               dest->pixels + static_cast<size_t>(sp.dy + r) * dest->width + sp.dx, sp.count);
}

// True when n pixels from src and n pixels from dst share memory: the row operations then work
// pixel by pixel, in the order the scalar loops define.
template <typename Pixel>
bool rows_overlap(const Pixel* src, const Pixel* dst, int n) {
    const auto s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(Pixel);
    return s < d + bytes && d < s + bytes;
}

}  // namespace picture_storage
