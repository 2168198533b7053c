/*
 * Writes 16-bit pixels directly into screen_buffer by two routes. The cell operations clip a cell
 * to the game area and run a small function over its pixel pairs; shading works on both pixels at
 * once, while brightening and blending add to each half separately. The pen functions share one
 * colour and one last point and clip to the whole buffer. Without a buffer neither route writes
 * anything.
 */
#include "media/screen_prims.h"

#include <algorithm>
#include <cstdlib>

#include "media/blit.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/pixel_format.h"

namespace {

// The screen buffer: 640 x 480 pixels, rows 640 pixels apart.
constexpr int BUFFER_WIDTH = 640;
constexpr int BUFFER_HEIGHT = 480;

constexpr int CELL = 16;

uint16_t pen_color = 0;
int last_x = 0;
int last_y = 0;

// The part of the 16 x 16 cell at (x, y) inside the game area, as whole pixel pairs.
struct CellSpan {
    int x, y, pairs, rows;
};

// An odd width loses its last column in the division: x = -5 leaves 11 columns, so 5 pairs cover
// columns 0 to 9 and column 10 is not touched. At x = 639 no pair is left and the cell is
// rejected.
bool clip_cell(int x, int y, CellSpan& c) {
    if (x <= -CELL || y <= -CELL || x >= GAME_AREA_WIDTH || y >= GAME_AREA_HEIGHT) return false;
    const int w = x < 0 ? CELL + x : (x + CELL >= GAME_AREA_WIDTH ? GAME_AREA_WIDTH - x : CELL);
    const int h = y < 0 ? CELL + y : (y + CELL >= GAME_AREA_HEIGHT ? GAME_AREA_HEIGHT - y : CELL);
    c = {std::max(x, 0), std::max(y, 0), w / 2, h};
    return c.pairs > 0 && screen_buffer != nullptr;
}

// Applies pair(p) -> p to every pixel pair of the clipped cell; the first pixel of a pair is the
// low half of the word.
template <class Pair>
void for_cell_pairs(int x, int y, Pair pair) {
    CellSpan c;
    if (!clip_cell(x, y, c)) return;
    for (int r = 0; r < c.rows; ++r) {
        uint16_t* row = screen_buffer + (c.y + r) * BUFFER_WIDTH + c.x;
        for (int k = 0; k < c.pairs; ++k) {
            uint32_t p =
                static_cast<uint32_t>(row[2 * k]) | (static_cast<uint32_t>(row[2 * k + 1]) << 16);
            p = pair(p);
            row[2 * k] = static_cast<uint16_t>(p);
            row[2 * k + 1] = static_cast<uint16_t>(p >> 16);
        }
    }
}

void add_to_cell(int x, int y, int red, int green, int blue) {
    const ChannelAdder add(red, green, blue);
    for_cell_pairs(x, y, [&add](uint32_t p) {
        return static_cast<uint32_t>(add(static_cast<uint16_t>(p))) |
               (static_cast<uint32_t>(add(static_cast<uint16_t>(p >> 16))) << 16);
    });
}

void plot(int64_t x, int64_t y) {
    if (screen_buffer && x >= 0 && x < BUFFER_WIDTH && y >= 0 && y < BUFFER_HEIGHT)
        screen_buffer[y * BUFFER_WIDTH + x] = pen_color;
}

}  // namespace

void fill_game_area(uint16_t value) {
    if (!screen_buffer) return;
    // One run is enough because the game area is as wide as the buffer and starts at its first
    // pixel.
    fill_words16(screen_buffer, GAME_AREA_WIDTH * GAME_AREA_HEIGHT, value);
}

void fill_words16(uint16_t* dst, int count, uint16_t value) {
    if (!dst || count <= 0) return;
    std::fill_n(dst, count, value);
}

void shade_cell16(int x, int y) {
    const uint32_t half = pixel_pair_half_mask;
    // Clearing each channel's lowest bit first keeps the shift from carrying it into the channel
    // or pixel below: in 5-6-5, 0xFFFF becomes 0xF7DE and then 0x7BEF.
    for_cell_pairs(x, y, [half](uint32_t p) { return (p & half) >> 1; });
}

void brighten_cell16(int x, int y, int red, int green, int blue) {
    add_to_cell(x, y, red, green, blue);
}

void blend_cell16(int x, int y) {
    // One half of the pair constant is taken apart into channel amounts; in 5-6-5, 0x4208 gives
    // red 8, green 16 and blue 8.
    const uint32_t grey = pixel_pair_quarter_grey & 0xFFFF;
    add_to_cell(x, y, static_cast<int>((grey & red_mask) >> red_shift),
                static_cast<int>((grey & green_mask) >> green_shift),
                static_cast<int>((grey & blue_mask) >> blue_shift));
}

uint16_t rgb_to_pixel(uint8_t red, uint8_t green, uint8_t blue) {
    const uint32_t r = static_cast<uint32_t>(red >> (8 - red_bits)) << red_shift;
    const uint32_t g = static_cast<uint32_t>(green >> (8 - green_bits)) << green_shift;
    const uint32_t b = static_cast<uint32_t>(blue >> (8 - blue_bits)) << blue_shift;
    return static_cast<uint16_t>(r + g + b);
}

void set_pen_color(uint16_t value) { pen_color = value; }

void put_pixel(int x, int y) { plot(x, y); }

void vline(int x, int y1, int y2) {
    if (!screen_buffer || x < 0 || x >= BUFFER_WIDTH) return;
    const int lo = std::max(std::min(y1, y2), 0);
    const int hi = std::min(std::max(y1, y2), BUFFER_HEIGHT - 1);
    for (int y = lo; y <= hi; ++y) screen_buffer[y * BUFFER_WIDTH + x] = pen_color;
}

void hline(int x1, int x2, int y) {
    if (!screen_buffer || y < 0 || y >= BUFFER_HEIGHT) return;
    const int lo = std::max(std::min(x1, x2), 0);
    const int hi = std::min(std::max(x1, x2), BUFFER_WIDTH - 1);
    // A line wholly outside, such as x1 = x2 = 700, gives lo 700 and hi 639, a reversed range that
    // std::fill must not get.
    if (lo <= hi)
        std::fill(screen_buffer + y * BUFFER_WIDTH + lo, screen_buffer + y * BUFFER_WIDTH + hi + 1,
                  pen_color);
}

void draw_line(int x1, int y1, int x2, int y2) {
    // Bresenham over the whole line; points off the buffer are skipped one by one.
    int64_t x = x1, y = y1;
    // dy is kept negative, so err weighs both axes in one sum. From (0, 0) to (4, 2) it starts at
    // 2 and the points are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
    const int64_t dx = std::llabs(int64_t{x2} - x1), dy = -std::llabs(int64_t{y2} - y1);
    const int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
        plot(x, y);
        if (x == x2 && y == y2) break;
        // Both tests below need the value from before either step, so it is taken once here.
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void move_to(int x, int y) {
    last_x = x;
    last_y = y;
}

void line_to(int x, int y) {
    draw_line(last_x, last_y, x, y);
    move_to(x, y);
}
