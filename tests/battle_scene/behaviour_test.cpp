/*
 * Runs small fights through the battle scene's update step and checks where records stand, whom
 * they target, how counts fall and when the fight finishes. Most tests write before and after
 * counts into battle_input_block through side(), call setup(), then call battle_scene_update once
 * per frame and read the records. The order matters: setup() takes its counts from that block, and
 * values a test forces by hand are written after it so that it cannot replace them. Side A's
 * troops start at record 0 and side B's at record 10, while each commander has its own record.
 */
#include "battle_scene/behaviour.h"

#include <gtest/gtest.h>

#include "battle_scene/battle_field.h"
#include "battle_scene/camera.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "fight_scene.h"

namespace {

using scenetest::FightScene;

class Behaviour : public FightScene {
protected:
    void run(int updates) {
        for (int i = 0; i < updates; ++i) battle_scene_update(*s);
    }
};

// The rows sit on the edges of the bands, so a limit moved by one fails: category 12 still gives
// 2, 13 to 16 give 25, and 17 drops to 3. Category 27 is a band of its own with 5, between 26 with
// 3 and 28 with 2. Values outside the bands, such as -1 and 99, fall back to 2.
TEST(BattleTables, SpecialLengthOfEveryCategoryBand) {
    struct Case {
        int category, length;
    } cases[] = {{-1, 2}, {0, 2},  {1, 7},  {4, 7},  {5, 2},  {12, 2}, {13, 25}, {16, 25}, {17, 3},
                 {19, 3}, {20, 5}, {23, 5}, {24, 3}, {26, 3}, {27, 5}, {28, 2},  {29, 2},  {99, 2}};
    for (const Case& c : cases) EXPECT_EQ(special_length_for(c.category), c.length) << c.category;
}

// Mode 0 is on foot, 1 flying and 2 mounted. Categories outside 13 to 19 give 0, negative ones
// included.
TEST(BattleTables, MovementModeOfACategory) {
    struct Case {
        int category, mode;
    } cases[] = {{12, 0}, {13, 2}, {16, 2}, {17, 1}, {19, 1}, {20, 0}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) EXPECT_EQ(category_mode(c.category), c.mode) << c.category;
}

// The row is 8 - n + 2 * rank, kept within 0 to 15. Rank 3 of 4 gives 8 - 4 + 6 = 10. With ten
// troops the outer ranks would leave the grid: rank 0 gives -2 and becomes 0, rank 9 gives 16 and
// becomes 15.
TEST(BattleTables, TroopRowsAreCentredOnRowEightAndStayOnTheField) {
    struct Case {
        int rank, n, row;
    } cases[] = {{0, 4, 4},  {1, 4, 6},  {2, 4, 8},   {3, 4, 10},  {0, 1, 7}, {0, 8, 0},
                 {7, 8, 14}, {0, 10, 0}, {9, 10, 15}, {8, 10, 14}, {0, 0, 8}};
    for (const Case& c : cases) EXPECT_EQ(troop_row(c.rank, c.n), c.row) << c.rank << " of " << c.n;
}

// An empty troop keeps its record but uses up no rank. Side A has three troops with figures, so
// the first of them stands in row 8 - 3 = 5 although it sits in record 1.
TEST_F(Behaviour, SetUpPlacesTroopsByRankWithoutGapsAndOnTheField) {
    // The arguments are the troops' before counts, their after counts, then the commander's before
    // and after counts.
    side(battle_input_block.side_a, {0, 5, 0, 7, 3}, {0, 2, 0, 7, 1}, 30, 20);
    side(battle_input_block.side_b, {4, 4, 4, 4}, {4, 4, 4, 4}, 30, 30);
    setup();
    // Side A: three troops with figures, in records 1, 3 and 4, stand in rows 5, 7 and 9.
    EXPECT_EQ(rec(1).row, 5);
    EXPECT_EQ(rec(3).row, 7);
    EXPECT_EQ(rec(4).row, 9);
    EXPECT_EQ(rec(1).figures, 5);
    EXPECT_EQ(rec(0).figures, 0);
    // Records without figures are checked too: they must still hold a row that fits the grid.
    for (int k = 0; k < SCENE_SOLDIERS; ++k) {
        EXPECT_GE(rec(k).row, 0) << k;
        EXPECT_LT(rec(k).row, GRID_ROWS) << k;
    }
    // Side B's four troops stand in rows 4, 6, 8, 10, in columns 2-5, walking one column on.
    for (int u = 0; u < 4; ++u) {
        EXPECT_EQ(rec(10 + u).row, 4 + 2 * u);
        EXPECT_GE(rec(10 + u).col, 2);
        EXPECT_LE(rec(10 + u).col, 5);
        EXPECT_EQ(rec(10 + u).target_col, rec(10 + u).col + 1);
        // Home is the cell first walked to, not the starting cell, and it is where the record
        // returns late in the fight.
        EXPECT_EQ(rec(10 + u).home_col, rec(10 + u).col + 1);
    }
    for (int u = 0; u < 5; ++u) {
        EXPECT_GE(rec(u).col, 13);
        EXPECT_LE(rec(u).col, 16);
    }
    EXPECT_EQ(rec(LEADER_A).row, 8);
    EXPECT_EQ(rec(LEADER_A).col, 12);
    EXPECT_EQ(rec(LEADER_B).col, 6);
    EXPECT_EQ(rec(LEADER_A).figures, 30);
    EXPECT_EQ(s->a_troops_after[1], 2);
    // The special attacks start within a window of ten values, side B's window lying one later
    // than side A's.
    EXPECT_GE(s->a_special_start, 5);
    EXPECT_LE(s->a_special_start, 14);
    EXPECT_GE(s->b_special_start, 6);
    EXPECT_LE(s->b_special_start, 15);
}

// Counts come from outside the scene, while figures live in fixed arrays, so setup has to cut them
// down before anything indexes by them. The before count of 11 becomes 10, while its after count
// of 3 is already in range and stays.
TEST_F(Behaviour, CountsFromTheInputAreKeptWithinTheFigureArrays) {
    side(battle_input_block.side_a, {200, 10, 11}, {150, 12, 3}, 5000, 6000);
    side(battle_input_block.side_b, {1}, {1}, 10, 4);
    setup();
    EXPECT_EQ(s->a_troops_before[0], TROOP_FIGURE_LIMIT);
    EXPECT_EQ(s->a_troops_after[0], TROOP_FIGURE_LIMIT);
    EXPECT_EQ(s->a_troops_before[1], 10);
    EXPECT_EQ(s->a_troops_after[1],
              10);  // an after count above the before count is the before count
    EXPECT_EQ(s->a_troops_before[2], 10);
    EXPECT_EQ(s->a_troops_after[2], 3);
    EXPECT_EQ(s->a_leader_before, LEADER_FIGURE_LIMIT);
    EXPECT_EQ(s->a_leader_after, LEADER_FIGURE_LIMIT);
    EXPECT_EQ(s->b_leader_after, 4);
}

// A position is interpolated from the previous cell to the current one. If setup left the old
// previous cell in place, the first frame would draw a troop on its way from cell (0, 0).
TEST_F(Behaviour, TheFirstFrameStandsOnTheStartingCells) {
    side(battle_input_block.side_a, {5, 5}, {5, 5}, 30, 30);
    side(battle_input_block.side_b, {5}, {5}, 30, 30);
    // Cells left from an earlier fight must not pull the troops off their cells.
    for (SoldierRecord& r : s->soldiers) {
        r.prev_row = 0;
        r.prev_col = 0;
        r.step_length = 5;
    }
    setup();
    battle_scene_update(*s);
    for (int k : {0, 1, 10, LEADER_A, LEADER_B}) {
        EXPECT_EQ(rec(k).pos.x, cell_x(rec(k).prev_row)) << k;
        EXPECT_EQ(rec(k).pos.z, cell_z(rec(k).prev_col)) << k;
    }
    // Rank 0 of two troops: 8 - 2 + 0 = 6.
    EXPECT_EQ(rec(0).pos.x, cell_x(6));  // the first of two troops
}

// The share of the step is step_frame / step_length, held between 0 and 1. From row 2 to row 8,
// frame 5 of 10 gives 2 + 6 * 5 / 10 = 5, frame 12 of 10 stays at 8 and frame -4 stays at 2. A
// length of 0 counts as a finished step, so nothing is divided by zero.
TEST_F(Behaviour, ARecordNeverPassesTheCellItStepsTo) {
    side(battle_input_block.side_a, {5, 5}, {5, 5}, 30, 30);
    side(battle_input_block.side_b, {5}, {5}, 30, 30);
    for (SoldierRecord& r : s->soldiers) r.prev_row = r.prev_col = 0;
    setup();
    // The walk starts from the starting cell, not from one left by an earlier fight.
    for (int k : {0, 1, 10, LEADER_A, LEADER_B}) {
        EXPECT_EQ(rec(k).prev_row, rec(k).row) << k;
        EXPECT_EQ(rec(k).prev_col, rec(k).col) << k;
    }
    // A step frame past the step's length stands on the cell reached.
    struct Case {
        int step_frame, step_length, want_row_x;
    } cases[] = {{0, 10, 2}, {5, 10, 5}, {10, 10, 8}, {12, 10, 8},
                 {10, 5, 8}, {3, 0, 8},  {-4, 10, 2}};
    SoldierRecord& r = rec(0);
    for (const Case& c : cases) {
        // Written again for every case, since the update before may have moved the record on. The
        // columns are equal, so just x changes.
        r.prev_row = 2;
        r.row = 8;
        r.prev_col = r.col = 9;
        r.step_frame = c.step_frame;
        r.step_length = c.step_length;
        r.figures = 5;
        // A start tick of 100 lies beyond the fight's last tick, which keeps special attacks out
        // of the test.
        s->a_special_start = s->b_special_start = 100;
        battle_scene_update(*s);
        EXPECT_EQ(r.pos.x, cell_x(c.want_row_x)) << c.step_frame << "/" << c.step_length;
    }
}

// With no enemy troop standing, the commander's record takes the place of a troop target. Side B's
// own commander still picks record 0, whose 5 figures are above its after count of 3.
TEST_F(Behaviour, ASideWithoutSoldiersIsFoughtThroughItsCommander) {
    side(battle_input_block.side_a, {5, 5}, {3, 3}, 30, 30);
    side(battle_input_block.side_b, {}, {}, 30, 20);
    setup();
    battle_scene_update(*s);
    EXPECT_EQ(rec(0).target, LEADER_B);
    EXPECT_EQ(rec(1).target, LEADER_B);
    EXPECT_EQ(rec(LEADER_A).target, LEADER_B);
    EXPECT_EQ(rec(LEADER_B).target, 0);
    for (int k = 10; k < 20; ++k) EXPECT_EQ(rec(k).figures, 0);
}

// A troop that has reached its after count can lose nothing more, so it is passed over as a target
// even while its figures stand on the field.
TEST_F(Behaviour, TargetsAreTheTroopsAboveTheirAfterCountsFromTheFacingOneDown) {
    side(battle_input_block.side_a, {5, 5, 5, 5}, {5, 5, 5, 5}, 30, 30);
    side(battle_input_block.side_b, {6, 6, 6, 6}, {6, 2, 6, 6}, 30, 30);
    setup();
    battle_scene_update(*s);
    // Only side B's record 11 can still lose figures: every troop of side A goes for it.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rec(k).target, 11) << k;
    EXPECT_EQ(rec(LEADER_A).target, 11);
    // Side A is final everywhere: side B's troops have no troop target and its commander is final.
    for (int k = 10; k < 14; ++k) EXPECT_EQ(rec(k).target, -1) << k;
    // The fallback differs by kind of record: a commander turns to the enemy commander, but a
    // troop gets -1 as long as the enemy side still has soldiers.
    EXPECT_EQ(rec(LEADER_B).target, LEADER_A);
}

// The first update finds nothing left to lose and sets the countdown to 1. The next 49 must leave
// finished at 0, and the fiftieth after the first sets it.
TEST_F(Behaviour, EveryCountFinalStartsTheCountdownAndTheFiftiethUpdateFinishes) {
    side(battle_input_block.side_a, {5, 5}, {5, 5}, 30, 30);
    side(battle_input_block.side_b, {6}, {6}, 30, 30);
    setup();
    battle_scene_update(*s);
    EXPECT_EQ(s->end_countdown, 1);
    for (int i = 0; i < 49; ++i) {
        battle_scene_update(*s);
        ASSERT_EQ(battle_input_block.finished, 0u) << i;
    }
    battle_scene_update(*s);
    EXPECT_EQ(battle_input_block.finished, 1u);
}

// Whatever fighting has or has not happened by then, the end of the scene must show the after
// counts, because those are the battle's resolved result.
TEST_F(Behaviour, TheSceneEndsAtTickSixtyFiveWithTheResolvedCounts) {
    side(battle_input_block.side_a, {8, 8, 8}, {1, 1, 1}, 30, 10);
    side(battle_input_block.side_b, {8, 8, 8}, {2, 2, 2}, 30, 10);
    setup(10, 10);
    s->a_special_start = s->b_special_start = 100;  // no special attacks
    int updates = 0;
    // The limit of 1000 turns a scene that never finishes into a failed check instead of an
    // endless loop.
    while (battle_input_block.finished == 0 && updates < 1000) {
        battle_scene_update(*s);
        ++updates;
    }
    // A tick is ten updates, so tick 65 is reached by update 650 at the latest.
    EXPECT_LE(updates, 650);
    EXPECT_LE(s->tick, 65);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rec(k).figures, 1);
        EXPECT_EQ(rec(10 + k).figures, 2);
    }
    EXPECT_EQ(rec(LEADER_A).figures, 10);
    EXPECT_EQ(rec(LEADER_B).figures, 10);
}

