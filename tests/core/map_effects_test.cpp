/*
 * Checks the functions that change the map during an event: the cell writers, the spreading
 * terrain with its border objects, and the marker sprite. Tests build a small map image in
 * map_entry, call the function and read back terrain_map, range_grid and the two cell planes. The
 * spread works in stages that share state: it leaves its strengths in range_grid, writes terrain
 * and cells from them, strikes the units standing there and then places objects from the collected
 * templates. The marker keeps its progress in a scenario byte, so its calls depend on the ones
 * before.
 */
#include "core/map_effects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "globals_snapshot.h"
#include "map/map_stage.h"
#include "map/move_range.h"
#include "map/scripted_moves.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "range_grid_cells.h"

namespace {

constexpr int W = 30;
constexpr int H = 20;
constexpr uint8_t WALL = 9;
// Offsets into map_entry, spaced so that the regions do not overlap. A plane takes 2 x 30 x 20 =
// 1200 bytes, well below the 0x1000 between CELLS and FURTHER. The animations leave room for 16
// objects of 0x20 bytes before SPRITES begins, so object() must stay below index 16.
constexpr uint32_t CELLS = 0x1000;
constexpr uint32_t FURTHER = 0x2000;
constexpr uint32_t OBJECT_LIST = 0x100;
constexpr uint32_t OBJECTS = 0x200;
constexpr uint32_t ANIMS = 0x800;
constexpr uint32_t SPRITES = 0xA00;

// Sets up a 30 x 20 map in scenario 8 on turn 2, the first turn on which the terrain spreads. Both
// planes hold recognisable values, and the sprite cache has a picture ready for each sprite id
// that object() uses.
class MapEffects : public maptest::MapStageFixture {
protected:
    void SetUp() override {
        MapStageFixture::SetUp();
        saved_.keep(scenario_number);
        saved_.keep(turn_number);
        saved_.keep(range_refresh_delay);
        saved_.keep(map_cells);
        saved_.keep(map_number);
        maptest::use_map(W, H, true);
        UNIT_MapOccupyInit(0, 0);
        MAP_CostGridClear(0);
        map_cells = map_entry.subspan(CELLS, 2 * W * H);
        be32at(0x0C, 0x200000 + FURTHER);  // the further plane, as a console address
        // The writers store 0, so any other value shows an untouched cell. Two different values
        // also show which of the planes was written.
        for (int i = 0; i < W * H; ++i) {
            be16at(CELLS + 2 * i, 0x1234);
            be16at(FURTHER + 2 * i, 0x5678);
        }
        range_refresh_delay = 0;
        scenario_number = 8;
        turn_number = 2;
        spread_object_count = 0;
        spread_template_count = 0;
        map_sprite_cache_reset();
        // The cached ids are 1 to 4, the same range as the 1 + i % 4 in object(), so drawing finds
        // its picture without loading one.
        for (int i = 0; i < 4; ++i) {
            pic_create(&map_sprite_cache.pictures[i], 16, 8);
            map_sprite_cache.ids[i] = static_cast<uint16_t>(i + 1);
        }
        map_sprite_cache.count = 4;
    }
    void TearDown() override {
        spread_object_count = 0;
        spread_template_count = 0;
        map_sprite_cache_reset();
        saved_.restore();
        MapStageFixture::TearDown();
    }

