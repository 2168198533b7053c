#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu_features.h"
#include "platform/display.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

TEST(FrameLimiterTest, HoldsPresentsToSixtyASecond) {
    plat::use_test_clock(1000);
    plat::FrameLimiter limiter;
    limiter.wait();  // the first frame starts the count
    EXPECT_EQ(plat::clock_ms(), 1000u);
    for (int i = 0; i < 3; ++i) limiter.wait();
    EXPECT_EQ(plat::clock_ms(), 1050u);  // three frames of 16 2/3 ms
    plat::advance_test_clock(10);        // a frame that took 10 ms waits only the rest
    limiter.wait();
    EXPECT_EQ(plat::clock_ms(), 1066u);
    plat::advance_test_clock(500);  // far behind: no burst of frames to catch up
    limiter.wait();
    EXPECT_EQ(plat::clock_ms(), 1566u);
    limiter.wait();
    EXPECT_EQ(plat::clock_ms(), 1582u);
    plat::use_real_clock();
}

// Vsync paces only a display known to refresh at about 60 Hz; 0 is SDL's "unknown".
TEST(FrameLimiterTest, OnlyAboutSixtyHertzPacesByVsync) {
    const struct {
        int hz;
        bool vsync;
    } cases[] = {{0, false}, {30, false}, {58, false}, {59, true},   {60, true},
                 {61, true}, {62, false}, {75, false}, {120, false}, {144, false}};
    for (const auto& c : cases) EXPECT_EQ(plat::refresh_paces_frames(c.hz), c.vsync) << c.hz;
}

// A frame not presented waits as a presented one would, wherever frames are paced at all.
TEST(FrameLimiterTest, FramesNotPresentedAreHeldToo) {
    plat::Window* window = plat::window_create("korvane", nullptr);
    ASSERT_NE(window, nullptr);
    plat::Display* display = plat::display_create(window);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(plat::display_pacing(display), plat::Pacing::NONE);
    const struct {
        plat::Pacing pacing;
        uint32_t after_four;  // ms from the first
    } cases[] = {{plat::Pacing::LIMITER, 50}, {plat::Pacing::VSYNC, 50}, {plat::Pacing::NONE, 0}};
    for (const auto& c : cases) {
        plat::use_test_clock(1000);
        plat::display_set_pacing(display, c.pacing);
        EXPECT_EQ(plat::display_pacing(display), c.pacing);
        plat::display_skip_frame(display);  // starts the count (or carries on an earlier one)
        const uint32_t start = plat::clock_ms();
        for (int i = 0; i < 3; ++i) plat::display_skip_frame(display);
        EXPECT_EQ(plat::clock_ms() - start, c.after_four) << static_cast<int>(c.pacing);
        plat::advance_test_clock(500);  // far behind: the count starts again
    }
    plat::use_real_clock();
    plat::display_destroy(display);
    plat::window_destroy(window);
}

int observed_frames = 0;

// Every frame shown or skipped is observed once; a flip that shows nothing (no flip chain yet, a
// lost device) is not a frame.
TEST(DisplayFrameObserverTest, EachPresentedOrSkippedFrameIsObservedOnce) {
    plat::Window* window = plat::window_create("korvane", nullptr);
    ASSERT_NE(window, nullptr);
    plat::Display* display = plat::display_create(window);
    ASSERT_NE(display, nullptr);
    observed_frames = 0;
    plat::display_set_frame_observer([] { ++observed_frames; });
    EXPECT_EQ(plat::display_flip(display), plat::DisplayResult::NO_DEVICE);
    EXPECT_EQ(observed_frames, 0);
    ASSERT_EQ(plat::display_set_mode(display, 640, 480, 16), plat::DisplayResult::OK);
    plat::Surface *front = nullptr, *back = nullptr;
    ASSERT_EQ(plat::display_create_flip_chain(display, &front, &back), plat::DisplayResult::OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plat::display_flip(display), plat::DisplayResult::OK);
    EXPECT_EQ(observed_frames, 3);
    plat::display_skip_frame(display);
    EXPECT_EQ(observed_frames, 4);
    EXPECT_EQ(plat::display_present_count(display), 3);
    plat::display_note_device_reset();
    EXPECT_EQ(plat::display_flip(display), plat::DisplayResult::LOST);
    EXPECT_EQ(observed_frames, 4);
    plat::surface_destroy(front);
    plat::surface_destroy(back);
    ASSERT_EQ(plat::display_create_flip_chain(display, &front, &back), plat::DisplayResult::OK);
    EXPECT_EQ(plat::display_flip(display), plat::DisplayResult::OK);
    EXPECT_EQ(observed_frames, 5);
    plat::display_set_frame_observer(nullptr);
    EXPECT_EQ(plat::display_flip(display), plat::DisplayResult::OK);
    plat::display_skip_frame(display);
    EXPECT_EQ(observed_frames, 5);
    plat::surface_destroy(front);
    plat::surface_destroy(back);
    plat::display_destroy(display);
    plat::window_destroy(window);
}

