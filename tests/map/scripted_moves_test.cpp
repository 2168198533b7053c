/*
 * Exercises scripted unit moves and animations as an event would start them. A setter claims an
 * action slot and marks the unit in unit_event_state (1 for a move, 2 for an animation), and each
 * ACT_Exec then runs one frame. Results are read from the action's work, the unit record, the
 * occupancy map and the depth list, which are all global, so looping tests clear what they reuse
 * before each case. Positions are 16.16 pixels with 8 pixels to a cell, and facings 0 to 3 mean
 * +x, -x, +y and -y.
 */
#include "map_stage.h"

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "map/move_range.h"
#include "map/scripted_moves.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "platform/window.h"

namespace {

using maptest::MapStageFixture;

class ScriptedMovesTest : public MapStageFixture {
protected:
    // Searches afresh on each call. Once the action has ended, ACT_Search gives action_dummy_slot,
    // so use the result only while the move is running.
    EvtMoveWork* move() { return action_work<EvtMoveWork>(ACT_Search(&UNIT_EvtUnitMovAct)); }
    EvtAnimWork* anim() { return action_work<EvtAnimWork>(ACT_Search(&UNIT_EvtUnitAnmAct)); }
};

// The step is 0x4000 (a quarter pixel) shifted left by the speed code, with the code held to
// 0..16: code 3 gives 0x20000, two pixels. The target of 30000 pixels lies beyond the largest step
// of 16384, so the loop sees unclamped steps.
TEST(EvtStep, StepsDoublePerSpeedCodeAndStopAtTheTarget) {
    struct Case {
        int speed;
        int32_t step;
    };
    const Case cases[] = {{0, 0x4000},      {1, 0x8000},       {2, 0x10000},
                          {3, 0x20000},     {16, 0x40000000},  {31, 0x40000000},
                          {32, 0x40000000}, {200, 0x40000000}, {-1, 0x4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        int32_t x = 0, y = 0;
        const int bits = evt_step_toward(&x, &y, 30000, 0, c.speed);
        EXPECT_EQ(bits, 1);
        EXPECT_EQ(x, std::min<int64_t>(c.step, 30000LL * 65536));
        EXPECT_EQ(y, 0);
    }
    int32_t x = 10 * 65536, y = 10 * 65536;
    // The result has one bit for each direction moved, 1 << facing: -x gives 2 and +y gives 4. A
    // full step would take x from 10 to 8, past the target 9, while y reaches 12 exactly.
    EXPECT_EQ(evt_step_toward(&x, &y, 9, 12, 3), 2 | 4);
    EXPECT_EQ(x, 9 * 65536);  // clamped to the target, not past it
    EXPECT_EQ(y, 12 * 65536);
    // No bits means that both axes are already at the target.
    EXPECT_EQ(evt_step_toward(&x, &y, 9, 12, 3), 0);
}

// Does nothing and serves only to occupy action slots.
void idle_act(ActionSlot*) {}

// With every action slot taken the move cannot run: the unit is not marked as moving, so an event
// waiting for it does not wait for ever.
TEST_F(ScriptedMovesTest, AMoveWithNoFreeActionSlotLeavesTheUnitUnmarked) {
    unit(1, 2, 2, 2, 4);
    UNIT_MapOccupySet(1, 0, 2);
    for (int free = 0; free <= 1; ++free) {
        SCOPED_TRACE(free);
        ACT_AllClear();
        unit_event_state[1] = 0;
        for (int i = 0; i < ACTION_SLOT_COUNT - free; ++i) ACT_Entry(idle_act);
        UNIT_EvtUnitMovSet(1, 4, 3, 2, 0, 0);
        EXPECT_EQ(unit_event_state[1], free ? 1 : 0);
        EXPECT_EQ(ACT_Search(&UNIT_EvtUnitMovAct) != &action_dummy_slot, free == 1);
    }
    ACT_AllClear();
    unit_event_state[1] = 0;
}

// Cell (2, 2) to (4, 3) is 16 pixels in x and 8 in y. At two pixels a frame y is done after 4
// frames and x after 8. The starting facing 3 is not a moved direction, so the first frame turns
// it to 0.
TEST_F(ScriptedMovesTest, AScriptedMoveWalksAlongItsPathFrameByFrame) {
    UnitRecord& u = unit(1, 2, 2, 2, 4);
    UNIT_MapOccupySet(1, 0, 2);
    u.facing[0] = 3;
    UNIT_EvtUnitMovSet(1, 4, 3, 2, 0, 0);  // speed 2: code 3, two pixels a frame
    EXPECT_EQ(move()->speed, 3);
    EXPECT_EQ(unit_event_state[1], 1);
    struct Frame {
        int x, y;
        uint8_t facing;
    };
    // From (16, 16) to (32, 24): both axes at once, facing along x while x changes.
    const Frame expected[] = {{18, 18, 0}, {20, 20, 0}, {22, 22, 0}, {24, 24, 0},
                              {26, 24, 0}, {28, 24, 0}, {30, 24, 0}, {32, 24, 0}};
    for (const Frame& f : expected) {
        ACT_Exec();
        EXPECT_EQ(move()->pos_x >> 16, f.x);
        EXPECT_EQ(move()->pos_y >> 16, f.y);
        EXPECT_EQ(u.facing[0], f.facing);
        EXPECT_EQ(unit_event_state[1], 1);
    }
    // The ninth pass finds nothing left to move. Only now are the leader's cell and the occupancy
    // map updated, where 255 marks a free cell, and the state returns to 0.
    ACT_Exec();  // arrived
    EXPECT_EQ(ACT_Search(&UNIT_EvtUnitMovAct), &action_dummy_slot);
    EXPECT_EQ(unit_event_state[1], 0);
    EXPECT_EQ(u.cell_x[0], 4);
    EXPECT_EQ(u.cell_y[0], 3);
    EXPECT_EQ(occupancy_map[3 * map_width + 4], 1);
    EXPECT_EQ(occupancy_map[2 * map_width + 2], 255);
}

// When a turn is needed, the x direction wins over y: a unit facing 1 and moving +x and +y turns
// to 0. A keep value of 1 leaves the facing alone. One frame is enough, as the turn comes with the
// first step.
TEST_F(ScriptedMovesTest, FacingTurnsOnlyWhenItIsNotAMovedDirection) {
    struct Case {
        uint8_t keep;
        uint8_t before;
        int tx, ty;
        uint8_t after;
    };
    const Case cases[] = {{0, 2, 8, 8, 2},  // already one of the moved directions
                          {0, 1, 8, 8, 0}, {0, 0, 2, 8, 2}, {0, 0, 2, 0, 3},
                          {0, 2, 0, 2, 1}, {1, 1, 8, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " to " << c.tx << "," << c.ty);
        ACT_AllClear();
        UnitRecord& u = unit(0, 2, 2, 2, 4);
        u.facing[0] = c.before;
        UNIT_EvtUnitMovSet(0, c.tx, c.ty, 1, 0, c.keep);
        ACT_Exec();
        EXPECT_EQ(u.facing[0], c.after);
    }
}

TEST_F(ScriptedMovesTest, AVanishingUnitIsGoneAndOffTheMapOnArrival) {
    UnitRecord& u = unit(0, 2, 2, 2, 4);
    u.troop_class = 1;
    u.soldier_count = 1;
    u.alive_mask = 1;
    u.cell_x[1] = 6;
    u.cell_y[1] = 2;
    UNIT_MapOccupySet(0, 1, 2);
    UNIT_EvtUnitMovSet(0, 2, 3, 2, 1, 0);
    // One cell takes four steps and an arrival pass, so ten frames are ample.
    for (int f = 0; f < 10; ++f) ACT_Exec();
    EXPECT_EQ(u.flags, UNIT_F_GONE);
    EXPECT_EQ(occupancy_map[2 * map_width + 6], 255);
    EXPECT_EQ(occupancy_map[2 * map_width + 2], 255);
}

// Byte 94 gives 5000 - 37600 - 32 = -32632, which still fits the whole part of a 16.16 value,
// while 95 gives -33032, which does not. Byte 142 gives -51832, which would wrap to a positive
// 13704 and sort at the wrong end if it were not held.
TEST_F(ScriptedMovesTest, AnyLayerByteLeavesTheMovedLeaderDrawnInDepthOrder) {
    unit(1, 2, 2, 2, 4);
    pic_create(&char_sprite_sets[0].cells[0], 4, 4);
    char_sprite_slots[1].leader = &char_sprite_sets[0];
    struct Case {
        uint8_t layer_byte;
        int32_t priority;
    };
    // The 16 x 16 leader stands with its bottom edge at 32: depth 5000 - 400 x byte - 32, as
    // 16.16 while it fits, else the front end of the range.
    const Case cases[] = {{2, (5000 - 800 - 32) * 65536},
                          {94, (5000 - 37600 - 32) * 65536},
                          {95, INT32_MIN + 1},
                          {142, INT32_MIN + 1},
                          {255, INT32_MIN + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layer_byte));
        u8at(0x22, c.layer_byte);
        u8at(0x23, c.layer_byte);
        depth_list_discard();
        UNIT_EvtUnitMovSet(1, 2, 2, 2, 0, 0);  // to its own cell: drawn there and done
        ACT_Exec();
        ASSERT_EQ(depth_list_count, 1);
        EXPECT_EQ(depth_list[0].priority, c.priority);
    }
    // The list entry and the slot go first, so that neither still leads to the picture when it is
    // freed.
    depth_list_discard();
    char_sprite_slots[1].leader = nullptr;
    pic_free(&char_sprite_sets[0].cells[0]);
}

// Arrival outside the map clears the old cells but marks no new ones, and the record keeps its
// last cell, 57.
TEST_F(ScriptedMovesTest, ATargetOffTheMapLeavesTheLeaderOffItWithoutTheGoneFlag) {
    UnitRecord& u = unit(0, 57, 2, 2, 4);
    UNIT_MapOccupySet(0, 0, 2);
    UNIT_EvtUnitMovSet(0, 62, 2, 3, 0, 0);
    for (int f = 0; f < 20; ++f) ACT_Exec();
    EXPECT_EQ(ACT_Search(&UNIT_EvtUnitMovAct), &action_dummy_slot);
    EXPECT_EQ(u.flags, 0u);
    EXPECT_EQ(u.cell_x[0], 57);
    EXPECT_EQ(occupancy_map[2 * map_width + 57], 255);
    for (int x = 0; x < map_width; ++x) EXPECT_EQ(occupancy_map[2 * map_width + x], 255);
}

TEST_F(ScriptedMovesTest, AMoveOfAUnitOutOfPlayEndsWithoutTouchingTheState) {
    UnitRecord& u = unit(0, 2, 2, 2, 4);
    UNIT_EvtUnitMovSet(0, 8, 2, 0, 0, 0);
    // Set after the move has started, so the action itself must notice it. That early exit leaves
    // the state at 1.
    u.flags = UNIT_F_DESTROYED;
    ACT_Exec();
    EXPECT_EQ(ACT_Search(&UNIT_EvtUnitMovAct), &action_dummy_slot);
    EXPECT_EQ(unit_event_state[0], 1);
}

// Samples after passes 1, 17, 33 and 49 show the three frames and the wrap to 0. The action goes
// on only while the state is still 2.
TEST_F(ScriptedMovesTest, AnAnimationStepsItsFramesEverySixteenFrames) {
    unit(0, 2, 2, 2, 4);
    UNIT_EvtUnitAnmSet(0, 4, 2, 2, 2, 3);
    EXPECT_EQ(unit_event_state[0], 2);
    std::vector<int> frames;
    for (int f = 0; f < 64; ++f) {
        ACT_Exec();
        if (f % 16 == 0) frames.push_back(anim()->frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0}));
    unit_event_state[0] = 3;  // changed by an event: the animation ends
    ACT_Exec();
    EXPECT_EQ(ACT_Search(&UNIT_EvtUnitAnmAct), &action_dummy_slot);
}

