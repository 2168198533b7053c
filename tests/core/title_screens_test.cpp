/*
 * Drives the logo, title, game-over and ending screens frame by frame and checks their results,
 * frame counts, music requests and pictures. A frame calls the screen's step function and then
 * ACT_Exec, with the input present for that frame only. Two positions move side by side: flow_step
 * belongs to the step function, while the step in an action slot belongs to the action that fades,
 * waits and reacts to buttons. At step 0 the globals stage_result and play_mode decide which
 * picture screen comes up, so tests set them before the first frame.
 */
#include "core/title_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/shell.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "ui/interface_resets.h"
#include "ui/options.h"
#include "ui/save_screens.h"
#include "ui/title_menus.h"
#include "ui/window_fixture.h"

namespace {

using uitest::WindowFixture;

// The screens frame by frame as the main loop runs them: the step function,
// then the actions.
class TitleScreens : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(alloc_console_memory(), 0);
        flow_step = 0;
        stage_result = 0;
        play_mode = 0;
        soft_reset_flag = 0;
        quit_requested = 0;
        scenario_number = 0;
        resume_kind = 9;
        money = 50;
        mouse_event = MOUSE_NONE;
        save_check_done = 1;
        ACT_AllClear();
        SYS_MenuStateClear();
        // Set after SYS_MenuStateClear, so that the 0 expected by the menu test can only come from
        // the choice made in the title.
        resume_kind = 9;
    }
    void TearDown() override {
        ACT_AllClear();
        draw_list_discard();
        free_console_memory();
        WindowFixture::TearDown();
    }
    // One frame: the screen's result.
    static int title_frame(uint16_t pressed = 0, uint16_t held = 0) {
        press(pressed, held);
        // Emptied before the step function runs, so start_picture_drawn sees the entries of the
        // latest frame and not those of earlier ones.
        draw_list_discard();
        const int r = LOGO_TitleMain();
        ACT_Exec();
        release();
        return r;
    }
    static int logo_frame(uint16_t pressed = 0) {
        press(pressed);
        const int r = LOGO_LogoMain();
        ACT_Exec();
        release();
        return r;
    }
    // Frames until the title action waits (state 2).
    static int to_waiting() {
        for (int n = 1; n <= 100; ++n) {
            title_frame();
            // A search without a match gives the dummy slot, so its address is compared before the
            // step is trusted. The result is the number of frames run, or -1 after 100.
            ActionSlot* s = ACT_Search(LOGO_TitleAct);
            if (s != &action_dummy_slot && s->step == 2) return n;
        }
        return -1;
    }
    static ActionSlot* title_slot() { return ACT_Search(LOGO_TitleAct); }
    static bool start_picture_drawn() {
        for (int i = 0; i < draw_list_count; ++i)
            if (draw_list[i].picture == &ui_pictures[23] && draw_list[i].x == 110 &&
                draw_list[i].y == 360)
                return true;
        return false;
    }
    // Frames until the title returns non-zero; its result, 0 past the limit.
    static int result_within(int limit, int* frames) {
        // The count is stored only when a result arrives; on a timeout the caller's value stays as
        // it was.
        for (int n = 1; n <= limit; ++n) {
            const int r = title_frame();
            if (r) {
                *frames = n;
                return r;
            }
        }
        return 0;
    }
};