// Side B's troop is still above its after count, so the countdown for final counts cannot be what
// ends this fight.
TEST_F(Behaviour, ACommanderAtZeroEndsTheScene) {
    side(battle_input_block.side_a, {5}, {5}, 30, 30);
    side(battle_input_block.side_b, {5}, {2}, 30, 0);
    setup();
    battle_scene_update(*s);
    EXPECT_EQ(battle_input_block.finished, 0u);
    // An after count of 0 did not finish the scene while the commander still had 30 figures. It is
    // the current count that matters, and the very next update finishes without a countdown.
    rec(LEADER_B).figures = 0;
    battle_scene_update(*s);
    EXPECT_EQ(battle_input_block.finished, 1u);
}

// The side argument names the commander whose special strikes, and the victims are on the other
// side. At level 9 against 10 the first troop of side B goes from 9 to 8; at 10 against 10 it goes
// straight to 2. The second troop already stands at its after count of 5 and keeps it.
TEST_F(Behaviour, AStrongerOrEqualSpecialBringsTheVictimsToTheirFinalCounts) {
    struct Case {
        int level_a, level_b, side, want_b0, want_b1, want_a0;
    } cases[] = {
        {10, 10, LEADER_A, 2, 5, 9},  // equal: straight to the after counts
        {11, 10, LEADER_A, 2, 5, 9},
        {9, 10, LEADER_A, 8, 5, 9},  // weaker: one figure from each troop above its after count
        {10, 10, LEADER_B, 9, 5, 1},
        {10, 9, LEADER_B, 9, 5, 8},
    };
    for (const Case& c : cases) {
        side(battle_input_block.side_a, {9}, {1}, 30, 12);
        side(battle_input_block.side_b, {9, 5}, {2, 5}, 30, 20);
        setup(c.level_a, c.level_b);
        battle_troop_count_step(*s, c.side);
        EXPECT_EQ(rec(10).figures, c.want_b0) << c.level_a << " " << c.level_b << " " << c.side;
        EXPECT_EQ(rec(11).figures, c.want_b1);
        EXPECT_EQ(rec(0).figures, c.want_a0);
        if (c.side == LEADER_A) {
            // The enemy commander drops to the after count in the weaker case as well; the level
            // comparison affects just the troops.
            EXPECT_EQ(rec(LEADER_B).figures, 20);
            EXPECT_EQ(rec(LEADER_B).flash, -5);
            EXPECT_EQ(rec(LEADER_A).figures, 30);
            EXPECT_EQ(rec(10).fig_state[0], -5);
            EXPECT_EQ(rec(10).fig_state[c.want_b0], 0);  // past the survivors: no flash
            EXPECT_EQ(rec(11).fig_state[0], 0);          // already final: untouched
        } else {
            EXPECT_EQ(rec(LEADER_A).figures, 12);
            EXPECT_EQ(rec(LEADER_A).flash, -5);
        }
    }
}

