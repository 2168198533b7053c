#include <gtest/gtest.h>

#include "media/opening_movie.h"
#include "platform/clock.h"

namespace {

int frame_waits = 0;
void count_frame_wait() { ++frame_waits; }

TEST(OpeningMovie, CallsTheGamesFrameWaitOnceAFrame) {
    plat::use_test_clock(1000);
    frame_waits = 0;
    movie_set_frame_wait(count_frame_wait);
    play_opening_movie();
    EXPECT_EQ(frame_waits, 30);
    EXPECT_EQ(plat::clock_ms(), 1000u + 800u + 30u * 10u);
    // Without a frame wait it still plays through.
    movie_set_frame_wait(nullptr);
    play_opening_movie();
    EXPECT_EQ(frame_waits, 30);
    plat::use_real_clock();
}

}  // namespace
