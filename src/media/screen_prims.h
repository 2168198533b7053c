#pragma once
// Drawing straight into the screen buffer, outside the clipped blits: clearing the game area,
// darkening, brightening and blending 16 x 16 cells, and pen drawing. Rows are 640 pixels apart;
// the cell operations clip to the 640 x 448 game area and treat pixels two at a time, so a cell
// clipped to an odd width leaves its last column unchanged.
#include <cstdint>

#include "media/draw_target.h"

// Sets the game area to one pixel value; nothing without a screen buffer.
void fill_game_area(uint16_t value);
// Stores value into count consecutive words.
void fill_words16(uint16_t* dst, int count, uint16_t value);

// Halves every channel of the cell whose top-left corner is (x, y), rounding down.
void shade_cell16(int x, int y);
// Adds the amounts (in each channel's own units) to the cell's pixels, every channel held to
// 0..its maximum; a channel whose amount is 0 is left as it is.
void brighten_cell16(int x, int y, int red, int green, int blue);
// Adds a quarter grey (the second-highest bit of each channel) to the cell, saturating.
void blend_cell16(int x, int y);

// The pixel value of an 8-bit-per-channel colour.
uint16_t rgb_to_pixel(uint8_t red, uint8_t green, uint8_t blue);

// Pen drawing over the whole 640 x 480 buffer: points outside it are not written; lines include
// both end points; line_to draws from the last point and makes (x, y) the last point.
void set_pen_color(uint16_t value);
void put_pixel(int x, int y);
void vline(int x, int y1, int y2);
void hline(int x1, int x2, int y);
void draw_line(int x1, int y1, int x2, int y2);
void move_to(int x, int y);
void line_to(int x, int y);
