// What the flow's step modules share: the settings on the running cursor and its follow target,
// the wait for the cursor, event runs that may end the stage, loads finished within the frame,
// the music change, the level-up step with its two steps to go on to, and the start over.
#include "core/flow_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "globals_snapshot.h"
#include "map/map_cursor.h"
#include "map/map_fixture.h"
#include "map/map_view.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "platform/data_report.h"

namespace {

constexpr uint8_t REPORT_STEP = 201;
constexpr uint8_t DONE_STEP = 202;

class FlowSupport : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        saved_.keep(flow_step);
        saved_.keep(flow_resume);
        saved_.keep(cursor_target_x);
        saved_.keep(cursor_target_y);
        saved_.keep(cursor_enabled);
        saved_.keep(cursor_unit_lookup_off);
        saved_.keep(cursor_follow_animate);
        saved_.keep(stage_result);
        saved_.keep(music_request);
        saved_.keep(bgm_number);
        saved_.keep(fade_running);
        saved_.keep(bgm_request_state);
        saved_.keep(fade_plane_mask);
        ACT_AllClear();
        DLOAD_Reset(0);
        EVT_Reset(1);
        maptest::use_map(40, 28, false);
        stage_result = 0;
        flow_step = 0;
        flow_resume = 0;
        plat::reset_reports();
    }
    void TearDown() override {
        ACT_AllClear();
        DLOAD_Reset(0);
        EVT_Reset(1);
        saved_.restore();
        MapFixture::TearDown();
    }

    // A player hero in play at the cell whose experience has reached its next level.
    UnitRecord& levelled_hero(int x, int y) {
        UnitRecord& u = unit(0, x, y, 1);
        u.character_id = 3;
        u.level = 5;
        u.class_code = 1;
        u.next_level_exp = 100;
        u.experience = 100;
        u.max_hp = 30;
        return u;
    }

    testsupport::GlobalsSnapshot saved_;
};

TEST_F(FlowSupport, CursorSettingsReachTheRunningCursorAndNothingWithoutIt) {
    ASSERT_EQ(cursor_work(), nullptr);
    cursor_mode(6);
    cursor_size(3);
    EXPECT_EQ(cursor_work(), nullptr);

    CUR_MoveStart();
    MapCursorWork* w = cursor_work();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, action_work<MapCursorWork>(ACT_Search(&CUR_MoveAct)));
    EXPECT_EQ(w->mode, 0);
    EXPECT_EQ(w->size, 1);
    cursor_mode(6);
    cursor_size(3);
    EXPECT_EQ(w->mode, 6);
    EXPECT_EQ(w->size, 3);
}

TEST_F(FlowSupport, TheFollowCellIsKeptAsBytes) {
    const struct {
        int x, y;
        uint8_t want_x, want_y;
    } cases[] = {{0, 0, 0, 0}, {12, 7, 12, 7}, {255, 254, 255, 254}, {256, 257, 0, 1}};
    for (const auto& c : cases) {
        cursor_follow_cell(c.x, c.y);
        EXPECT_EQ(cursor_target_x, c.want_x) << c.x;
        EXPECT_EQ(cursor_target_y, c.want_y) << c.y;
    }
}

TEST_F(FlowSupport, TheFlowGoesOnOnlyOnceTheCursorHasArrived) {
    CUR_MoveStart();
    MAP_ScrollCenter(10, 10);
    cursor_animation = {};
    view_animation = {};
    // The cursor walks to its target instead of jumping there.
    cursor_follow_animate = 1;
    const int x = view_x + cursor_x;
    const int y = view_y + cursor_y;
    ASSERT_EQ(x, 10);
    ASSERT_EQ(y, 10);
    flow_step = FLOW_CURSOR_FOLLOW;
    flow_resume = REPORT_STEP;

    cursor_follow_cell(x + 5, y);
    resume_after_cursor();
    EXPECT_EQ(flow_step, FLOW_CURSOR_FOLLOW);
    EXPECT_EQ(flow_resume, REPORT_STEP);

    cursor_follow_cell(x, y);
    resume_after_cursor();
    EXPECT_EQ(flow_step, REPORT_STEP);
    EXPECT_EQ(flow_resume, 0);
}