TEST_F(ScriptedMovesTest, AnAnimationOfNoFramesStaysOnItsFirst) {
    unit(0, 2, 2, 2, 4);
    UNIT_EvtUnitAnmSet(0, 4, 2, 2, 2, 0);
    // Forty passes cross two of the 16-frame steps, so a count of 0 is tried at both.
    for (int f = 0; f < 40; ++f) ACT_Exec();
    EXPECT_EQ(anim()->frame, 0);
}

TEST_F(ScriptedMovesTest, FreeObjectsAreInvisibleOutsideScenarioTen) {
    worm_picture = Picture16{};
    pic_create(&worm_picture, 8, 8);
    // Scenario 10 comes last because the check after the loop reads the entry it leaves in the
    // depth list.
    for (int scenario : {9, 10}) {
        ACT_AllClear();
        depth_list_discard();
        scenario_number = static_cast<uint8_t>(scenario);
        ActionSlot* s = UNIT_EvtObjAnmSet(2, 0, 0, 2, 2, 1, 40, 40);
        EXPECT_EQ(action_work<EvtAnimWork>(s)->subject, 54);
        ACT_Exec();
        EXPECT_EQ(depth_list_count, scenario == 10 ? 1 : 0);
    }
    // The x of 40 given to the setter is doubled in the draw list.
    EXPECT_EQ(depth_list[0].x, 80);
    scenario_number = 0;
    pic_free(&worm_picture);
}

}  // namespace
