/*
 * Runs the scenario, turn and text banners call by call and checks their texts, window places,
 * call counts and step variables. Each banner keeps its progress in its own global step and works
 * through the shared message window, so a test calls the same banner repeatedly until it reports
 * its end, and resets the windows between placement cases.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "ui/banners.h"
#include "ui/message_window.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using Banners = WindowFixture;

// Runs a banner, confirming as soon as its window waits; the calls until it returned 1.
template <typename F>
int run_banner(F banner) {
    for (int n = 1; n < 100; ++n) {
        if (msg_window_state == 2 && msg_wait_count >= 4)
            WindowFixture::press(PAD_ALT);
        else
            WindowFixture::release();
        if (banner()) return n;
    }
    return -1;
}

TEST_F(Banners, TextsAndWindowPlaces) {
    struct Case {
        int which;  // 0 scenario, 1 turn
        int number;
        std::size_t bytes;
        int x;
    };
    // The column follows 18 - bytes / 2 in whole numbers: 20 bytes start at 8, 19 bytes at 9.
    const Case cases[] = {{0, 12, 20, 8},  {0, 5, 19, 9},  {0, 100, 21, 8},
                          {1, 12, 11, 13}, {1, 3, 10, 13}, {1, 100, 12, 12}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        INFO_Reset();
        MSG_Reset();
        if (k.which == 0)
            INFO_ScenarioDisp(uint8_t(k.number));
        else
            INFO_TurnDisp(k.number);
        const char* text = k.which == 0 ? info_scenario_text : info_turn_text;
        EXPECT_EQ(std::strlen(text), k.bytes) << k.number;
        while (msg_window_state != 2)
            k.which == 0 ? INFO_ScenarioDisp(uint8_t(k.number)) : INFO_TurnDisp(k.number);
        EXPECT_EQ(layer(k.x * 16 + 2, 14 * 16 + 2), 0x101) << k.which << " " << k.number;
        // The window is the text plus four cells wide, so its last column is x + bytes + 3: for 20
        // bytes at 8, column 31.
        EXPECT_EQ(layer((k.x + int(k.bytes) + 3) * 16 + 14, 17 * 16 + 14), 0x109)
            << k.which << " " << k.number;
    }
    EXPECT_STREQ(info_turn_text, "\xa3\xd4\xa3\xd5\xa3\xd2\xa3\xce 100");
}

TEST_F(Banners, EachReturnsOnceAfterItsWindowClosedAndStartsAgain) {
    const int scenario = run_banner([] { return INFO_ScenarioDisp(3); });
    const int turn = run_banner([] { return INFO_TurnDisp(3); });
    const int text = run_banner([] { return INFO_TextDisp("abc"); });
    // Open 6, wait 5, close 3, then the reporting call; the text banner takes one call more.
    EXPECT_EQ(scenario, 15);
    EXPECT_EQ(turn, 15);
    EXPECT_EQ(text, 16);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(info_scenario_step, 0);
    EXPECT_EQ(info_turn_step, 0);
    EXPECT_EQ(info_text_step, 0u);
    EXPECT_EQ(run_banner([] { return INFO_TurnDisp(4); }), 15);
}

TEST_F(Banners, ResetLeavesTheTextBanner) {
    INFO_ScenarioDisp(1);
    INFO_TurnDisp(1);
    INFO_TextDisp("x");
    INFO_Reset();
    EXPECT_EQ(info_scenario_step, 0);
    EXPECT_EQ(info_turn_step, 0);
    EXPECT_EQ(info_text_step, 1u);
    // With its step at 5 the banner reports its end at once and leaves the step as it is.
    info_turn_step = 5;
    EXPECT_EQ(INFO_TurnDisp(1), 1);
    EXPECT_EQ(info_turn_step, 5);
}

TEST_F(Banners, TextBannerCutsALongTextToItsBufferWithoutSplittingACharacter) {
    struct Case {
        std::string text;
        std::size_t kept;
    };
    std::string pairs;
    for (int i = 0; i < 1500; ++i) pairs += "\xbf\xb9";
    // At most 99 bytes are kept. Two-byte characters stop at 98 because a 50th would be cut in
    // half; a one-byte letter in front makes 1 + 49 * 2 = 99 fit.
    const Case cases[] = {
        {std::string(99, 'a'), 99},
        {std::string(100, 'a'), 99},
        {std::string(2999, 'a'), 99},
        {pairs, 98},
        {"a" + pairs, 99},
        {"", 0},
    };
    for (const Case& k : cases) {
        // Set by hand, because INFO_Reset leaves this step alone and the text is copied on the
        // call that starts the banner.
        info_text_step = 0;
        INFO_TextDisp(k.text.c_str());
        EXPECT_EQ(std::strlen(info_text_buffer), k.kept) << k.text.size();
        EXPECT_EQ(std::string(info_text_buffer), k.text.substr(0, k.kept));
    }
}

}  // namespace
