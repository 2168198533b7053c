#include "media/draw_target.h"

#include <algorithm>
#include "media/picture16.h"

uint16_t* draw_target = nullptr;
int clip_x1 = 0;
int clip_y1 = 0;
int clip_x2 = draw_pitch;
int clip_y2 = DRAW_TARGET_ROWS;

namespace {

struct ClipRect {
    int64_t x1, y1, x2, y2;
};

// The clip rectangle held inside the draw target, with x2 >= x1 and y2 >= y1. The globals may be
// written directly, so every draw takes them through this.
ClipRect effective_clip() {
    ClipRect r;
    r.x1 = std::clamp<int64_t>(clip_x1, 0, draw_pitch);
    r.y1 = std::clamp<int64_t>(clip_y1, 0, DRAW_TARGET_ROWS);
    r.x2 = std::clamp<int64_t>(clip_x2, r.x1, draw_pitch);
    r.y2 = std::clamp<int64_t>(clip_y2, r.y1, DRAW_TARGET_ROWS);
    return r;
}

int32_t to_i32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void set_clip_rect(int x1, int y1, int x2, int y2) {
    clip_x1 = x1;
    clip_y1 = y1;
    clip_x2 = x2;
    clip_y2 = y2;
    const ClipRect r = effective_clip();
    clip_x1 = static_cast<int>(r.x1);
    clip_y1 = static_cast<int>(r.y1);
    clip_x2 = static_cast<int>(r.x2);
    clip_y2 = static_cast<int>(r.y2);
}

void set_draw_target(uint16_t* buffer) { draw_target = buffer; }

int pic_clip(Picture16* pic) {
    if (!pic) return -1;
    // Positions and offsets are added in 64 bits: offsets come from picture files.
    int64_t x = int64_t{pic->draw_x} + pic->x_offset;
    int64_t y = int64_t{pic->draw_y} + pic->y_offset;
    pic->draw_x = to_i32(x);
    pic->draw_y = to_i32(y);
    pic->clipped_width = pic->width;
    pic->clipped_height = pic->height;
    pic->draw_dest = nullptr;
    pic->draw_src = nullptr;
    if (!draw_target || !pic->pixels || pic->width <= 0 || pic->height <= 0) return -1;

    const ClipRect c = effective_clip();
    int64_t w = pic->width;
    int64_t h = pic->height;
    if (x + w <= c.x1 || x >= c.x2 || y + h <= c.y1 || y >= c.y2) return -1;
    int64_t src_col = 0;
    int64_t src_row = 0;
    if (x < c.x1) {
        src_col = c.x1 - x;
        w -= src_col;
        x = c.x1;
    }
    if (x + w > c.x2) w = c.x2 - x;
    if (y < c.y1) {
        src_row = c.y1 - y;
        h -= src_row;
        y = c.y1;
    }
    if (y + h > c.y2) h = c.y2 - y;
    // Only an empty clip rectangle leaves nothing here.
    if (w <= 0 || h <= 0) return -1;

    pic->draw_x = static_cast<int32_t>(x);
    pic->draw_y = static_cast<int32_t>(y);
    pic->clipped_width = static_cast<int32_t>(w);
    pic->clipped_height = static_cast<int32_t>(h);
    pic->draw_dest = draw_target + x + y * draw_pitch;
    pic->draw_src = pic->pixels + src_col + src_row * pic->width;
    return 0;
}
