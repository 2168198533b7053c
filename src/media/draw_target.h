#pragma once
// The draw target of the clipped blits and its clip rectangle. The target is the 640 x 480 screen
// buffer; the clip rectangle is (0, 0, 640, 448) during play, the game area.
#include <cstdint>

#include "media/picture16.h"

// Size of every draw target: rows are draw_pitch pixels apart, DRAW_TARGET_ROWS rows.
inline constexpr int draw_pitch = 640;
inline constexpr int DRAW_TARGET_ROWS = 480;
// The game area: the top rows of the screen buffer, the part that reaches the display.
inline constexpr int GAME_AREA_WIDTH = 640;
inline constexpr int GAME_AREA_HEIGHT = 448;

// Where the blits draw; none until the display starts.
extern uint16_t* draw_target;

// x1 and y1 are the first column and row drawn, x2 and y2 the first ones not drawn.
extern int clip_x1;
extern int clip_y1;
extern int clip_x2;
extern int clip_y2;

// Sets the clip rectangle, clamped to the draw target; an inverted rectangle becomes empty.
void set_clip_rect(int x1, int y1, int x2, int y2);
void set_draw_target(uint16_t* buffer);

// Clips the draw whose position the picture holds (draw x and y, before its offsets): 0 to draw,
// with the clipped size and the first source and destination pixels stored in the picture, or
// -1 when nothing of it is visible (or there is no target or no pixels).
int pic_clip(Picture16* pic);