TEST_F(TitleScreens, LogoEndsByItselfOrSkipsTheMovieOnStart) {
    struct Case {
        const char* what;
        int start_frame;  // frame of the Start press, -1 none
        int result;
    };
    // A Start press changes the result from 1 to 2 but does not shorten the logo: each case takes
    // 1 + 1 + 31 + 21 + 1 = 55 frames.
    const Case cases[] = {{"no input", -1, 1},
                          {"start", 5, 2},
                          {"start on the first frame is not seen", 1, 1},
                          {"start on the second", 2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        flow_step = 0;
        ACT_AllClear();
        int r = 0, n = 1;
        // The loop raises n once more after the frame that gave the result, so the number of
        // frames run is n - 1.
        for (; n <= 200 && r == 0; ++n) r = logo_frame(n == k.start_frame ? PAD_ENTER : 0);
        EXPECT_EQ(r, k.result);
        // The fade-in, 31 frames of the logo, 21 of the fade-out, the action's end,
        // the result.
        EXPECT_EQ(n - 1, 1 + 1 + 31 + 21 + 1);
        EXPECT_EQ(ACT_Search(LOGO_LogoAct), &action_dummy_slot);
        EXPECT_EQ(picture_mode, 1);
    }
}

TEST_F(TitleScreens, TitleBlinksTheStartPictureThirtyTwoFramesOnAndOff) {
    EXPECT_EQ(title_frame(), 0);
    EXPECT_EQ(flow_step, 1);
    EXPECT_EQ(music_request, 0);
    EXPECT_EQ(bgm_request_state, 1);
    EXPECT_EQ(title_frame(), 0);
    EXPECT_EQ(flow_step, 2);
    EXPECT_NE(ACT_Search(LOGO_AutoScrollAct), &action_dummy_slot);
    ASSERT_GT(to_waiting(), 0);
    std::vector<int> shown;
    // 128 frames are two full blink periods of 64. Bit 0x20 of the frame number is clear for 0 to
    // 31, where the picture is hidden, and set for 32 to 63, where it is drawn.
    for (int n = 0; n < 128; ++n) {
        title_frame();
        shown.push_back(start_picture_drawn());
    }
    for (int n = 0; n < 128; ++n) EXPECT_EQ(shown[n], (n & 0x20) != 0) << n;
}

TEST_F(TitleScreens, IdleTitleTimesOutAtItsFrameCount) {
    // The action's start, then 31 frames of the fade-in.
    ASSERT_EQ(to_waiting(), 1 + 31);
    ActionSlot* s = title_slot();
    // Blink frames 0..449 in the waiting state; the 450th ends it.
    for (int n = 1; n < TITLE_IDLE_FRAMES; ++n) {
        ASSERT_EQ(title_frame(), 0);
        ASSERT_EQ(s->step, 2) << n;
    }
    title_frame();
    EXPECT_EQ(s->step, 5);
    int frames = 0;
    // An idle title reports 2, while a start chosen in the menu reports 1.
    EXPECT_EQ(result_within(100, &frames), 2);
    // The state 5 frame, 31 of fade-out, then the step function's report.
    EXPECT_EQ(frames, 1 + 31 + 1);
    EXPECT_EQ(bgm_request_state, 4);
    EXPECT_EQ(ACT_Search(LOGO_AutoScrollAct), &action_dummy_slot);
}

TEST_F(TitleScreens, ConfirmWithABHeldIsAGoAndOpensTheMenu) {
    ASSERT_GT(to_waiting(), 0);
    const uint16_t ab = button_assign[BUTTON_A] | button_assign[BUTTON_CANCEL];
    // A newly pressed confirm is a go, which is looked at before the A+B+confirm
    // shortcut.
    title_frame(button_assign[BUTTON_CONFIRM], ab | button_assign[BUTTON_CONFIRM]);
    EXPECT_EQ(title_slot()->step, 3);
}

TEST_F(TitleScreens, StartOpensTheMenuAndItsChoiceEndsTheTitle) {
    struct Case {
        const char* what;
        uint8_t scenario;
        int downs;
        uint16_t choice;
        int result;
        uint32_t money;
        int resume;
    };
    // The expected money fits 50 plus 5 for each scenario number: 5 gives 75 and 41 gives 50 + 205
    // = 255. From scenario 42 nothing is added and the 50 stays.
    const Case cases[] = {
        {"start", 0, 0, PAD_ENTER, 1, 50, 0},
        {"start from scenario 5", 5, 0, PAD_ENTER, 1, 75, 0},
        {"start from scenario 41", 41, 0, PAD_ENTER, 1, 255, 0},
        {"start from scenario 42", 42, 0, PAD_ENTER, 1, 50, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Called by hand so that each case begins at step 0 with the same money and resume kind.
        SetUp();
        scenario_number = k.scenario;
        ASSERT_GT(to_waiting(), 0);
        title_frame(PAD_ENTER);
        ASSERT_EQ(title_slot()->step, 3);
        // The menu takes some frames to open, and a press counts as the choice only once it is in
        // its choosing step.
        for (int n = 0; n < 10; ++n) title_frame();
        ASSERT_EQ(title_menu_step, TITLE_CHOOSING);
        title_frame(k.choice);
        int frames = 0;
        EXPECT_EQ(result_within(100, &frames), k.result);
        EXPECT_EQ(money, k.money);
        EXPECT_EQ(resume_kind, k.resume);
    }
}

TEST_F(TitleScreens, CancelledMenuGoesBackToTheBlinkingStart) {
    ASSERT_GT(to_waiting(), 0);
    title_frame(PAD_ENTER);
    for (int n = 0; n < 10; ++n) title_frame();
    title_frame(PAD_CTRL);
    for (int n = 0; n < 10; ++n) title_frame();
    EXPECT_EQ(title_slot()->step, 2);
    EXPECT_EQ(flow_step, 2);
    // Depth 0 shows that the cancelled menu has given back the window state it saved; flow_step
    // still at 2 shows that the title went on without a restart.
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(TitleScreens, GoDuringTheFadeInOpensTheMenuWhenItEnds) {
    title_frame();
    title_frame();
    title_frame();  // the action's state 0
    // Left alone, the action reaches step 2 on frame 32. The press on this fourth frame takes it
    // there at once, and the following frame opens the menu without a second press.
    title_frame(PAD_ENTER);
    EXPECT_EQ(title_slot()->step, 2);
    title_frame();
    EXPECT_EQ(title_slot()->step, 3);
}

TEST_F(TitleScreens, GameOverReturnsToTheTitleByItselfOrOnAButton) {
    struct Case {
        const char* what;
        uint16_t button;  // pressed each frame of the hold; 0 none
        int hold;         // frames of the hold state before the fade-out
    };
    const Case cases[] = {{"by itself", 0, GAME_OVER_HOLD_FRAMES + 1}, {"on start", PAD_ENTER, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        stage_result = 1;
        title_frame();
        EXPECT_EQ(music_request, 22);
        title_frame();
        // The result is cleared once the screen is chosen; otherwise step 0 would pick the game
        // over again instead of the title checked below.
        EXPECT_EQ(stage_result, 0);
        ActionSlot* s = ACT_Search(LOGO_GameOverAct);
        ASSERT_NE(s, &action_dummy_slot);
        while (s->step != 2) title_frame();
        int n = 0;
        // The limit of ten extra frames makes a hold that never ends fail on the count below
        // instead of looping forever.
        while (s->step == 2 && n < GAME_OVER_HOLD_FRAMES + 10) {
            title_frame(k.button);
            ++n;
        }
        EXPECT_EQ(n, k.hold);
        // The fade-out and its end take 61 frames, after which the step function is back at 0.
        for (int i = 0; i < 61; ++i) title_frame();
        EXPECT_EQ(flow_step, 0);
        // The title follows.
        title_frame();
        EXPECT_EQ(music_request, 0);
        EXPECT_NE(ACT_Search(LOGO_TitleAct), &action_dummy_slot);
    }
}

TEST_F(TitleScreens, EndingPictureInPlayModeThreeEndsWithResultOne) {
    play_mode = 3;
    title_frame();
    EXPECT_EQ(music_request, 27);
    ActionSlot* s = ACT_Search(LOGO_EndingAct);
    ASSERT_NE(s, &action_dummy_slot);
    for (int n = 0; n < 70; ++n) title_frame();
    EXPECT_EQ(s->step, 2);
    title_frame(PAD_ALT);
    int frames = 0;
    EXPECT_EQ(result_within(100, &frames), 1);
    // The button ends the hold, leaving 61 frames for the fade-out and one in which the step
    // function reports the result.
    EXPECT_EQ(frames, 61 + 1);
}

TEST_F(TitleScreens, EndingGivesItsCuesAfterThreeMinutesThenEnds) {
    play_mode = 3;
    title_frame();
    ActionSlot* s = ACT_Search(LOGO_EndingAct);
    while (s->step != 2) title_frame();
    // The bound is inclusive: the hold lasts ENDING_HOLD_FRAMES + 1 frames before the action moves
    // on to its cues.
    for (int n = 0; n <= ENDING_HOLD_FRAMES; ++n) title_frame();
    EXPECT_EQ(s->step, 4);
    int frames = 0;
    // 17 cues of state 4, 5 and 301 wait frames, the last state 4, the fade-out
    // and the report.
    EXPECT_EQ(result_within(20000, &frames), 1);
    // Each cue takes 303 frames, so 17 * 303 + 63 = 5214 frames in all, well within the limit of
    // 20000.
    EXPECT_EQ(frames, 17 * (1 + 1 + 301) + 1 + 61 + 1);
}

// The title, the game-over and the ending pictures each take their entry of the picture data's
// list: the game over the second, the ending the second only for branch 254 (the other ending).
TEST_F(TitleScreens, EachPictureScreenTakesItsEntryOfThePictureList) {
    struct Case {
        const char* what;
        uint8_t stage_result, play_mode, branch;
        int entry;
    };
    const Case cases[] = {
        {"title", 0, 0, 254, 0},      {"game over", 1, 0, 0, 1},
        {"ending 253", 0, 3, 253, 0}, {"ending 254", 0, 3, 254, 1},
        {"ending 255", 0, 3, 255, 0}, {"game over wins over the ending", 1, 3, 0, 1},
    };
    const uint32_t headers[2] = {0x1000, 0x2000};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        // Two list entries of 16 bytes, each with the offset of its map header in bytes 12 to 15,
        // highest byte first: 0x2000 is stored in bytes 28 to 31 as 00 00 20 00.
        const std::span<uint8_t> list = work_span(0, 32);
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                list[16 * i + 12 + b] = static_cast<uint8_t>(headers[i] >> (24 - 8 * b));
        stage_result = k.stage_result;
        play_mode = k.play_mode;
        branch_code = k.branch;
        title_frame();
        // Cleared between the two frames, so the header checked below must have been set by the
        // second one.
        map_header = {};
        title_frame();
        ASSERT_EQ(flow_step, 2);
        EXPECT_EQ(map_header.data(), work_span(headers[k.entry], 1).data());
        EXPECT_EQ(stage_result, 0) << "the result is taken";
        TearDown();
    }
    // The loop has already torn down its last case, so the fixture is set up once more for the
    // TearDown that the test framework runs itself.
    SetUp();
}

// The go of the title sounds its effect, except when a soft reset passes through to the LOAD
// screen on its own.
TEST_F(TitleScreens, TheGoSoundsUnlessASoftResetPassesThrough) {
    for (const uint8_t soft : {0, 1}) {
        SCOPED_TRACE(int{soft});
        SetUp();
        ASSERT_GT(to_waiting(), 0);
        soft_reset_flag = soft;
        // Starting a sound effect moves the next free slot on, so a changed number stands for a
        // sound having been started.
        const int32_t slot_before = se_next_slot;
        // With the soft reset flag set no button is pressed: the flag alone has to bring the
        // action to step 3.
        title_frame(soft ? 0 : PAD_ENTER);
        ASSERT_EQ(title_slot()->step, 3);
        EXPECT_EQ(se_next_slot != slot_before, soft == 0);
        soft_reset_flag = 0;
        TearDown();
    }
    SetUp();
}

}  // namespace