    static uint8_t terrain(int x, int y) { return terrain_map[y * W + x]; }
    static uint16_t strength(int x, int y) { return range_grid[y * W + x]; }
    // Cells are stored high byte first, whatever the byte order of the host. The index uses W, so
    // this and the two helpers above do not fit a map of another width.
    static uint16_t cell16(uint32_t base, int x, int y) {
        const std::size_t at = base + 2 * std::size_t(y * W + x);
        return static_cast<uint16_t>(map_entry[at] << 8 | map_entry[at + 1]);
    }
    // The map asks for objects: a sprite layer and the first object layer's priority.
    void objects_on() {
        be32at(0x08, 1);
        u8at(0x1f, 2);
        be32at(0x18, OBJECT_LIST);
    }
    // Object i of a kind with one part whose two frames show sprite id 1 + (i % 4) of w x h
    // pixels (w a multiple of 8) for `duration` frames each.
    void object(int i, uint8_t kind, int w = 16, int h = 8, uint8_t duration = 2,
                int16_t part_x = 0) {
        // The count at the head of the list grows to the highest index used plus one, so objects
        // may be added in any order and written twice. Skipped indexes would be counted without
        // having a record.
        be16at(OBJECT_LIST, static_cast<uint16_t>(std::max(i + 1, int(read16(OBJECT_LIST)))));
        const uint32_t o = OBJECTS + 0x40 * i;
        be16at(OBJECT_LIST + 2 + 2 * i, static_cast<uint16_t>(o));
        be16at(o, 1);
        u8at(o + 2, kind);
        be16at(o + 12, static_cast<uint16_t>(part_x));
        be16at(o + 22, static_cast<uint16_t>(ANIMS + 0x20 * i));
        const uint32_t a = ANIMS + 0x20 * i;
        be16at(a, 2);
        // Each frame takes four bytes from a + 2 on: the duration, a byte of 1 and the sprite's
        // offset. Both frames name the same sprite, so the animation changes the frame number but
        // not the picture.
        for (int f = 0; f < 2; ++f) {
            u8at(a + 2 + 4 * f, duration);
            u8at(a + 3 + 4 * f, 1);
            be16at(a + 4 + 4 * f, static_cast<uint16_t>(SPRITES + 0x20 * i));
        }
        const uint32_t s = SPRITES + 0x20 * i;
        be16at(s, static_cast<uint16_t>(1 + i % 4));
        // The size is packed as width in cells, then height in pixels: 16 x 8 becomes 0x0208.
        be16at(s + 4, static_cast<uint16_t>((w / 8) << 8 | h));
    }
    static uint16_t read16(uint32_t off) {
        return static_cast<uint16_t>(map_entry[off] << 8 | map_entry[off + 1]);
    }

    testsupport::GlobalsSnapshot saved_;
};

// A cell is written when x and y are at least 3 and inside the map. The border is kept on the low
// sides only: column 29 and row 19 are still written.
TEST_F(MapEffects, CellWritersKeepOffTheBorderAndTheMapEdge) {
    struct Case {
        int x, y;
        bool written;
    };
    const Case cases[] = {{2, 5, false},  {3, 5, true}, {W - 1, 5, true},   {W, 5, false},
                          {5, 2, false},  {5, 3, true}, {5, H - 1, true},   {5, H, false},
                          {-1, 5, false}, {3, 3, true}, {W + 300, 5, false}};
    for (const Case& k : cases) {
        const int x = k.x, y = k.y;
        EVT_TerrainSet(x, y, 27);
        EVT_PlaneCellClear(x, y, 0);
        EVT_PlaneCellClear(x, y, 1);
        // Cells outside the map cannot be read back through the flat index: (30, 5) would give
        // entry 180, which is cell (0, 6).
        if (x >= 0 && x < W && y >= 0 && y < H) {
            EXPECT_EQ(terrain(x, y), k.written ? 27 : 0) << x << "," << y;
            EXPECT_EQ(cell16(CELLS, x, y), k.written ? 0 : 0x1234) << x << "," << y;
            EXPECT_EQ(cell16(FURTHER, x, y), k.written ? 0 : 0x5678) << x << "," << y;
        }
    }
    // Nothing beyond the cells written: the neighbours keep their bytes.
    EXPECT_EQ(cell16(CELLS, 4, 5), 0x1234);
    EXPECT_EQ(cell16(FURTHER, 3, 4), 0x5678);
    // Planes past 1 are not cell maps this writer knows.
    EVT_PlaneCellClear(6, 6, 2);
    EXPECT_EQ(cell16(CELLS, 6, 6), 0x1234);
    EXPECT_EQ(cell16(FURTHER, 6, 6), 0x5678);
}

TEST_F(MapEffects, APlaneClearAsksForTheMapPictureOnlyWhenNoRefreshIsDue) {
    const struct { int8_t before, after; } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto& k : cases) {
        range_refresh_delay = k.before;
        EVT_PlaneCellClear(5, 5, 0);
        EXPECT_EQ(range_refresh_delay, k.after) << int{k.before};
    }
    range_refresh_delay = 0;
    // Column 2 lies in the border, so the call changes no cell and must not ask for a new picture
    // either.
    EVT_PlaneCellClear(2, 5, 0);
    EXPECT_EQ(range_refresh_delay, 0);
}

TEST_F(MapEffects, WithoutATerrainMapTheWritersAndTheSpreadDoNothing) {
    terrain_map = {};
    EVT_TerrainSet(5, 5, 27);
    // On turn 5 the spread would run if there were a terrain map. The 77 in the range grid would
    // then be overwritten, so its survival shows that the function left before touching the grid.
    turn_number = 5;
    testsupport::set_range(5 * W + 5, 77);
    EVT_TerrainSpread(1);
    EXPECT_EQ(range_grid[5 * W + 5], 77);
    EXPECT_EQ(cell16(CELLS, 5, 5), 0x1234);
}

