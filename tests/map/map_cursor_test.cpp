/*
 * Drives the map cursor action frame by frame and checks where the cursor and the view end up.
 * Tests set the global input state (pad, mouse, flags), run ACT_Exec directly or through step(),
 * and then read the cursor, view, animation and draw list globals. Cursor positions are relative
 * to the view, so a map cell is the sum of both; near a margin the view moves in place of the
 * cursor. Follow tests call CUR_FollowTarget instead of holding a key.
 */
#include "map/map_cursor.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map_stage.h"
#include "media/picture_banks.h"
#include "platform/window.h"
#include "range_grid_cells.h"
#include "ui/options.h"

namespace {

using maptest::MapStageFixture;

// The cursor action is started after the stage is set up, and input is switched on by hand, so
// each test begins with a fresh work area and can steer at once.
class MapCursorTest : public MapStageFixture {
protected:
    void SetUp() override {
        MapStageFixture::SetUp();
        CUR_MoveStart();
        cursor_input_on = 1;
    }
    // Looked up from the action table at each call, so it needs CUR_MoveStart to have run.
    MapCursorWork* work() { return action_work<MapCursorWork>(ACT_Search(&CUR_MoveAct)); }
    // Runs frames until the next input pass has been taken and its animation played out.
    void step() {
        // The first call takes the input and may start an animation; the loop then plays it to the
        // end. One step is therefore one cell of movement, however many frames that takes.
        ACT_Exec();
        while (cursor_animation.frames || view_animation.frames) ACT_Exec();
    }
    int map_x() const { return view_x + cursor_x; }
};

TEST_F(MapCursorTest, HoldingRightMovesThenScrollsThenMovesToTheLastColumn) {
    cursor_x = 31;
    pad_held = PAD_RIGHT;
    struct Step {
        int view, cursor;
    };
    // Cursor to 32 and 33, the view scrolls with the cursor at 33 until it reaches 60 - 40,
    // then the cursor goes on until its map column is 60 - 4.
    const Step expected[] = {{0, 32}, {0, 33}, {1, 33}, {2, 33}};
    for (const Step& e : expected) {
        step();
        EXPECT_EQ(view_x, e.view);
        EXPECT_EQ(cursor_x, e.cursor);
    }
    // 18 scrolls bring the view from 2 to 20, and 3 more moves bring the cursor from 33 to 36. The
    // remaining steps must change nothing.
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(view_x, 20);
    EXPECT_EQ(cursor_x, 36);
    EXPECT_EQ(map_x(), 56);
}

TEST_F(MapCursorTest, TheCursorStopsAtTheLowBorderWithTheViewAtZero) {
    struct Case {
        uint16_t pad;
        int start, stop;
        bool x;
    };
    const Case cases[] = {{PAD_LEFT, 8, 3, true}, {PAD_UP, 8, 3, false}};
    for (const Case& c : cases) {
        // Starting at 8, five steps reach the border cell 3 and the other five must have no
        // effect. The view is already at 0 and cannot scroll further.
        cursor_x = cursor_y = static_cast<uint16_t>(c.start);
        pad_held = c.pad;
        for (int i = 0; i < 10; ++i) step();
        EXPECT_EQ(c.x ? cursor_x : cursor_y, c.stop);
        EXPECT_EQ(view_x, 0);
        EXPECT_EQ(view_y, 0);
    }
}

TEST_F(MapCursorTest, DownScrollsAtTheRowMarginAndStopsAtTheLastRow) {
    cursor_y = 21;
    pad_held = PAD_DOWN;
    step();
    EXPECT_EQ(cursor_y, 22);
    EXPECT_EQ(view_y, 0);
    step();
    EXPECT_EQ(cursor_y, 22);
    EXPECT_EQ(view_y, 1);
    // The view needs 11 more steps to reach 12 and the cursor 2 more to reach 24, which is map row
    // 36.
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(view_y, 12);
    EXPECT_EQ(view_y + cursor_y, 36);
}

TEST_F(MapCursorTest, ALargerCursorReachesTheHighMarginOneCellEarlier) {
    struct Case {
        int size, scroll_from;
    };
    // The view starts to scroll at column 34 minus the size, so the far edge of the cursor meets
    // the same margin for every size.
    for (const Case c : {Case{1, 33}, Case{2, 32}, Case{3, 31}}) {
        SCOPED_TRACE(c.size);
        // The previous case scrolled the view by one, so it has to go back to 0 for the checks
        // below.
        view_x = 0;
        cursor_x = static_cast<uint16_t>(c.scroll_from - 1);
        work()->size = c.size;
        pad_held = PAD_RIGHT;
        step();
        EXPECT_EQ(cursor_x, c.scroll_from);
        EXPECT_EQ(view_x, 0);
        step();
        EXPECT_EQ(cursor_x, c.scroll_from);
        EXPECT_EQ(view_x, 1);
    }
}

TEST_F(MapCursorTest, MarginsNarrowForEventsAndTheScenarioView) {
    struct Case {
        int8_t fired, event_view;
        uint8_t scen_view;
        int high_x;
    };
    // The cursor scrolls once its column passes the high margin.
    const Case cases[] = {{0, 0, 0, 32}, {1, 1, 0, 25}, {0, 0, 1, 23}, {1, 0, 0, 34}};
    // The cursor starts on the high margin itself. The first step may still take it one column
    // past, and only the second moves the view.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.fired) << int(c.event_view) << int(c.scen_view));
        event_fired = c.fired;
        event_view_flag = c.event_view;
        scen_view_flag = c.scen_view;
        view_x = 0;
        cursor_x = static_cast<uint16_t>(c.high_x);
        pad_held = PAD_RIGHT;
        step();
        EXPECT_EQ(cursor_x, c.high_x + 1);
        EXPECT_EQ(view_x, 0);
        step();
        EXPECT_EQ(view_x, 1);
    }
}