TEST_F(FlowSupport, AnEventStepIsDoneOnlyWhenTheStageGoesOn) {
    // No script loaded: every trigger's run is over at once.
    EXPECT_TRUE(event_step(1));
    EXPECT_EQ(flow_step, 0);
    for (uint8_t result : {uint8_t{1}, uint8_t{2}}) {
        stage_result = result;
        flow_step = 0;
        EXPECT_FALSE(event_step(1)) << int{result};
        EXPECT_EQ(flow_step, FLOW_STAGE_END_DECISION) << int{result};
    }
}

TEST_F(FlowSupport, FinishedLoadsLeaveTheQueueEmpty) {
    // Requests whose files are missing each take one call of the queue.
    DLOAD_Request(LOAD_OPS);
    DLOAD_Request(LOAD_TITLE);
    finish_loads();
    EXPECT_EQ(DLOAD_main(), 1);
}

TEST_F(FlowSupport, AMusicChangeLoadsTheTrackAndAsksForIt) {
    DLOAD_Request(LOAD_OPS);
    bgm_request_state = 0;
    change_music(17);
    EXPECT_EQ(music_request, 17);
    EXPECT_EQ(bgm_number, 17);
    EXPECT_EQ(bgm_request_state, 1);
    EXPECT_EQ(DLOAD_main(), 1);
}

TEST_F(FlowSupport, TheLevelUpStepWaitsForTheLoaderThenGoesToTheDoneStep) {
    DLOAD_Request(LOAD_OPS);  // missing: one call of the queue
    flow_step = FLOW_LEVEL_UPS;
    level_up_step(REPORT_STEP, DONE_STEP);
    EXPECT_EQ(flow_step, FLOW_LEVEL_UPS);
    level_up_step(REPORT_STEP, DONE_STEP);
    EXPECT_EQ(flow_step, DONE_STEP);
    EXPECT_EQ(flow_resume, 0);
}

TEST_F(FlowSupport, ALevelledHeroIsFollowedToItsCellBeforeItsReport) {
    UnitRecord& hero = levelled_hero(11, 9);
    cursor_enabled = 0;
    cursor_unit_lookup_off = 1;
    flow_step = FLOW_LEVEL_UPS;
    level_up_step(REPORT_STEP, DONE_STEP);
    EXPECT_EQ(flow_step, FLOW_CURSOR_FOLLOW);
    EXPECT_EQ(flow_resume, REPORT_STEP);
    EXPECT_EQ(cursor_target_x, 11);
    EXPECT_EQ(cursor_target_y, 9);
    EXPECT_EQ(cursor_enabled, 1);
    EXPECT_EQ(cursor_unit_lookup_off, 0);
    EXPECT_EQ(hero.level, 6);
    // The level is taken: the next call finds no one.
    level_up_step(REPORT_STEP, DONE_STEP);
    EXPECT_EQ(flow_step, DONE_STEP);
}

TEST_F(FlowSupport, StartingOverEndsEveryActionAndDropsTheMusicRequest) {
    CUR_MoveStart();
    fade_plane_mask = 0;
    bgm_request_state = 1;
    flow_step = FLOW_CURSOR_FOLLOW;
    flow_start_over();
    EXPECT_EQ(flow_step, FLOW_PART_CHOICE);
    EXPECT_EQ(bgm_request_state, 6);
    EXPECT_EQ(ACT_Search(&CUR_MoveAct), &action_dummy_slot);
    EXPECT_EQ(ACT_Search(&MAIN_ColFadeAct), &action_dummy_slot);
    EXPECT_EQ(fade_plane_mask, 79);
}

}  // namespace