TEST_F(MapEffects, TheSecondTurnFloodsFiveColumnsOnlyFromTheSpreadAction) {
    EVT_TerrainSpread(0);
    EXPECT_EQ(terrain(3, 5), 0);
    EXPECT_EQ(strength(3, 5), 0);
    EVT_TerrainSpread(1);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Rows 3 to 16 and columns 3 to 7 are flooded. The strength starts at 6 in column 3
            // and loses one per column, which leaves 2 in column 7.
            const bool in = y >= 3 && y <= H - 4 && x >= 3 && x <= 7;
            EXPECT_EQ(terrain(x, y), in ? 27 : 0) << x << "," << y;
            EXPECT_EQ(cell16(CELLS, x, y), in ? 0 : 0x1234) << x << "," << y;
            EXPECT_EQ(strength(x, y), in ? 6 - (x - 3) : 0) << x << "," << y;
        }
    }
}

TEST_F(MapEffects, TheSpreadRunsOnlyInScenarioEightFromTheSecondTurn) {
    const struct {
        uint8_t scenario, turn, step;
        bool floods;
    } cases[] = {{8, 1, 1, false}, {8, 0, 1, false}, {7, 4, 1, false}, {9, 4, 1, false},
                 {8, 2, 0, false}, {8, 2, 1, true},  {8, 3, 0, true}};
    for (const auto& k : cases) {
        // Both maps are cleared for each row, because a flood from an earlier row would leave 27
        // in the cell that is checked.
        std::fill(terrain_map.begin(), terrain_map.end(), 0);
        MAP_CostGridClear(0);
        // The rows show two conditions on top of the scenario: turn 2 floods only with step 1,
        // while turn 3 floods with step 0 as well.
        scenario_number = k.scenario;
        turn_number = k.turn;
        EVT_TerrainSpread(k.step);
        EXPECT_EQ(terrain(3, 5), k.floods ? 27 : 0)
            << int{k.scenario} << " " << int{k.turn} << " " << int{k.step};
    }
}

TEST_F(MapEffects, ARowWalledAtColumnThreeIsFloodedFromAboveAndBelow) {
    terrain_map[6 * W + 3] = WALL;
    turn_number = 3;  // reach: columns 3..10, strength 9 at column 3
    EVT_TerrainSpread(0);
    EXPECT_EQ(terrain(3, 6), WALL);
    EXPECT_EQ(strength(3, 6), 0);
    // Column 4 of row 6 comes from row 5 by the downward pass: 8 - 1.
    EXPECT_EQ(terrain(4, 6), 27);
    EXPECT_EQ(strength(4, 6), 7);
    // The wall does not shorten the reach: row 6 is flooded up to column 10 like its neighbours,
    // and column 11 stays dry.
    EXPECT_EQ(terrain(10, 6), 27);
    EXPECT_EQ(terrain(11, 6), 0);
    // The rows under the wall keep their own strength from column 3.
    EXPECT_EQ(strength(3, 7), 9);
}

TEST_F(MapEffects, ALateTurnOnANarrowMapLeavesTheRightBorderUntouched) {
    // The reach grows with the turn and would by now go far past the 30 columns. It has to be cut
    // off at column 26, or the flood would run over the edge into the next row.
    turn_number = 40;
    EVT_TerrainSpread(0);
    for (int y = 3; y <= H - 4; ++y) {
        EXPECT_EQ(terrain(W - 4, y), 27) << y;
        for (int x = W - 3; x < W; ++x) {
            EXPECT_EQ(terrain(x, y), 0) << x << "," << y;
            EXPECT_EQ(strength(x, y), 0) << x << "," << y;
        }
    }
}

