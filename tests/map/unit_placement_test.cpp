#include "map/unit_placement.h"

#include <utility>
#include <vector>

#include "core/data_prepare.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "map_fixture.h"
#include "platform/window.h"

namespace {

using maptest::set_terrain;
using maptest::use_map;

class PlacementTest : public maptest::MapFixture {
protected:
    uint8_t occ(int x, int y) { return occupancy_map[y * map_width + x]; }
    // Where the free-spot search puts unit 0's leader wanted at (x, y).
    static std::pair<int, int> spot(int x, int y) {
        UNIT_FreeSpotFind(0, 0, &x, &y);
        return {x, y};
    }
};

TEST_F(PlacementTest, RemovingClearsOnlyOwnCellsAndPuttingNeverOverwrites) {
    unit(0, 6, 6, 2, 1);
    unit(1, 7, 7, 2, 2);
    UNIT_MemberMapSet(0, 0, 2);
    UNIT_MemberMapSet(1, 0, 2);
    EXPECT_EQ(occ(7, 7), 0);  // the first unit keeps the shared cell
    EXPECT_EQ(occ(8, 8), 1);
    UNIT_MemberMapSet(0, 0, 0);
    EXPECT_EQ(occ(6, 6), 255);
    EXPECT_EQ(occ(7, 7), 255);
    EXPECT_EQ(occ(8, 7), 1);
    UNIT_MemberMapSet(1, 0, 0);
    unit_table[1].cell_x[0] = 10;
    UNIT_MemberMapSet(0, 0, 2);
    UNIT_MemberMapSet(1, 0, 0);  // removing a unit that is elsewhere leaves unit 0 alone
    EXPECT_EQ(occ(7, 7), 0);
}

TEST_F(PlacementTest, RebuildMarksFreeSquaresAndSkipsTakenOnes) {
    deploy_square_count = 2;
    deploy_squares[0] = {4, 4, 255};
    deploy_squares[1] = {10, 4, 3};
    unit(0, 14, 14, 2, 1);
    unit(1, 0, 0, 2, 1);  // leader cell (0, 0): not placed
    UnitRecord& off = unit(2, 18, 18, 2, 1);
    off.flags = UNIT_F_NOT_DEPLOYED;
    UNIT_MapOccupyInit(2, 0);
    EXPECT_EQ(occ(4, 4), 128);
    EXPECT_EQ(occ(5, 5), 128);
    EXPECT_EQ(occ(10, 4), 255);
    EXPECT_EQ(occ(14, 14), 0);
    EXPECT_EQ(occ(0, 0), 255);
    EXPECT_EQ(occ(18, 18), 255);
    UNIT_MapOccupyInit(0, 0);
    EXPECT_EQ(occ(14, 14), 255);
}

TEST_F(PlacementTest, FilterLeavesOutSidesFourAndEight) {
    unit(0, 6, 6, 2, 4);
    unit(1, 10, 10, 2, 2);
    UNIT_MapOccupyInit(2, 1);
    EXPECT_EQ(occ(6, 6), 255);
    EXPECT_EQ(occ(10, 10), 1);
}

TEST_F(PlacementTest, LeaderInTheBorderIsMovedInside) {
    unit(0, 1, 22, 2, 1);
    UNIT_MemberMapSet(0, 0, 1);
    EXPECT_EQ(unit_table[0].cell_x[0], 3);
    EXPECT_EQ(unit_table[0].cell_y[0], 24 - 3 - 2);
}

TEST_F(PlacementTest, BlockedCellTakesTheNearestFreeSpot) {
    unit(1, 8, 8, 2, 2);
    UNIT_MemberMapSet(1, 0, 2);
    unit(0, 8, 8, 2, 1);
    UNIT_MemberMapSet(0, 0, 3);
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(std::abs(u.cell_x[0] - 8) + std::abs(u.cell_y[0] - 8), 2);
    EXPECT_EQ(MAP_FootprintCheck(1, 0, 8, 8), 1);  // the other unit's cells were not taken
    EXPECT_EQ(occ(8, 8), 1);
}

TEST_F(PlacementTest, LeaderOnImpassableGroundSearchesRings) {
    use_map(24, 24, true);
    for (int y = 6; y <= 12; ++y)
        for (int x = 6; x <= 12; ++x) set_terrain(x, y, 26);
    unit(0, 9, 9, 1, 1);
    UNIT_MemberMapSet(0, 0, 1);
    const UnitRecord& u = unit_table[0];
    UNIT_MemberMapSet(0, 0, 0);
    EXPECT_EQ(MAP_FootprintCheck(0, 0, u.cell_x[0], u.cell_y[0]), 0);
    EXPECT_TRUE(u.cell_x[0] < 6 || u.cell_x[0] > 12 || u.cell_y[0] < 6 || u.cell_y[0] > 12);
}

// Removing a unit clears none of another unit's cells inside its own footprint.
TEST_F(PlacementTest, RemovingLeavesAnotherUnitsCellsUnderItsFootprint) {
    unit(0, 6, 6, 2, 1);
    unit(1, 7, 7, 2, 2);
    UNIT_MemberMapSet(0, 0, 2);
    UNIT_MemberMapSet(1, 0, 2);
    UNIT_MemberMapSet(1, 0, 0);
    EXPECT_EQ(occ(7, 7), 0);
    EXPECT_EQ(occ(6, 6), 0);
    EXPECT_EQ(occ(8, 8), 255);
}

// Footprints are at most 8 cells across; which 0 puts the leader alone.
TEST_F(PlacementTest, FootprintsStopAtEightAndWhichZeroIsTheLeaderAlone) {
    UnitRecord& u = unit(0, 8, 8, 9, 1);
    u.soldier_count = 1;
    u.alive_mask = 1;
    u.hp[1] = 10;
    u.cell_x[1] = 20;
    u.cell_y[1] = 20;
    UNIT_MapOccupySet(0, 0, 2);
    EXPECT_EQ(occ(15, 15), 0);
    EXPECT_EQ(occ(16, 8), 255);
    EXPECT_EQ(occ(8, 16), 255);
    EXPECT_EQ(occ(20, 20), 255);  // the soldier is not put
    UNIT_MapOccupySet(0, 2, 2);
    EXPECT_EQ(occ(20, 20), 0);
}

// The first soldier of each formation, beside a leader of its own size at (8, 8); a formation
// past the table is taken as formation 0.
TEST_F(PlacementTest, FirstSoldierOfEveryFormation) {
    const int want[6][2] = {{8, 6}, {8, 6}, {6, 8}, {6, 6}, {6, 10}, {8, 6}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        UNIT_MapOccupyInit(0, 0);
        UnitRecord& u = unit(0, 8, 8, 2, 1);
        u.formation = static_cast<uint8_t>(f);
        u.soldier_count = 1;
        u.alive_mask = 1;
        u.hp[1] = 10;
        UNIT_MapOccupySet(0, 1, 1);
        EXPECT_EQ(u.cell_x[1], want[f][0]);
        EXPECT_EQ(u.cell_y[1], want[f][1]);
    }
}

TEST_F(PlacementTest, ColumnFormationAimsRightOfALargerLeader) {
    UnitRecord& u = unit(0, 8, 8, 3, 1);
    u.formation = 1;
    u.soldier_count = 2;
    u.alive_mask = 3;
    u.hp[1] = u.hp[2] = 10;
    UNIT_MapOccupySet(0, 1, 1);
    EXPECT_EQ(u.cell_x[1], 9);  // dx 0 plus the size difference 1
    EXPECT_EQ(u.cell_y[1], 6);  // dy -1 soldier footprint
    EXPECT_EQ(u.cell_x[2], 9);
    EXPECT_EQ(u.cell_y[2], 11);  // dy +1: two cells plus the difference
}

TEST_F(PlacementTest, NoFreeCellKeepsTheGivenCell) {
    use_map(24, 24, true);
    for (int i = 0; i < 24 * 24; ++i) terrain_map[i] = 26;
    unit(0, 9, 9, 2, 1);
    int x = 9, y = 9;
    UNIT_FreeSpotFind(0, 0, &x, &y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
    // A full map of units of another side: the search widens and ends.
    use_map(24, 24, false);
    for (int i = 0; i < 24 * 24; ++i) occupancy_map[i] = 1;
    unit(1, 1, 1, 2, 2);
    x = 9;
    y = 9;
    UNIT_FreeSpotFind(0, 0, &x, &y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
}

TEST_F(PlacementTest, MapTooSmallForTheBorderFindsNothing) {
    use_map(6, 6, false);
    unit(0, 2, 2, 2, 1);
    int x = 2, y = 2;
    UNIT_FreeSpotFind(0, 0, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
}

TEST_F(PlacementTest, OccupySetSkipsUnitsOutOfPlayAndHiddenSoldiers) {
    UnitRecord& u = unit(0, 8, 8, 2, 1);
    u.soldier_count = 1;
    u.alive_mask = 1;
    u.hp[1] = 10;
    u.cell_x[1] = 12;
    u.cell_y[1] = 12;
    u.flags = UNIT_F_LEADER_ONLY;
    UNIT_MapOccupySet(0, 1, 2);
    EXPECT_EQ(occ(8, 8), 0);
    EXPECT_EQ(occ(12, 12), 255);
    UNIT_MapOccupyInit(0, 0);
    u.flags = UNIT_F_GONE;
    UNIT_MapOccupySet(0, 1, 2);
    EXPECT_EQ(occ(8, 8), 255);
}

}  // namespace

namespace {

// A 2-wide leader wanted at (8, 8) where a foe stands: the free cells nearest the origin are
// (8, 6), (6, 8), (10, 8) and (8, 10), in scan order, all at distance 2. Among equal distances
// the later one in the scan wins when its remaining points are not smaller; forest (cost 2)
// under the far side of a candidate's footprint costs it 2 points.
TEST_F(PlacementTest, FreeSpotTieBreakAmongEqualDistances) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> forest;
        int want_x, want_y;
    } cases[] = {
        {"all equal: the last in the scan", {}, 8, 10},
        {"the last one dearer", {{8, 11}, {9, 11}}, 10, 8},
        {"the last two dearer", {{8, 11}, {9, 11}, {11, 8}, {11, 9}}, 6, 8},
        {"only the first one cheaper", {{8, 11}, {9, 11}, {11, 8}, {11, 9}, {6, 8}, {6, 9}}, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_map(24, 24, true);
        for (const auto& [x, y] : c.forest) set_terrain(x, y, 3);  // forest: 2 on foot
        UNIT_TableClear();
        unit(1, 8, 8, 2, 2);
        UNIT_MapOccupyInit(2, 0);
        unit(0, 8, 8, 2, 1);
        int x = 8, y = 8;
        UNIT_FreeSpotFind(0, 0, &x, &y);
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
    }
}

}  // namespace

namespace {

// The search keeps the three-cell border free: on a 24 x 24 map a 2-wide leader stands on
// columns and rows 3 to 19. A leader wanted outside them is held to the nearest one.
TEST_F(PlacementTest, FreeSpotIsHeldInsideTheBorderOnEverySide) {
    struct Case {
        int x, y, want_x, want_y;
    } cases[] = {
        {1, 22, 3, 19},   {22, 1, 19, 3},   {2, 2, 3, 3},    {3, 3, 3, 3},
        {19, 19, 19, 19}, {20, 20, 19, 19}, {0, 255, 3, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        unit(0, c.x, c.y, 2, 1);
        EXPECT_EQ(spot(c.x, c.y), std::make_pair(c.want_x, c.want_y));
    }
}

// A foe on the first or last cell inside the border: the two free cells at distance 2 lie on the
// border's edge column and edge row, and both are taken (the later one in the scan unless forest
// under it costs it points).
TEST_F(PlacementTest, FreeSpotOnTheEdgeRowsAndColumnsInsideTheBorder) {
    struct Case {
        const char* name;
        int foe;  // foe and wanted cell (foe, foe)
        std::vector<std::pair<int, int>> forest;
        int want_x, want_y;
    } cases[] = {
        {"first column", 3, {}, 3, 5},
        {"first row", 3, {{3, 6}, {4, 6}}, 5, 3},
        {"last row", 19, {}, 17, 19},
        {"last column", 19, {{17, 19}, {17, 20}}, 19, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_map(24, 24, true);
        for (const auto& [x, y] : c.forest) set_terrain(x, y, 3);
        UNIT_TableClear();
        unit(1, c.foe, c.foe, 2, 2);
        UNIT_MapOccupyInit(2, 0);
        unit(0, c.foe, c.foe, 2, 1);
        EXPECT_EQ(spot(c.foe, c.foe), std::make_pair(c.want_x, c.want_y));
    }
}

// A map of 8 cells leaves a 2-wide leader exactly one column (or row) inside the border; one
// cell less leaves none, and the cell given is kept.
TEST_F(PlacementTest, SmallestMapWithRoomInsideTheBorder) {
    struct Case {
        int w, h;
        bool room;
    } cases[] = {{8, 8, true}, {7, 8, false}, {8, 7, false}, {9, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        use_map(c.w, c.h, false);
        UNIT_MapOccupyInit(0, 0);
        unit(0, 2, 2, 2, 1);
        EXPECT_EQ(spot(2, 2), c.room ? std::make_pair(3, 3) : std::make_pair(2, 2));
    }
}

}  // namespace

namespace {

// Friends stand everywhere (the range passes them, no footprint fits on them) but on two free
// cells d cells either side of the wanted one. The first search takes 20 cells before the
// wanted row or column and stops one short of 20 after it, the second (after the range is
// extended) 30 and one short of 30: the cell before is taken although the one after is as near
// and comes later in the scan.
TEST_F(PlacementTest, SearchesReachTwentyThenThirtyCellsBeforeAndOneLessAfter) {
    struct Case {
        const char* name;
        int d;
        bool rows;  // the free cells lie above and below, else left and right
    } cases[] = {{"rows, first search", 20, true},
                 {"columns, first search", 20, false},
                 {"rows, second search", 30, true},
                 {"columns, second search", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int o = c.d + 4;      // the wanted cell (o, o)
        const int n = 2 * c.d + 9;  // room for the cell after inside the border
        const int dx = c.rows ? 0 : c.d;
        const int dy = c.rows ? c.d : 0;
        use_map(n, n, true);
        UNIT_TableClear();
        unit(2, 1, 1, 2, 1);
        for (int i = 0; i < n * n; ++i) occupancy_map[i] = 2;
        for (int k : {-1, 1})
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    occupancy_map[(o + k * dy + y) * n + o + k * dx + x] = 255;
        unit(0, o, o, 2, 1);
        EXPECT_EQ(spot(o, o), std::make_pair(o - dx, o - dy));
    }
}

}  // namespace

namespace {

// A leader on impassable ground takes the first cell of the nearest ring it can stand on, even
// on the map's first rows or columns inside the border; nothing there is free of the border, so
// that cell is kept. Where no ring has such a cell the cell given is kept.
TEST_F(PlacementTest, RingSearchReachesTheMapsFirstRowAndColumn) {
    struct Case {
        const char* name;
        bool rows;  // passable: rows 0 and 1, else columns 0 and 1
    } cases[] = {{"first rows", true}, {"first columns", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_map(24, 24, true);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) set_terrain(x, y, (c.rows ? y : x) < 2 ? 0 : 26);
        unit(0, 9, 9, 2, 1);
        EXPECT_EQ(spot(9, 9), std::make_pair(0, 0));
    }
    use_map(24, 24, true);
    for (int i = 0; i < 24 * 24; ++i) terrain_map[i] = 26;
    set_terrain(0, 0, 0);  // one passable cell is no room for 2 x 2
    unit(0, 9, 9, 2, 1);
    EXPECT_EQ(spot(9, 9), std::make_pair(9, 9));
}

}  // namespace
