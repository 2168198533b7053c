#include "media/blit.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/picture_storage.h"
#include "media/pixel_format.h"
#include "media/vector_rows.h"
#include "platform/cpu_features.h"

namespace {

// Stores the draw position and clips; false when nothing is to be drawn.
bool clip_draw(Picture16* pic, int x, int y) {
    if (!draw_target || !pic || !pic->pixels) return false;
    pic->draw_x = x;
    pic->draw_y = y;
    return pic_clip(pic) == 0;
}

// Runs row(src, dst, n) over every row of a clipped draw of the picture at (x, y).
template <class Row>
void clipped_rows(Picture16* pic, int x, int y, Row row) {
    if (!clip_draw(pic, x, y)) return;
    const uint16_t* src = pic->draw_src;
    uint16_t* dst = pic->draw_dest;
    const int n = pic->clipped_width;
    for (int r = 0; r < pic->clipped_height; ++r)
        row(src + static_cast<std::ptrdiff_t>(r) * pic->width, dst + r * draw_pitch, n);
}

// The same with a block operation that takes all the rows at once, so that a small sprite pays
// for one call instead of one a row.
template <class Block>
void clipped_block(Picture16* pic, int x, int y, Block block) {
    if (!clip_draw(pic, x, y)) return;
    block(pic->draw_src, pic->width, pic->draw_dest, draw_pitch, pic->clipped_width,
          pic->clipped_height);
}

// Amounts of the channel adjustments in each channel's own units: they count in 5-bit steps, so
// a 6-bit green doubles them. Amounts past any channel's range saturate alike, so they are held
// where doubling cannot overflow.
int green_units(int amount) {
    amount = std::clamp(amount, -1024, 1024);
    return green_bits == 6 ? amount * 2 : amount;
}

// Adds the amounts to the pixels of one row; with keyed, pixels of value 0 are left alone.
void row_adjust(const uint16_t* src, uint16_t* dst, int n, const ChannelAdder& add, bool keyed) {
    for (int i = 0; i < n; ++i) {
        const uint16_t s = src[i];
        if (keyed && s == 0) continue;
        dst[i] = add(s);
    }
}

uint16_t blend_channel(uint32_t s, uint32_t d, uint32_t mask) {
    return static_cast<uint16_t>((((s & mask) + (d & mask)) >> 1) & mask);
}

}  // namespace

ChannelAdder::ChannelAdder(int red, int green, int blue) {
    // Amounts past a channel's range saturate alike; holding them keeps the sums small.
    const auto channel = [](uint32_t mask, int shift, int bits, int amount) {
        const int max = (1 << bits) - 1;
        return Channel{mask, shift, max, std::clamp(amount, -max, max)};
    };
    channels_[0] = channel(red_mask, red_shift, red_bits, red);
    channels_[1] = channel(green_mask, green_shift, green_bits, green);
    channels_[2] = channel(blue_mask, blue_shift, blue_bits, blue);
    other_bits_ = 0xFFFFu & ~(red_mask | green_mask | blue_mask);
}

void row_blend_half_scalar(const uint16_t* src, uint16_t* dst, int n) {
    const uint32_t rm = red_mask, gm = green_mask, bm = blue_mask;
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        if (s == 0) continue;
        const uint32_t d = dst[i];
        dst[i] = static_cast<uint16_t>(blend_channel(s, d, rm) | blend_channel(s, d, gm) |
                                       blend_channel(s, d, bm));
    }
}

void rows_blend_half(const uint16_t* src, int src_pitch, uint16_t* dst, int dst_pitch, int n,
                     int rows) {
    half_rows_at(plat::vector_level(), src, src_pitch, dst, dst_pitch, n, rows);
}

void row_blend_half(const uint16_t* src, uint16_t* dst, int n) {
    rows_blend_half(src, n, dst, n, n, 1);
}

void row_blend_alpha(const uint16_t* src, uint16_t* dst, int n, int weight) {
    const uint32_t w = static_cast<uint32_t>(std::clamp(weight, 0, 16));
    const uint32_t masks[3] = {red_mask, green_mask, blue_mask};
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        if (s == 0) continue;
        const uint32_t d = dst[i];
        uint32_t out = 0;
        for (uint32_t m : masks) out |= ((w * (d & m) + (16 - w) * (s & m)) >> 4) & m;
        dst[i] = static_cast<uint16_t>(out);
    }
}

void pic_put(Picture16* pic, int x, int y) { clipped_rows(pic, x, y, row_copy16); }

void pic_put_key(Picture16* pic, int x, int y) { clipped_block(pic, x, y, rows_copy16_key); }

void pic_put_half(Picture16* pic, int x, int y) { clipped_block(pic, x, y, rows_blend_half); }