// The members of a unit are struck one by one by their own cells, index 0 being the leader. Only
// the leader's death changes defeater, to -2; a lost soldier leaves the 4 in place.
TEST_F(MapEffects, MembersStandingInTheFloodAreKilledAndALeaderIsMarked) {
    UnitRecord& in = unit(0, 5, 8, 1, 1);
    in.soldier_size = 1;
    in.soldier_count = 1;
    in.alive_mask = 0x01;
    in.hp[1] = 10;
    in.cell_x[1] = 9;  // beyond column 7: not reached
    in.cell_y[1] = 8;
    in.defeater = 4;
    UnitRecord& soldier_in = unit(1, 12, 9, 1, 2);
    // The mirror image of the first unit: the leader stands dry in column 12 while the soldier in
    // column 6 is reached.
    soldier_in.soldier_size = 1;
    soldier_in.soldier_count = 1;
    soldier_in.alive_mask = 0x01;
    soldier_in.hp[1] = 10;
    soldier_in.cell_x[1] = 6;
    soldier_in.cell_y[1] = 9;
    soldier_in.defeater = 4;
    UnitRecord& border = unit(2, 3, 2, 1, 2);  // row 2 is the border: never flooded
    border.defeater = 4;
    // The occupancy map is built after the soldiers have been given their cells, so that it knows
    // where they stand.
    UNIT_MapOccupyInit(2, 0);
    EVT_TerrainSpread(1);
    EXPECT_EQ(in.hp[0], 0);
    EXPECT_EQ(in.defeater, -2);
    EXPECT_EQ(in.hp[1], 10);
    EXPECT_EQ(soldier_in.hp[0], 10);
    EXPECT_EQ(soldier_in.hp[1], 0);
    EXPECT_EQ(soldier_in.defeater, 4);
    EXPECT_EQ(border.hp[0], 10);
    EXPECT_EQ(border.defeater, 4);
}

TEST_F(MapEffects, AtMostFiveTemplatesAreCollectedFromTheObjectsOfKindTwo) {
    objects_on();
    // Six objects are of kind 2, at indexes 1, 3, 4, 6, 7 and 8. The first five are taken in list
    // order and index 8 is left out; index 3, for example, has its record at OBJECTS + 0xC0.
    const uint8_t kinds[] = {0, 2, 1, 2, 2, 4, 2, 2, 2};
    for (int i = 0; i < 9; ++i) object(i, kinds[i]);
    EVT_MapObjCollect();
    ASSERT_EQ(spread_template_count, SPREAD_TEMPLATES_MAX);
    const uint32_t expected[] = {OBJECTS + 0x40, OBJECTS + 0xC0, OBJECTS + 0x100, OBJECTS + 0x180,
                                 OBJECTS + 0x1C0};
    for (int t = 0; t < SPREAD_TEMPLATES_MAX; ++t)
        EXPECT_EQ(spread_templates[t].record, expected[t]);
    // A map that asks for no objects has none.
    u8at(0x1f, 0);
    EVT_MapObjCollect();
    EXPECT_EQ(spread_template_count, 0);
}

TEST_F(MapEffects, BorderObjectsLineTheFloodWithTheirTemplates) {
    objects_on();
    for (int i = 0; i < 4; ++i) object(i, 2, 16, 8);
    // Columns 3..7 of rows 3..16 are flooded; of the cells the placement looks at (rows 4..15,
    // columns from 4) only those of column 7 have a border, on their right.
    EVT_TerrainSpread(1);
    ASSERT_EQ(spread_object_count, 12);
    for (int k = 0; k < 12; ++k) {
        const int y = 4 + k;
        const SpreadObject& o = spread_objects[k];
        // Row parity picks between two looks: even rows take template 2 and odd rows template 3.
        EXPECT_EQ(o.template_number, (y & 1) + 2) << y;
        EXPECT_EQ(o.x, 7 - 2 + 2) << y;  // x - w + 2 with w = 2 cells
        EXPECT_EQ(o.y, y - 1) << y;
        EXPECT_EQ(o.frame, 0);
        EXPECT_EQ(o.frame_timer, 0);
    }
}

TEST_F(MapEffects, ABorderWithoutTwoFloodedCellsBehindItTakesTheRowsPlainTemplate) {
    objects_on();
    for (int i = 0; i < 4; ++i) object(i, 2, 16, 8);
    // A wall down column 5: the rows flood columns 3 and 4 only, so the right border at
    // column 4 has just one flooded cell behind it (column 2 is the map's border).
    for (int y = 0; y < H; ++y) terrain_map[y * W + 5] = WALL;
    EVT_TerrainSpread(1);
    ASSERT_EQ(spread_object_count, 12);
    for (int k = 0; k < 12; ++k) {
        const int y = 4 + k;
        // The same choice by parity, but from templates 0 and 1, and the object stays in the
        // border's own column instead of reaching back over the flooded cells.
        EXPECT_EQ(spread_objects[k].template_number, y & 1) << y;
        EXPECT_EQ(spread_objects[k].x, 4) << y;
        EXPECT_EQ(spread_objects[k].y, y - 1) << y;
    }
}

