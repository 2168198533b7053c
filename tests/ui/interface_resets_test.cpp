/*
 * Checks what each interface reset puts back and, just as much, what it leaves alone. Every test
 * first sets the shared globals to values other than their starting ones, calls a reset and reads
 * the globals again. The resets overlap but differ in reach: some clear the game flags along with
 * the title menu, others touch only menus, talk windows or drawn windows.
 */
#include "ui/interface_resets.h"

#include <gtest/gtest.h>

#include "core/core.h"
#include "core/scenario_flow.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/hero_setup.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/result_reports.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using InterfaceResets = WindowFixture;

// Each value differs from the one expected after a reset, so a reset that skips a field is caught.
// The sub-step is dirtied with 0 because its starting value is 2.
void dirty_state() {
    hero_story_name_on = 1;
    battle_in_progress = 1;
    special_scene_flag = 1;
    result_hero = 7;
    resume_kind = 2;
    menu_index = 3;
    title_menu_step = TITLE_LOAD;
    title_menu_sub = 0;
    title_menu_result = 1;
    title_menu_cursor = 2;
}

void expect_menus_at_start() {
    EXPECT_EQ(title_menu_step, TITLE_BUILD);
    EXPECT_EQ(title_menu_sub, 2);
    EXPECT_EQ(title_menu_result, 0);
    EXPECT_EQ(title_menu_cursor, 0);
    EXPECT_EQ(resume_kind, 0);
    EXPECT_EQ(menu_index, 0);
}

TEST_F(InterfaceResets, ScenarioFlagClearClearsTheFlagsThenTheMenuStates) {
    dirty_state();
    SYS_ScenarioFlagClear();
    EXPECT_EQ(hero_story_name_on, 0);
    EXPECT_EQ(battle_in_progress, 0);
    EXPECT_EQ(special_scene_flag, 0);
    EXPECT_EQ(result_hero, 0);
    expect_menus_at_start();
}

TEST_F(InterfaceResets, MenuStateInitAndClearPutTheTitleMenuBackButKeepTheGameFlags) {
    // The state is dirtied anew for each function; otherwise the second would find the menus
    // already reset by the first.
    for (void (*reset)() : {SYS_MenuStateInit, SYS_MenuStateClear}) {
        dirty_state();
        reset();
        expect_menus_at_start();
        // These are the values dirty_state wrote, still in place.
        EXPECT_EQ(hero_story_name_on, 1);
        EXPECT_EQ(battle_in_progress, 1);
        EXPECT_EQ(special_scene_flag, 1);
        EXPECT_EQ(result_hero, 7);
    }
}

TEST_F(InterfaceResets, TalkAllResetLeavesNoSpeakerAndNoFaces) {
    talk_speaker[0] = 12;
    talk_speaker[1] = 40;
    talk_state = 5;
    face_slots[0].last_face = 3;
    face_slots[1].last_face = 9;
    result_hero = 4;
    TALK_AllReset();
    for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(talk_speaker[w], TALK_SPEAKER_NARRATION) << w;
        EXPECT_EQ(face_slots[w].last_face, FACE_NONE) << w;
    }
    EXPECT_EQ(talk_state, TALK_ST_CLOSED);
    // Unlike the menu resets, this one also clears result_hero.
    EXPECT_EQ(result_hero, 0);
}

TEST_F(InterfaceResets, WindowResetDropsTheWindowsAndPutsTheQuestionAtItsStart) {
    const WindowBox box = {1, 2, 2, 8, 4, nullptr, 0, 0};
    WIN_Draw(&box, 0);
    // The window must really be up, or the checks after the reset would pass without it having
    // done anything.
    ASSERT_EQ(window_save_depth(), 1);
    ASSERT_FALSE(layer_blank());
    yesno_step = YESNO_CLOSING;
    yesno_cursor = 1;
    SYS_WindowReset();
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
    EXPECT_EQ(yesno_step, YESNO_OPENING);
    EXPECT_EQ(yesno_cursor, 0);
}

TEST_F(InterfaceResets, MenuAllResetClosesTheTalkWindows) {
    talk_state = 5;
    talk_speaker[1] = 40;
    result_hero = 4;
    SYS_MenuAllReset();
    EXPECT_EQ(talk_state, TALK_ST_CLOSED);
    EXPECT_EQ(talk_speaker[1], TALK_SPEAKER_NARRATION);
    // The commander shown by the result window is the talk reset's business, not this one's.
    EXPECT_EQ(result_hero, 4);
}

}  // namespace
