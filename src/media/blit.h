#pragma once
// Blits of pictures into the draw target. pic_put and its colour-key and blend variants add the
// picture's offsets and clip to the clip rectangle; the mirrored, scaled and grab operations keep
// to their own fixed bounds. Pixel value 0 is transparent in every keyed blit. Nothing is drawn
// when there is no draw target or the picture has no pixels.
#include <algorithm>
#include <cstdint>

#include "media/picture16.h"

// Opaque.
void pic_put(Picture16* pic, int x, int y);
// Skips source pixels of value 0.
void pic_put_key(Picture16* pic, int x, int y);
// Each non-zero source pixel averaged with the destination, channel by channel.
void pic_put_half(Picture16* pic, int x, int y);
// Colour key; mode 0 plain (as pic_put_key), 1 mirrored left to right, 2 upside down, 3 both.
// Modes 1 to 3 ignore the offsets and the clip rectangle and draw only inside the 640 x 448 game
// area; any other mode draws nothing.
void pic_put_flip(Picture16* pic, int x, int y, int mode);
// Colour key, stretched or shrunk onto the inclusive rectangle (x1, y1)-(x2, y2); draws nothing
// unless the rectangle lies wholly inside 640 x 480. No offsets, no clip rectangle.
void pic_put_scaled(Picture16* pic, int x1, int y1, int x2, int y2);
// The picture becomes a copy of the inclusive rectangle of the draw target; offsets unchanged.
// A rectangle that is inverted or not wholly inside the draw target changes nothing.
void pic_grab(Picture16* pic, int x1, int y1, int x2, int y2);

// Colour-key alpha blend: each channel becomes (weight x destination + (16 - weight) x source)
// / 16; weight is held to 0..16.
void pic_put_alpha(Picture16* pic, int x, int y, int weight);
// Opaque, zero pixels included: adds the second channel adjustment to the channel the first
// selects (1 red, 2 green, other blue).
void pic_put_tint(Picture16* pic, int x, int y);
// Opaque, zero pixels included: adds the three channel adjustments.
void pic_put_add(Picture16* pic, int x, int y);
// Opaque: adds the three channel adjustments, which may be negative (the same as pic_put_add,
// since both hold every channel to its range).
void pic_put_adjust(Picture16* pic, int x, int y);
// The same, skipping source pixels of value 0.
void pic_put_key_adjust(Picture16* pic, int x, int y);
// The channel adjustments count in 5-bit steps; on 5-6-5 green counts double. Every channel the
// tint and adjust blits change is held to 0..its maximum.

// Row operations: n pixels from src over dst. Source pixels of value 0 leave dst unchanged.
void row_blend_half(const uint16_t* src, uint16_t* dst, int n);
// The same one pixel at a time: the fallback of the vector blend, and what it is tested against.
void row_blend_half_scalar(const uint16_t* src, uint16_t* dst, int n);
// row_blend_half over rows rows, the source advancing src_pitch and the destination dst_pitch
// pixels from row to row.
void rows_blend_half(const uint16_t* src, int src_pitch, uint16_t* dst, int dst_pitch, int n,
                     int rows);
void row_blend_alpha(const uint16_t* src, uint16_t* dst, int n, int weight);

// Adds fixed amounts (in each channel's own units) to the channels of pixels of the current
// pixel format, each channel held to 0..its maximum; a channel whose amount is 0 keeps its value,
// and bits outside the three channels are kept.
class ChannelAdder {
public:
    ChannelAdder(int red, int green, int blue);
    uint16_t operator()(uint16_t pixel) const {
        uint32_t out = pixel & other_bits_;
        for (const Channel& c : channels_) {
            const int v =
                std::clamp(static_cast<int>((pixel & c.mask) >> c.shift) + c.amount, 0, c.max);
            out |= static_cast<uint32_t>(v) << c.shift;
        }
        return static_cast<uint16_t>(out);
    }

private:
    struct Channel {
        uint32_t mask;
        int shift;
        int max;
        int amount;
    };
    Channel channels_[3];
    uint32_t other_bits_;
};