// Tick 50 is the last one spent on the enemy; from 51 on the target cell is the home cell. The
// tick is written directly, so the test need not play hundreds of updates to get there.
TEST_F(Behaviour, AfterTickFiftyEveryRecordWalksHome) {
    side(battle_input_block.side_a, {5, 5}, {1, 1}, 30, 20);
    side(battle_input_block.side_b, {5, 5}, {1, 1}, 30, 20);
    setup();
    s->tick = 50;
    battle_scene_update(*s);
    EXPECT_NE(rec(0).target_col, rec(0).home_col);  // at tick 50 still after the enemy
    s->tick = 51;
    battle_scene_update(*s);
    for (int k : {0, 1, 10, 11}) {
        EXPECT_EQ(rec(k).target_row, rec(k).home_row) << k;
        EXPECT_EQ(rec(k).target_col, rec(k).home_col) << k;
    }
}

// A swing needs an attacker in mode 0 and a target in any mode but 1. When it is refused, the
// engagement is dropped as well, so the record does not stay stuck beside an enemy it cannot hit.
TEST_F(Behaviour, FlyingTargetsAreNotSwungAtAndOnlyFootTroopsSwing) {
    struct Case {
        int own_mode, target_mode;
        bool swings;
    } cases[] = {{0, 0, true}, {0, 2, true}, {0, 1, false}, {1, 0, false}, {2, 0, false}};
    for (const Case& c : cases) {
        side(battle_input_block.side_a, {5}, {1}, 30, 20);
        side(battle_input_block.side_b, {5}, {1}, 30, 20);
        setup();
        SoldierRecord& a = rec(0);
        SoldierRecord& b = rec(10);
        a.mode = c.own_mode;
        b.mode = c.target_mode;
        // Side by side and engaged.
        a.row = a.prev_row = b.row = b.prev_row = 8;
        a.col = a.prev_col = 10;
        b.col = b.prev_col = 9;
        a.engaged = 1;
        a.target = 10;
        // A step at its beginning, with 30 frames to go, keeps the end of a step from interfering
        // with the single update.
        a.step_frame = 0;
        a.step_length = 30;
        battle_scene_update(*s);
        EXPECT_EQ(a.attack_timer[0], c.swings ? 1 : 0) << c.own_mode << " " << c.target_mode;
        EXPECT_EQ(a.engaged, c.swings ? 1 : 0);
    }
}

