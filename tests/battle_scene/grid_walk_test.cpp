/*
 * Checks how one soldier record finds its way over a field of 16 rows and 18 columns. A test edits
 * cells of the shared battle_grid, calls soldier_dir_to to store a target cell and a direction
 * code in the record, and then runs battle_soldier_walk_step, which engages, turns or moves the
 * record. Code 1 lowers the column, 3 raises the row, 5 raises the column, 7 lowers the row, and
 * the even codes are the diagonals between them. Code 0 means the record's own cell.
 */
#include "battle_scene/grid_walk.h"

#include <gtest/gtest.h>

#include "battle_scene/battle_field.h"
#include "battle_scene/scene_records.h"

namespace {

class GridWalk : public ::testing::Test {
protected:
    // Tests also call this themselves between cases, and count on a grid without the blocks of the
    // case before.
    void SetUp() override {
        battle_grid_alloc();
        r = SoldierRecord{};
        r.row = r.prev_row = 8;
        r.col = r.prev_col = 9;
        r.facing = 1;
        r.target = 3;
        r.engaged = 0;
    }
    void TearDown() override { battle_grid_free(); }
    SoldierRecord r;
};

TEST_F(GridWalk, DirectionCodeOfEveryOffsetAndTheFieldClamp) {
    struct Case {
        int row, col, dir, target_row, target_col;
    } cases[] = {
        {8, 5, 1, 8, 5},
        {12, 3, 2, 12, 3},
        {15, 9, 3, 15, 9},
        {10, 10, 4, 10, 10},
        {8, 17, 5, 8, 17},
        {0, 17, 6, 0, 17},
        {7, 9, 7, 7, 9},
        {0, 0, 8, 0, 0},
        {8, 9, 0, 8, 9},
        // Clamped to the field first: (20, 25) is (15, 17); a negative cell is row or column 0.
        {20, 25, 4, 15, 17},
        {16, 18, 4, 15, 17},
        {-1, -1, 8, 0, 0},
        {15, 17, 4, 15, 17},
    };
    for (const Case& c : cases) {
        soldier_dir_to(r, c.row, c.col);
        EXPECT_EQ(r.target_dir, c.dir) << c.row << "," << c.col;
        EXPECT_EQ(r.target_row, c.target_row) << c.row << "," << c.col;
        EXPECT_EQ(r.target_col, c.target_col) << c.row << "," << c.col;
    }
}

TEST_F(GridWalk, ProbeBlocksByObjectsAlwaysAndByMarksOnlyWithATarget) {
    battle_grid[8][8] = 0x13;                     // ground 3 and an object: direction 1
    battle_grid[9][9] = 0x02 | CELL_MARK_SIDE_B;  // an enemy: direction 3
    battle_grid[7][9] = CELL_MARK_SIDE_A;         // an ally: direction 7
    r.target = -1;
    // The cell holds 0x13 but the result is 0x10: the ground number in the low bits is left out.
    EXPECT_EQ(soldier_probe(r, 1), 0x10);
    EXPECT_EQ(r.probe_row, 8);
    EXPECT_EQ(r.probe_col, 8);
    EXPECT_EQ(soldier_probe(r, 3), 0);
    EXPECT_EQ(soldier_probe(r, 7), 0);
    EXPECT_EQ(soldier_probe(r, 5), 0);
    // Target 0 is a real record number and -1 means none, so from here on marks of either side
    // block.
    r.target = 0;
    EXPECT_EQ(soldier_probe(r, 3), CELL_MARK_SIDE_B);
    EXPECT_EQ(soldier_probe(r, 7), CELL_MARK_SIDE_A);
    // Any other value probes the record's own cell.
    EXPECT_EQ(soldier_probe(r, 9), 0);
    EXPECT_EQ(r.probe_row, 8);
    EXPECT_EQ(r.probe_col, 9);
    // The field's edges, and one inside them.
    struct Edge {
        int row, col, dir, want;
    } edges[] = {{0, 9, 7, 0xFFFF}, {1, 9, 7, 0}, {15, 9, 3, 0xFFFF}, {14, 9, 3, 0},
                 {8, 0, 1, 0xFFFF}, {8, 1, 1, 0}, {8, 17, 5, 0xFFFF}, {8, 16, 5, 0}};
    // A step off the field gives 0xFFFF: from row 0, direction 7 would be row -1, while from row 1
    // it reaches row 0 and gives 0.
    for (const Edge& e : edges) {
        r.row = e.row;
        r.col = e.col;
        EXPECT_EQ(soldier_probe(r, e.dir), e.want) << e.row << "," << e.col;
    }
}

TEST_F(GridWalk, ATargetNextToTheRecordEngagesItWithoutAMove) {
    // Of the 25 offsets, the 9 within one row and one column engage, the diagonals and the
    // record's own cell included.
    for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc) {
            SetUp();
            r.target = 3;
            soldier_dir_to(r, 8 + dr, 9 + dc);
            battle_soldier_walk_step(r);
            const bool near = dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1;
            EXPECT_EQ(r.engaged, near ? 1 : 0) << dr << "," << dc;
            if (near) {
                EXPECT_EQ(r.row, 8);
                EXPECT_EQ(r.col, 9);
            }
        }
    // Without a target nothing engages.
    r.target = -1;
    soldier_dir_to(r, 8, 10);
    battle_soldier_walk_step(r);
    EXPECT_EQ(r.engaged, 0);
}

