// The deployment step on a small stage: squares, placing, swapping, fixed heroes, cycling and
// the automatic placement.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/action_table.h"
#include "core/core.h"
#include "core/deployment.h"
#include "map/map_cursor.h"
#include "map/map_fixture.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_placement.h"
#include "ui/options.h"
#include "ui/preparation.h"

namespace {

using maptest::MapFixture;

// Works on the global tables the deployment step itself uses, so SetUp and TearDown both empty the
// square and hero lists. A test lists squares and heroes first, then puts heroes on squares with
// stand(), then calls rebuild(), and only then DEPLOY_Reset(); stand() leaves the occupancy map
// alone, so without rebuild() the step would see the old one.
class Deployment : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        ACT_AllClear();
        // press_at() takes its button bits from button_assign, so the assignment must be the
        // default one whatever ran before.
        std::copy(button_assign_defaults, button_assign_defaults + BUTTON_COUNT, button_assign);
        view_x = view_y = cursor_x = cursor_y = 0;
        pad_pressed = pad_held = 0;
        selected_unit = 255;
        deploy_unit_count = 0;
        deploy_square_count = 0;
        CUR_MoveStart();
    }
    void TearDown() override {
        ACT_AllClear();
        deploy_square_count = 0;
        deploy_unit_count = 0;
        MapFixture::TearDown();
    }

    void square(int i, int x, int y) {
        // The third value 255 means that no unit stands on the square. The count grows to the
        // highest index used plus one, so square(0) and square(1) give 2; an index left out would
        // still be counted.
        deploy_squares[i] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255};
        deploy_square_count = static_cast<uint8_t>(std::max<int>(deploy_square_count, i + 1));
    }
    // A hero off the map, listed for the deployment.
    UnitRecord& hero(int i, uint8_t fixed = 0) {
        UnitRecord& u = unit(i, 0, 0);
        u.flags = UNIT_F_NOT_DEPLOYED;
        u.soldier_count = 2;
        // Entries go in by order of the calls, and that order decides who is placed first in the
        // automatic placement.
        deploy_units[deploy_unit_count++] = {static_cast<uint8_t>(i), fixed};
        return u;
    }
    // A hero standing on square s.
    void stand(int i, int s) {
        // Only the leader's cell moves. The flag, the cell and the square's unit must agree, since
        // the step finds a hero through the square and a square through the hero.
        UnitRecord& u = unit_table[i];
        u.flags &= ~UNIT_F_NOT_DEPLOYED;
        u.cell_x[0] = deploy_squares[s].x;
        u.cell_y[0] = deploy_squares[s].y;
        deploy_squares[s].unit = static_cast<uint8_t>(i);
    }
    void rebuild() { UNIT_MapOccupyInit(1, 0); }
    // Frames until the step leaves the cursor follow; the results of the frames ORed.
    int settle() {
        int done = 0;
        // The limit of 50 frames keeps a cursor that never arrives from hanging the test; the
        // checks after it then fail instead.
        for (int i = 0; i < 50 && (deploy_state == DEPLOY_START || deploy_state == DEPLOY_FOLLOW);
             ++i)
            done |= DEPLOY_Main();
        return done;
    }
    // Plays exactly one frame with the button newly pressed and returns that frame's result, 1
    // when the step has ended. The cursor is set directly, without travelling, and the press is
    // cleared so that a following settle() doesn't repeat it.
    uint8_t press_at(int x, int y, int button) {
        cursor_x = static_cast<uint16_t>(x);
        cursor_y = static_cast<uint16_t>(y);
        pad_pressed = button_assign[button];
        const uint8_t r = DEPLOY_Main();
        pad_pressed = 0;
        return r;
    }
    // The map is stored row by row. 255 is an empty cell, 128 plus the index marks a deployment
    // square, and lower values are unit numbers.
    static uint8_t occ(int x, int y) { return occupancy_map[y * map_grid_width() + x]; }
};

}  // namespace

