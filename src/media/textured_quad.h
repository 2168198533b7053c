#pragma once
// The texture-mapped four-corner polygon that draws the console's distorted sprites into the
// game area of the screen buffer. The whole picture is mapped: corner 0 takes its top-left, 1 its
// top-right, 2 its bottom-right and 3 its bottom-left; picture pixel 0 is transparent.
#include <cstdint>

#include "media/picture16.h"

// Corners in index order round the polygon; rows from the top corner down to (not including)
// the bottom corner's row, at most row 447.
void draw_textured_quad(const Picture16* pic, const int32_t xs[4], const int32_t ys[4]);
// One row: from x_start towards x_end, x_end itself not drawn, with texture coordinates (0..1)
// interpolated from (u_start, v_start) towards (u_end, v_end).
void draw_textured_span(const Picture16* pic, int x_start, int x_end, int row, float u_start,
                        float v_start, float u_end, float v_end);
