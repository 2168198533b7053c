/*
 * Checks how the view is placed on the map and how the header drives the planes: centring,
 * automatic and line scrolling, colour calculation values and the test for objects. The tests
 * write header bytes through the fixture, call the setup or start function, and step the actions
 * with ACT_Exec where movement matters. Positions are 16.16 pixels, cells are 8 pixels wide and
 * factors are 8.8, so a plane position is cell x 8 x factor x 256.
 */
#include "map/map_view.h"
#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/fixed_point.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map_stage.h"
#include "platform/window.h"

namespace {

using maptest::MapStageFixture;

class MapViewTest : public MapStageFixture {};

TEST_F(MapViewTest, CentringClampsTheTargetAndTheViewAtTheMapEdges) {
    struct Case {
        int width, height, x, y;
        int view_x, cursor_x, view_y, cursor_y;
    };
    // The view is 40 x 28 cells and centring puts the target at column 19, row 13 of it, so 25,20
    // gives the origin 6,7. For 59,39 on a 60 x 40 map the target becomes 56,36, the origin stops
    // at 60 - 40 = 20 and 40 - 28 = 12, and the cursor takes the rest, 36 and 24. Cursor values
    // count from the view's origin, so view plus cursor gives the clamped target.
    const Case cases[] = {
        {60, 40, 25, 20, 6, 19, 7, 13},  // the ordinary centred case
        {60, 40, 0, 0, 0, 3, 0, 3},      // the 3-cell border is clamped to 3
        {60, 40, 2, 2, 0, 3, 0, 3},
        {60, 40, 59, 39, 20, 36, 12, 24},  // last column and row clamp to size - 4
        {60, 40, 56, 36, 20, 36, 12, 24},
        {60, 40, 57, 37, 20, 36, 12, 24},
        {60, 40, 21, 15, 0, 21, 0, 15},  // a centred origin of 2 snaps to 0
        {60, 40, 22, 16, 3, 19, 3, 13},  // an origin of exactly 3 is kept
        {40, 28, 30, 20, 0, 30, 0, 20},  // a map the size of the view never scrolls
        {41, 29, 22, 16, 0, 22, 0, 16},  // the only origins (1) snap to 0
        {42, 30, 22, 16, 0, 22, 0, 16},  // (2) snaps to 0
        {43, 31, 22, 16, 3, 19, 3, 13},  // the first map that scrolls by centring
        {5, 5, 4, 4, 0, 1, 0, 1},        // smaller than its border: the cursor stays on the map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        maptest::use_map(c.width, c.height, false);
        MAP_ScrollCenter(c.x, c.y);
        EXPECT_EQ(view_x, c.view_x);
        EXPECT_EQ(cursor_x, c.cursor_x);
        EXPECT_EQ(view_y, c.view_y);
        EXPECT_EQ(cursor_y, c.cursor_y);
    }
}

// Half speed on plane 1 turns the 48 pixels of 6 cells into 24, and double speed on plane 5 into
// 96. The shake offset, the register of plane 2 and the view animation start nonzero so that their
// reset can be seen. The current and the next positions are both set, so the jump leaves no
// difference between them.
TEST_F(MapViewTest, CentringSetsEveryPlaneByItsFactorAndStopsScrolls) {
    factor(1, 0x80, 0x40);
    factor(5, 0x200, 0x100);
    shake_offset_next[0] = 3;
    plane_scroll_regs_next[2] = {5, 5};
    view_animation = {1, 0, 4, 2};
    MAP_ScrollCenter(25, 20);
    EXPECT_EQ(plane_positions_next[0].x, 6 * 8 * 65536);
    EXPECT_EQ(plane_positions_next[0].y, 7 * 8 * 65536);
    EXPECT_EQ(plane_positions[0].x, 6 * 8 * 65536);
    EXPECT_EQ(plane_positions_next[1].x, 6 * 8 * 0x80 * 256);
    EXPECT_EQ(plane_positions_next[1].y, 7 * 8 * 0x40 * 256);
    EXPECT_EQ(plane_positions_next[5].x, 6 * 8 * 0x200 * 256);
    EXPECT_EQ(plane_scroll_regs_next[1].x, 6 * 8 * 0x80 * 256);
    EXPECT_EQ(plane_scroll_regs[1].y, 7 * 8 * 0x40 * 256);
    EXPECT_EQ(plane_scroll_regs_next[2].x, 0);
    EXPECT_EQ(shake_offset_next[0], 0);
    EXPECT_EQ(view_animation.frames, 0);
    EXPECT_EQ(view_animation.speed, 0);
}

// The drawn position is the cell's pixel position less 3: 10 x 8 - 3 = 77 and 4 x 8 - 3 = 29. The
// action has to be running first, since its work area receives the values.
TEST_F(MapViewTest, InitScrollPutsARunningCursorOnItsCell) {
    CUR_MoveStart();
    cursor_x = 10;
    cursor_y = 4;
    CUR_InitScroll();
    const MapCursorWork* w = action_work<MapCursorWork>(ACT_Search(&CUR_MoveAct));
    EXPECT_EQ(w->drawn_x, 77);
    EXPECT_EQ(w->drawn_y, 29);
}

// One line scroll action serves both modes, so {2, 3} starts one and not two. A second setup
// without clearing the table keeps a single auto scroll action but adds another line scroll
// action.
TEST_F(MapViewTest, PlaneSetupStartsTheActionsTheHeaderAsksFor) {
    struct Case {
        uint16_t mode0, mode1;
        int line_actions;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 4, 1}, {2, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode0 << " " << c.mode1);
        // Without this the actions of the previous case would be counted again.
        ACT_AllClear();
        be16at(0x4c, c.mode0);
        be16at(0x52, c.mode1);
        MAP_PlaneSetup();
        EXPECT_EQ(count_actions(&MAP_AutoScrollAct), 1);
        EXPECT_EQ(count_actions(&MAP_LineScrollAct), c.line_actions);
        MAP_PlaneSetup();
        EXPECT_EQ(count_actions(&MAP_AutoScrollAct), 1);
        EXPECT_EQ(count_actions(&MAP_LineScrollAct), 2 * c.line_actions);
        EXPECT_EQ(count_actions(&MAP_ColChgAct), 0);
    }
    // The colour change action depends on byte 0x58 alone here; the setups in the loop left it at
    // 0 and started none.
    u8at(0x58, 1);
    MAP_PlaneSetup();
    EXPECT_EQ(count_actions(&MAP_ColChgAct), 1);
}