TEST_F(GridWalk, AStepAheadMovesOneCellAndTakesTenToTwelveFrames) {
    r.facing = 5;
    soldier_dir_to(r, 8, 14);
    for (int i = 0; i < 30; ++i) {
        const int col = r.col;
        r.row = 8;
        battle_soldier_walk_step(r);
        EXPECT_EQ(r.prev_col, col);
        EXPECT_EQ(r.prev_facing, 5);
        if (col < 12) {
            EXPECT_EQ(r.col, col + 1);
            EXPECT_GE(r.step_length, 10);
            EXPECT_LE(r.step_length, 12);
        }
        // The record goes back to column 9 because one more step would put it on column 13, next
        // to the target at 14, where it engages instead of walking.
        if (r.col == 12) {
            r.col = 9;
            r.engaged = 0;
            soldier_dir_to(r, 8, 14);
        }
    }
}

TEST_F(GridWalk, FacingEightTurnsClockwiseToOneInOneNotch) {
    r.facing = 8;
    battle_grid[7][8] = 0x10;  // ahead (direction 8) blocked
    soldier_dir_to(r, 8, 2);   // direction 1, free
    // A turn leaves the cell as it is and costs 2 frames instead of the 10 to 12 of a step;
    // turn_memory keeps the facing it left.
    battle_soldier_walk_step(r);
    EXPECT_EQ(r.facing, 1);
    EXPECT_EQ(r.turn_sense, 1);
    EXPECT_EQ(r.turn_memory, 8);
    EXPECT_EQ(r.step_length, 2);
    EXPECT_EQ(r.row, 8);
    EXPECT_EQ(r.col, 9);
    // And the other way round: facing 1, target in direction 8.
    SetUp();
    r.facing = 1;
    battle_grid[8][8] = 0x10;
    soldier_dir_to(r, 2, 2);
    battle_soldier_walk_step(r);
    EXPECT_EQ(r.facing, 8);
    EXPECT_EQ(r.turn_sense, -1);
}

TEST_F(GridWalk, TheShorterWayAroundIsChosen) {
    struct Case {
        int facing, target_dir, want_facing;
    } cases[] = {{3, 5, 4}, {3, 8, 2}, {3, 7, 4}, {7, 2, 8}, {7, 3, 6}, {5, 1, 4}, {2, 7, 1}};
    // From 3 to 8 is five notches up or three down, so the facing drops to 2. Half turns are four
    // notches either way and go towards the target's number: 3 to 7 gives 4, 7 to 3 gives 6.
    for (const Case& c : cases) {
        SetUp();
        r.facing = c.facing;
        // Every neighbour blocked except the one in the target's direction.
        for (int d = 1; d <= 8; ++d)
            if (d != c.target_dir)
                battle_grid[8 + direction_row_step[d]][9 + direction_col_step[d]] = 0x10;
        // Three cells away keeps the direction exact and is too far to engage.
        soldier_dir_to(r, 8 + 3 * direction_row_step[c.target_dir],
                       9 + 3 * direction_col_step[c.target_dir]);
        battle_soldier_walk_step(r);
        EXPECT_EQ(r.facing, c.want_facing) << c.facing << " -> " << c.target_dir;
    }
}

TEST_F(GridWalk, ABlockedRecordFollowsTheObstacle) {
    r.facing = 5;
    r.flash = 0;
    battle_grid[9][10] = 0x10;  // direction 4 blocked, ahead free
    soldier_dir_to(r, 12, 13);  // direction 4
    // The way to the target is shut, so the record moves along its facing 5 to column 10 instead
    // of turning.
    battle_soldier_walk_step(r);
    EXPECT_EQ(r.row, 8);
    EXPECT_EQ(r.col, 10);
    EXPECT_EQ(r.flash, -1);
    EXPECT_EQ(r.facing, 5);
}

TEST_F(GridWalk, ARecordBoxedInKeepsTurningEveryTwoFrames) {
    for (int d = 1; d <= 8; ++d)
        battle_grid[8 + direction_row_step[d]][9 + direction_col_step[d]] = 0x10;
    r.facing = 3;
    r.turn_sense = 0;
    soldier_dir_to(r, 8, 14);
    int last = r.facing;
    for (int i = 0; i < 20; ++i) {
        battle_soldier_walk_step(r);
        EXPECT_EQ(r.step_length, 2);
        EXPECT_NE(r.facing, last);
        EXPECT_EQ(r.row, 8);
        EXPECT_EQ(r.col, 9);
        last = r.facing;
    }
}

TEST_F(GridWalk, WithoutATargetTroopsPassThroughMarksAndStopAtObjectsAndTheEdge) {
    r.target = -1;
    r.facing = 7;
    battle_grid[7][9] = CELL_MARK_SIDE_A | CELL_MARK_SIDE_B;
    soldier_dir_to(r, 0, 9);
    // Row 8 to row 0 takes eight steps, and the four calls left over must change nothing.
    // soldier_dir_to ran only once, so the walk step itself has to bring target_dir to 0 on
    // arrival.
    for (int i = 0; i < 12; ++i) battle_soldier_walk_step(r);
    EXPECT_EQ(r.row, 0);
    // At the target cell (its direction 0) nothing happens.
    battle_soldier_walk_step(r);
    EXPECT_EQ(r.row, 0);
    EXPECT_EQ(r.target_dir, 0);
}

}  // namespace