void pic_put_flip(Picture16* pic, int x, int y, int mode) {
    if (mode == 0) {
        pic_put_key(pic, x, y);
        return;
    }
    if (mode < 1 || mode > 3) return;
    if (!draw_target || !pic || !pic->pixels || pic->width <= 0 || pic->height <= 0) return;
    const int64_t w = pic->width;
    const int64_t h = pic->height;
    // The columns and rows of the picture that land inside the game area.
    const int64_t i0 = std::max<int64_t>(0, -int64_t{x});
    const int64_t i1 = std::min<int64_t>(w, int64_t{GAME_AREA_WIDTH} - x);
    const int64_t j0 = std::max<int64_t>(0, -int64_t{y});
    const int64_t j1 = std::min<int64_t>(h, int64_t{GAME_AREA_HEIGHT} - y);
    const bool mirror = mode & 1;
    const bool upside_down = mode & 2;
    for (int64_t j = j0; j < j1; ++j) {
        const uint16_t* src = pic->pixels + (upside_down ? h - 1 - j : j) * w;
        uint16_t* dst = draw_target + (y + j) * draw_pitch;
        for (int64_t i = i0; i < i1; ++i) {
            const uint16_t v = src[mirror ? w - 1 - i : i];
            if (v) dst[x + i] = v;
        }
    }
}

void pic_put_scaled(Picture16* pic, int x1, int y1, int x2, int y2) {
    if (!draw_target || !pic || !pic->pixels || pic->width <= 0 || pic->height <= 0) return;
    if (x1 < 0 || x1 >= draw_pitch || x2 < 0 || x2 >= draw_pitch) return;
    if (y1 < 0 || y1 >= DRAW_TARGET_ROWS || y2 < 0 || y2 >= DRAW_TARGET_ROWS) return;
    if (x1 > x2 || y1 > y2) return;
    const int64_t n = x2 - x1 + 1;
    const int64_t m = y2 - y1 + 1;
    // Destination column j takes source column floor(j x width / n), row i source row
    // floor(i x height / m).
    std::array<int32_t, draw_pitch> src_col;
    for (int64_t j = 0; j < n; ++j) src_col[j] = static_cast<int32_t>(j * pic->width / n);
    for (int64_t i = 0; i < m; ++i) {
        const uint16_t* src = pic->pixels + (i * pic->height / m) * pic->width;
        uint16_t* dst = draw_target + (y1 + i) * draw_pitch + x1;
        for (int64_t j = 0; j < n; ++j) {
            const uint16_t v = src[src_col[j]];
            if (v) dst[j] = v;
        }
    }
}

void pic_grab(Picture16* pic, int x1, int y1, int x2, int y2) {
    if (!draw_target || !pic) return;
    if (x1 < 0 || y1 < 0 || x2 >= draw_pitch || y2 >= DRAW_TARGET_ROWS || x1 > x2 || y1 > y2)
        return;
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    pic_create(pic, w, h);
    if (!pic->pixels) return;
    for (int r = 0; r < h; ++r)
        row_copy16(draw_target + (y1 + r) * draw_pitch + x1,
                   pic->pixels + static_cast<std::ptrdiff_t>(r) * w, w);
}

void pic_put_alpha(Picture16* pic, int x, int y, int weight) {
    clipped_rows(pic, x, y, [weight](const uint16_t* s, uint16_t* d, int n) {
        row_blend_alpha(s, d, n, weight);
    });
}

void pic_put_tint(Picture16* pic, int x, int y) {
    if (!pic) return;
    const int amount = pic->green_adjust;
    const int channel = pic->red_adjust;
    const int r = channel == 1 ? amount : 0;
    const int g = channel == 2 ? green_units(amount) : 0;
    const int b = channel != 1 && channel != 2 ? amount : 0;
    const ChannelAdder add(r, g, b);
    clipped_rows(pic, x, y, [&add](const uint16_t* s, uint16_t* d, int n) {
        row_adjust(s, d, n, add, false);
    });
}

void pic_put_add(Picture16* pic, int x, int y) {
    if (!pic) return;
    const int r = pic->red_adjust, g = green_units(pic->green_adjust), b = pic->blue_adjust;
    const ChannelAdder add(r, g, b);
    clipped_rows(pic, x, y, [&add](const uint16_t* s, uint16_t* d, int n) {
        row_adjust(s, d, n, add, false);
    });
}

void pic_put_adjust(Picture16* pic, int x, int y) { pic_put_add(pic, x, y); }

void pic_put_key_adjust(Picture16* pic, int x, int y) {
    if (!pic) return;
    const int r = pic->red_adjust, g = green_units(pic->green_adjust), b = pic->blue_adjust;
    const ChannelAdder add(r, g, b);
    clipped_rows(pic, x, y,
                 [&add](const uint16_t* s, uint16_t* d, int n) { row_adjust(s, d, n, add, true); });
}
