#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/dd_context.h"
#include "platform/display.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

// A window with the display set up as the start-up does, under SDL's dummy video driver.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = plat::window_create("korvane", nullptr);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_EQ(setup_display(640, 480, 16, window), 1);
        ASSERT_EQ(alloc_screen_buffer(), 0);
        std::fill(screen_buffer, screen_buffer + 640 * 480, 0);
        flip_parity = 0;
    }
    void TearDown() override {
        dd_release_surfaces();
        dd_destroy();
        plat::window_destroy(window);
    }
    static const uint16_t* presented(int32_t* pitch) {
        return plat::display_presented_frame(dd_context->draw, pitch);
    }
    static void pump() {
        plat::Message m;
        while (plat::peek_message(&m)) {}
    }
    plat::Window* window = nullptr;
};

TEST_F(DisplayTest, ProbedModeIsTheFormatThatIsPresented) {
    DisplayMode mode{};
    ASSERT_EQ(dd_get_display_mode(&mode), 1);
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(mode.pitch, 1280);
    EXPECT_EQ(mode.bits_per_pixel, 16);
    EXPECT_EQ(mode.red_mask, 0xF800u);
    EXPECT_EQ(mode.green_mask, 0x07E0u);
    EXPECT_EQ(mode.blue_mask, 0x001Fu);
    EXPECT_EQ(dd_context->active, 1);
    EXPECT_EQ(dd_context->flags, DD_FLAGS_FULL_SCREEN);
    // A colour reference becomes the 5-6-5 value the presented texture shows.
    EXPECT_EQ(dd_physical_color(dd_context->back, 0x0000FF), 0xF800);
    EXPECT_EQ(dd_physical_color(dd_context->back, 0xFF0000), 0x001F);
}

TEST_F(DisplayTest, OnlyTheGameAreaIsPresentedSixteenRowsDown) {
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c)
            screen_buffer[r * 640 + c] = static_cast<uint16_t>(r < 448 ? r + 1 : 0xFFFF);
    EXPECT_EQ(present_screen(), 1);
    int32_t pitch = 0;
    const uint16_t* frame = presented(&pitch);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(pitch, 1280);
    for (int r = 0; r < 480; ++r) {
        const uint16_t want = (r >= 16 && r < 464) ? static_cast<uint16_t>(r - 16 + 1) : 0;
        for (int c : {0, 320, 639})
            ASSERT_EQ(frame[r * 640 + c], want) << "row " << r << " column " << c;
    }
    EXPECT_EQ(flip_parity, 1);
    EXPECT_EQ(present_screen(), 1);
    EXPECT_EQ(flip_parity, 0);
    EXPECT_EQ(plat::display_present_count(dd_context->draw), 2);
    EXPECT_EQ(plat::display_pacing(dd_context->draw), plat::Pacing::NONE);
}

TEST_F(DisplayTest, BordersKeepTheLastFillOfTheSurface) {
    ASSERT_EQ(fill_surface(dd_context->back, nullptr, 0xFFFFFF), 1);
    ASSERT_EQ(present_screen(), 1);
    int32_t pitch = 0;
    EXPECT_EQ(presented(&pitch)[5 * 640], 0xFFFF);
    EXPECT_EQ(presented(&pitch)[470 * 640], 0xFFFF);
    EXPECT_EQ(presented(&pitch)[20 * 640], 0);
    // Both pages white, then cleared: the borders of the next two frames are black.
    ASSERT_EQ(fill_surface(dd_context->primary, nullptr, 0xFFFFFF), 1);
    ASSERT_EQ(fill_surface(dd_context->back, nullptr, 0xFFFFFF), 1);
    clear_surfaces();
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(present_screen(), 1);
        EXPECT_EQ(presented(&pitch)[5 * 640], 0) << frame;
        EXPECT_EQ(presented(&pitch)[475 * 640 + 639], 0) << frame;
    }
}

TEST_F(DisplayTest, FillTakesTheRectangleOrTheWholeSurface) {
    const plat::Rect r{2, 1, 4, 3};
    ASSERT_EQ(fill_surface(dd_context->back, &r, 0xFFFFFF), 1);
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::surface_lock(dd_context->back, &p, &pitch), plat::DisplayResult::OK);
    EXPECT_EQ(p[1 * 640 + 2], 0xFFFF);
    EXPECT_EQ(p[2 * 640 + 3], 0xFFFF);
    EXPECT_EQ(p[1 * 640 + 4], 0);
    EXPECT_EQ(p[3 * 640 + 2], 0);
    uint16_t* again = nullptr;
    EXPECT_EQ(plat::surface_lock(dd_context->back, &again, &pitch), plat::DisplayResult::BUSY);
    EXPECT_EQ(again, nullptr);
    plat::surface_unlock(dd_context->back);
    ASSERT_EQ(fill_surface(dd_context->back, nullptr, 0), 1);
    ASSERT_EQ(plat::surface_lock(dd_context->back, &p, &pitch), plat::DisplayResult::OK);
    EXPECT_EQ(p[1 * 640 + 2], 0);
    plat::surface_unlock(dd_context->back);
}