// The timer counts 1 to 31, one per update, and the 32nd update clears both the timer and the
// engagement. Figure 3 is watched here, while the test above watches figure 0.
TEST_F(Behaviour, ASwingRunsThirtyOneFramesThenTheRecordDropsOut) {
    side(battle_input_block.side_a, {5}, {1}, 30, 20);
    side(battle_input_block.side_b, {5}, {1}, 30, 20);
    setup();
    s->a_special_start = s->b_special_start = 100;
    SoldierRecord& a = rec(0);
    SoldierRecord& b = rec(10);
    a.row = a.prev_row = b.row = b.prev_row = 8;
    a.col = a.prev_col = 10;
    b.col = b.prev_col = 9;
    a.engaged = 1;
    a.target = 10;
    a.step_frame = 0;
    // Both steps are made far longer than the 32 updates, so neither record reaches a cell and
    // picks a new move during the swing.
    a.step_length = 100;
    b.step_length = 100;
    for (int t = 1; t <= 31; ++t) {
        battle_scene_update(*s);
        ASSERT_EQ(a.attack_timer[3], t);
        ASSERT_EQ(a.engaged, 1);
    }
    battle_scene_update(*s);
    EXPECT_EQ(a.attack_timer[3], 0);
    EXPECT_EQ(a.engaged, 0);
}

