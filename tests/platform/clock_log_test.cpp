/*
 * Checks a clock that tests can set and step by hand, and a log hook that receives texts only
 * while a capture object lives.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/log_sink.h"
#include "test_support.h"

TEST(TestClock, SleepsAdvanceItAndReturnAtOnce) {
    plat::use_test_clock(1000, 12345);
    EXPECT_EQ(plat::clock_ms(), 1000u);
    plat::sleep_ms(3000);
    EXPECT_EQ(plat::clock_ms(), 4000u);
    plat::advance_test_clock(16);
    EXPECT_EQ(plat::clock_ms(), 4016u);
    EXPECT_EQ(plat::time_of_day(), 12345u);
    // The chosen clock is global, so it is put back for the tests that follow.
    plat::use_real_clock();
    EXPECT_FALSE(plat::test_clock_active());
}

TEST(LogSink, SeesTextsOnlyWhileInstalled) {
    plat::log_emit("before");
    {
        testsupport::LogCapture cap;
        plat::log_emit("during");
        ASSERT_EQ(cap.texts.size(), 1u);
        EXPECT_EQ(cap.texts[0], "during");
    }
    plat::log_emit("after");  // no sink: nothing happens
}
