#include "media/textured_quad.h"

#include <algorithm>
#include <cmath>

#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"

namespace {

// Rows of the screen buffer are 640 pixels apart.
constexpr int BUFFER_WIDTH = 640;

// Texture coordinates of the four corners.
constexpr float corner_u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float corner_v[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Truncation toward zero of a value held well inside the int range, whatever the edges
// extrapolated to.
int trunc_to_int(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// One edge of the polygon: where it is on the current row and how it moves per row towards the
// corner it is heading for.
struct Edge {
    int target;  // corner index
    float x, u, v;
    float dx, du, dv;

    void start(int from, int to, const int32_t* xs, const int32_t* ys) {
        target = to;
        x = static_cast<float>(xs[from]);
        u = corner_u[from];
        v = corner_v[from];
        const int64_t dy = int64_t{ys[to]} - ys[from];
        if (dy == 0) {
            dx = du = dv = 0.0f;
        } else {
            const float fdy = static_cast<float>(dy);
            dx = static_cast<float>(int64_t{xs[to]} - xs[from]) / fdy;
            du = (corner_u[to] - u) / fdy;
            dv = (corner_v[to] - v) / fdy;
        }
    }
    void step() {
        x += dx;
        u += du;
        v += dv;
    }
};

}  // namespace

void draw_textured_quad(const Picture16* pic, const int32_t xs[4], const int32_t ys[4]) {
    if (!pic || !pic->pixels || !xs || !ys || !screen_buffer) return;
    int top = 0, bottom = 0;
    for (int i = 1; i < 4; ++i) {
        if (ys[i] < ys[top]) top = i;
        if (ys[i] > ys[bottom]) bottom = i;
    }
    if (top == bottom) return;
    const int64_t last_row = std::min<int64_t>(ys[bottom], GAME_AREA_HEIGHT);

    // The left edge walks to lower corner indices, the right edge to higher ones.
    Edge left, right;
    left.start(top, (top + 3) & 3, xs, ys);
    right.start(top, (top + 1) & 3, xs, ys);
    for (int64_t y = ys[top]; y < last_row; ++y) {
        // A corner on this row starts the next edge; flat edges are passed at once, and at most
        // all four corners can be passed on one row.
        for (int k = 0; k < 4 && ys[left.target] == y; ++k)
            left.start(left.target, (left.target + 3) & 3, xs, ys);
        for (int k = 0; k < 4 && ys[right.target] == y; ++k)
            right.start(right.target, (right.target + 1) & 3, xs, ys);
        if (y >= 0)
            draw_textured_span(pic, trunc_to_int(left.x), trunc_to_int(right.x),
                               static_cast<int>(y), left.u, left.v, right.u, right.v);
        left.step();
        right.step();
    }
}

void draw_textured_span(const Picture16* pic, int x_start, int x_end, int row, float u_start,
                        float v_start, float u_end, float v_end) {
    if (!pic || !pic->pixels || !screen_buffer || pic->width <= 0 || pic->height <= 0) return;
    if (row < 0 || row >= GAME_AREA_HEIGHT || x_start == x_end) return;
    const int64_t dir = x_start < x_end ? 1 : -1;
    const int64_t denom = int64_t{x_end} - x_start + 1;
    const float du = denom == 0 ? 0.0f : (u_end - u_start) / static_cast<float>(denom);
    const float dv = denom == 0 ? 0.0f : (v_end - v_start) / static_cast<float>(denom);
    // Pixels left or right of the buffer are never written: the walk starts at the first one
    // inside it and ends after the last.
    const int64_t count = (int64_t{x_end} - x_start) * dir;
    int64_t first = 0;
    if (dir > 0 && x_start < 0) first = -int64_t{x_start};
    if (dir < 0 && x_start >= GAME_AREA_WIDTH) first = int64_t{x_start} - (GAME_AREA_WIDTH - 1);
    int64_t last = count;  // exclusive
    if (dir > 0 && x_end > GAME_AREA_WIDTH) last = GAME_AREA_WIDTH - int64_t{x_start};
    if (dir < 0 && x_end < -1) last = int64_t{x_start} + 1;
    if (first >= last) return;

    const int64_t w = pic->width;
    const int64_t h = pic->height;
    const int64_t texels = w * h;
    const float su = static_cast<float>(w - 1);
    const float sv = static_cast<float>(h - 1);
    float u = u_start + du * static_cast<float>(first);
    float v = v_start + dv * static_cast<float>(first);
    uint16_t* dst = screen_buffer + static_cast<int64_t>(row) * BUFFER_WIDTH;
    for (int64_t k = first; k < last; ++k, u += du, v += dv) {
        const int64_t x = x_start + k * dir;
        const int64_t idx = int64_t{trunc_to_int(u * su)} + w * trunc_to_int(v * sv);
        if (idx < 0 || idx >= texels) continue;
        const uint16_t t = pic->pixels[idx];
        if (t) dst[x] = t;
    }
}
