#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "media/blit.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"

namespace {

constexpr int kAreaW = 640;
constexpr int kAreaH = 448;

struct Scene {
    std::vector<uint16_t> screen = std::vector<uint16_t>(draw_pitch * draw_target_rows);
    Picture16 full;  // 640 x 448, a quarter of it transparent in runs of 8
    Picture16 half;  // 320 x 224, the console screen size

    Scene() {
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        draw_target = screen.data();
        set_clip_rect(0, 0, kAreaW, kAreaH);
        fill(full, kAreaW, kAreaH);
        fill(half, kAreaW / 2, kAreaH / 2);
    }
    static void fill(Picture16& pic, int w, int h) {
        pic_create(&pic, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pic.pixels[y * w + x] = ((x / 8 + y) % 4 == 0) ? 0 : static_cast<uint16_t>(x * 31 + y);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void report_frames(benchmark::State& state) {
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * int64_t{kAreaW} * kAreaH * 2);
}

}  // namespace

// The same bytes moved by memcpy: the memory speed the opaque blit is measured against.
static void BM_CopyGameAreaMemcpy(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        std::memcpy(s.screen.data(), s.full.pixels, size_t{kAreaW} * kAreaH * 2);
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
        pic_put_scaled(&s.half, 0, 0, kAreaW - 1, kAreaH - 1);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_PutScaled320x224To640x448);

static void BM_PutScaled640x448Same(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        pic_put_scaled(&s.full, 0, 0, kAreaW - 1, kAreaH - 1);
        benchmark::ClobberMemory();
    }
    report_frames(state);
}
BENCHMARK(BM_PutScaled640x448Same);