TEST_F(DisplayTest, DeviceResetLosesOneFrameAndRecreatesTheSurfaces) {
    testsupport::LogCapture log;
    screen_buffer[0] = 0x1234;
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    pump();
    EXPECT_EQ(lock_screen_surface(), nullptr);
    EXPECT_EQ(locked_pitch, 0);
    EXPECT_EQ(present_screen(), 0);
    EXPECT_TRUE(log.contains("!!! dx-destroyed !!!\n"));
    EXPECT_EQ(plat::display_present_count(dd_context->draw), 0);
    EXPECT_EQ(flip_parity, 0);
    EXPECT_EQ(dd_context->active, 1);
    ASSERT_EQ(present_screen(), 1);
    int32_t pitch = 0;
    EXPECT_EQ(presented(&pitch)[16 * 640], 0x1234);
}

TEST_F(DisplayTest, FlagsOfAnInactiveContextAreOnlyStored) {
    dd_release_surfaces();
    EXPECT_EQ(dd_context->active, 0);
    EXPECT_EQ(dd_set_flags(DD_FLAGS_WINDOWED), 1);
    EXPECT_EQ(dd_context->flags, DD_FLAGS_WINDOWED);
    EXPECT_EQ(dd_context->primary, nullptr);
    EXPECT_EQ(dd_flip(), 0);
    // Presenting without surfaces sets them up again instead of touching memory.
    EXPECT_EQ(present_screen(), 0);
    EXPECT_NE(dd_context->back, nullptr);
}

// Without a render device the mode and the flip chain are refused, each under its own name.
TEST_F(DisplayTest, WithoutADeviceTheModeAndTheFlipChainAreRefusedByName) {
    dd_release_surfaces();
    testsupport::LogCapture log;
    plat::Display* draw = dd_context->draw;
    dd_context->draw = nullptr;
    EXPECT_EQ(dd_set_mode(), 0);
    EXPECT_EQ(dd_create_surfaces(), 0);
    EXPECT_EQ(dd_create_surface(64, 64, 16), nullptr);
    dd_context->draw = draw;
    EXPECT_EQ(log.texts,
              (std::vector<std::string>{"DDERR_INVALIDOBJECT\n", "DDERR_NODIRECTDRAWHW\n",
                                        "DDERR_OUTOFMEMORY\n"}));
}

// A second allocation keeps the buffer (the draw target may point at it) and clears all of it.
TEST_F(DisplayTest, AllocatingAgainKeepsTheScreenBufferAndClearsIt) {
    uint16_t* held = screen_buffer;
    screen_buffer[0] = 1;
    screen_buffer[640 * 480 - 1] = 2;
    ASSERT_EQ(alloc_screen_buffer(), 0);
    EXPECT_EQ(screen_buffer, held);
    EXPECT_EQ(std::count(screen_buffer, screen_buffer + 640 * 480, 0), 640 * 480);
}

// The value a colour is drawn as, read by setting the surface's first pixel, which is then put
// back; -1 reads the pixel as it is.
TEST_F(DisplayTest, PhysicalColourLeavesTheSurfacesFirstPixelAsItWas) {
    auto first_pixel = [](uint16_t* set) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        EXPECT_EQ(plat::surface_lock(dd_context->back, &p, &pitch), plat::DisplayResult::OK);
        if (!p) return uint16_t{0};
        if (set) p[0] = *set;
        const uint16_t v = p[0];
        plat::surface_unlock(dd_context->back);
        return v;
    };
    uint16_t mark = 0x1234;
    first_pixel(&mark);
    EXPECT_EQ(dd_physical_color(dd_context->back, 0xFFFFFF), 0xFFFF);
    EXPECT_EQ(dd_physical_color(dd_context->back, 0), 0);
    EXPECT_EQ(dd_physical_color(dd_context->back, -1), 0x1234);
    EXPECT_EQ(first_pixel(nullptr), 0x1234);
}