TEST_F(Deployment, SquareMarksStayInsideTheMapAndTheListsTheirCapacity) {
    square(0, 4, 4);
    square(1, 23, 23);  // the corner square of a 24 x 24 map: one cell inside
    UNIT_MapOccupyInit(0, 0);
    DEPLOY_SquareMark(0, 1);
    DEPLOY_SquareMark(1, 1);
    int marked = 0;
    for (int i = 0; i < 24 * 24; ++i) marked += occupancy_map[i] != 255;
    // Square 0 covers 2 x 2 cells and the corner square only its one cell inside the map: 4 + 1 =
    // 5.
    EXPECT_EQ(marked, 5);
    EXPECT_EQ(occ(5, 5), 128);
    EXPECT_EQ(occ(23, 23), 129);
    DEPLOY_SquareMark(0, 0);
    EXPECT_EQ(occ(4, 4), 255);
    EXPECT_EQ(occ(5, 5), 255);
    // Counts past the lists: only the entries that exist are read.
    deploy_square_count = 200;
    DEPLOY_SquareMark(DEPLOY_SQUARE_MAX, 1);
    DEPLOY_SquareMark(-1, 1);
    deploy_unit_count = 200;
    for (auto& d : deploy_units) d = {40, 0};
    selected_commander = 41;
    // Hero 41 is in none of the entries, so the search reaches the end of the list; a hero that
    // isn't found counts as fixed.
    EXPECT_EQ(DEPLOY_FixedCheck(), 1);
}

// Hero 1 is listed twice, free and then fixed, and the first entry decides, giving 0. Hero 3 has
// only an entry at index 4 with a count of 4, so it is not found and gives 1 although the entry
// says free.
TEST_F(Deployment, FixedCheckTakesTheFirstEntryOfTheHero) {
    struct Case {
        uint8_t hero;
        uint8_t want;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 1}};
    deploy_units[0] = {0, 1};
    deploy_units[1] = {1, 0};
    deploy_units[2] = {1, 1};
    deploy_units[3] = {2, 1};
    deploy_units[4] = {3, 0};  // past the count
    deploy_unit_count = 4;
    for (const auto& c : cases) {
        selected_commander = c.hero;
        EXPECT_EQ(DEPLOY_FixedCheck(), c.want) << int{c.hero};
    }
}

TEST_F(Deployment, AnUndeployedHeroIsShownTheFirstFreeSquareAndPlacedThere) {
    square(0, 4, 4);
    square(1, 10, 4);
    hero(0);
    hero(1);
    stand(1, 0);
    rebuild();
    selected_commander = 0;
    DEPLOY_Reset();
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(deploy_state, DEPLOY_CHOOSE);
    // Square 0 is held by hero 1, so the first free one is square 1 at (10, 4).
    EXPECT_EQ(cursor_target_x, 10);
    EXPECT_EQ(cursor_target_y, 4);
    // Switched on by hand so that the check after the press can show that confirming switches it
    // off.
    cursor_enabled = 1;
    EXPECT_EQ(press_at(11, 5, BUTTON_CONFIRM), 1);  // the square's lower right cell
    EXPECT_EQ(cursor_enabled, 0);
    const UnitRecord& h = unit_table[0];
    EXPECT_EQ(h.flags & UNIT_F_NOT_DEPLOYED, 0u);
    EXPECT_EQ(h.cell_x[0], 10);
    EXPECT_EQ(h.cell_y[0], 4);
    // Two soldiers give two bits. Soldier bits start at 0 while hp is indexed by member with the
    // leader at 0, so bits 0 and 1 belong to hp[1] and hp[2].
    EXPECT_EQ(h.alive_mask, 0b11);
    EXPECT_EQ(h.hp[1], 10);
    EXPECT_EQ(h.hp[2], 10);
    EXPECT_EQ(deploy_squares[1].unit, 0);
    EXPECT_EQ(deploy_squares[0].unit, 1);
    for (int y = 4; y < 6; ++y)
        for (int x = 10; x < 12; ++x) EXPECT_EQ(occ(x, y), 0) << x << "," << y;
}

