/*
 * Measures the picture blits on a 640 x 448 area of 16-bit pixels and sets them against memcpy.
 * The benches share one Scene, built at the first scene() call, which points the global draw
 * target at its own buffer and sets the clip rectangle, so a bench has to call scene() before it
 * draws. Some benches report frames and bytes per second, while the paired ones run the blit and a
 * row-by-row memcpy in the same iteration.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "media/blit.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "paired.h"

namespace {

constexpr int AREA_W = 640;
constexpr int AREA_H = 448;

struct Scene {
    std::vector<uint16_t> screen = std::vector<uint16_t>(draw_pitch * DRAW_TARGET_ROWS);
    Picture16 full;  // 640 x 448, a quarter of it transparent in runs of 8
    Picture16 half;  // 320 x 224, the console screen size

    Scene() {
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        // The global target keeps pointing into this vector, so screen must not be resized while
        // blits run.
        draw_target = screen.data();
        set_clip_rect(0, 0, AREA_W, AREA_H);
        fill(full, AREA_W, AREA_H);
        fill(half, AREA_W / 2, AREA_H / 2);
    }
    // Row 0 has transparent runs at x 0 to 7, 32 to 39 and so on; each next row shifts them 8
    // pixels left, so row 1 has its first at x 24. The largest value, 639 * 31 + 447 = 20256, fits
    // 16 bits, so 0 comes only from the pattern.
    static void fill(Picture16& pic, int w, int h) {
        pic_create(&pic, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pic.pixels[y * w + x] =
                    ((x / 8 + y) % 4 == 0) ? 0 : static_cast<uint16_t>(x * 31 + y);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void report_frames(benchmark::State& state) {
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * int64_t{AREA_W} * AREA_H * 2);
}

// 1000 keyed 32 x 32 sprites, a quarter of each transparent at the corners, against memcpy of
// the same rows.
void BM_KeyedSprites1000(benchmark::State& state) {
    Scene& s = scene();
    static Picture16 sprite;
    // The library may call this function several times to settle the iteration count; the static
    // sprite is built on the first call only.
    if (!sprite.pixels) {
        pic_create(&sprite, 32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Doubling keeps the distance from the centre at 15.5 whole: x 0 gives -31, x 16
                // gives 1. At a corner 961 + 961 = 1922 is above 870, so the pixel is 0.
                const int dx = 2 * x - 31, dy = 2 * y - 31;
                sprite.pixels[y * 32 + x] =
                    dx * dx + dy * dy <= 870 ? static_cast<uint16_t>(0x0841 + x * 33 + y) : 0;
            }
    }
    int xs[1000], ys[1000];
    // The fixed seed repeats the same places every run. The remainders stop at 607 and 415, so a
    // sprite reaches column 639 and row 447 at most: nothing is clipped and the memcpy stays
    // inside the area.
    uint32_t seed = 5;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 214013u + 2531011u;
        xs[i] = static_cast<int>((seed >> 4) % 608);
        ys[i] = static_cast<int>((seed >> 20) % 416);
    }
    Paired paired;
    for (auto _ : state) {
        paired.work([&] {
            for (int i = 0; i < 1000; ++i) pic_put_key(&sprite, xs[i], ys[i]);
        });
        paired.reference([&] {
            for (int i = 0; i < 1000; ++i)
                for (int r = 0; r < 32; ++r)
                    std::memcpy(&s.screen[(ys[i] + r) * draw_pitch + xs[i]], sprite.pixels + r * 32,
                                64);
            benchmark::DoNotOptimize(s.screen.data());
        });
    }
    paired.report(state);
}
BENCHMARK(BM_KeyedSprites1000)->Unit(benchmark::kMicrosecond);

// The keyed blit of a full game-area picture against memcpy of its rows.
void BM_PutKeyPaired(benchmark::State& state) {
    Scene& s = scene();
    Paired paired;
    for (auto _ : state) {
        paired.work([&] { pic_put_key(&s.full, 0, 0); });
        paired.reference([&] {
            for (int r = 0; r < AREA_H; ++r)
                std::memcpy(&s.screen[r * draw_pitch], s.full.pixels + r * AREA_W, AREA_W * 2);
            benchmark::DoNotOptimize(s.screen.data());
        });
    }
    paired.report(state);
}
BENCHMARK(BM_PutKeyPaired)->Unit(benchmark::kMicrosecond);

}  // namespace

// The same bytes moved by memcpy: the memory speed the opaque blit is measured against.
static void BM_CopyGameAreaMemcpy(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        std::memcpy(s.screen.data(), s.full.pixels, size_t{AREA_W} * AREA_H * 2);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_CopyGameAreaMemcpy);

static void BM_PutOpaque640x448(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        pic_put(&s.full, 0, 0);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_PutOpaque640x448);

static void BM_PutKey640x448(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        pic_put_key(&s.full, 0, 0);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_PutKey640x448);

// The console screen doubled onto the game area.
static void BM_PutScaled320x224To640x448(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        // The right and bottom edges are inclusive, hence the - 1.
        pic_put_scaled(&s.half, 0, 0, AREA_W - 1, AREA_H - 1);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_PutScaled320x224To640x448);

// The source already has the target's size, so against BM_PutOpaque640x448 this shows what the
// scaling path itself costs.
static void BM_PutScaled640x448Same(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        pic_put_scaled(&s.full, 0, 0, AREA_W - 1, AREA_H - 1);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_PutScaled640x448Same);
