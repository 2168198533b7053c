#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/display.h"

namespace {

TEST(FrameLimiterTest, HoldsPresentsToSixtyASecond) {
    plat::use_test_clock(1000);
    plat::FrameLimiter limiter;
    limiter.wait();  // the first frame starts the count
    EXPECT_EQ(plat::clock_ms(), 1000u);
    for (int i = 0; i < 3; ++i) limiter.wait();
    EXPECT_EQ(plat::clock_ms(), 1050u);  // three frames of 16 2/3 ms
    plat::advance_test_clock(10);  // a frame that took 10 ms waits only the rest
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
    } cases[] = {{0, false}, {30, false}, {58, false}, {59, true}, {60, true},
                 {61, true}, {62, false}, {75, false}, {120, false}, {144, false}};
    for (const auto& c : cases) EXPECT_EQ(plat::refresh_paces_frames(c.hz), c.vsync) << c.hz;
}

TEST(DisplayColourTest, ColourReferencesBecomeRgb565) {
    struct Case {
        uint32_t colour;
        uint16_t pixel;
    };
    const Case cases[] = {
        {0xFFFFFF, 0xFFFF}, {0x000000, 0}, {0x0000FF, 0xF800}, {0x00FF00, 0x07E0},
        {0xFF0000, 0x001F}, {0x000008, 0x0800}, {0xFFAFAF, 0xAD7F},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::color_to_pixel(c.colour), c.pixel) << std::hex << c.colour;
}

}  // namespace