// The selector and the ratio are signed bytes: 0xF0 is read as -16, and a selector of -1 counts as
// below 4, where 255 would pass the test and read far beyond these fields.
TEST_F(MapViewTest, PlaneSetupKeepsTheColourCalculationValues) {
    struct Case {
        int8_t selector;
        uint8_t extra_byte;
        int16_t extra;
    };
    // The extra value is read only from selector 4 on, at byte 0x1b + selector.
    const Case cases[] = {{3, 9, 0}, {4, 9, 9}, {5, 7, 7}, {-1, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.selector));
        // Clears 0x1c to 0x23, so the extra byte that selector 4 left at 0x1f does not reach the
        // next case.
        std::memset(map_entry.data() + 0x1c, 0, 8);
        u8at(0x48, static_cast<uint8_t>(c.selector));
        if (c.selector >= 4) u8at(0x1b + c.selector, c.extra_byte);
        u8at(0x49, 2);
        u8at(0x4a, 0x21);
        u8at(0x4b, 0xF0);
        MAP_PlaneSetup();
        EXPECT_EQ(color_calc_plane, 2);
        EXPECT_EQ(color_calc_ctrl, 0x21);
        EXPECT_EQ(color_calc_ratio, -16);
        EXPECT_EQ(color_calc_extra, c.extra);
    }
}

// Planes 0 and 3 are linked yet stay put, and plane 2 stays because its link is 0. Plane 1 gains
// factor x 256 in each run: two runs at 0x80 make 65536, one whole pixel.
TEST_F(MapViewTest, AutoScrollMovesOnlyLinkedPlanesOneAndTwo) {
    link(0, 1);
    link(1, 1);
    link(2, 0);
    link(3, 1);
    factor(0, 0x300, 0x300);
    factor(1, 0x80, 0xFFFF);
    factor(2, 0x100, 0x100);
    factor(3, 0x100, 0x100);
    MAP_AutoScrollStart();
    ACT_Exec();
    ACT_Exec();
    EXPECT_EQ(plane_positions_next[0].x, 0);
    EXPECT_EQ(plane_positions_next[1].x, 2 * 0x80 * 256);
    EXPECT_EQ(plane_positions_next[1].y, 2 * 0xFFFF * 256);  // unsigned: downwards only
    EXPECT_EQ(plane_scroll_regs_next[1].x, 2 * 0x80 * 256);
    EXPECT_EQ(plane_positions_next[2].x, 0);
    EXPECT_EQ(plane_positions_next[3].x, 0);
}

