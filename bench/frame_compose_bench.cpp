#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/draw_lists.h"
#include "media/blit.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/screen_prims.h"
#include "media/window_layer.h"
#include "paired.h"
#include "platform/cpu_features.h"
#include "platform/window.h"

namespace {

// The display on SDL's dummy driver (no pacing), the screen buffer as the draw target, sixteen
// 32 x 32 sprites with a transparent quarter, and a window layer with two open windows.
struct Frame {
    plat::Window* window = nullptr;
    Picture16 sprites[16];
    bool ready = false;

    Frame() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        window = plat::window_create("korvane", nullptr);
        if (!window || alloc_screen_buffer() != 0 || !setup_display(640, 480, 16, window)) return;
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        draw_target = screen_buffer;
        set_clip_rect(0, 0, 640, 448);
        for (int i = 0; i < 16; ++i) {
            pic_create(&sprites[i], 32, 32);
            for (int p = 0; p < 32 * 32; ++p)
                sprites[i].pixels[p] =
                    (p % 32) < 8 ? 0 : static_cast<uint16_t>(0x1000 + i * 97 + p);
        }
        if (alloc_screen_picture() != 0) return;
        for (int y = 64; y < 256; ++y)
            for (int x = 96; x < 544; ++x) window_layer.pixels[y * 640 + x] = 0x7BEF;
        for (int y = 300; y < 420; ++y)
            for (int x = 32; x < 300; ++x) window_layer.pixels[y * 640 + x] = 0x39E7;
        ready = true;
    }
};

void BM_ComposeAndPresentFrame(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready) {
        state.SkipWithError("display not available");
        return;
    }
    uint32_t seed = 12345;
    for (auto _ : state) {
        fill_game_area(0);
        for (int i = 0; i < DRAW_LIST_SIZE; ++i) {
            seed = seed * 214013u + 2531011u;
            const int x = static_cast<int>((seed >> 8) % 660) - 20;
            const int y = static_cast<int>((seed >> 18) % 460) - 20;
            depth_list_add(&frame.sprites[i & 15], x, y, static_cast<int>(seed >> 4), 0);
        }
        depth_list_flush();
        pic_put_key(&window_layer, 0, 0);
        draw_list_flush();
        benchmark::DoNotOptimize(present_screen());
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeAndPresentFrame)->Unit(benchmark::kMicrosecond);

// The parts alone: the priority list of 1000 keyed entries, and the present copy with its flip.
void BM_PriorityList1000(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready) {
        state.SkipWithError("display not available");
        return;
    }
    uint32_t seed = 99;
    for (auto _ : state) {
        for (int i = 0; i < DRAW_LIST_SIZE; ++i) {
            seed = seed * 214013u + 2531011u;
            depth_list_add(&frame.sprites[i & 15], static_cast<int>((seed >> 8) % 620),
                           static_cast<int>((seed >> 18) % 430), static_cast<int>(seed >> 4), 0);
        }
        depth_list_flush();
    }
}
BENCHMARK(BM_PriorityList1000)->Unit(benchmark::kMicrosecond);

void BM_PresentScreen(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready) {
        state.SkipWithError("display not available");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(present_screen());
}
BENCHMARK(BM_PresentScreen)->Unit(benchmark::kMicrosecond);

// A map frame as the game composes it: the pre-drawn map planes put opaque, 1000 sprites through
// the priority list (mostly 32 x 32 characters, some 64 x 64 and 96 x 96 large units and effects;
// a quarter of each transparent, one in eight drawn as a half blend), the window layer with two
// open windows keyed over it, and the present through the display on SDL's dummy driver. The
// reference is memcpy of the same rows: the planes, each sprite's rows, the window layer and the
// game area into the back buffer.
struct MapFrame {
    Picture16 planes;
    Picture16 sprites[3][8];
    struct Placed {
        Picture16* pic;
        int x, y, blend;
    };
    std::vector<Placed> placed;
    std::vector<uint16_t> scratch = std::vector<uint16_t>(640 * 480);