// Bit 0 of the flags is the flip chain: only with it does a flip take place.
TEST_F(DisplayTest, OnlyTheFlipChainBitFlips) {
    struct Case {
        int flags, flips;
    };
    for (const Case& c :
         {Case{DD_FLAGS_FULL_SCREEN, 1}, Case{1, 1}, Case{16, 0}, Case{DD_FLAGS_WINDOWED, 0}}) {
        dd_context->flags = c.flags;
        EXPECT_EQ(dd_flip(), c.flips) << c.flags;
    }
}

// The mode list holds the mode set, and is emptied with the surfaces.
TEST_F(DisplayTest, ModeListHoldsTheModeSetUntilTheSurfacesGo) {
    ASSERT_EQ(dd_enumerate_modes(), 1);
    EXPECT_EQ(display_modes[0].width, 640);
    EXPECT_EQ(display_modes[0].height, 480);
    EXPECT_EQ(display_modes[0].bits_per_pixel, 16);
    dd_release_surfaces();
    EXPECT_EQ(dd_enumerate_modes(), 0);
    EXPECT_EQ(display_mode_count, 0);
}

// A display shorter than the game area shows the game rows that fit below its 16 top rows, and
// the game sees the display's size.
TEST_F(DisplayTest, AShortDisplayShowsTheGameRowsThatFit) {
    display_width = display_height = 0;
    ASSERT_EQ(setup_display(640, 400, 16, window), 1);
    EXPECT_EQ(display_width, 640);
    EXPECT_EQ(display_height, 400);
    for (int r = 0; r < 448; ++r)
        std::fill(screen_buffer + r * 640, screen_buffer + (r + 1) * 640,
                  static_cast<uint16_t>(r + 1));
    ASSERT_EQ(present_screen(), 1);
    int32_t pitch = 0;
    const uint16_t* frame = presented(&pitch);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[15 * 640], 0);
    EXPECT_EQ(frame[16 * 640], 1);
    EXPECT_EQ(frame[399 * 640 + 639], 384);
}

// Black needs no colour lookup: it fills a page even while the page is locked.
TEST_F(DisplayTest, BlackFillsALockedPage) {
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::surface_lock(dd_context->back, &p, &pitch), plat::DisplayResult::OK);
    EXPECT_EQ(fill_surface(dd_context->back, nullptr, 0), 1);
    EXPECT_EQ(fill_surface(dd_context->back, nullptr, 0xFFFFFF), 0);
    plat::surface_unlock(dd_context->back);
}

TEST_F(DisplayTest, AnUnsupportedModeIsRefusedWithItsName) {
    testsupport::LogCapture log;
    dd_release_surfaces();
    dd_set_size(640, 480, 32);
    EXPECT_EQ(dd_set_mode(), 0);
    EXPECT_EQ(dd_context->active, 0);
    EXPECT_TRUE(log.contains("DDERR_UNSUPPORTEDMODE\n"));
}

}  // namespace

namespace {

// The frame is scaled into the window keeping its proportions, with black borders beside it.
TEST_F(DisplayTest, TheFrameIsLetterboxedIntoAWiderWindow) {
    auto* sdl_window = static_cast<SDL_Window*>(plat::window_native(window));
    SDL_SetWindowSize(sdl_window, 960, 480);
    std::fill(screen_buffer, screen_buffer + 640 * 448, 0xFFFF);
    ASSERT_EQ(present_screen(), 1);
    SDL_Renderer* renderer = SDL_GetRenderer(sdl_window);
    ASSERT_NE(renderer, nullptr);
    int w = 0, h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &w, &h), 0);
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 480);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    SDL_RenderSetLogicalSize(renderer, 0, 0);  // read the whole output
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4),
              0);
    auto rgb = [&](int x, int y) { return out[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(rgb(159, 240), 0u);
    EXPECT_EQ(rgb(160, 240) & 0xF0F0F0u, 0xF0F0F0u);
    EXPECT_EQ(rgb(799, 240) & 0xF0F0F0u, 0xF0F0F0u);
    EXPECT_EQ(rgb(800, 240), 0u);
    EXPECT_EQ(rgb(400, 10), 0u);  // a border row of the display itself
}

}  // namespace

namespace {

// What the window shows: the whole output read back as 0x00RRGGBB.
std::vector<uint32_t> window_pixels(plat::Window* window, int* w, int* h) {
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(plat::window_native(window)));
    std::vector<uint32_t> out;
    if (!renderer || SDL_GetRendererOutputSize(renderer, w, h) != 0) return out;
    out.resize(static_cast<size_t>(*w) * *h);
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), *w * 4) != 0)
        out.clear();
    SDL_RenderSetLogicalSize(renderer, lw, lh);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

