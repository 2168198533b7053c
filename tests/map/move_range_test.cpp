#include "map/move_range.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/data_prepare.h"
#include "map/class_tables.h"
#include "map/map_view.h"
#include "map/range_overlay.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "map_fixture.h"
#include "platform/cpu_features.h"
#include "platform/window.h"
#include "range_grid_cells.h"

namespace {

using maptest::MapFixture;
using maptest::set_terrain;
using maptest::use_map;
using testsupport::set_range;

constexpr uint8_t WALL = 26;   // impassable for every movement type on foot
constexpr uint8_t FOREST = 3;  // costs 2 on foot

struct Cell {
    int x, y;
    uint16_t points;  // expected points; 0 = not reached
};

struct RangeCase {
    const char* name;
    int size;
    int ux, uy;
    uint16_t seed;
    std::vector<Cell> walls;
    std::vector<Cell> forest;
    std::vector<Cell> expect;
};

class RangeTest : public MapFixture {};

TEST_F(RangeTest, FloodFillCases) {
    const std::vector<RangeCase> cases = {
        {"size 2 on plain reaches three steps",
         2,
         8,
         8,
         13,
         {},
         {},
         {{8, 8, 13}, {9, 8, 9}, {10, 8, 5}, {11, 8, 1}, {12, 8, 0}, {9, 9, 5}, {7, 7, 5}}},
        {"size 1 with four points",
         1,
         8,
         8,
         4,
         {},
         {},
         {{11, 8, 1}, {12, 8, 0}, {9, 9, 2}, {10, 9, 1}}},
        {"size 4 pays 16 a step",
         4,
         8,
         8,
         33,
         {},
         {},
         {{9, 8, 17}, {10, 8, 1}, {11, 8, 0}, {8, 6, 1}}},
        {"size 3 pays 9 a step", 3, 8, 8, 28, {}, {}, {{11, 8, 1}, {8, 5, 1}, {12, 8, 0}}},
        {"a wall is gone around",
         1,
         8,
         8,
         6,
         {{9, 7, 0}, {9, 8, 0}, {9, 9, 0}},
         {},
         {{9, 8, 0}, {10, 8, 0}, {10, 7, 1}, {8, 6, 4}, {9, 6, 3}}},
        {"one impassable cell of a footprint blocks it",
         2,
         8,
         8,
         9,
         {{11, 9, 0}},
         {},
         {{9, 8, 5}, {10, 8, 0}, {10, 7, 0}, {7, 8, 5}}},
        {"a cost-2 strip costs double",
         1,
         8,
         8,
         5,
         {},
         {{9, 8, 0}, {9, 7, 0}, {9, 9, 0}, {9, 6, 0}, {9, 10, 0}},
         {{9, 8, 3}, {10, 8, 2}, {11, 8, 1}, {12, 8, 0}}},
        {"cost-2 footprint of size 2", 2, 8, 8, 17, {}, {{10, 8, 0}}, {{9, 8, 12}, {10, 8, 7}}},
        {"left map edge: no horizontal step",
         1,
         0,
         8,
         5,
         {},
         {},
         {{1, 8, 0}, {0, 9, 4}, {0, 7, 4}}},
        {"footprint touching the right edge: no horizontal step",
         2,
         22,
         8,
         9,
         {},
         {},
         {{21, 8, 0}, {22, 9, 5}}},
        {"top map edge: no vertical step", 1, 8, 0, 5, {}, {}, {{8, 1, 0}, {9, 0, 4}}},
        {"footprint touching the bottom edge: no vertical step",
         2,
         8,
         22,
         9,
         {},
         {},
         {{8, 21, 0}, {9, 22, 5}}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        use_map(24, 24, true);
        for (const Cell& w : c.walls) set_terrain(w.x, w.y, WALL);
        for (const Cell& f : c.forest) set_terrain(f.x, f.y, FOREST);
        unit(0, c.ux, c.uy, c.size);
        MAP_CostGridClear(0);
        MAP_RangeSeed(0, 0, static_cast<uint8_t>(c.ux), static_cast<uint8_t>(c.uy), c.seed);
        EXPECT_EQ(range_fill_size, c.size);
        for (const Cell& e : c.expect) EXPECT_EQ(pts(e.x, e.y), e.points) << e.x << "," << e.y;
    }
}

TEST_F(RangeTest, SeedReportsBoxedInUnit) {
    use_map(24, 24, true);
    unit(0, 8, 8, 1);
    for (int d : {-1, 1}) {
        set_terrain(8 + d, 8, WALL);
        set_terrain(8, 8 + d, WALL);
    }
    EXPECT_EQ(MAP_RangeSeed(0, 0, 8, 8, 20), 1);
    set_terrain(9, 8, 0);
    MAP_CostGridClear(0);
    EXPECT_EQ(MAP_RangeSeed(0, 0, 8, 8, 20), 0);
}

// A seed whose one open neighbour lies on the first or last row or column of the map still
// reports a reachable cell.
TEST_F(RangeTest, SeedFindsItsOnlyOpenNeighbourAtTheMapEdge) {
    struct Case {
        int x, y, open_dx, open_dy;
    } cases[] = {{1, 8, -1, 0}, {22, 8, 1, 0}, {8, 1, 0, -1}, {8, 22, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        use_map(24, 24, true);
        unit(0, c.x, c.y, 1);
        for (const auto& d : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
            if (d.first != c.open_dx || d.second != c.open_dy)
                set_terrain(c.x + d.first, c.y + d.second, WALL);
        MAP_CostGridClear(0);
        EXPECT_EQ(MAP_RangeSeed(0, 0, static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y), 20), 0);
        EXPECT_EQ(pts(c.x + c.open_dx, c.y + c.open_dy), 19);
    }
}

TEST_F(RangeTest, FillKeepsMarksAndClearMasks) {
    unit(0, 8, 8, 1);
    set_range(8 * 24 + 9, RANGE_MARK);
    MAP_RangeSeed(0, 0, 8, 8, 3);
    EXPECT_EQ(range_grid[8 * 24 + 9], RANGE_MARK | 2);
    MAP_CostGridClear(0x8000);
    EXPECT_EQ(range_grid[8 * 24 + 9], RANGE_MARK);
    EXPECT_EQ(pts(8, 8), 0);
}

TEST_F(RangeTest, TerrainByteOutsideTheTablesIsImpassable) {
    use_map(24, 24, true);
    set_terrain(9, 8, 200);
    unit(0, 8, 8, 1);
    MAP_RangeSeed(0, 0, 8, 8, 5);
    EXPECT_EQ(pts(9, 8), 0);
    EXPECT_EQ(pts(7, 8), 4);
}

// The terrain is read only through a view that holds the whole map; one byte short, the map is
// taken as plain ground.
TEST_F(RangeTest, TerrainIsReadOnlyFromAViewOfTheWholeMap) {
    struct Case {
        std::size_t cut;
        uint16_t behind_wall;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{24 * 24, 4}}) {
        SCOPED_TRACE(c.cut);
        use_map(24, 24, true);
        set_terrain(9, 8, WALL);
        terrain_map = terrain_map.first(terrain_map.size() - c.cut);
        unit(0, 8, 8, 1);
        MAP_CostGridClear(0);
        MAP_RangeSeed(0, 0, 8, 8, 5);
        EXPECT_EQ(pts(9, 8), c.behind_wall);
        EXPECT_EQ(pts(7, 8), 4);
    }
}

TEST_F(RangeTest, HugeFillOnTheLargestMapEndsWithinTheRing) {
    use_map(256, 256, false);
    unit(0, 128, 128, 1);
    MAP_CostGridClear(0);
    MAP_RangeSeed(0, 0, 128, 128, 30000);
    // The ring cannot hold the whole front, so far cells may stay unreached, but every value
    // written is a true remainder of the seed.
    EXPECT_EQ(pts(128, 128), 30000);
    EXPECT_EQ(pts(129, 128), 29999);
    for (int i = 0; i < 256 * 256; ++i) {
        const int x = i % 256, y = i / 256;
        const int v = range_grid[i] & RANGE_POINTS;
        if (v) {
            EXPECT_LE(v, 30000 - (std::abs(x - 128) + std::abs(y - 128)));
        }
    }
}

TEST_F(RangeTest, ExtensionContinuesTheFill) {
    use_map(24, 24, false);
    unit(0, 8, 8, 1);
    MAP_RangeSeed(0, 0, 8, 8, 2);
    EXPECT_EQ(pts(10, 8), 0);
    int count = 0;
    ASSERT_EQ(MAP_RangeExtend(0, 0, 3, &count), 1);
    EXPECT_EQ(count, 4);  // the seed's four neighbours border unreached ground, the seed does not
    MAP_RangeExpand(0, 0, 0, count);
    EXPECT_EQ(pts(8, 8), 5);
    EXPECT_EQ(pts(11, 8), 2);  // as if seeded with 5
    EXPECT_EQ(pts(12, 8), 1);
}

TEST_F(RangeTest, ExtensionAddsNothingInTheBorderAndSaturates) {
    for (const uint16_t points : {0x100, 0x7FFF, 0x8000, 0xFFFF}) {
        SCOPED_TRACE(points);
        use_map(24, 24, false);
        MAP_CostGridClear(0);
        unit(0, 1, 1, 1);
        set_range(1 * 24 + 1, 5);
        set_range(8 * 24 + 8, RANGE_MARK | 0x7FF0);
        set_range(8 * 24 + 9, 1);
        int count = 0;
        MAP_RangeExtend(0, 0, points, &count);
        EXPECT_EQ(range_grid[1 * 24 + 1], 5);
        EXPECT_EQ(range_grid[8 * 24 + 8], RANGE_MARK | RANGE_POINTS);
        EXPECT_EQ(range_grid[8 * 24 + 9], std::min(1 + points, int{RANGE_POINTS}));
    }
}

// Only cells from 3 to size - 4 on both axes are raised: each edge of that band and one past it.
TEST_F(RangeTest, ExtensionBandRunsFromThreeToSizeMinusFour) {
    struct Case {
        int x, y;
        bool raised;
    } cases[] = {{3, 8, true}, {2, 8, false}, {20, 8, true}, {21, 8, false},
                 {8, 3, true}, {8, 2, false}, {8, 20, true}, {8, 21, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        use_map(24, 24, false);
        unit(0, 12, 12, 1);
        MAP_CostGridClear(0);
        set_range(c.y * 24 + c.x, 5);
        MAP_RangeExtend(0, 0, 2, nullptr);
        EXPECT_EQ(range_grid[c.y * 24 + c.x], c.raised ? 7 : 5);
    }
}

// A clear leaves no cell written since the last one, wherever it lies and whatever width the
// grid had when it was written; a masked clear keeps the mask's bits of each.
TEST_F(RangeTest, AClearReachesEveryCellWrittenSinceTheLast) {
    struct Case {
        const char* name;
        int w, h;     // the map when the cells are written
        int clear_w;  // the map's width (and height) when cleared
        uint16_t mask;
    };
    const Case cases[] = {
        {"same width", 48, 48, 48, 0},
        {"same width, marks kept", 48, 48, 48, RANGE_MARK},
        {"a wider map since", 24, 24, 60, 0},
        {"a narrower map since", 60, 60, 24, 0},
        {"a narrower map since, marks kept", 60, 60, 24, RANGE_MARK},
        {"the widest map", 256, 256, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_map(c.w, c.h, false);
        MAP_CostGridClear(0);
        unit(0, c.w / 2, c.h / 2, 2);
        MAP_RangeSeed(0, 0, static_cast<uint8_t>(c.w / 2), static_cast<uint8_t>(c.h / 2), 41);
        // Cells told one by one: the first and the last of the grid, one in each corner.
        const int last = c.w * c.h - 1;
        for (int i : {0, c.w - 1, last - c.w + 1, last}) set_range(i, RANGE_MARK | 3);
        std::vector<uint16_t> want(MAP_CELLS_MAX, 0);
        for (int i = 0; i < MAP_CELLS_MAX; ++i) want[i] = range_grid[i] & c.mask;
        use_map(c.clear_w, c.clear_w, false);
        MAP_CostGridClear(c.mask);
        EXPECT_EQ(std::vector<uint16_t>(range_grid, range_grid + MAP_CELLS_MAX), want);
        MAP_CostGridClear(0);
        EXPECT_EQ(std::count(range_grid, range_grid + MAP_CELLS_MAX, 0), MAP_CELLS_MAX);
    }
}

// A fill made afresh again from the same seed: the grid is left as it is exactly when nothing
// that the fill depends on changed in between; either way the grid, the queue and the footprint
// size are those of a fill made after a clear.
TEST_F(RangeTest, AFreshFillRepeatedKeepsTheGridOnlyWhileNothingChanged) {
    struct Case {
        const char* name;
        std::function<void()> between;
        uint8_t x, y;
        uint16_t points;
        bool kept;
    };
    constexpr uint16_t POINTS = 5 * 4 + 1;
    const Case cases[] = {
        {"nothing", [] {}, 20, 20, POINTS, true},
        {"the footprint size set by hand", [] { range_fill_size = 7; }, 20, 20, POINTS, true},
        {"terrain changed past the rows the fill used", [] { set_terrain(20, 2, WALL); }, 20, 20,
         POINTS, true},
        {"a cell written and told", [] { set_range(5 * 48 + 5, RANGE_MARK); }, 20, 20, POINTS,
         false},
        {"a clear", [] { MAP_CostGridClear(0); }, 20, 20, POINTS, false},
        {"terrain changed in the rows the fill used", [] { set_terrain(22, 20, WALL); }, 20, 20,
         POINTS, false},
        {"terrain changed on the last row its footprints cover", [] { set_terrain(20, 27, WALL); },
         20, 20, POINTS, false},
        {"terrain changed one row below", [] { set_terrain(20, 28, WALL); }, 20, 20, POINTS, true},
        {"the kept costs dropped", [] { MAP_RangeCostsForget(); }, 20, 20, POINTS, false},
        {"another footprint size", [] { unit_table[0].leader_size = 3; }, 20, 20, POINTS, false},
        {"another movement type", [] { unit_table[0].category = 13; }, 20, 20, POINTS, false},
        {"another seed cell", [] {}, 21, 20, POINTS, false},
        {"other points", [] {}, 20, 20, POINTS + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_map(48, 48, true);
        for (int y = 0; y < 48; ++y) set_terrain(30, y, WALL);
        unit(0, 20, 20, 2);
        MAP_RangeCostsForget();
        MAP_RangeSeedAfresh(0, 0, 20, 20, POINTS);
        c.between();
        const uint32_t before = MAP_RangeGridChanges();
        const int got = MAP_RangeSeedAfresh(0, 0, c.x, c.y, c.points);
        EXPECT_EQ(MAP_RangeGridChanges() == before, c.kept);
        const std::vector<uint16_t> grid(range_grid, range_grid + 48 * 48);
        const std::vector<CellXY> queue(cell_queue, cell_queue + 64);
        const uint8_t size = range_fill_size;
        MAP_RangeCostsForget();
        MAP_CostGridClear(0);
        EXPECT_EQ(got, MAP_RangeSeed(0, 0, c.x, c.y, c.points));
        EXPECT_EQ(grid, std::vector<uint16_t>(range_grid, range_grid + 48 * 48));
        for (int k = 0; k < 64; ++k) {
            EXPECT_EQ(queue[k].x, cell_queue[k].x) << k;
            EXPECT_EQ(queue[k].y, cell_queue[k].y) << k;
        }
        EXPECT_EQ(size, range_fill_size);
    }
}

TEST_F(RangeTest, ExtensionReportsNothingLeftToReach) {
    use_map(12, 12, false);
    unit(0, 5, 5, 1);
    MAP_RangeSeed(0, 0, 5, 5, 100);
    int count = 0;
    EXPECT_EQ(MAP_RangeExtend(0, 0, 10, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(RangeTest, ExtensionQueuesBorderCellsInRowOrderUpToTheRingsRoom) {
    // Isolated reached cells, each a border cell: the queue takes the first in row order up to
    // one less than the ring holds, and every reached cell is raised, queued or not.
    const int room = CELL_QUEUE_SIZE - 1;
    for (const int cells : {room - 1, room, room + 1, 3000}) {
        SCOPED_TRACE(cells);
        use_map(256, 256, false);
        unit(0, 12, 12, 1);
        MAP_CostGridClear(0);
        auto cell_of = [](int k) {
            return CellXY{uint8_t(3 + 2 * (k % 120)), uint8_t(3 + 2 * (k / 120))};
        };
        for (int k = 0; k < cells; ++k) set_range(cell_of(k).y * 256 + cell_of(k).x, 5);
        int count = -1;
        EXPECT_EQ(MAP_RangeExtend(0, 0, 2, &count), 1);
        ASSERT_EQ(count, std::min(cells, room));
        for (int k = 0; k < count; ++k) {
            ASSERT_EQ(cell_queue[k].x, cell_of(k).x) << k;
            ASSERT_EQ(cell_queue[k].y, cell_of(k).y) << k;
        }
        int raised = 0, other = 0;
        for (int i = 0; i < 256 * 256; ++i) {
            raised += range_grid[i] == 7;
            other += range_grid[i] != 7 && range_grid[i] != 0;
        }
        EXPECT_EQ(raised, cells);
        EXPECT_EQ(other, 0);
    }
}

// Extensions over random patches of reached cells and walls, against the rule itself: every
// reached cell of the band is raised (saturating, its mark kept), and it is queued, in row order,
// when one of its four neighbours holds no points and can be entered. Rows are wide enough for
// whole steps of eight cells at every offset; each kind of cell sits in every lane.
TEST_F(RangeTest, ExtensionQueuesTheCellsBesideOpenGround) {
    struct Case {
        int w, h;
        int size;
        int points_percent, walls_percent;
    };
    const Case cases[] = {{64, 24, 1, 50, 20},
                          {61, 30, 1, 80, 10},
                          {40, 40, 2, 60, 25},
                          {256, 12, 1, 35, 35},
                          {37, 19, 3, 70, 15}};
    uint32_t r = 99;
    auto roll = [&r](int n) {
        r = r * 1103515245u + 12345u;
        return static_cast<int>((r >> 16) % static_cast<uint32_t>(n));
    };
    for (const Case& c : cases)
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message()
                         << c.w << "x" << c.h << " size " << c.size << " round " << round);
            use_map(c.w, c.h, true);
            MAP_CostGridClear(0);
            unit(0, 1, 1, c.size);
            std::vector<uint16_t> before(static_cast<size_t>(c.w) * c.h, 0);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    if (roll(100) < c.walls_percent) set_terrain(x, y, WALL);
                    if (roll(100) >= c.points_percent) continue;
                    const uint16_t v = static_cast<uint16_t>(
                        (roll(4) == 0 ? RANGE_MARK : 0) | (roll(3) == 0 ? 0x7FF0 : 1 + roll(300)));
                    before[y * c.w + x] = v;
                    set_range(y * c.w + x, v);
                }
            // A footprint is entered when it lies on the map clear of walls.
            auto enterable = [&](int x, int y) {
                if (x < 0 || y < 0 || x + c.size > c.w || y + c.size > c.h) return false;
                for (int dy = 0; dy < c.size; ++dy)
                    for (int dx = 0; dx < c.size; ++dx)
                        if (terrain_map[(y + dy) * c.w + x + dx] == WALL) return false;
                return true;
            };
            auto held = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < c.w && y < c.h &&
                       (before[y * c.w + x] & RANGE_POINTS) != 0;
            };
            std::vector<CellXY> expected;
            for (int y = 3; y <= c.h - 4; ++y)
                for (int x = 3; x <= c.w - 4; ++x) {
                    if (!held(x, y)) continue;
                    const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                    bool open = false;
                    for (const auto& n : nb) open |= !held(n[0], n[1]) && enterable(n[0], n[1]);
                    if (open) expected.push_back({uint8_t(x), uint8_t(y)});
                }
            const uint16_t add = 40;
            int count = -1;
            EXPECT_EQ(MAP_RangeExtend(0, 0, add, &count), expected.empty() ? 0 : 1);
            ASSERT_EQ(count, static_cast<int>(expected.size()));
            for (int k = 0; k < count; ++k) {
                ASSERT_EQ(cell_queue[k].x, expected[k].x) << k;
                ASSERT_EQ(cell_queue[k].y, expected[k].y) << k;
            }
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const uint16_t v = before[y * c.w + x];
                    const int p = v & RANGE_POINTS;
                    const bool band = x >= 3 && y >= 3 && x <= c.w - 4 && y <= c.h - 4;
                    const uint16_t want =
                        band && p != 0 ? static_cast<uint16_t>((v & RANGE_MARK) |
                                                               std::min(p + add, int{RANGE_POINTS}))
                                       : v;
                    ASSERT_EQ(range_grid[y * c.w + x], want) << x << "," << y;
                }
        }
}

class RouteTest : public MapFixture {};

TEST_F(RouteTest, UnreachedTargetMarksNothing) {
    unit(0, 8, 8, 1);
    MAP_RangeSeed(0, 0, 8, 8, 3);
    EXPECT_EQ(MAP_RouteMark(8, 8, 15, 15, 0), 1);
    for (int i = 0; i < 24 * 24; ++i) EXPECT_EQ(range_grid[i] & RANGE_MARK, 0);
    EXPECT_EQ(MAP_PathWalk(8, 8, 15, 15, 0), 1);
}

TEST_F(RouteTest, MarksExactlyTheCheapestRoutes) {
    unit(0, 8, 8, 1);
    MAP_RangeSeed(0, 0, 8, 8, 10);
    ASSERT_EQ(MAP_RouteMark(8, 8, 10, 9, 0), 0);
    int marked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (range_grid[y * 24 + x] & RANGE_MARK) {
                ++marked;
                EXPECT_TRUE(x >= 8 && x <= 10 && y >= 8 && y <= 9) << x << "," << y;
            }
    EXPECT_EQ(marked, 6);  // the 3 x 2 rectangle between seed and target
}

TEST_F(RouteTest, StraightPathOnPlainListsEachCellOnce) {
    unit(0, 5, 5, 1);
    MAP_RangeSeed(0, 0, 5, 5, 10);
    ASSERT_EQ(MAP_RouteMark(5, 5, 8, 5, 0), 0);
    ASSERT_EQ(MAP_PathWalk(5, 5, 8, 5, 0), 0);
    ASSERT_EQ(path_length, 4);
    EXPECT_EQ(cell_queue[0].x, 8);
    EXPECT_EQ(cell_queue[3].x, 5);
}

TEST_F(RouteTest, CostTwoCellListsTheCellBeforeItTwice) {
    use_map(24, 24, true);
    set_terrain(7, 5, FOREST);
    unit(0, 5, 5, 1);
    MAP_RangeSeed(0, 0, 5, 5, 10);
    ASSERT_EQ(MAP_RouteMark(5, 5, 8, 5, 0), 0);
    ASSERT_EQ(MAP_PathWalk(5, 5, 8, 5, 0), 0);
    const int want[] = {8, 7, 6, 6, 5};
    ASSERT_EQ(path_length, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cell_queue[i].x, want[i]);
        EXPECT_EQ(cell_queue[i].y, 5);
    }
}

TEST_F(RouteTest, DiagonalWalkKeepsTheLineAndReachesTheUnit) {
    unit(0, 4, 4, 2);
    MAP_RangeSeed(0, 0, 4, 4, 4 * 12 + 1);
    ASSERT_EQ(MAP_RouteMark(4, 4, 8, 6, 0), 0);
    ASSERT_EQ(MAP_PathWalk(4, 4, 8, 6, 0), 0);
    ASSERT_EQ(path_length, 7);
    EXPECT_EQ(cell_queue[path_length - 1].x, 4);
    EXPECT_EQ(cell_queue[path_length - 1].y, 4);
    for (int i = 1; i < path_length; ++i)
        EXPECT_EQ(std::abs(cell_queue[i].x - cell_queue[i - 1].x) +
                      std::abs(cell_queue[i].y - cell_queue[i - 1].y),
                  1);
}

TEST_F(RouteTest, DetourAroundAWall) {
    use_map(24, 24, true);
    for (int y = 4; y <= 8; ++y) set_terrain(7, y, WALL);
    unit(0, 5, 6, 1);
    MAP_RangeSeed(0, 0, 5, 6, 20);
    ASSERT_EQ(MAP_RouteMark(5, 6, 9, 6, 0), 0);
    ASSERT_EQ(MAP_PathWalk(5, 6, 9, 6, 0), 0);
    EXPECT_EQ(cell_queue[path_length - 1].x, 5);
    for (int i = 0; i < path_length; ++i)
        EXPECT_NE(cell_queue[i].x == 7 && cell_queue[i].y <= 8 && cell_queue[i].y >= 4, true);
}

class FootprintTest : public MapFixture {};

TEST_F(FootprintTest, TerrainFriendsAndFoes) {
    use_map(24, 24, true);
    set_terrain(12, 12, WALL);
    unit(0, 5, 5, 2, 1);
    unit(1, 9, 5, 2, 3);   // a guest shares bit 0 with the player
    unit(2, 11, 6, 2, 2);  // no side bit in common
    UNIT_MapOccupyInit(1, 0);
    EXPECT_EQ(MAP_FootprintCheck(0, 0, 11, 11), 3);
    EXPECT_EQ(MAP_FootprintCheck(0, 0, 8, 5), 1);
    EXPECT_EQ(MAP_FootprintCheck(0, 0, 12, 5), 2);
    EXPECT_EQ(MAP_FootprintCheck(0, 0, 10, 5), 2);  // overlaps both: the foe wins
    EXPECT_EQ(MAP_FootprintCheck(0, 0, 5, 9), 0);
    EXPECT_EQ(MAP_FootprintCheck(0, 0, 23, 5), 3);  // runs off the map
    EXPECT_EQ(MAP_FootprintCheck(0, 0, -1, 5), 3);
}

TEST_F(FootprintTest, OverlapIgnoresSoldiersOfAMovingEnemyButNotOfASleepingOne) {
    unit(0, 5, 5, 2, 1);
    UnitRecord& e = unit(1, 12, 12, 2, 2);
    e.soldier_count = 1;
    e.alive_mask = 1;
    e.hp[1] = 10;
    e.cell_x[1] = 8;
    e.cell_y[1] = 5;
    EXPECT_EQ(MAP_UnitOverlapCheck(0, 0, 8, 5), 0);
    e.flags |= UNIT_F_SLEEP;
    EXPECT_EQ(MAP_UnitOverlapCheck(0, 0, 8, 5), 2);
    e.flags &= ~UNIT_F_SLEEP;
    EXPECT_EQ(MAP_UnitOverlapCheck(0, 0, 11, 11), 2);  // its leader always blocks
    unit(2, 16, 16, 2, 1);
    EXPECT_EQ(MAP_UnitOverlapCheck(0, 0, 15, 15), 1);
    unit_table[0].flags |= UNIT_F_CONFUSE;
    EXPECT_EQ(MAP_UnitOverlapCheck(0, 0, 15, 15), 2);
}

// What a footprint at (x, y) meets: the leaders' squares end exactly at their size, a held
// enemy's soldiers (stance 2 or asleep) up to the eighth block, and a unit under turn effect 3
// (like a confused one) takes allies for foes.
TEST_F(FootprintTest, OverlapEdgesMembersAndAllyBlindness) {
    struct Case {
        const char* name;
        int x, y;
        uint8_t stance;
        uint8_t alive_mask;
        int effect;  // turn effect of the mover set to 1, or -1
        int want;
    } cases[] = {
        {"just right of the foe leader", 14, 11, 0, 0, -1, 0},
        {"one cell into the foe leader", 13, 11, 0, 0, -1, 2},
        {"just below the ally leader", 16, 18, 0, 0, -1, 0},
        {"one cell into the ally leader", 16, 17, 0, 0, -1, 1},
        {"ally under turn effect 3", 16, 17, 0, 0, 3, 2},
        {"ally under turn effect 2", 16, 17, 0, 0, 2, 1},
        {"eighth soldier of a foe in stance 2", 4, 12, 2, 0x80, -1, 2},
        {"eighth soldier of a foe in stance 1", 4, 12, 1, 0x80, -1, 0},
        {"no soldier alive", 4, 12, 2, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNIT_TableClear();
        unit(0, 2, 2, 2, 1);
        UnitRecord& e = unit(1, 12, 12, 2, 2);
        e.soldier_count = 8;
        e.stance = c.stance;
        e.alive_mask = c.alive_mask;
        for (int m = 1; m <= 8; ++m) {
            e.hp[m] = 10;
            e.cell_x[m] = 4;
            e.cell_y[m] = 12;
        }
        unit(2, 16, 16, 2, 1);
        if (c.effect >= 0) unit_table[0].turn_effects[c.effect] = 1;
        EXPECT_EQ(MAP_UnitOverlapCheck(0, 0, c.x, c.y), c.want);
    }
}

class OutlineTest : public MapFixture {};

TEST_F(OutlineTest, SingleCellBorderMasks) {
    unit(0, 6, 6, 2);
    set_range(6 * 24 + 6, 1);
    range_fill_size = 2;
    MAP_RangeOutlineBuild(0, 0, 24, 24);
    ASSERT_EQ(range_cells.count, 4);
    const int want[4][3] = {{6, 6, 6}, {7, 6, 12}, {6, 7, 3}, {7, 7, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(range_cells.x[i], want[i][0]);
        EXPECT_EQ(range_cells.y[i], want[i][1]);
        EXPECT_EQ(range_cells.kind[i], want[i][2]);
    }
    range_fill_size = 1;
    MAP_RangeOutlineBuild(0, 0, 24, 24);
    EXPECT_EQ(range_cells.count, 0);
}

// The refresh outlines the view with two cells of margin: 44 columns and 32 rows from
// (view - 2), so a block at column 41, row 29 is the last one shown.
TEST_F(OutlineTest, RefreshCoversTheViewWithItsMargin) {
    struct Case {
        int x, y, view_x, view_y;
        int count;
    } cases[] = {{41, 29, 0, 0, 1}, {41, 30, 0, 0, 0}, {42, 29, 0, 0, 0}, {44, 31, 3, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        use_map(60, 60, false);
        MAP_CostGridClear(0);
        view_x = static_cast<uint16_t>(c.view_x);
        view_y = static_cast<uint16_t>(c.view_y);
        set_range(c.y * 60 + c.x, 1);
        range_fill_size = 2;
        range_overlay_on = 1;
        MAP_RangeOutlineRefresh();
        range_overlay_on = 0;
        ASSERT_EQ(range_cells.count, c.count);
        if (c.count) {
            EXPECT_EQ(range_cells.x[0], c.x);
            EXPECT_EQ(range_cells.y[0], c.y);
            EXPECT_EQ(range_cells.kind[0], 6);
        }
    }
    view_x = view_y = 0;
}

TEST_F(OutlineTest, WindowOffTheMapIsSafe) {
    set_range(0, 5);
    range_fill_size = 4;
    MAP_RangeOutlineBuild(-2, -2, 44, 32);
    EXPECT_EQ(range_cells.count, 16);  // the 4 x 4 block, inner cells with kind 15
}

}  // namespace

namespace {

// The neighbour step of the path walk, on a hand-made grid (size 1, every cell costs 1): the
// target (8, 8) holds 5 points and each usable neighbour 6 with the mark. The straight line's
// first wanted step is never usable here, so the walk's second entry is the neighbour step:
// the axis with the larger remaining distance (horizontal on a tie) when it has a usable
// neighbour, then left before right and up before down.
TEST_F(RouteTest, NeighbourStepPrefersTheLongerAxisThenLeftOrUp) {
    enum : int { LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8 };
    struct Case {
        const char* name;
        int unit_x, unit_y;
        int usable;
        int want_x, want_y;
    } cases[] = {
        {"horizontal distance larger: the horizontal one", 4, 7, RIGHT | UP | DOWN, 9, 8},
        {"no horizontal one: up before down", 4, 7, UP | DOWN, 8, 7},
        {"vertical distance larger: the vertical one", 7, 4, LEFT | RIGHT | DOWN, 8, 9},
        {"no vertical one: left before right", 7, 4, LEFT | RIGHT, 7, 8},
        {"equal distances: the horizontal one", 4, 4, RIGHT | DOWN, 9, 8},
        {"unit to the right: left before up and down", 12, 8, LEFT | UP | DOWN, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MAP_CostGridClear(0);
        unit(0, c.unit_x, c.unit_y, 1);
        range_fill_size = 1;
        set_range(8 * 24 + 8, RANGE_MARK | 5);
        const int step[4][3] = {{LEFT, -1, 0}, {RIGHT, 1, 0}, {UP, 0, -1}, {DOWN, 0, 1}};
        for (const auto& s : step)
            if (c.usable & s[0]) set_range((8 + s[2]) * 24 + 8 + s[1], RANGE_MARK | 6);
        MAP_PathWalk(static_cast<uint8_t>(c.unit_x), static_cast<uint8_t>(c.unit_y), 8, 8, 0);
        ASSERT_GE(path_length, 2);
        EXPECT_EQ(cell_queue[1].x, c.want_x);
        EXPECT_EQ(cell_queue[1].y, c.want_y);
    }
}

// Two equally cheap detours around a wall (x = 7, rows 4..8): the walk follows the line to the
// wall, then the neighbour steps choose up over down, and the line resumes past the wall.
TEST_F(RouteTest, EqualDetoursTakeTheUpperOne) {
    use_map(24, 24, true);
    for (int y = 4; y <= 8; ++y) set_terrain(7, y, WALL);
    unit(0, 5, 6, 1);
    MAP_RangeSeed(0, 0, 5, 6, 20);
    ASSERT_EQ(MAP_RouteMark(5, 6, 9, 6, 0), 0);
    ASSERT_EQ(MAP_PathWalk(5, 6, 9, 6, 0), 0);
    const int want[][2] = {{9, 6}, {8, 6}, {8, 5}, {8, 4}, {8, 3}, {7, 3},
                           {6, 3}, {6, 4}, {5, 4}, {5, 5}, {5, 6}};
    ASSERT_EQ(path_length, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(cell_queue[i].x, want[i][0]) << i;
        EXPECT_EQ(cell_queue[i].y, want[i][1]) << i;
    }
}

}  // namespace

// The flood fill as first written: a try re-sums the whole footprint through the cost table.
// Kept here as the reference the faster fill must match cell for cell and queue entry for entry.
namespace reference_fill {

constexpr int IMPASSABLE = -1;

struct Stage {
    int w, h, size, type;
    const uint8_t* terrain;
    std::vector<uint16_t> grid;
    std::vector<CellXY> queue;
};

int entry_cost(const Stage& s, int x, int y) {
    if (!s.terrain) return 1;
    const uint8_t kind = s.terrain[y * s.w + x];
    if (kind >= TERRAIN_KINDS) return IMPASSABLE;
    const uint16_t c = move_cost_table[s.type][kind];
    return c >= MOVE_IMPASSABLE ? IMPASSABLE : c;
}

int footprint_cost(const Stage& s, int x, int y) {
    if (x < 0 || y < 0 || x + s.size > s.w || y + s.size > s.h) return IMPASSABLE;
    int sum = 0;
    for (int cy = y; cy < y + s.size; ++cy)
        for (int cx = x; cx < x + s.size; ++cx) {
            const int c = entry_cost(s, cx, cy);
            if (c == IMPASSABLE) return IMPASSABLE;
            sum += c;
        }
    return sum;
}

int ring_next(int i) { return i + 1 == CELL_QUEUE_SIZE ? 0 : i + 1; }

void fill_try(Stage& s, int r, int nx, int ny, int head, int& tail) {
    const int c = footprint_cost(s, nx, ny);
    if (c == IMPASSABLE) return;
    const int v = r - c;
    if (v <= 0) return;
    uint16_t& cell = s.grid[ny * s.w + nx];
    if ((cell & RANGE_POINTS) >= v) return;
    if (ring_next(tail) == head) return;
    cell = static_cast<uint16_t>((cell & RANGE_MARK) | v);
    s.queue[tail] = {static_cast<uint8_t>(nx), static_cast<uint8_t>(ny)};
    tail = ring_next(tail);
}

void expand(Stage& s, int head, int tail) {
    while (head != tail) {
        const int x = s.queue[head].x, y = s.queue[head].y;
        if (x < s.w && y < s.h) {
            const int r = s.grid[y * s.w + x] & RANGE_POINTS;
            if (x > 0 && x + s.size < s.w) {
                fill_try(s, r, x - 1, y, head, tail);
                fill_try(s, r, x + 1, y, head, tail);
            }
            if (y > 0 && y + s.size < s.h) {
                fill_try(s, r, x, y - 1, head, tail);
                fill_try(s, r, x, y + 1, head, tail);
            }
        }
        head = ring_next(head);
    }
}

}  // namespace reference_fill

class RangeReferenceTest : public MapFixture {
protected:
    // Mixed terrain from a fixed generator: plain, forest, the other kinds the tables give,
    // walls, and now and then a byte outside the tables.
    void mixed_terrain(int w, int h, uint32_t seed) {
        uint32_t r = seed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                r = r * 1103515245u + 12345u;
                const uint32_t roll = (r >> 16) % 100;
                uint8_t kind = 0;
                if (roll < 12)
                    kind = WALL;
                else if (roll < 30)
                    kind = FOREST;
                else if (roll < 60)
                    kind = static_cast<uint8_t>((r >> 8) % TERRAIN_KINDS);
                else if (roll == 97)
                    kind = static_cast<uint8_t>(32 + (r >> 8) % 224);  // past what 5 bits hold
                else if (roll == 98)
                    kind = TERRAIN_KINDS;  // one past the table
                else if (roll == 99)
                    kind = 200;
                set_terrain(x, y, kind);
            }
    }

    // Seeds the game's fill and the reference from the same grid and queue and compares every
    // cell of the grid and every entry of the ring.
    void expect_same_fill(const char* name, int unit_index, int x, int y, uint16_t points,
                          int queued = 0) {
        SCOPED_TRACE(name);
        const UnitRecord& u = unit_table[unit_index];
        reference_fill::Stage ref{map_width,
                                  map_height,
                                  u.leader_size,
                                  UNIT_AltMoveCheck(&u) ? 15 : category_move_type_of(u.category),
                                  terrain_map.empty() ? nullptr : terrain_map.data(),
                                  {},
                                  {}};
        const int cells = map_width * map_height;
        // Marks and stale entries must come through untouched where the fill does not write.
        for (int i = 0; i < cells; ++i) set_range(i, (i % 7 == 0) ? RANGE_MARK : 0);
        for (int i = 0; i < CELL_QUEUE_SIZE; ++i)
            cell_queue[i] = {static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i * 3)};
        ref.grid.assign(range_grid, range_grid + cells);
        ref.queue.assign(cell_queue, cell_queue + CELL_QUEUE_SIZE);

        if (queued == 0) {
            MAP_RangeSeed(static_cast<uint8_t>(unit_index), 0, static_cast<uint8_t>(x),
                          static_cast<uint8_t>(y), points);
            ref.queue[0] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
            uint16_t& seed_cell = ref.grid[y * map_width + x];
            seed_cell = static_cast<uint16_t>((seed_cell & RANGE_MARK) | (points & RANGE_POINTS));
            reference_fill::expand(ref, 0, 1);
        } else {
            // Many cells already queued with points, as an extension leaves them: the ring fills.
            for (int i = 0; i < queued; ++i) {
                const int cx = (x + i * 7) % map_width, cy = (y + i * 13) % map_height;
                cell_queue[i] = {static_cast<uint8_t>(cx), static_cast<uint8_t>(cy)};
                set_range(cy * map_width + cx, static_cast<uint16_t>(points - i % 50));
            }
            ref.grid.assign(range_grid, range_grid + cells);
            ref.queue.assign(cell_queue, cell_queue + CELL_QUEUE_SIZE);
            MAP_RangeExpand(static_cast<uint8_t>(unit_index), 0, 0, queued);
            reference_fill::expand(ref, 0, queued);
        }

        int grid_diffs = 0, queue_diffs = 0;
        for (int i = 0; i < cells; ++i)
            if (range_grid[i] != ref.grid[i] && ++grid_diffs <= 3)
                ADD_FAILURE() << "cell " << i % map_width << "," << i / map_width << ": "
                              << range_grid[i] << " instead of " << ref.grid[i];
        for (int i = 0; i < CELL_QUEUE_SIZE; ++i)
            if ((cell_queue[i].x != ref.queue[i].x || cell_queue[i].y != ref.queue[i].y) &&
                ++queue_diffs <= 3)
                ADD_FAILURE() << "queue entry " << i << " differs";
        EXPECT_EQ(grid_diffs, 0);
        EXPECT_EQ(queue_diffs, 0);
    }
};

TEST_F(RangeReferenceTest, FillMatchesTheReferenceOnMapsSizesAndTerrains) {
    struct Case {
        const char* name;
        int w, h;
        bool terrain;
        uint32_t terrain_seed;
        int size;
        int category;  // chooses the movement type
        int x, y;
        int steps;  // seed points = size * size * steps + 1
    };
    const Case cases[] = {
        {"size 1 on open ground", 24, 24, false, 0, 1, 0, 8, 8, 6},
        {"size 4 on open ground", 24, 24, false, 0, 4, 0, 8, 8, 6},
        {"size 1 mixed terrain", 64, 64, true, 1, 1, 0, 32, 32, 50},
        {"size 2 mixed terrain", 64, 64, true, 2, 2, 0, 30, 30, 50},
        {"size 3 mixed terrain", 64, 64, true, 3, 3, 0, 30, 30, 50},
        {"size 4 mixed terrain", 64, 64, true, 4, 4, 0, 30, 30, 50},
        {"size 4 another movement type", 64, 64, true, 5, 4, 3, 30, 30, 50},
        {"size 2 another movement type", 64, 64, true, 6, 2, 7, 10, 50, 50},
        {"size 2 at the top left corner", 64, 64, true, 7, 2, 0, 0, 0, 30},
        // Cells on the first row or column take no step along it nor across the other axis.
        {"size 1 on the left column", 24, 24, false, 0, 1, 0, 0, 10, 6},
        {"size 2 on the top row", 24, 24, false, 0, 2, 0, 10, 0, 6},
        {"size 4 on the left column of mixed terrain", 64, 64, true, 14, 4, 0, 0, 30, 30},
        {"size 4 at the bottom right edge", 64, 64, true, 8, 4, 0, 60, 60, 30},
        {"size 4 one short of the bottom right edge", 64, 64, true, 9, 4, 0, 59, 59, 30},
        {"size 2 on a narrow map", 5, 40, true, 10, 2, 0, 1, 20, 40},
        {"size 1 on the widest map", 256, 256, true, 11, 1, 0, 128, 128, 120},
        {"size 4 on the widest map", 256, 256, true, 12, 4, 0, 200, 40, 120},
        {"size 1 on open ground overflowing the ring", 256, 256, false, 0, 1, 0, 128, 128, 2000},
        // 13612 entries in all: the queue's buffer moves while its last layer, which adds
        // nothing, is expanded.
        {"size 1 on open ground, the queue moving at the end", 256, 256, false, 0, 1, 0, 128, 128,
         82},
        {"size 2 mixed terrain overflowing the ring", 200, 150, true, 13, 2, 0, 100, 75, 2000},
        {"size 8 clamps of a damaged record", 64, 64, false, 0, 8, 0, 20, 20, 6},
    };
    // Terrain costs are looked up a vector at a time where the processor allows: each level.
    const plat::VectorLevel supported = plat::vector_level_supported();
    for (int level = 0; level <= static_cast<int>(supported); ++level) {
        SCOPED_TRACE(plat::vector_level_name(plat::set_vector_level(plat::VectorLevel(level))));
        for (const Case& c : cases) {
            use_map(c.w, c.h, c.terrain);
            if (c.terrain) mixed_terrain(c.w, c.h, c.terrain_seed);
            UnitRecord& u = unit(0, c.x, c.y, c.size);
            u.category = static_cast<uint8_t>(c.category);
            const int points = std::min(c.size * c.size * c.steps + 1, 0x7FFF);
            MAP_RangeCostsForget();
            expect_same_fill(c.name, 0, c.x, c.y, static_cast<uint16_t>(points));
        }
    }
    plat::set_vector_level(supported);
}

// An expansion from a ring already almost full: cells that find no room stay as they were, in
// the same order as the plain fill leaves them.
TEST_F(RangeReferenceTest, FullRingMatchesTheReference) {
    for (int size : {1, 2, 4}) {
        for (int queued : {1, 1500, CELL_QUEUE_SIZE - 1}) {
            use_map(200, 200, true);
            mixed_terrain(200, 200, static_cast<uint32_t>(40 + size));
            unit(0, 100, 100, size);
            expect_same_fill(
                ("size " + std::to_string(size) + " queued " + std::to_string(queued)).c_str(), 0,
                3, 5, static_cast<uint16_t>(size * size * 40 + 60), queued);
        }
        use_map(200, 200, false);
        unit(0, 100, 100, size);
        expect_same_fill("open ground", 0, 3, 5, static_cast<uint16_t>(size * size * 40 + 60),
                         1500);
    }
}

// Two fills in a row on different terrain: nothing of the first may carry into the second.
TEST_F(RangeReferenceTest, SecondFillSeesTheNewTerrain) {
    use_map(64, 64, true);
    mixed_terrain(64, 64, 21);
    unit(0, 30, 30, 4);
    expect_same_fill("first", 0, 30, 30, 16 * 30 + 1);
    mixed_terrain(64, 64, 22);
    expect_same_fill("new terrain", 0, 30, 30, 16 * 30 + 1);
    uint16_t saved[MOVE_TYPES][TERRAIN_KINDS];
    std::memcpy(saved, move_cost_table, sizeof saved);
    move_cost_table[category_move_type_of(0)][0] = 3;
    expect_same_fill("new costs", 0, 30, 30, 16 * 30 + 1);
    std::memcpy(move_cost_table, saved, sizeof saved);
    unit(0, 30, 30, 2);
    expect_same_fill("new size", 0, 30, 30, 4 * 30 + 1);
    use_map(40, 64, true);
    mixed_terrain(40, 64, 23);
    expect_same_fill("new width", 0, 30, 30, 4 * 30 + 1);
}

// Entry costs at the limits of 16-bit points: the largest passable cost, sums of a footprint
// just below, at and above the most points a cell holds, and free terrain, which lets a fill
// spread as far as the map goes.
TEST_F(RangeReferenceTest, CostsAtTheLimitsMatchTheReference) {
    struct Case {
        const char* name;
        int size;
        uint16_t plain_cost;  // entry cost of plain ground
        uint16_t points;
    };
    const Case cases[] = {
        {"largest passable cost, one step", 1, MOVE_IMPASSABLE - 1, 0x7FFF},
        {"largest passable cost, one point short", 1, MOVE_IMPASSABLE - 1, 0x7FFE},
        {"footprint sum one below the most points", 2, 8191, 0x7FFF},  // 4 * 8191 = 0x7FFC
        {"footprint sum at the most points", 2, 8192, 0x7FFF},         // 0x8000
        {"footprint sum past 16 bits", 2, 16384, 0x7FFF},
        {"size 4 footprint sum past 16 bits", 4, 4096, 0x7FFF},
        {"free ground", 1, 0, 7},
        {"free ground size 2", 2, 0, 9},
        {"most points on cheap ground", 1, 1, 0x7FFF},
        {"most points size 3", 3, 1, 0x7FFF},
    };
    for (const Case& c : cases) {
        use_map(40, 40, true);
        mixed_terrain(40, 40, 31);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (terrain_map[y * 40 + x] == FOREST) set_terrain(x, y, 0);
        UnitRecord& u = unit(0, 20, 20, c.size);
        move_cost_table[category_move_type_of(u.category)][0] = c.plain_cost;
        expect_same_fill(c.name, 0, 20, 20, c.points);
    }
}

// The fill touches only the cells its points can pay for; whatever an earlier fill left in the
// cells around them must not show. The first fill, on free ground, is walled in and leaves
// nothing reached and nothing to pay all over the map.
TEST_F(RangeReferenceTest, FillAfterAWalledInFillOnFreeGround) {
    for (int size : {1, 2}) {
        for (uint16_t points : {1, 2, 3, 4, 9}) {
            use_map(48, 48, true);
            UnitRecord& u = unit(0, 5, 5, size);
            const int type = category_move_type_of(u.category);
            move_cost_table[type][0] = 0;
            for (int i = 3; i <= 8; ++i) {
                set_terrain(i, 3, WALL);
                set_terrain(i, 8, WALL);
                set_terrain(3, i, WALL);
                set_terrain(8, i, WALL);
            }
            expect_same_fill("walled in on free ground", 0, 5, 5, 50);
            move_cost_table[type][0] = 1;
            // From the same cell with more points each time: one step more to pay for each.
            for (int more = 1; more <= 4; ++more)
                expect_same_fill(("growing, steps " + std::to_string(more)).c_str(), 0, 30, 30,
                                 static_cast<uint16_t>(size * size * more + 1));
            const uint16_t seed = static_cast<uint16_t>(size * size * points + 1);
            expect_same_fill(("plain ground, steps " + std::to_string(points)).c_str(), 0, 30, 30,
                             seed);
            expect_same_fill("at the right edge", 0, 47 - size, 30, seed);
            expect_same_fill("at the bottom edge", 0, 30, 47 - size, seed);
        }
    }
}

// Footprint costs kept from one fill to the next must follow any change of a terrain byte,
// down to the last row and column of the map and the first ones.
TEST_F(RangeReferenceTest, RepeatedFillFollowsEachTerrainChange) {
    const int w = 24, h = 20;
    const struct {
        int x, y;
    } changes[] = {{0, 0},         {w - 1, 0},  {0, h - 1},  {w - 1, h - 1},
                   {w - 2, h - 2}, {w - 1, 10}, {12, h - 1}, {1, 1}};
    for (int size : {1, 2, 3}) {
        use_map(w, h, true);
        mixed_terrain(w, h, 51);
        unit(0, 11, 9, size);
        const uint16_t seed = static_cast<uint16_t>(size * size * 40 + 1);
        expect_same_fill("first", 0, 11, 9, seed);
        for (const auto& c : changes) {
            const uint8_t was = terrain_map[c.y * w + c.x];
            for (uint8_t kind : {uint8_t{0}, FOREST, WALL, uint8_t{0}}) {
                if (kind == was) continue;
                set_terrain(c.x, c.y, kind);
                expect_same_fill(("change at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                                  " size " + std::to_string(size))
                                     .c_str(),
                                 0, 11, 9, seed);
            }
        }
        // The same terrain under another map height: the costs near the new bottom row differ.
        map_height = static_cast<uint16_t>(h - 1);
        expect_same_fill("shorter map", 0, 11, 9, seed);
    }
}

// Footprint costs are kept for several units at once. On plain ground with a column of forest,
// each case fills unit 0, then unit 1 (of
// another movement type and size, so unit 0's costs are kept but not the last used), changes
// what unit 0's costs depend on, and fills unit 0 again: the fill must show the change.
TEST_F(RangeReferenceTest, KeptCostsFollowEveryChangeOfWhatTheyCameFrom) {
    constexpr int W = 48, H = 48;
    uint8_t* const other_map = work_span(maptest::TERRAIN_OFFSET + W * H, W * H).data();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a terrain byte next to the unit", [&] { set_terrain(22, 20, WALL); }},
        {"a terrain byte at the reach's last column",
         [&] {
             for (int y = 0; y < H; ++y) set_terrain(28, y, WALL);
         }},
        {"a terrain byte under the footprint's last row",
         [&] {
             for (int x = 0; x < W; ++x) set_terrain(x, 22, WALL);
         }},
        {"another map of the same size elsewhere",
         [&] {
             terrain_map = std::span<uint8_t>(other_map, W * H);
             std::memset(other_map, FOREST, W * H);
         }},
        {"the terrain map dropped", [&] { terrain_map = {}; }},
        {"the same bytes read at another width", [&] { map_width = W - 1; }},
        {"a lower map", [&] { map_height = 23; }},
        {"another movement type", [&] { unit_table[0].category = 7; }},
        {"the alternative movement",
         [&] {
             unit_table[0].category = 21;
             unit_table[0].abilities |= UNIT_AB_ALT_MOVE;
         }},
        {"another size", [&] { unit_table[0].leader_size = 3; }},
        {"another cost of plain ground",
         [&] { move_cost_table[category_move_type_of(unit_table[0].category)][0] = 2; }},
        {"units standing in the way (the fill passes them)",
         [&] {
             unit(2, 22, 20, 2, 2);
             unit(3, 18, 21, 2, 1);
             UNIT_MapOccupyInit(0, 0);
         }},
        {"costs of more units than are kept",
         [&] {
             for (int size = 1; size <= 4; ++size)
                 for (int category : {0, 3, 7}) {
                     unit(4, 10, 10, size).category = static_cast<uint8_t>(category);
                     MAP_RangeSeed(4, 0, 10, 10, static_cast<uint16_t>(size * size * 10 + 1));
                 }
             set_terrain(23, 21, WALL);
         }},
    };
    uint16_t costs[MOVE_TYPES][TERRAIN_KINDS];
    std::memcpy(costs, move_cost_table, sizeof costs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memcpy(move_cost_table, costs, sizeof costs);
        use_map(W, H, true);
        for (int y = 0; y < H; ++y) set_terrain(17, y, FOREST);
        unit(0, 20, 20, 2);
        unit(1, 20, 20, 4).category = 3;
        expect_same_fill("unit 0", 0, 20, 20, 4 * 8 + 1);
        expect_same_fill("unit 1", 1, 20, 20, 16 * 8 + 1);
        c.change();
        const int size = unit_table[0].leader_size;
        expect_same_fill("unit 0 after the change", 0, 20, 20,
                         static_cast<uint16_t>(size * size * 8 + 1));
        int reached = 0;
        for (int i = 0; i < W * H; ++i) reached += (range_grid[i] & RANGE_POINTS) != 0;
        EXPECT_GT(reached, 20) << "the case must leave a fill that shows a change";
    }
}

// On a map four cells across a fill from one end grows its reach only toward the other: costs
// kept from the fill before must cover the new row or column too. Free ground first leaves
// nothing to pay in every cell.
TEST_F(RangeReferenceTest, GrowingFillAlongANarrowMap) {
    struct Case {
        const char* name;
        int w, h;
        int boxed_x, boxed_y;  // a unit walled in on free ground
        int x, y;              // the growing fill; size s starts from x - (s - 1) or y - (s - 1)
        bool shift_x, shift_y;
    };
    const Case cases[] = {
        {"to the right", 48, 4, 24, 1, 1, 1, false, false},
        {"to the left", 48, 4, 24, 1, 46, 1, true, false},
        {"down", 4, 48, 1, 24, 1, 1, false, false},
        {"up", 4, 48, 1, 24, 1, 46, false, true},
    };
    for (const Case& c : cases) {
        for (int size : {1, 2}) {
            SCOPED_TRACE(c.name);
            use_map(c.w, c.h, true);
            const int x = c.x - (c.shift_x ? size - 1 : 0), y = c.y - (c.shift_y ? size - 1 : 0);
            UnitRecord& u = unit(0, x, y, size);
            const int type = category_move_type_of(u.category);
            move_cost_table[type][0] = 0;
            set_terrain(c.boxed_x - 1, c.boxed_y, WALL);
            set_terrain(c.boxed_x + 1, c.boxed_y, WALL);
            set_terrain(c.boxed_x, c.boxed_y - 1, WALL);
            set_terrain(c.boxed_x, c.boxed_y + 1, WALL);
            expect_same_fill("boxed in on free ground", 0, c.boxed_x, c.boxed_y, 50);
            move_cost_table[type][0] = 1;
            for (int steps = 1; steps <= 8; ++steps)
                expect_same_fill(("steps " + std::to_string(steps)).c_str(), 0, x, y,
                                 static_cast<uint16_t>(size * size * steps + 1));
        }
    }
}

// Ground built of runs of one and two kinds, and of two kinds with a third at each place of a
// run of sixteen cells: every cost must come out as the plain fill sees it, whichever kind leads
// a run and wherever the odd one stands.
TEST_F(RangeReferenceTest, PatternedGroundMatchesTheReference) {
    struct Case {
        const char* name;
        uint8_t (*kind)(int x, int y);
    };
    const Case cases[] = {
        {"forest only", [](int, int) { return FOREST; }},
        {"forest and plain in diagonal stripes",
         [](int x, int y) { return (x + y) % 5 == 0 ? FOREST : uint8_t{0}; }},
        {"plain leading, forest behind",
         [](int x, int y) { return x % 16 < y % 17 ? uint8_t{0} : FOREST; }},
        {"forest and plain with a wall at each place of a run",
         [](int x, int y) {
             if (x % 16 == y % 16 && y % 3 != 0) return WALL;
             return (x / 3 + y) % 2 ? FOREST : uint8_t{0};
         }},
        {"a kind outside the tables among plain",
         [](int x, int y) { return x % 16 == y % 16 ? uint8_t{200} : uint8_t{0}; }},
        {"a third kind at each place of a run",
         [](int x, int y) {
             if (x % 16 == (y / 2) % 16) return static_cast<uint8_t>(1 + y % 2);
             return x % 7 == 0 ? FOREST : uint8_t{0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int w : {64, 256}) {
            const int h = 64;
            use_map(w, h, true);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) set_terrain(x, y, c.kind(x, y));
            for (int size : {1, 2, 4}) {
                unit(0, w / 2, h / 2, size);
                expect_same_fill(
                    ("size " + std::to_string(size) + " width " + std::to_string(w)).c_str(), 0,
                    w / 2 - 1, h / 2 + 1, static_cast<uint16_t>(size * size * 40 + 1));
            }
        }
    }
}

// The terrain bytes are read in runs of sixteen; no run may reach past a row's last cell, and on
// the last row past the map. The terrain lies in a buffer of exactly the map's size, on maps whose
// rows end at every place of a run.
TEST_F(RangeReferenceTest, TerrainIsNotReadPastTheMapsEnd) {
    for (int w = 16; w <= 48; ++w) {
        SCOPED_TRACE(w);
        const int h = 12;
        use_map(w, h, true);
        mixed_terrain(w, h, static_cast<uint32_t>(w));
        for (int x = 0; x < w; ++x) set_terrain(x, h - 1, static_cast<uint8_t>(x % 3 ? 0 : FOREST));
        std::vector<uint8_t> exact(terrain_map.begin(), terrain_map.end());
        terrain_map = std::span<uint8_t>(exact);
        for (int size : {1, 2}) {
            unit(0, w - size, h - size, size);
            expect_same_fill(("size " + std::to_string(size)).c_str(), 0, w - size, h - size,
                             static_cast<uint16_t>(size * size * 2 * (w + h)));
        }
        terrain_map = {};
    }
}

namespace {

// The path buffer holds CELL_QUEUE_SIZE entries. A straight walk of five steps from (7, 10) to
// the unit at (2, 10), where every cell left costs 307 and the target c: 1 + c + 4 x 307
// entries, exactly the buffer for c = 307; one more entry (c = 308) is refused with the buffer
// full and nothing written past it.
TEST_F(RouteTest, PathFillsThePathBufferExactlyOrIsRefused) {
    for (uint16_t target_cost : {307, 308}) {
        SCOPED_TRACE(target_cost);
        use_map(24, 24, true);
        MAP_CostGridClear(0);
        UnitRecord& u = unit(0, 2, 10, 1);
        const int type = category_move_type_of(u.category);
        move_cost_table[type][0] = 307;
        move_cost_table[type][1] = target_cost;
        set_terrain(7, 10, 1);
        range_fill_size = 1;
        MAP_RangeSeed(0, 0, 2, 10, 0x7FFF);
        ASSERT_EQ(MAP_RouteMark(2, 10, 7, 10, 0), 0);
        const bool fits = target_cost == 307;
        EXPECT_EQ(MAP_PathWalk(2, 10, 7, 10, 0), fits ? 0 : 1);
        ASSERT_EQ(path_length, CELL_QUEUE_SIZE);
        EXPECT_EQ(cell_queue[0].x, 7);
        for (int i = 1; i < CELL_QUEUE_SIZE; ++i) {
            const int left = i <= target_cost ? 0 : 1 + (i - 1 - target_cost) / 307;
            ASSERT_EQ(cell_queue[i].x, 6 - left) << i;
            ASSERT_EQ(cell_queue[i].y, 10) << i;
        }
        if (fits) {
            EXPECT_EQ(cell_queue[CELL_QUEUE_SIZE - 1].x, 2);
        }
    }
}

// On a hand-made grid (size 2, every cell costs 1, so a footprint costs 4): the route marks a
// neighbour holding the target's points + 4, but never one to the right whose footprint reaches
// past the right edge (below, the neighbour's row only has to be on the map), and a target whose
// own footprint reaches past either edge marks nothing more.
TEST_F(RouteTest, RouteMarksNoFootprintPastTheMapEdge) {
    struct Case {
        const char* name;
        int tx, ty;                             // target, 5 points
        std::vector<std::pair<int, int>> nine;  // cells holding 9 points
        std::vector<std::pair<int, int>> want;  // marked besides the target
    } cases[] = {
        {"last column that fits", 22, 10, {{21, 10}, {23, 10}}, {{21, 10}}},
        {"last row that fits", 10, 22, {{10, 21}, {10, 23}}, {{10, 21}, {10, 23}}},
        {"target past the right edge", 23, 10, {{22, 10}}, {}},
        {"target past the bottom edge", 10, 23, {{10, 22}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MAP_CostGridClear(0);
        unit(0, 2, 2, 2);
        range_fill_size = 2;
        set_range(c.ty * 24 + c.tx, 5);
        for (auto [x, y] : c.nine) set_range(y * 24 + x, 9);
        ASSERT_EQ(MAP_RouteMark(2, 2, static_cast<uint8_t>(c.tx), static_cast<uint8_t>(c.ty), 0),
                  0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                bool want = x == c.tx && y == c.ty;
                for (auto [wx, wy] : c.want) want = want || (x == wx && y == wy);
                EXPECT_EQ((range_grid[y * 24 + x] & RANGE_MARK) != 0, want) << x << "," << y;
            }
    }
    range_fill_size = 1;
}

// On the largest map a block reached on the last row or column is outlined up to the map's
// edge and no further.
TEST_F(OutlineTest, BlocksOnTheLastRowAndColumnOfTheLargestMap) {
    struct Case {
        int x, y;
        std::vector<std::array<int, 3>> want;  // x, y, kind
    } cases[] = {
        {100, MAP_DIM_MAX - 1, {{100, MAP_DIM_MAX - 1, 2}, {101, MAP_DIM_MAX - 1, 8}}},
        {MAP_DIM_MAX - 1, 100, {{MAP_DIM_MAX - 1, 100, 4}, {MAP_DIM_MAX - 1, 101, 1}}},
        {MAP_DIM_MAX - 1, MAP_DIM_MAX - 1, {}},  // a lone cell has no neighbour to outline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        use_map(MAP_DIM_MAX, MAP_DIM_MAX, false);
        MAP_CostGridClear(0);
        set_range(c.y * MAP_DIM_MAX + c.x, 1);
        range_fill_size = 2;
        MAP_RangeOutlineBuild(c.x - 4, c.y - 4, 12, 12);
        ASSERT_EQ(range_cells.count, static_cast<int>(c.want.size()));
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(range_cells.x[i], c.want[i][0]);
            EXPECT_EQ(range_cells.y[i], c.want[i][1]);
            EXPECT_EQ(range_cells.kind[i], c.want[i][2]);
        }
    }
    range_fill_size = 1;
    use_map(24, 24, false);
}

}  // namespace

namespace {

// A seed off the map fills nothing and reports the unit boxed in; a target off the map gives a
// path of the target alone and reports no route.
TEST_F(RouteTest, SeedOrTargetOffTheMap) {
    unit(0, 5, 5, 1);
    range_fill_size = 1;
    EXPECT_EQ(MAP_RangeSeed(0, 0, 24, 5, 10), 1);
    EXPECT_EQ(MAP_RangeSeed(0, 0, 5, 24, 10), 1);
    for (int c = 0; c < 24 * 24; ++c) EXPECT_EQ(range_grid[c], 0) << c;
    MAP_RangeSeed(0, 0, 5, 5, 10);
    EXPECT_EQ(MAP_PathWalk(5, 5, 30, 5, 0), 1);
    EXPECT_EQ(path_length, 1);
    EXPECT_EQ(MAP_PathWalk(5, 5, 5, 24, 0), 1);
    EXPECT_EQ(path_length, 1);
}

// Only marked cells are usable: the line's left step from (8, 8) finds the right points in
// (7, 8) but no mark, so the walk takes the marked cell above instead.
TEST_F(RouteTest, UnmarkedCellIsNotUsable) {
    MAP_CostGridClear(0);
    unit(0, 4, 8, 1);
    range_fill_size = 1;
    set_range(8 * 24 + 8, RANGE_MARK | 5);
    set_range(8 * 24 + 7, 6);
    set_range(7 * 24 + 8, RANGE_MARK | 6);
    MAP_PathWalk(4, 8, 8, 8, 0);
    ASSERT_GE(path_length, 2);
    EXPECT_EQ(cell_queue[1].x, 8);
    EXPECT_EQ(cell_queue[1].y, 7);
}

}  // namespace