TEST_F(Deployment, OwnSquareEndsAtOnceAndAnotherHerosSquareSwaps) {
    square(0, 4, 4);
    square(1, 10, 4);
    hero(0);
    hero(1);
    stand(0, 0);
    stand(1, 1);
    rebuild();
    selected_commander = 0;
    DEPLOY_Reset();
    settle();
    EXPECT_EQ(cursor_target_x, 4);
    unit_table[0].alive_mask = 0b10;  // the soldiers are not rebuilt
    // Confirming the square the hero already stands on ends the step without placing again.
    // Placing would have set the mask to 0b11, so the odd value 0b10 shows that it was left alone.
    EXPECT_EQ(press_at(4, 4, BUTTON_CONFIRM), 1);
    EXPECT_EQ(deploy_squares[0].unit, 0);
    EXPECT_EQ(unit_table[0].cell_x[0], 4);
    EXPECT_EQ(unit_table[0].alive_mask, 0b10);

    DEPLOY_Reset();
    settle();
    EXPECT_EQ(press_at(10, 4, BUTTON_CONFIRM), 1);
    EXPECT_EQ(deploy_squares[1].unit, 0);
    // The hero who is pushed out does not get the square left behind: it goes off the map, square
    // 0 becomes free, and its cells carry the square mark 128 again.
    EXPECT_EQ(deploy_squares[0].unit, 255);
    EXPECT_NE(unit_table[1].flags & UNIT_F_NOT_DEPLOYED, 0u);
    EXPECT_EQ(occ(4, 4), 128);
    EXPECT_EQ(occ(5, 5), 128);
    EXPECT_EQ(occ(10, 4), 0);
}

TEST_F(Deployment, AFixedHeroStaysAndLooksAtTheUnitOnAnOccupiedSquare) {
    square(0, 4, 4);
    square(1, 10, 4);
    hero(0, 1);
    hero(1);
    stand(0, 0);
    stand(1, 1);
    deploy_squares[0].unit = 255;  // hero 0 stands on its fixed point, not on a square
    unit_table[0].cell_x[0] = 16;
    unit_table[0].cell_y[0] = 16;
    rebuild();
    selected_commander = 0;
    DEPLOY_Reset();
    settle();
    // For a hero already on the map the cursor goes to the hero's own cell, even when that is no
    // deployment square.
    EXPECT_EQ(cursor_target_x, 16);
    EXPECT_EQ(press_at(4, 4, BUTTON_CONFIRM), 0);  // a free square: nothing happens
    EXPECT_EQ(deploy_state, DEPLOY_CHOOSE);
    EXPECT_EQ(unit_table[0].cell_x[0], 16);
    EXPECT_EQ(press_at(10, 4, BUTTON_CONFIRM), 0);  // hero 1's square: its information
    EXPECT_EQ(deploy_state, DEPLOY_LOOK);
    EXPECT_EQ(deploy_squares[1].unit, 1);
}

TEST_F(Deployment, CancelEndsAndNextCyclesTheSquaresOrTheUnits) {
    square(0, 4, 4);
    square(1, 10, 4);
    square(2, 16, 4);
    hero(0);
    rebuild();
    selected_commander = 0;
    DEPLOY_Reset();
    settle();
    const int xs[] = {10, 16, 4, 10};  // after the first free square 0 comes 1, 2, then 0
    for (int x : xs) {
        // No square lies at (0, 0), so the next target comes from the step's own place in the
        // cycle and not from the cursor.
        press_at(0, 0, BUTTON_Y);
        settle();
        EXPECT_EQ(cursor_target_x, x);
    }
    EXPECT_EQ(press_at(0, 0, BUTTON_CANCEL), 1);

    // With no squares listed the same button goes through the units on the map instead.
    deploy_square_count = 0;
    unit(5, 7, 8);
    unit(6, 3, 2, 2, 2);  // another side: skipped
    unit(9, 12, 14);
    DEPLOY_Reset();
    settle();
    // Units 5 and 9 of side 1 in play, wrapping; hero 0 is off the map.
    for (int x : {7, 12, 7}) {
        press_at(0, 0, BUTTON_Y);
        settle();
        EXPECT_EQ(cursor_target_x, x);
    }
}