TEST_F(MapEffects, TheLeftwardPassStartsAtTheReachAndStopsAtItsFirstDryCell) {
    // Row 6 is walled at column 3 and column 4 is shut off above and below: the vertical
    // passes reach column 5 of row 6 but not column 4, and the leftward pass, which begins at
    // the reach's column 11 where nothing has arrived, does not carry the flood there.
    terrain_map[6 * W + 3] = WALL;
    terrain_map[5 * W + 4] = WALL;
    terrain_map[7 * W + 4] = WALL;
    turn_number = 3;
    EVT_TerrainSpread(0);
    // The flooded cell beside it shows that the passes did reach the row, so the dry column 4 is
    // due to the order of the passes.
    EXPECT_EQ(terrain(5, 6), 27);
    EXPECT_EQ(terrain(4, 6), 0);
    EXPECT_EQ(strength(4, 6), 0);
}

TEST_F(MapEffects, BorderTemplatesTheMapLacksAreNotPlaced) {
    objects_on();
    // Two objects give the templates numbered 0 and 1 only.
    object(0, 2);
    object(1, 2);
    EVT_TerrainSpread(1);
    EXPECT_EQ(spread_template_count, 2);
    // Every border object here needs template 2 or 3.
    EXPECT_EQ(spread_object_count, 0);
}

TEST_F(MapEffects, TheObjectTableStopsAtItsRoom) {
    objects_on();
    for (int i = 0; i < 4; ++i) object(i, 2, 8, 8);
    // Flooded rows between walled rows: two border objects for every flooded cell.
    maptest::use_map(80, 80, true);
    // The plane was cut for 30 x 20 cells, 1200 bytes, while 80 x 80 cells would need 12800. It is
    // dropped because only the objects matter here.
    map_cells = {};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) terrain_map[y * 80 + x] = y % 2 ? 0 : WALL;
    turn_number = 30;
    EVT_TerrainSpread(0);
    EXPECT_EQ(spread_object_count, SPREAD_OBJECTS_MAX);
}

TEST_F(MapEffects, SpreadObjectsAreDrawnAtTheirCellsAndAnimate) {
    objects_on();
    for (int i = 0; i < 4; ++i) object(i, 2, 16, 8, 2, 4);
    EVT_MapObjCollect();
    // In order: template number, frame, frame timer, then the column and the row.
    spread_objects[0] = {1, 0, 0, 10, 5};
    spread_objects[1] = {2, 0, 0, 60, 5};  // 8 x 60 = 480: right of the 320-pixel view
    spread_object_count = 2;
    // Plane positions are 16.16 fixed point, so the view starts at pixel (16, 8).
    plane_positions[0] = {16 << 16, 8 << 16};
    // Empties the list, so the count after the draw covers only the two objects above, of which
    // one lies outside the view.
    depth_list_discard();
    EVT_MapObjDraw();
    ASSERT_EQ(depth_list_count, 1);
    EXPECT_EQ(depth_list[0].picture, &map_sprite_cache.pictures[1]);
    // (4 + 80 - 16, 40 - 8) console pixels, doubled.
    EXPECT_EQ(depth_list[0].x, 2 * (4 + 80 - 16));
    EXPECT_EQ(depth_list[0].y, 2 * (40 - 8));
    // The 2 is the layer priority set by objects_on(), 32 the screen row and 8 the picture's
    // height, so the value passed is 5000 - 800 - 40 = 4160. An object lower on the screen gets a
    // smaller one.
    EXPECT_EQ(depth_list[0].priority, depth_priority(5000 - 400 * 2 - (32 + 8)));
    // Two frames of duration 2: frame 1 after two draws, back to 0 after four.
    EXPECT_EQ(spread_objects[0].frame_timer, 1);
    EVT_MapObjDraw();
    EXPECT_EQ(spread_objects[0].frame, 1);
    EXPECT_EQ(spread_objects[0].frame_timer, 0);
    EVT_MapObjDraw();
    EVT_MapObjDraw();
    EXPECT_EQ(spread_objects[0].frame, 0);
    // The entries point at pictures of the sprite cache, which TearDown resets, so they are
    // dropped first.
    depth_list_discard();
}

TEST_F(MapEffects, AnObjectNamingAMissingTemplateDrawsNothing) {
    objects_on();
    object(0, 2);
    EVT_MapObjCollect();
    // One template was collected, number 0, so number 4 does not exist. The timer staying at 0
    // shows that such an object is skipped before its animation advances.
    spread_objects[0] = {4, 0, 0, 3, 3};
    spread_object_count = 1;
    depth_list_discard();
    EVT_MapObjDraw();
    EXPECT_EQ(depth_list_count, 0);
    EXPECT_EQ(spread_objects[0].frame_timer, 0);
}