    MapFrame() {
        pic_create(&planes, 640, 448);
        for (int p = 0; p < 640 * 448; ++p)
            planes.pixels[p] = static_cast<uint16_t>(0x2000 + p % 1999);
        const int sizes[3] = {32, 64, 96};
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 8; ++v) {
                Picture16& pic = sprites[k][v];
                const int n = sizes[k];
                pic_create(&pic, n, n);
                // A round shape: the corners outside the circle are transparent.
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x) {
                        const int dx = 2 * x - n + 1, dy = 2 * y - n + 1;
                        const bool inside = dx * dx + dy * dy <= n * n * 85 / 100;
                        pic.pixels[y * n + x] =
                            inside ? static_cast<uint16_t>(0x0841 + v * 977 + x * 33 + y) : 0;
                    }
            }
        uint32_t seed = 4242;
        for (int i = 0; i < DRAW_LIST_SIZE; ++i) {
            seed = seed * 214013u + 2531011u;
            const int roll = static_cast<int>((seed >> 16) % 20);
            const int k = roll < 17 ? 0 : (roll < 19 ? 1 : 2);
            const int size = sizes[k];
            const int x = static_cast<int>((seed >> 4) % static_cast<uint32_t>(640 - size));
            seed = seed * 214013u + 2531011u;
            const int y = static_cast<int>((seed >> 4) % static_cast<uint32_t>(448 - size));
            placed.push_back({&sprites[k][i & 7], x, y, (seed >> 24) % 8 == 0});
        }
    }

    void compose() {
        pic_put(&planes, 0, 0);
        for (int i = 0; i < DRAW_LIST_SIZE; ++i) {
            const Placed& p = placed[i];
            SpriteDrawEntry* e = depth_list_add(p.pic, p.x, p.y, (i * 7919) % 1000, 0);
            if (e) e->blend = p.blend;
        }
        depth_list_flush();
        pic_put_key(&window_layer, 0, 0);
    }

    void copy_rows(const Picture16& pic, int x, int y, int rows) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(&scratch[(y + r) * 640 + x], pic.pixels + r * pic.width, pic.width * 2u);
    }
    void reference() {
        copy_rows(planes, 0, 0, 448);
        for (const Placed& p : placed) copy_rows(*p.pic, p.x, p.y, p.pic->height);
        copy_rows(window_layer, 0, 0, 448);
        std::memcpy(scratch.data(), screen_buffer, 640 * 448 * 2);
        benchmark::DoNotOptimize(scratch.data());
    }
};

// The composed and presented frame against the reference, paired in the same iterations.
void run_map_frame(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready) {
        state.SkipWithError("display not available");
        return;
    }
    static MapFrame map;
    Paired paired;
    for (auto _ : state) {
        paired.work([&] {
            map.compose();
            benchmark::DoNotOptimize(present_screen());
        });
        paired.reference([&] { map.reference(); });
    }
    paired.report(state);
}

void BM_MapFrame(benchmark::State& state) { run_map_frame(state); }
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the pixel loops held to each vector level (0 one pixel at a time, 1 SSE2,
// 2 AVX2, 3 AVX-512); a level the processor lacks runs as the widest it has, and says so.
void BM_MapFrameAtLevel(benchmark::State& state) {
    const plat::VectorLevel before = plat::vector_level();
    const plat::VectorLevel level =
        plat::set_vector_level(static_cast<plat::VectorLevel>(state.range(0)));
    state.SetLabel(plat::vector_level_name(level));
    run_map_frame(state);
    plat::set_vector_level(before);
}
BENCHMARK(BM_MapFrameAtLevel)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The same frame without the present.
void BM_MapFrameCompose(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready) {
        state.SkipWithError("display not available");
        return;
    }
    static MapFrame map;
    for (auto _ : state) {
        map.compose();
        benchmark::DoNotOptimize(screen_buffer[1000]);
    }
}
BENCHMARK(BM_MapFrameCompose)->Unit(benchmark::kMicrosecond);

// The same frame presented as on a real display without a GPU: SDL's software renderer drawing
// into the window surface at a desktop's size, the frame scaled into it with black borders (the
// texture upload with its 16- to 32-bit conversion, then the renderer's stretch). Only the
// surface's update, which the dummy driver leaves out, is missing. Besides the memcpy of the
// frame's rows, the second reference is the memcpy of one screen of the window's size.
void BM_MapFrameDesktop(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready) {
        state.SkipWithError("display not available");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_Window* window = static_cast<SDL_Window*>(plat::window_native(frame.window));
    SDL_SetWindowSize(window, w, h);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != w || surface->h != h) {
        state.SkipWithError("window surface not at the asked size");
        SDL_SetWindowSize(window, 640, 480);
        return;
    }
    static MapFrame map;
    const std::size_t screen_bytes = static_cast<std::size_t>(w) * h * 4;
    std::vector<uint8_t> from(screen_bytes, 1), to(screen_bytes);
    Paired paired;
    std::vector<double> screen_ns;
    for (auto _ : state) {
        paired.work([&] {
            map.compose();
            benchmark::DoNotOptimize(present_screen());
        });
        paired.reference([&] { map.reference(); });
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), screen_bytes);
        benchmark::DoNotOptimize(to.data());
        screen_ns.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    paired.report(state);
    if (!screen_ns.empty()) {
        const auto mid = screen_ns.begin() + static_cast<std::ptrdiff_t>(screen_ns.size() / 2);
        std::nth_element(screen_ns.begin(), mid, screen_ns.end());
        const double work_us = state.counters["work_us"];
        state.counters["screen_copy_us"] = *mid / 1000.0;
        if (*mid > 0) state.counters["screen_ratio"] = work_us * 1000.0 / *mid;
    }
    SDL_SetWindowSize(window, 640, 480);
}
BENCHMARK(BM_MapFrameDesktop)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