// Signed overflow is undefined in C++, so the sums must be formed in a way that wraps. For plane 1
// the steps are 0x100 and 0xFFFF00: INT32_MAX + 0x100 becomes INT32_MIN + 0xFF. Plane 2 moves by
// 0x10000 in x and, with a factor of 0, not at all in y.
TEST_F(MapViewTest, AutoScrollWrapsAtTheEndOfThe32BitRange) {
    link(1, 1);
    link(2, 1);
    factor(1, 0x0001, 0xFFFF);
    factor(2, 0x0100, 0x0000);
    // Each position starts one step short of the top of the signed range or at its very top.
    plane_positions_next[1] = {INT32_MAX - 0x100 + 1, INT32_MAX - 0xFFFF00 + 1};
    plane_scroll_regs_next[1] = {INT32_MAX, INT32_MAX};
    plane_positions_next[2] = {INT32_MAX - 0x10000, -1};
    plane_scroll_regs_next[2] = {-0x10000, INT32_MIN};
    MAP_AutoScrollStart();
    ACT_Exec();
    EXPECT_EQ(plane_positions_next[1].x, INT32_MIN);  // exactly one past the top
    EXPECT_EQ(plane_positions_next[1].y, INT32_MIN);
    EXPECT_EQ(plane_scroll_regs_next[1].x, INT32_MIN + 0xFF);
    EXPECT_EQ(plane_scroll_regs_next[1].y, INT32_MIN + 0xFFFEFF);
    EXPECT_EQ(plane_positions_next[2].x, INT32_MAX);  // one short: no wrap yet
    EXPECT_EQ(plane_positions_next[2].y, -1);
    EXPECT_EQ(plane_scroll_regs_next[2].x, 0);
    EXPECT_EQ(plane_scroll_regs_next[2].y, INT32_MIN);
    ACT_Exec();
    EXPECT_EQ(plane_positions_next[1].x, INT32_MIN + 0x100);
    EXPECT_EQ(plane_positions_next[2].x, INT32_MIN + 0xFFFF);
}

TEST_F(MapViewTest, LineScrollFillsOnlyTheLinesOfTheEffect) {
    be16at(0x4c, 1);
    be16at(0x4e, 10);
    be16at(0x50, 20);
    be16at(0x52, 2);
    be16at(0x54, 0xFFFF);
    be16at(0x56, 0xFFFF);
    // Bytes left by a previous action in the slot do not reach the new one.
    for (ActionSlot& s : action_slots) std::memset(s.work, 0x7F, sizeof s.work);
    for (auto& t : line_scroll_table)
        for (int32_t& v : t) v = 12345;
    MAP_LineScrollStart();
    ACT_Exec();
    EXPECT_EQ(line_scroll_table[0][9], 0);
    EXPECT_EQ(line_scroll_table[0][10], fixed_cos(10 * 90));
    EXPECT_EQ(line_scroll_table[0][20], fixed_cos(20 * 90));
    EXPECT_EQ(line_scroll_table[0][21], 0);
    EXPECT_EQ(line_scroll_table[1][0], fixed_cos(0));
    EXPECT_EQ(line_scroll_table[1][223], fixed_cos(223 * 90));
    ACT_Exec();  // the phase has moved on by one
    EXPECT_EQ(line_scroll_table[0][10], fixed_cos(11 * 90));
}

// One nonzero byte of the three is enough, but the layer word is needed as well. The answer
// follows the header directly, without a new setup in between.
TEST_F(MapViewTest, ObjectsNeedALayerPriorityAndTheLayerWord) {
    struct Case {
        uint8_t b1f, b20, b21;
        uint32_t layers;
        bool objects;
    };
    const Case cases[] = {{0, 0, 0, 1, false},
                          {1, 0, 0, 0, false},
                          {1, 0, 0, 1, true},
                          {0, 1, 0, 1, true},
                          {0, 0, 1, 1, true}};
    for (const Case& c : cases) {
        u8at(0x1f, c.b1f);
        u8at(0x20, c.b20);
        u8at(0x21, c.b21);
        be32at(0x08, c.layers);
        EXPECT_EQ(map_has_objects(), c.objects);
    }
}

// The fields need 0x59 bytes, up to and including the colour change byte at 0x58. One byte less
// gives zeros throughout, even for the plane 0 factor at 0x26, which the shorter header still
// contains.
TEST_F(MapViewTest, AShortHeaderGivesNoFields) {
    const MapHeaderFields f = map_header_fields(map_entry.first(0x58));
    EXPECT_EQ(f.planes[0].x, 0);
    const MapHeaderFields g = map_header_fields(map_entry.first(0x59));
    EXPECT_EQ(g.planes[0].x, 0x100);
}

}  // namespace