TEST_F(MapCursorTest, MouseEdgeZonesMoveTheCursorUntilAnArrowKeyLatches) {
    struct Case {
        int x, y;
        int dx, dy;
    };
    // The zones are x below 32, x above 608, y below 32 and y above 416. Each limit is tried on
    // both sides.
    const Case cases[] = {{10, 240, -1, 0}, {31, 240, -1, 0}, {32, 240, 0, 0},
                          {608, 240, 0, 0}, {609, 240, 1, 0}, {320, 31, 0, -1},
                          {320, 32, 0, 0},  {320, 416, 0, 0}, {320, 417, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        cursor_x = cursor_y = 15;
        mouse_x = c.x;
        mouse_y = c.y;
        step();
        EXPECT_EQ(cursor_x, 15 + c.dx);
        EXPECT_EQ(cursor_y, 15 + c.dy);
    }
    mouse_x = 10;
    mouse_y = 240;
    cursor_x = 15;
    // With the latch set, a mouse resting in the left zone no longer moves the cursor. Moving the
    // mouse out of the zones clears the latch.
    arrow_key_latch = 1;
    step();
    EXPECT_EQ(cursor_x, 15);
    mouse_x = 320;
    step();
    EXPECT_EQ(arrow_key_latch, 0);
}

TEST_F(MapCursorTest, MoveSpeedDependsOnPlayModeButtonsAndSlowMove) {
    button_assign[1] = 0x0008;
    button_assign[3] = 0x0400;
    struct Case {
        uint8_t mode;
        uint16_t pad;
        uint8_t slow;
        int speed;
    };
    // A cell is 8 pixels, so speed 4 takes 2 frames, 8 takes 1 and 1 takes 8. The buttons only
    // double the speed in play mode 1, and slow move wins over them.
    const Case cases[] = {{0, PAD_RIGHT, 0, 4},          {1, PAD_RIGHT, 0, 4},
                          {1, PAD_RIGHT | 0x0008, 0, 8}, {1, PAD_RIGHT | 0x0400, 0, 8},
                          {0, PAD_RIGHT | 0x0400, 0, 4}, {1, PAD_RIGHT | 0x0400, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.pad << " " << int(c.slow));
        cursor_x = 10;
        CUR_InitScroll();
        play_mode = c.mode;
        pad_held = c.pad;
        cursor_slow_move = c.slow;
        // A single frame instead of step(), so that the speed and the remaining frames can be read
        // before the animation has finished.
        ACT_Exec();
        EXPECT_EQ(cursor_animation.speed, c.speed);
        EXPECT_EQ(cursor_animation.frames + 1, 8 / c.speed);  // one frame already played
        while (cursor_animation.frames) ACT_Exec();
        EXPECT_EQ(work()->drawn_x, 11 * 8 - 3);
    }
}

TEST_F(MapCursorTest, AViewScrollMovesThePlanesOneCellOverItsFrames) {
    // Plane 1 gets factor 0x80 and moves half as far as plane 0: 4 pixels for a cell of 8.
    // Positions count 65536 to the pixel.
    factor(1, 0x80, 0x80);
    cursor_x = 33;
    pad_held = PAD_RIGHT;
    step();
    EXPECT_EQ(view_x, 1);
    EXPECT_EQ(plane_positions_next[0].x, 8 * 65536);
    EXPECT_EQ(plane_positions_next[1].x, 4 * 65536);
    EXPECT_EQ(plane_scroll_regs_next[1].x, 4 * 65536);
}

TEST_F(MapCursorTest, RangeLockKeepsAMoveTargetCursorInsideTheMarkedRange) {
    button_assign[0] = 0x0800;
    work()->mode = 3;
    // Cells 10 to 12 of row 5 are marked. With the lock button held the cursor stays at 12;
    // without it, it moves on to 13, and from there the lock has no hold on it.
    for (int x = 10; x <= 12; ++x) testsupport::set_range(5 * map_width + x, 3);
    cursor_x = 12;
    cursor_y = 5;
    pad_held = PAD_RIGHT | 0x0800;
    step();
    EXPECT_EQ(cursor_x, 12);
    pad_held = PAD_RIGHT;
    step();
    EXPECT_EQ(cursor_x, 13);
    // Outside the range the lock does not hold the cursor.
    pad_held = PAD_RIGHT | 0x0800;
    step();
    EXPECT_EQ(cursor_x, 14);
}

TEST_F(MapCursorTest, FollowTargetJumpsAtOnceOutsideEvents) {
    cursor_target_x = 30;
    cursor_target_y = 20;
    EXPECT_EQ(CUR_FollowTarget(), 1);
    EXPECT_EQ(map_x(), 30);
    EXPECT_EQ(view_y + cursor_y, 20);
}

TEST_F(MapCursorTest, FollowTargetClampsTheTargetToTheBorder) {
    struct Case {
        uint8_t tx, ty;
        int x, y;
    };
    // On this map of 60 by 40 cells the target is limited to columns 3 to 56 and rows 3 to 36, so
    // (59, 39) becomes (56, 36).
    const Case cases[] = {
        {0, 0, 3, 3}, {2, 3, 3, 3}, {59, 39, 56, 36}, {57, 37, 56, 36}, {56, 36, 56, 36}};
    for (const Case& c : cases) {
        cursor_target_x = c.tx;
        cursor_target_y = c.ty;
        EXPECT_EQ(CUR_FollowTarget(), 1);
        EXPECT_EQ(map_x(), c.x);
        EXPECT_EQ(view_y + cursor_y, c.y);
    }
}

TEST_F(MapCursorTest, AnimatedFollowWalksTheCursorThereAndThenCentres) {
    button_assign[3] = 0x0400;
    cursor_x = cursor_y = 5;
    cursor_target_x = 30;
    cursor_target_y = 5;
    cursor_follow_animate = 1;
    cursor_center_request = 1;
    int frames = 0;
    // CUR_FollowTarget returns 0 while the cursor is under way and has to be called again each
    // frame. The limit of 400 makes a walk that never arrives fail instead of hang.
    while (CUR_FollowTarget() == 0 && frames < 400) {
        ACT_Exec();
        ++frames;
    }
    EXPECT_LT(frames, 400);
    EXPECT_EQ(map_x(), 30);
    EXPECT_EQ(view_x, 11);  // centred: 30 - 19
    EXPECT_EQ(cursor_follow_active, 0);
    EXPECT_EQ(cursor_move_mode, 1);
    EXPECT_EQ(cursor_center_request, 0);
}

TEST_F(MapCursorTest, LookUpFindsTheUnitAndMemberAndHighlightsInHoverMode) {
    unit(4, 10, 6, 2, 1);
    UNIT_MapOccupySet(4, 0, 2);
    // The unit has size 2 and stands at (10, 6), so (11, 7) is the opposite corner of its area.
    // The lookup must find it there too, not only on its base cell.
    cursor_x = 11;
    cursor_y = 7;
    cursor_hover_on = 1;
    ACT_Exec();
    EXPECT_EQ(cursor_unit, 4);
    EXPECT_EQ(cursor_member, 0);
    EXPECT_EQ(hovered_unit, 4);
    EXPECT_EQ(work()->last_own_unit, 4);
    // The corners are drawn on the leader's cell with its size.
    ASSERT_GE(depth_list_count, 4);
    EXPECT_EQ(depth_list[0].picture, &ui_pictures[60]);
    EXPECT_EQ(depth_list[0].x, 2 * (10 * 8 - 3) + 4);
    EXPECT_EQ(depth_list[3].x, 2 * (10 * 8 - 3 + 14) + 4);
    EXPECT_EQ(depth_list[0].priority, 300 * 65536);
    // Frames add to the draw list, so it is emptied before the next one runs.
    depth_list_discard();
    cursor_x = 20;
    ACT_Exec();
    EXPECT_EQ(cursor_unit, 255);
    EXPECT_EQ(hovered_unit, 4);  // an empty cell keeps the highlight
}

TEST_F(MapCursorTest, TheIconShowsARefusedMoveTarget) {
    work()->mode = 3;
    cursor_x = cursor_y = 10;
    testsupport::set_range(10 * map_width + 10, 0);
    ACT_Exec();
    // The four corners come first, so the icon is entry 4. A cell with range value 0 gets picture
    // 80, a marked one picture 76.
    ASSERT_EQ(depth_list_count, 5);
    EXPECT_EQ(depth_list[4].picture, &ui_pictures[70 + 2 * 5]);
    depth_list_discard();
    testsupport::set_range(10 * map_width + 10, 2);
    ACT_Exec();
    EXPECT_EQ(depth_list[4].picture, &ui_pictures[70 + 2 * 3]);
}

TEST_F(MapCursorTest, AModeWithoutAnIconDrawsOnlyTheCorners) {
    work()->mode = 7;
    ACT_Exec();
    EXPECT_EQ(depth_list_count, 4);
}

TEST_F(MapCursorTest, TheBlinkPhaseFlipsEverySixteenFrames) {
    // The counter starts with the fixture's new work area: 15 frames keep phase 0, and the 16th
    // flips it and sets the counter back to 0.
    for (int i = 0; i < 15; ++i) ACT_Exec();
    EXPECT_EQ(work()->blink_phase, 0);
    ACT_Exec();
    EXPECT_EQ(work()->blink_phase, 1);
    EXPECT_EQ(work()->blink_counter, 0);
}

}  // namespace
