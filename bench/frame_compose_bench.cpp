#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/draw_lists.h"
#include "media/blit.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/pixel_format.h"
#include "media/screen_prims.h"
#include "media/window_layer.h"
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
                sprites[i].pixels[p] = (p % 32) < 8 ? 0 : static_cast<uint16_t>(0x1000 + i * 97 + p);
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
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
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

}  // namespace
