// The battle scene's rasterizer: the whole 560 x 360 viewport filled with textured polygons, and
// the ground of a field (558 quads) projected and filled, against a plain fill of the viewport.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "battle_scene/battle_field.h"
#include "battle_scene/camera.h"
#include "battle_scene/rasterizer.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"

namespace {

struct RasterScene {
    std::vector<uint16_t> screen = std::vector<uint16_t>(draw_pitch * DRAW_TARGET_ROWS);
    RasterScene() {
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        set_draw_target(screen.data());
        sprite_slots_alloc();
        Picture16& tex = sprite_slots[50];
        pic_create(&tex, 256, 256);
        for (int i = 0; i < 256 * 256; ++i) tex.pixels[i] = static_cast<uint16_t>(i * 37 + 1);
        camera_target = {0, 10, 0};
        camera_offset = {0, 60, 100};
        battle_projection_init();
        battle_camera_update();
    }
};

RasterScene& scene() {
    static RasterScene s;
    return s;
}

// The viewport as a 4 x 3 grid of quads, each textured across the whole texture.
void BM_ViewportTextured(benchmark::State& state) {
    scene();
    for (auto _ : state) {
        for (int gy = 0; gy < 3; ++gy)
            for (int gx = 0; gx < 4; ++gx) {
                const int32_t x0 = 40 + gx * 140, x1 = x0 + 140, y0 = 40 + gy * 120, y1 = y0 + 120;
                const int32_t x[] = {x0, x1, x1, x0}, y[] = {y0, y0, y1, y1};
                const int32_t u[] = {0, 255, 255, 0}, v[] = {0, 0, 255, 255};
                poly_textured(4, x, y, u, v, 50);
            }
        benchmark::DoNotOptimize(scene().screen.data());
    }
    state.SetItemsProcessed(state.iterations() * 560 * 360);
}
BENCHMARK(BM_ViewportTextured)->Unit(benchmark::kMicrosecond);

// The 558 ground quads of a field (18 x 31 quads of half a cell), projected and filled.
void BM_FieldGround(benchmark::State& state) {
    scene();
    // Both windings are drawn, as the ground is seen from above whatever the quad order.
    backface_cull = 0;
    for (auto _ : state) {
        for (int r = 0; r < 18; ++r)
            for (int c = 0; c < 31; ++c) {
                const float x0 = (r - 9) * 30.0f, z0 = (c - 15.5f) * 30.0f;
                const ScreenPoint p[4] = {battle_project_point(x0, 0, z0),
                                          battle_project_point(x0 + 30, 0, z0),
                                          battle_project_point(x0 + 30, 0, z0 + 30),
                                          battle_project_point(x0, 0, z0 + 30)};
                if (p[0].depth <= 0 || p[1].depth <= 0 || p[2].depth <= 0 || p[3].depth <= 0)
                    continue;
                const int32_t x[] = {p[0].x, p[1].x, p[2].x, p[3].x},
                              y[] = {p[0].y, p[1].y, p[2].y, p[3].y};
                const int32_t u[] = {0, 255, 255, 0}, v[] = {0, 0, 255, 255};
                poly_textured(4, x, y, u, v, 50);
            }
        benchmark::DoNotOptimize(scene().screen.data());
    }
}
BENCHMARK(BM_FieldGround)->Unit(benchmark::kMicrosecond);

// Reference: the viewport filled with one value, row by row.
void BM_ViewportPlainFill(benchmark::State& state) {
    scene();
    for (auto _ : state) {
        for (int y = 40; y < 400; ++y)
            std::fill_n(scene().screen.data() + y * draw_pitch + 40, 560, uint16_t{0x1234});
        benchmark::DoNotOptimize(scene().screen.data());
    }
    state.SetItemsProcessed(state.iterations() * 560 * 360);
}
BENCHMARK(BM_ViewportPlainFill)->Unit(benchmark::kMicrosecond);

}  // namespace