// A moving record marks one cell, not two: the cell it leaves up to step frame 5 and the cell it
// enters from 6 on. Here (3, 4) is left and (3, 3) entered.
TEST_F(Behaviour, OccupancyMarksTheCurrentCellOnlyPastStepFrameFive) {
    side(battle_input_block.side_a, {5}, {1}, 30, 20);
    side(battle_input_block.side_b, {5}, {1}, 30, 20);
    setup();
    SoldierRecord& a = rec(0);
    a.row = 3;
    a.col = 3;
    a.prev_row = 3;
    a.prev_col = 4;
    a.step_length = 12;
    for (int sf : {5, 6}) {
        a.step_frame = sf;
        battle_scene_update(*s);
        // The marks are rebuilt at the start of the next update; read them there.
        const bool current = sf > 5;
        EXPECT_EQ((battle_grid_get(3, 3) & CELL_MARK_SIDE_A) != 0, current) << sf;
        EXPECT_EQ((battle_grid_get(3, 4) & CELL_MARK_SIDE_A) != 0, !current) << sf;
        // The update may have started another step, so the same one is restored for the second
        // round.
        a.row = 3;
        a.col = 3;
        a.prev_row = 3;
        a.prev_col = 4;
    }
    // The commander has a mark bit of its own, found here on its starting cell in row 8, column
    // 12.
    EXPECT_NE(battle_grid_get(8, 12) & CELL_MARK_LEADER_A, 0);
}

// Frames divisible by 50 set the focus to -1, and frame 0 counts among them. Frame 40 shows that a
// multiple of ten is not enough.
TEST_F(Behaviour, TheCameraFocusIsReleasedEveryFiftyFrames) {
    side(battle_input_block.side_a, {5}, {5}, 30, 30);
    side(battle_input_block.side_b, {5}, {5}, 30, 30);
    setup();
    s->a_special_start = s->b_special_start = 100;
    struct Case {
        int frame, focus;
    } cases[] = {{49, 5}, {50, -1}, {51, 5}, {40, 5}, {100, -1}, {0, -1}, {25, 5}};
    for (const Case& c : cases) {
        s->frame = c.frame;
        // The tick is kept in step with the frame, ten frames to a tick.
        s->tick = c.frame / 10;
        camera_focus = 5;
        battle_scene_update(*s);
        EXPECT_EQ(camera_focus, c.focus) << c.frame;
    }
}

}  // namespace