TEST_F(Deployment, HoldingXYZPlacesTheFreeHeroesOnTheFreeSquaresInOrder) {
    square(0, 4, 4);
    square(1, 10, 4);
    square(2, 16, 4);
    hero(0);
    hero(1);
    hero(2);
    hero(3);
    stand(1, 1);
    rebuild();
    selected_commander = 0;
    DEPLOY_Reset();
    settle();
    // The three buttons are given as held, not as newly pressed, so pad_pressed stays 0 here.
    pad_held = button_assign[BUTTON_X] | button_assign[BUTTON_Y] | button_assign[BUTTON_Z];
    DEPLOY_Main();
    EXPECT_EQ(deploy_state, DEPLOY_AUTO);
    pad_held = 0;
    for (int i = 0; i < 100 && deploy_state != DEPLOY_CHOOSE; ++i) EXPECT_EQ(DEPLOY_Main(), 0);
    EXPECT_EQ(deploy_state, DEPLOY_CHOOSE);
    // Hero 1 already holds square 1. Heroes 0, 2 and 3 are left for squares 0 and 2, so 0 takes
    // square 0, 2 takes square 2 and 3 stays off the map.
    EXPECT_EQ(deploy_squares[0].unit, 0);
    EXPECT_EQ(deploy_squares[1].unit, 1);
    EXPECT_EQ(deploy_squares[2].unit, 2);
    EXPECT_NE(unit_table[3].flags & UNIT_F_NOT_DEPLOYED, 0u);
    EXPECT_EQ(unit_table[2].cell_x[0], 16);
    EXPECT_EQ(unit_table[2].alive_mask, 0);  // the soldiers as the set-up made them
    EXPECT_EQ(occ(16, 4), 2);
}

TEST_F(Deployment, ASoldierUnderALargeHerosFootprintIsMovedAsideOnce) {
    square(0, 10, 4);
    hero(0).leader_size = 3;  // covers 10..12 x 4..6
    // A soldier of a computer unit on one cell of the footprint.
    UnitRecord& other = unit(7, 20, 15, 2, 2);
    other.soldier_count = 1;
    other.alive_mask = 0b1;
    other.hp[1] = 10;
    rebuild();
    // The soldier's marks come off at the old cell before the coordinates change and go on again
    // at the new one. In the other order the old cells would keep the 7 and spoil the count at the
    // end.
    UNIT_MemberMapSet(7, 1, 0);
    other.cell_x[1] = 12;
    other.cell_y[1] = 6;  // only the last row of the footprint
    UNIT_MemberMapSet(7, 1, 2);
    ASSERT_EQ(occ(12, 6), 7);
    selected_commander = 0;
    DEPLOY_Reset();
    settle();
    EXPECT_EQ(press_at(10, 4, BUTTON_CONFIRM), 1);
    for (int y = 4; y < 7; ++y)
        for (int x = 10; x < 13; ++x) EXPECT_EQ(occ(x, y), 0) << x << "," << y;
    const int sx = other.cell_x[1], sy = other.cell_y[1];
    // A soldier covers 2 x 2 cells, so it also touches the footprint from one cell left of or
    // above it: at (9, 3) its lower right cell is (10, 4). Hence the ranges 9..12 and 3..6.
    EXPECT_FALSE(sx >= 9 && sx <= 12 && sy >= 3 && sy <= 6) << sx << "," << sy;
    EXPECT_EQ(occ(sx, sy), 7);
    EXPECT_EQ(occ(sx + 1, sy + 1), 7);
    int cells = 0;
    for (int i = 0; i < 24 * 24; ++i) cells += occupancy_map[i] == 7;
    // More than 8 would mean that marks stayed behind at a cell the soldier has left.
    EXPECT_EQ(cells, 4 + 4);  // the leader's and the one soldier's footprint
}
