/*
 * Drives the yes/no question one call per frame through its steps: opening, choosing, closing. A
 * call returns 0 until the window has gone, and only then is the out byte written: 1 for yes, 2
 * for no, 0 for cancel. The step, cursor and yes sound are globals that outlive a question, so
 * tests with several cases put them into a known state first. YESNO_BoxAsk wraps the same question
 * in a box of its own and keeps its step and answer in the caller's variables.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/core.h"
#include "core/draw_lists.h"
#include "core/input_state.h"
#include "datakit/qk_writer.h"
#include "datakit/sound_writer.h"
#include "media/sound_control.h"
#include "media/sound_manager.h"
#include "test_support.h"
#include "ui/menu_cursor.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using YesNo = WindowFixture;

// Runs the question with the given input on the first choosing frame and nothing after: the out
// byte once it has closed, 98 when it is still asking ten frames later.
int answer(int layout, uint16_t pressed, uint8_t initial = 77) {
    // The press must come after the opening calls, so that the first choosing frame sees it, and
    // is released after one frame. The start value 77 is no valid answer, so an unwritten out byte
    // shows.
    uint8_t out = initial;
    while (yesno_step == 0) YESNO_Win(layout, &out);
    WindowFixture::press(pressed);
    for (int n = 0; n < 10; ++n) {
        if (YESNO_Win(layout, &out)) return out;
        WindowFixture::release();
    }
    return 98;
}

TEST_F(YesNo, ConfirmAnswersTheCursorsChoice) {
    EXPECT_EQ(answer(0, PAD_ALT), 1);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
    EXPECT_EQ(yesno_step, 0);
}

TEST_F(YesNo, CancelByLayout) {
    struct Case {
        int layout;
        int result;  // 98: still asking
    };
    // Layouts 1 to 4 ignore the cancel button; the others, even 200, close with 0.
    const Case cases[] = {{0, 0}, {1, 98}, {2, 98}, {3, 98}, {4, 98},
                          {5, 0}, {6, 0},  {7, 0},  {200, 0}};
    for (const Case& k : cases) {
        // A case that is still asking leaves step 1 and a saved area behind, so the next one needs
        // both resets.
        WIN_SystemReset();
        YESNO_Reset();
        const int r = answer(k.layout, PAD_CTRL);
        EXPECT_EQ(r, k.result) << "layout " << k.layout;
        if (r == 98) {
            EXPECT_EQ(yesno_step, 1);
            EXPECT_EQ(window_save_depth(), 1);
        } else {
            EXPECT_EQ(window_save_depth(), 0);
        }
    }
}

TEST_F(YesNo, BoxStandsAtItsLayoutsCellWithTheHandOnTheChoice) {
    struct Case {
        int layout;
        int x, y;
    };
    // Layout 9 has no place of its own here and lands where layout 0 does.
    const Case cases[] = {{0, 6, 7},   {1, 23, 8},  {2, 23, 21}, {3, 29, 8},
                          {4, 18, 21}, {5, 23, 21}, {6, 30, 21}, {9, 6, 7}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        YESNO_Reset();
        uint8_t out = 0;
        while (yesno_step == 0) YESNO_Win(k.layout, &out);
        release();
        menu_hand_counter = 0;
        YESNO_Win(k.layout, &out);  // one choosing frame: the hand at (x + 1, y + 1)
        compose();
        EXPECT_EQ(frame(k.x * 16 + 1, k.y * 16 + 1), 0x101) << k.layout;  // top-left tile
        // The box is 10 x 6 cells, so its last cell is (x + 9, y + 5); for layout 0 that is (15,
        // 12), sampled at pixel (254, 206).
        EXPECT_EQ(frame((k.x + 9) * 16 + 14, (k.y + 5) * 16 + 14), 0x109)
            << k.layout;  // bottom-right tile
        EXPECT_EQ(frame((k.x + 1) * 16 + 4, (k.y + 1) * 16 + 4), 0x201) << k.layout;  // hand
        EXPECT_EQ(draw_list_count, 0);
    }
}

TEST_F(YesNo, DownThenConfirmAnswersNoAndWrapsBack) {
    uint8_t out = 0;
    while (yesno_step == 0) YESNO_Win(0, &out);
    press(PAD_DOWN);
    YESNO_Win(0, &out);
    EXPECT_EQ(yesno_cursor, 1);
    press(PAD_DOWN);
    YESNO_Win(0, &out);
    EXPECT_EQ(yesno_cursor, 0);
    press(PAD_UP);
    YESNO_Win(0, &out);
    EXPECT_EQ(yesno_cursor, 1);
    // A held direction does not move the two-choice cursor.
    pad_pressed = 0;
    pad_held = PAD_DOWN;
    YESNO_Win(0, &out);
    EXPECT_EQ(yesno_cursor, 1);
    press(PAD_ALT);
    EXPECT_EQ(calls_until([&] {
                  const int r = YESNO_Win(0, &out);
                  release();
                  return r;
              }),
              4);  // the confirming call, then three of the closing
    // A confirm answers the cursor plus one, as 0 is taken by cancel.
    EXPECT_EQ(out, 2);
}

TEST_F(YesNo, PointerOnNoAndAClickTurnedIntoConfirmAnswersNo) {
    uint8_t out = 0;
    while (yesno_step == 0) YESNO_Win(0, &out);
    // "아니오" at cell (7, 10) of the box at (6, 7): its row starts at pixel y 160.
    input_mouse_move(7 * 16 + 8, 10 * 16 + 8);
    input_build_pad_words();
    pointer_moved = 0;  // the next frame's input starts afresh
    // This frame has to run before the click: it records the pointer hit that lets the next input
    // pass turn the left button into PAD_ALT.
    YESNO_Win(0, &out);
    EXPECT_EQ(yesno_cursor, 1);
    EXPECT_EQ(menu_pointer_hit, 1);
    input_mouse_button(MOUSE_LEFT);
    input_build_pad_words();
    EXPECT_TRUE(pad_pressed & PAD_ALT);
    while (!YESNO_Win(0, &out)) release();
    EXPECT_EQ(out, 2);
    // Closing the question forgets the pointer hit, so a later click confirms nothing.
    EXPECT_EQ(menu_pointer_hit, 0);
}

TEST_F(YesNo, OutByteWrittenOnlyOnTheLastCall) {
    uint8_t out = 42;
    while (yesno_step == 0) {
        YESNO_Win(0, &out);
        EXPECT_EQ(out, 42);
    }
    press(PAD_ALT);
    YESNO_Win(0, &out);
    release();
    EXPECT_EQ(out, 42);
    // Three more calls close the window, and the last of them writes the byte.
    EXPECT_EQ(calls_until([&] { return YESNO_Win(0, &out); }), 3);
    EXPECT_EQ(out, 1);
}

// A one-line question in a box of its own.
const WindowItem question_items[] = {{1, 1, 1, 7, "?"}, {0, 0, 0, 0, nullptr}};
const WindowBox question_box = {1, 3, 3, 12, 4, question_items, 0, 0};
constexpr WindowAnim question_anim = {0, 4};

TEST_F(YesNo, QuestionBoxOpensAsksAndClosesOnce) {
    struct Case {
        int layout;
        int downs;
        uint16_t pressed;
        uint8_t want;
    };
    const Case cases[] = {
        {0, 0, PAD_ALT, 1}, {0, 1, PAD_ALT, 2}, {0, 0, PAD_CTRL, 0},
        {5, 0, PAD_ALT, 1}, {5, 1, PAD_ALT, 2}, {5, 0, PAD_CTRL, 0},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        // Left behind by an earlier question: the box starts the yes/no window afresh.
        yesno_step = YESNO_CHOOSING;
        yesno_cursor = 1;
        yesno_yes_sound = 514;
        uint8_t step = YESNO_BOX_OPENING, got = 77;
        auto ask = [&] { return YESNO_BoxAsk(&question_box, question_anim, k.layout, step, got); };
        for (int n = 0; step == YESNO_BOX_OPENING; ++n) {
            ASSERT_LT(n, 20);
            ASSERT_EQ(ask(), 0);
        }
        EXPECT_EQ(step, YESNO_BOX_ASKING) << k.layout;
        EXPECT_EQ(got, 0);
        EXPECT_EQ(yesno_step, YESNO_OPENING);
        EXPECT_EQ(yesno_cursor, 0);
        EXPECT_EQ(yesno_yes_sound, 257);
        // The question box holds one saved area; the yes/no window adds the second once it is
        // open.
        EXPECT_EQ(window_save_depth(), 1);
        while (yesno_step == YESNO_OPENING) ASSERT_EQ(ask(), 0);
        EXPECT_EQ(window_save_depth(), 2);
        for (int d = 0; d < k.downs; ++d) {
            press(PAD_DOWN);
            ASSERT_EQ(ask(), 0);
        }
        press(k.pressed);
        // Counting starts at 1 because the loop's first test already makes a call.
        int calls = 1;
        for (; !ask(); ++calls) {
            release();
            ASSERT_LT(calls, 40);
            // The answer is in got while the box is still closing, so a caller must wait for the
            // nonzero return and not for got.
            if (step == YESNO_BOX_CLOSING) {
                EXPECT_EQ(got, k.want);
            }
        }
        EXPECT_GT(calls, 2);  // the yes/no window closes, then the box
        EXPECT_EQ(got, k.want) << k.layout << " " << k.downs;
        EXPECT_EQ(step, YESNO_BOX_OPENING);
        EXPECT_EQ(window_save_depth(), 0);
        EXPECT_TRUE(layer_blank());
    }
}

TEST_F(YesNo, QuestionBoxOfAnUnknownStepStartsOver) {
    uint8_t step = 7, got = 5;
    // An unknown step only sets the step back to opening: no area is saved and got keeps its
    // value, so the box starts to open on the next call.
    EXPECT_EQ(YESNO_BoxAsk(&question_box, question_anim, 0, step, got), 0);
    EXPECT_EQ(step, YESNO_BOX_OPENING);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(YesNo, GivenYesSoundPlaysForThatQuestionOnly) {
    testsupport::TempWorkDir dir;
    std::filesystem::create_directories("se");
    auto effect = [] { return datakit::dsf(datakit::DsfFields{}, datakit::Bytes(64, 1)); };
    ASSERT_TRUE(datakit::write_qk("se/se.qk", {{"se101.dsf", effect()},
                                               {"se102.dsf", effect()},
                                               {"se200.dsf", effect()},
                                               {"se202.dsf", effect()}}));
    // The manager is restarted after the archive is written, so it starts with these effects in
    // place.
    smgr_shutdown();
    ASSERT_EQ(smgr_init(nullptr), 0);
    struct Case {
        uint16_t yes_sound;
        int downs;
        uint16_t pressed;
        uint8_t want;
        int32_t played;
    };
    // Only a yes sounds the given id; no and cancel sound 0x102 whatever was given.
    const Case cases[] = {
        {0x202, 0, PAD_ALT, 1, 0x202},
        {0x200, 0, PAD_ALT, 1, 0x200},
        {0x202, 1, PAD_ALT, 2, 0x102},
        {0x202, 0, PAD_CTRL, 0, 0x102},
    };
    // Like answer(), but for any way of asking, and with a bound on the opening. It returns -1 by
    // hand because the ASSERT macros return without a value and do not fit a lambda that returns
    // int.
    auto run = [&](auto ask, int downs, uint16_t pressed) {
        uint8_t out = 77;
        for (int n = 0; yesno_step == YESNO_OPENING; ++n) {
            EXPECT_LT(n, 20);
            if (n >= 20) return -1;
            ask(&out);
        }
        for (int d = 0; d < downs; ++d) {
            press(PAD_DOWN);
            ask(&out);
        }
        press(pressed);
        for (int n = 0; n < 10; ++n) {
            if (ask(&out)) return static_cast<int>(out);
            release();
        }
        return 98;
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        YESNO_Reset();
        // Emptied slots make sure the id read below was played by this case.
        for (int32_t& id : se_slot_ids) id = -1;
        const int got = run(
            [&](uint8_t* out) {
                const int r = YESNO_WinYesSound(0, k.yes_sound, out);
                // The given sound holds only during the call, so it has to be passed on every
                // frame of the question.
                EXPECT_EQ(yesno_yes_sound, SOUND_DECIDE);
                return r;
            },
            k.downs, k.pressed);
        EXPECT_EQ(got, k.want) << k.yes_sound << " " << k.downs;
        EXPECT_EQ(se_slot_ids[se_next_slot], k.played) << k.yes_sound << " " << k.downs;
    }
    // The next plain question sounds its yes with 257 again.
    WIN_SystemReset();
    YESNO_Reset();
    EXPECT_EQ(run([](uint8_t* out) { return YESNO_Win(0, out); }, 0, PAD_ALT), 1);
    EXPECT_EQ(se_slot_ids[se_next_slot], 0x101);
    smgr_shutdown();
}

TEST_F(YesNo, ResetPutsTheCursorBackOnYes) {
    yesno_step = 1;
    yesno_cursor = 1;
    yesno_yes_sound = 514;
    YESNO_Reset();
    EXPECT_EQ(yesno_step, 0);
    EXPECT_EQ(yesno_cursor, 0);
    // 257 is 0x101, the plain yes sound; the 514 set above is 0x202.
    EXPECT_EQ(yesno_yes_sound, 257);
}

}  // namespace