uint32_t widened(uint16_t v) {
    uint32_t out = 0;
    plat::convert_565_to_xrgb8888_scalar(&v, &out, 1);
    return out & 0xFFFFFF;
}

// Every pixel of the game area reaches the window in its exact colour, 16 rows down, in a window
// of the display's own size; the rows above and below it are black.
TEST_F(DisplayTest, EveryPixelReachesTheWindowInItsColour) {
    auto* sdl_window = static_cast<SDL_Window*>(plat::window_native(window));
    SDL_SetWindowSize(sdl_window, 640, 480);
    for (int i = 0; i < 640 * 448; ++i) screen_buffer[i] = static_cast<uint16_t>(i * 7 + i / 640);
    ASSERT_EQ(present_screen(), 1);
    int w = 0, h = 0;
    const auto out = window_pixels(window, &w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    ASSERT_FALSE(out.empty());
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool game = y >= 16 && y < 464;
            const uint32_t want = game ? widened(screen_buffer[(y - 16) * 640 + x]) : 0;
            if (out[static_cast<size_t>(y) * 640 + x] != want && ++wrong < 4)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << out[y * 640 + x]
                              << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// After the window grows, the borders beside the frame are black and stay black over later
// frames, and each frame replaces the whole picture of the one before.
TEST_F(DisplayTest, BordersStayBlackOverLaterFrames) {
    auto* sdl_window = static_cast<SDL_Window*>(plat::window_native(window));
    SDL_SetWindowSize(sdl_window, 640, 480);
    std::fill(screen_buffer, screen_buffer + 640 * 448, 0xFFFF);
    ASSERT_EQ(present_screen(), 1);
    SDL_SetWindowSize(sdl_window, 960, 480);
    for (uint16_t v : {uint16_t{0xFFFF}, uint16_t{0x0841}, uint16_t{0}}) {
        SCOPED_TRACE(v);
        std::fill(screen_buffer, screen_buffer + 640 * 448, v);
        ASSERT_EQ(present_screen(), 1);
        int w = 0, h = 0;
        const auto out = window_pixels(window, &w, &h);
        ASSERT_EQ(w, 960);
        ASSERT_FALSE(out.empty());
        auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * w + x]; };
        for (int y : {0, 15, 24, 240, 470, 479}) {
            EXPECT_EQ(at(0, y), 0u);
            EXPECT_EQ(at(159, y), 0u);
            EXPECT_EQ(at(800, y), 0u);
            EXPECT_EQ(at(959, y), 0u);
        }
        EXPECT_EQ(at(160, 240), widened(v));
        EXPECT_EQ(at(480, 100), widened(v));
        EXPECT_EQ(at(799, 400), widened(v));
    }
}

}  // namespace

namespace {

// The presented frame stays what was flipped when the page on screen is written afterwards: by
// a fill, through a lock, or when the flip chain is released.
TEST_F(DisplayTest, PresentedFrameOutlivesWritesToTheFrontPage) {
    std::fill(screen_buffer, screen_buffer + 640 * 448, 0x1234);
    ASSERT_EQ(present_screen(), 1);
    int32_t pitch = 0;
    ASSERT_EQ(presented(&pitch)[100 * 640 + 5], 0x1234);
    ASSERT_EQ(plat::surface_fill(dd_context->primary, nullptr, 0xFFFF), plat::DisplayResult::OK);
    EXPECT_EQ(presented(&pitch)[100 * 640 + 5], 0x1234);
    EXPECT_EQ(presented(&pitch)[5], 0);
    ASSERT_EQ(fill_surface(dd_context->primary, nullptr, 0xFFFFFF), 1);
    EXPECT_EQ(presented(&pitch)[100 * 640 + 5], 0x1234);

    std::fill(screen_buffer, screen_buffer + 640 * 448, 0x4321);
    ASSERT_EQ(present_screen(), 1);
    uint16_t* pixels = nullptr;
    ASSERT_EQ(plat::surface_lock(dd_context->primary, &pixels, &pitch), plat::DisplayResult::OK);
    std::fill(pixels, pixels + 640 * 480, 0x7777);
    plat::surface_unlock(dd_context->primary);
    EXPECT_EQ(presented(&pitch)[100 * 640 + 5], 0x4321);

    // The next flip shows the next frame again, and the page's own pixels after it.
    std::fill(screen_buffer, screen_buffer + 640 * 448, 0x0F0F);
    ASSERT_EQ(present_screen(), 1);
    EXPECT_EQ(presented(&pitch)[100 * 640 + 5], 0x0F0F);
    dd_release_surfaces();
    EXPECT_EQ(presented(&pitch)[100 * 640 + 5], 0x0F0F);
}

}  // namespace
