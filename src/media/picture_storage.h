#pragma once
// Pixel storage shared by the 16-bit and the 8-bit pictures: both own `pixels` (width x height,
// row-major) and treat a picture without pixels as empty.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>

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
    using Pixel = std::remove_pointer_t<decltype(pic->pixels.get())>;
    pic->pixels = alloc_pixels<Pixel>(w, h);
    pic->width = w;
    pic->height = h;
    return pic->pixels != nullptr;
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

// True when n pixels from src and n pixels from dst share memory: the row operations then work
// pixel by pixel, in the order the scalar loops define.
template <typename Pixel>
bool rows_overlap(const Pixel* src, const Pixel* dst, int n) {
    const auto s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(Pixel);
    return s < d + bytes && d < s + bytes;
}

}  // namespace picture_storage