// Runs the marker in scenario 10, starting from state byte 0. The byte goes to 1 when the marker
// is shown and to 2 when it is removed, and 2 is final.
class Marker : public MapEffects {
protected:
    void SetUp() override {
        MapEffects::SetUp();
        scenario_number = 10;
        scenario_block[MARKER_STATE_BYTE] = 0;
    }
    static EvtAnimWork* marker() {
        ActionSlot* s = ACT_Search(&UNIT_EvtUnitAnmAct);
        if (s == &action_dummy_slot) return nullptr;
        EvtAnimWork* w = action_work<EvtAnimWork>(s);
        // Other event animations use the same action, so a slot counts as the marker only when its
        // subject is FREE_OBJECT_BASE.
        return w->subject == FREE_OBJECT_BASE ? w : nullptr;
    }
};

TEST_F(Marker, ShownOnceThenMovedDownFivePixelsATurnThenRemovedForGood) {
    turn_number = 0;
    EVT_MarkerSprite(0, 16, 4);
    EXPECT_EQ(scenario_block[MARKER_STATE_BYTE], 1);
    ASSERT_NE(marker(), nullptr);
    // Cells are turned into pixels by 8: column 16 gives 128 and row 4 gives 32.
    EXPECT_EQ(marker()->target_x, 128);
    EXPECT_EQ(marker()->target_y, 32);
    EXPECT_EQ(marker()->colour_bank, 5);
    EXPECT_EQ(marker()->width, 2);
    EXPECT_EQ(marker()->height, 3);
    EXPECT_EQ(marker()->frame_count, 2);
    // Mode 0 while it shows, on turn 0: it stays where it is.
    EVT_MarkerSprite(0, 16, 4);
    EXPECT_EQ(marker()->target_y, 32);
    turn_number = 3;
    EVT_MarkerSprite(1, 16, 4);
    EXPECT_EQ(marker()->target_x, 128);
    // The offset is five pixels for each turn after the first, so turn 3 gives 5 x 2 = 10. It is
    // counted from the cell passed in, not added to the current position.
    EXPECT_EQ(marker()->target_y, 32 + 10);
    EVT_MarkerSprite(2, 0, 0);
    EXPECT_EQ(marker(), nullptr);
    EXPECT_EQ(scenario_block[MARKER_STATE_BYTE], 2);
    EVT_MarkerSprite(1, 16, 4);
    EXPECT_EQ(marker(), nullptr);
}

TEST_F(Marker, AMarkerWhoseActionEndedIsStartedAgainUnlessRemoved) {
    turn_number = 2;
    EVT_MarkerSprite(0, 3, 3);
    // Ends the action but leaves the state byte at 1, so the next call has to notice that the
    // marker is missing and start it again, already at the place for turn 2.
    ACT_AllClear();
    EVT_MarkerSprite(1, 3, 3);
    ASSERT_NE(marker(), nullptr);
    EXPECT_EQ(marker()->target_y, 24 + 5);
    ACT_AllClear();
    EVT_MarkerSprite(2, 3, 3);
    EXPECT_EQ(marker(), nullptr);
    EXPECT_EQ(scenario_block[MARKER_STATE_BYTE], 2);
}

TEST_F(Marker, ARemovalBeforeTheFirstShowRemovesItWithoutShowing) {
    EVT_MarkerSprite(2, 0, 0);
    EXPECT_EQ(marker(), nullptr);
    EXPECT_EQ(scenario_block[MARKER_STATE_BYTE], 2);
    // The state has gone from 0 straight to 2, so even the showing mode starts nothing any more.
    EVT_MarkerSprite(0, 3, 3);
    EXPECT_EQ(marker(), nullptr);
}

TEST_F(Marker, OtherScenariosShowNoMarker) {
    for (uint8_t s : {uint8_t{9}, uint8_t{11}, uint8_t{0}}) {
        scenario_number = s;
        EVT_MarkerSprite(1, 3, 3);
        EXPECT_EQ(marker(), nullptr) << int{s};
        // The state byte must stay 0 too, since in another scenario it is not the marker's to
        // change.
        EXPECT_EQ(scenario_block[MARKER_STATE_BYTE], 0) << int{s};
    }
}

}  // namespace