// Renderers that draw on the CPU, by SDL's flags, SDL's name or the GL_RENDERER string.
TEST(DisplayRendererTest, SoftwareRasterizersAreKnownByName) {
    const struct {
        const char* name;
        uint32_t flags;
        const char* gl;
        bool software;
    } cases[] = {
        {"opengl", SDL_RENDERER_ACCELERATED, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"opengl", SDL_RENDERER_ACCELERATED, "Gallium 0.4 on softpipe", true},
        {"opengles2", SDL_RENDERER_ACCELERATED, "Software Rasterizer (swrast)", true},
        {"opengl", SDL_RENDERER_ACCELERATED, "LLVMPIPE", true},
        {"opengl", SDL_RENDERER_ACCELERATED, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"opengl", SDL_RENDERER_ACCELERATED, "AMD Radeon RX 6600 (radeonsi, navi23)", false},
        {"opengl", SDL_RENDERER_ACCELERATED, "", false},
        {"opengl", SDL_RENDERER_ACCELERATED, nullptr, false},
        {"software", SDL_RENDERER_SOFTWARE, nullptr, true},
        {"software", 0, nullptr, true},
        {"direct3d", SDL_RENDERER_SOFTWARE, nullptr, true},
        {nullptr, 0, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::renderer_is_software(c.name, c.flags, c.gl), c.software)
            << (c.name ? c.name : "-") << " " << (c.gl ? c.gl : "-");
}

TEST(DisplayColourTest, ColourReferencesBecomeRgb565) {
    struct Case {
        uint32_t colour;
        uint16_t pixel;
    };
    const Case cases[] = {
        {0xFFFFFF, 0xFFFF}, {0x000000, 0},      {0x0000FF, 0xF800}, {0x00FF00, 0x07E0},
        {0xFF0000, 0x001F}, {0x000008, 0x0800}, {0xFFAFAF, 0xAD7F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::color_to_pixel(c.colour), c.pixel) << std::hex << c.colour;
}

}  // namespace

namespace {

// Every 5-6-5 value: each channel keeps its bits at the top of its byte with its own top bits
// repeated below them, and X is all ones.
TEST(DisplayConvertTest, EveryPixelValueWidensEachChannel) {
    std::vector<uint16_t> all(65536);
    for (int v = 0; v < 65536; ++v) all[v] = static_cast<uint16_t>(v);
    std::vector<uint32_t> out(65536);
    plat::convert_565_to_xrgb8888(all.data(), out.data(), 65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        const uint32_t o = out[v];
        ASSERT_EQ(o >> 24, 0xFFu) << v;
        ASSERT_EQ((o >> 16) & 0xFF, r << 3 | r >> 2) << v;
        ASSERT_EQ((o >> 8) & 0xFF, g << 2 | g >> 4) << v;
        ASSERT_EQ(o & 0xFF, b << 3 | b >> 2) << v;
    }
    // The extremes by value: black stays black, white becomes white.
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[0xFFFF], 0xFFFFFFFFu);
    EXPECT_EQ(out[0xF800], 0xFFFF0000u);
    EXPECT_EQ(out[0x07E0], 0xFF00FF00u);
    EXPECT_EQ(out[0x001F], 0xFF0000FFu);
}

// The conversion at every vector level against the scalar one: every width up to past four steps
// of the widest vectors and a full row, at every source misalignment; the pixels before and after
// the row stay as they were.
TEST(DisplayConvertTest, VectorConversionMatchesTheScalarOne) {
    std::vector<int> widths;
    for (int w = 0; w <= 133; ++w) widths.push_back(w);
    widths.push_back(640);
    std::vector<uint16_t> src(700);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i * 40503u + 17);
    for (plat::VectorLevel level : testsupport::vector_levels())
        for (int w : widths)
            for (int off = 0; off < 32; off += (w % 16 == 0 ? 1 : 5)) {
                SCOPED_TRACE(std::string(plat::vector_level_name(level)) + " width " +
                             std::to_string(w) + " offset " + std::to_string(off));
                std::vector<uint32_t> fast(w + 40, 0x12345678u), slow(w + 40, 0x12345678u);
                plat::convert_565_to_xrgb8888_at(level, src.data() + off, fast.data() + 1, w);
                plat::convert_565_to_xrgb8888_scalar(src.data() + off, slow.data() + 1, w);
                ASSERT_EQ(fast, slow);
                EXPECT_EQ(fast[0], 0x12345678u);
                EXPECT_EQ(fast[w + 1], 0x12345678u);
            }
}

// The plain conversion is the one of the level in use.
TEST(DisplayConvertTest, PlainConversionUsesTheLevelSet) {
    std::vector<uint16_t> src(77);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i * 977u + 3);
    for (plat::VectorLevel level : testsupport::vector_levels()) {
        const testsupport::ScopedVectorLevel held(level);
        std::vector<uint32_t> plain(77), at(77);
        plat::convert_565_to_xrgb8888(src.data(), plain.data(), 77);
        plat::convert_565_to_xrgb8888_at(level, src.data(), at.data(), 77);
        EXPECT_EQ(plain, at) << plat::vector_level_name(level);
    }
}

// The level in use starts at the widest the processor has and is held to it: a level asked past
// it is the widest, one below the first is one pixel at a time.
TEST(VectorLevelTest, LevelsAreHeldToWhatTheProcessorHas) {
    const plat::VectorLevel most = plat::vector_level_supported();
    EXPECT_EQ(plat::vector_level(), most);
    EXPECT_EQ(plat::set_vector_level(static_cast<plat::VectorLevel>(static_cast<int>(most) + 1)),
              most);
    EXPECT_EQ(plat::vector_level(), most);
    EXPECT_EQ(plat::set_vector_level(plat::VectorLevel::AVX512), most);
    EXPECT_EQ(plat::set_vector_level(static_cast<plat::VectorLevel>(-1)),
              plat::VectorLevel::SCALAR);
    EXPECT_EQ(plat::vector_level(), plat::VectorLevel::SCALAR);
    for (plat::VectorLevel level : testsupport::vector_levels())
        EXPECT_EQ(plat::set_vector_level(level), level);
    plat::set_vector_level(most);
#if defined(__x86_64__)
    EXPECT_GE(static_cast<int>(most), static_cast<int>(plat::VectorLevel::SSE2));
#endif
}

}  // namespace
