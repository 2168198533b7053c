/*
 * Checks how map objects, their scripts, the screen shake and the transparency change behave over
 * time. The object tests write a small map entry by hand, let MAP_PlaneSetup turn it into object
 * and script states, then step frames and read depth_list or the states. frame() calls
 * MAP_MapObjAct directly, while the shake and transparency tests start actions in the action table
 * and step them with ACT_Exec. A script has to be started after MAP_PlaneSetup, since that call
 * clears the script states.
 */
#include "map_stage.h"

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/event_interpreter.h"
#include "core/map_overlay.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "platform/window.h"

namespace {

using maptest::MapStageFixture;

// Places in the map entry of the object fixtures.
constexpr uint32_t OBJECT_LIST = 0x100;
// Room for a count and 31 offsets before VISIBILITY begins.
constexpr uint32_t SCRIPT_LIST = 0x180;
// A count byte and 63 flags fit before OBJECTS; a longer list overwrites object records, so it
// suits only a test without objects.
constexpr uint32_t VISIBILITY = 0x1c0;
constexpr uint32_t OBJECTS = 0x200;
// Animations lie 0x40 bytes apart, so those of objects 0 to 7 fit before SPRITES, each with at
// most 15 frames (2 + 4 x 15 = 62 bytes).
constexpr uint32_t ANIMS = 0x800;
constexpr uint32_t SPRITES = 0xA00;
constexpr uint32_t SCRIPTS = 0xC00;

class MapObjectsTest : public MapStageFixture {
protected:
    void SetUp() override {
        MapStageFixture::SetUp();
        // Objects count as present only if this word and one of the bytes 0x1f to 0x21 are
        // nonzero, so both are set here for every test.
        be32at(0x08, 1);
        u8at(0x1f, 2);
        be32at(0x10, SCRIPT_LIST);
        be32at(0x14, VISIBILITY);
        be32at(0x18, OBJECT_LIST);
        // The cache is filled by hand, with ids 1 to 4 to match the sprite ids that object()
        // writes.
        map_sprite_cache_reset();
        for (int i = 0; i < 4; ++i) {
            pic_create(&map_sprite_cache.pictures[i], 16, 8);
            map_sprite_cache.ids[i] = i + 1;
        }
        map_sprite_cache.count = 4;
    }
    void TearDown() override {
        map_sprite_cache_reset();
        MapStageFixture::TearDown();
    }
    // Object i: kind, motion and one part on layer 0 whose animation has the given frames.
    void object(int i, uint8_t kind, uint16_t length_x, uint8_t frames_x,
                std::vector<uint8_t> durations, int16_t x = 40, int16_t y = 40) {
        // The count only grows, so objects can be added in any order. object(3, ...) alone gives a
        // count of 4 and leaves entries 0 to 2 at offset 0, so those objects have to stay
        // invisible.
        be16at(OBJECT_LIST, static_cast<uint16_t>(std::max(i + 1, int(read16(OBJECT_LIST)))));
        const uint32_t o = OBJECTS + 0x40 * i;
        be16at(OBJECT_LIST + 2 + 2 * i, static_cast<uint16_t>(o));
        be16at(o, 1);
        u8at(o + 2, kind);
        u8at(o + 3, 0);
        u8at(o + 4, 1);
        u8at(o + 5, 0);
        u8at(o + 6, frames_x);
        u8at(o + 7, 1);
        be16at(o + 8, length_x);
        be16at(o + 10, 0);
        // The cast keeps the bit pattern, so a negative position such as -16 is stored as 0xFFF0.
        be16at(o + 12, static_cast<uint16_t>(x));
        be16at(o + 14, static_cast<uint16_t>(y));
        u8at(o + 16, 0);
        u8at(o + 17, 0);
        be16at(o + 18, 0);
        be16at(o + 22, static_cast<uint16_t>(ANIMS + 0x40 * i));
        const uint32_t a = ANIMS + 0x40 * i;
        be16at(a, static_cast<uint16_t>(durations.size()));
        for (std::size_t f = 0; f < durations.size(); ++f) {
            u8at(a + 2 + 4 * f, durations[f]);
            u8at(a + 3 + 4 * f, 1);
            be16at(a + 4 + 4 * f, static_cast<uint16_t>(SPRITES + 12 * f));
        }
        // Sprites are shared: frame f of any object uses sprite f, whose id is f + 1. SetUp caches
        // ids 1 to 4 only, so a fifth frame would name an id without a picture.
        for (std::size_t f = 0; f < durations.size(); ++f) {
            const uint32_t s = SPRITES + 12 * static_cast<uint32_t>(f);
            be16at(s, static_cast<uint16_t>(f + 1));
            be16at(s + 4, 0x0208);  // 2 x 8 pixels wide, 8 high
        }
    }
    void visible(std::vector<uint8_t> v) {
        u8at(VISIBILITY, static_cast<uint8_t>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) u8at(VISIBILITY + 1 + i, v[i]);
    }
    // In the scripts of these tests 0 hides, 1 shows and 2 waits for the object named by the next
    // byte, 5 sets the colour ratio and 255 ends the script.
    void script(int j, std::vector<uint8_t> bytes) {
        be16at(SCRIPT_LIST, static_cast<uint16_t>(std::max(j + 1, int(read16(SCRIPT_LIST)))));
        const uint32_t at = SCRIPTS + 0x40 * j;
        be16at(SCRIPT_LIST + 2 + 2 * j, static_cast<uint16_t>(at));
        for (std::size_t i = 0; i < bytes.size(); ++i) u8at(at + i, bytes[i]);
    }
    // High byte first, to match be16at.
    static uint16_t read16(uint32_t off) {
        return static_cast<uint16_t>(map_entry[off] << 8 | map_entry[off + 1]);
    }
    // The list is emptied first so that depth_list_count covers this one frame only.
    void frame() {
        depth_list_discard();
        MAP_MapObjAct(&slot_);
    }
    // Kept for the whole test, so whatever the action stores in its slot lasts from one frame to
    // the next.
    ActionSlot slot_{};
};

// Object 5 and script 3 start with leftovers from an earlier map. The list covers objects 0 to 2
// only, so the setup has to clear the rest itself.
TEST_F(MapObjectsTest, SetUpTakesTheVisibilityListAndStartState) {
    visible({1, 0, 1});
    map_obj_states[5].visible = 1;
    map_obj_scripts[3] = {1, 4};
    MAP_PlaneSetup();
    EXPECT_EQ(map_obj_states[0].visible, 1);
    EXPECT_EQ(map_obj_states[1].visible, 0);
    EXPECT_EQ(map_obj_states[2].visible, 1);
    EXPECT_EQ(map_obj_states[0].dir_x, 1);
    EXPECT_EQ(map_obj_states[5].visible, 0);
    EXPECT_EQ(map_obj_scripts[3].state, 0);
}

TEST_F(MapObjectsTest, AVisibilityCountPastTheTableIsBounded) {
    u8at(VISIBILITY, 200);
    for (int i = 0; i < 200; ++i) u8at(VISIBILITY + 1 + i, 1);
    MAP_PlaneSetup();
    EXPECT_EQ(map_obj_states[MAP_OBJECT_MAX - 1].visible, 1);
}

// A zero at 0x1f, with 0x20 and 0x21 also zero, means no objects. Script 0 is marked as run and
// would set the ratio to 20, so a ratio of 0 shows that the replay was left out too.
TEST_F(MapObjectsTest, AMapWithoutObjectsGetsNoStatesAndNoReplay) {
    visible({1});
    scenario_block[68] = 0x01;
    script(0, {5, 20, 255});
    u8at(0x1f, 0);
    color_calc_ratio = 3;
    MAP_PlaneSetup();
    EXPECT_EQ(map_obj_states[0].visible, 0);
    EXPECT_EQ(color_calc_ratio, 0);  // the header's ratio, not the script's
}

// The flags hold one bit per script from byte 68 on, so script 9 has its flag in byte 69, which
// stays 0. Replay applies the lasting effects of script 0, the ratio and the shown object, and
// passes over its wait.
TEST_F(MapObjectsTest, ScriptsThatRanAreReplayedWithoutWaitsAtMapStart) {
    visible({0, 0, 0, 0});
    script(0, {2, 1, 5, 20, 1, 3, 255});
    script(9, {1, 2, 255});
    scenario_block[68] = 0x01;  // script 0 ran, script 9 did not
    MAP_PlaneSetup();
    EXPECT_EQ(color_calc_ratio, 20);
    EXPECT_EQ(map_obj_states[1].visible, 0);  // the wait was skipped, not started
    EXPECT_EQ(map_obj_states[3].visible, 1);
    EXPECT_EQ(map_obj_states[2].visible, 0);
    EXPECT_EQ(map_obj_scripts[0].state, 0);
}

// A length of 3 at 2 frames a pixel goes from 40 to 43 and back, each position held for 2 frames,
// the turning point included. The list holds doubled coordinates, hence the division by 2.
TEST_F(MapObjectsTest, AKindZeroObjectMovesThereAndBack) {
    object(0, 0, 3, 2, {0});
    visible({1});
    MAP_PlaneSetup();
    std::vector<int> xs;
    for (int f = 0; f < 14; ++f) {
        frame();
        ASSERT_EQ(depth_list_count, 1);
        xs.push_back(depth_list[0].x / 2);
    }
    EXPECT_EQ(xs, (std::vector<int>{40, 40, 41, 41, 42, 42, 43, 43, 42, 42, 41, 41, 40, 40}));
}

// Four animation frames of 5 give 20 drawn frames: frame 5 still shows id 1, frame 6 shows id 2.
// The object is already marked hidden at the end of frame 20, though that frame still draws it.
TEST_F(MapObjectsTest, AKindOneAnimationIsShownOnceThenHidden) {
    object(3, 1, 0, 1, {5, 5, 5, 5});
    visible({0, 0, 0, 1});
    MAP_PlaneSetup();
    std::vector<int> ids;
    for (int f = 1; f <= 20; ++f) {
        frame();
        ASSERT_EQ(depth_list_count, 1) << f;
        EXPECT_EQ(depth_list[0].picture,
                  map_sprite_cache_find(static_cast<uint16_t>((f - 1) / 5 + 1)));
    }
    EXPECT_EQ(map_obj_states[3].visible, 0);
    frame();
    EXPECT_EQ(depth_list_count, 0);
}

// The script shows object 3, waits until it has hidden itself, then hides object 4. Until then
// object 4 has to stay visible, which the loop checks in each frame spent in state 2.
TEST_F(MapObjectsTest, AScriptShowsWaitsForAndHidesObjects) {
    object(3, 1, 0, 1, {2, 2});
    visible({0, 0, 0, 0, 1});
    MAP_PlaneSetup();
    script(0, {1, 3, 2, 3, 0, 4, 255});
    map_obj_scripts[0] = {1, 0};
    int frames = 0;
    // The limit of 20 makes a script that never ends fail the test instead of hanging it.
    while (map_obj_scripts[0].state != 0 && frames < 20) {
        frame();
        ++frames;
        if (map_obj_scripts[0].state == 2) {
            EXPECT_EQ(map_obj_states[4].visible, 1);
        }
    }
    // Started in the first frame, object 3 shows 2 frames of 2 in frames 2 to 5; the script goes
    // on in the frame it was hidden.
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(map_obj_states[3].visible, 0);
    EXPECT_EQ(map_obj_states[4].visible, 0);
    EXPECT_EQ(scenario_block[68] & 1, 1);
}

TEST_F(MapObjectsTest, ScriptsEndAtTheEndOfTheirDataAndSkipBadOperands) {
    script(0, {7, 0, 200, 1, 5, 255});  // op 7 skipped alone, object 200 ignored
    map_obj_scripts[0] = {1, 0};
    MAP_ObjScriptRun(0, 1);
    EXPECT_EQ(map_obj_scripts[0].state, 0);
    EXPECT_EQ(map_obj_states[5].visible, 1);
    // A script whose bytes run to the end of the entry ends there.
    be16at(SCRIPT_LIST + 2, static_cast<uint16_t>(maptest::ENTRY_SIZE - 2));
    // The last two bytes of the entry show object 6 and no 255 follows, so only the end of the
    // data can stop the script.
    map_entry[maptest::ENTRY_SIZE - 2] = 1;
    map_entry[maptest::ENTRY_SIZE - 1] = 6;
    map_obj_scripts[0] = {1, 0};
    MAP_ObjScriptRun(0, 1);
    EXPECT_EQ(map_obj_scripts[0].state, 0);
    EXPECT_EQ(map_obj_states[6].visible, 1);
}

// The 255 after op 0 is an operand, not the end mark: the script still reaches its wait. The
// second run finds object 149 not visible, so the wait is over and the script ends.
TEST_F(MapObjectsTest, ObjectNumbersPastTheTableAreIgnored) {
    script(0, {1, 200, 0, 255, 2, 149, 255});
    map_obj_scripts[0] = {1, 0};
    MAP_ObjScriptRun(0, 1);
    EXPECT_EQ(map_obj_scripts[0].state, 2);  // waiting on an object that does not exist
    MAP_ObjScriptRun(0, 1);
    EXPECT_EQ(map_obj_scripts[0].state, 0);
    for (const MapObjectState& o : map_obj_states) EXPECT_EQ(o.visible, 0);
}

// The list holds one script, so 1, 64 and -1 are all out of range. Their flags must stay clear as
// well; that of script 64 would be in byte 68 + 64 / 8 = 76.
TEST_F(MapObjectsTest, ScriptNumbersPastTheListDoNothing) {
    script(0, {1, 2, 255});
    map_obj_scripts[1] = {1, 0};
    MAP_ObjScriptRun(1, 1);
    MAP_ObjScriptRun(64, 1);
    MAP_ObjScriptRun(-1, 1);
    EXPECT_EQ(scenario_block[68], 0);
    EXPECT_EQ(scenario_block[76], 0);
    MAP_ObjScriptRun(0, 1);
    EXPECT_EQ(scenario_block[68], 1);
}

// With amplitude 2 the offset swings between 2 and -2 for 10 frames. Frame 11 takes it from 2 back
// to 0 in one step, with shake_active still set so that the step is applied; the flag drops
// afterwards.
TEST_F(MapObjectsTest, ShakeSwingsOnePixelAFrameThenReturnsToRest) {
    MAP_ShakeStart(2, 0, 10);
    EXPECT_EQ(shake_active, 1);
    std::vector<int> offsets;
    // Looked up while the shake runs, because a search for an action that has ended gives the
    // dummy slot.
    ActionSlot* slot = ACT_Search(&MAP_ShakeAct);
    for (int f = 1; f <= 12; ++f) {
        ACT_Exec();
        // What the main loop does with the step.
        if (shake_active) shake_offset_next[0] += shake_step[0];
        offsets.push_back(shake_offset_next[0]);
    }
    EXPECT_EQ(offsets, (std::vector<int>{1, 2, 1, 0, -1, -2, -1, 0, 1, 2, 0, 0}));
    EXPECT_EQ(shake_active, 0);
    EXPECT_EQ(slot->active, 0);
}

TEST_F(MapObjectsTest, AShakeWithoutAmplitudesStopsTheRunningOne) {
    MAP_ShakeStart(3, 3, 0);
    for (int f = 0; f < 2; ++f) {
        ACT_Exec();
        shake_offset_next[0] += shake_step[0];
        shake_offset_next[1] += shake_step[1];
    }
    // The offset built up so far has to be given back by the running action, so the stop takes
    // effect over the next frames and not at once.
    MAP_ShakeStart(0, 0, 0);
    for (int f = 0; f < 3; ++f) {
        ACT_Exec();
        if (shake_active) {
            shake_offset_next[0] += shake_step[0];
            shake_offset_next[1] += shake_step[1];
        }
    }
    EXPECT_EQ(shake_offset_next[0], 0);
    EXPECT_EQ(shake_offset_next[1], 0);
    EXPECT_EQ(shake_active, 0);
    EXPECT_EQ(shake_step[0], 0);
    // With nothing running it only clears the step.
    shake_active = 1;
    shake_step[0] = 1;
    MAP_ShakeStart(0, 0, 0);
    EXPECT_EQ(shake_active, 0);
    EXPECT_EQ(shake_step[0], 0);
}

// A target equal to the current ratio starts no action, so the search gives the dummy slot. From 5
// to 7 takes two steps, 18 frames, after which the action removes itself.
TEST_F(MapObjectsTest, TransparencyStepsEveryNinthFrame) {
    color_calc_ratio = 5;
    MAP_TransStart(5);
    EXPECT_EQ(ACT_Search(&MAP_TransAct), &action_dummy_slot);
    MAP_TransStart(7);
    for (int f = 1; f <= 8; ++f) ACT_Exec();
    EXPECT_EQ(color_calc_ratio, 5);
    ACT_Exec();
    EXPECT_EQ(color_calc_ratio, 6);
    for (int f = 1; f <= 9; ++f) ACT_Exec();
    EXPECT_EQ(color_calc_ratio, 7);
    EXPECT_EQ(ACT_Search(&MAP_TransAct), &action_dummy_slot);
}

TEST_F(MapObjectsTest, TransparencyWithTheExtraValueMirrorsAndStepsTwice) {
    color_calc_extra = 1;
    color_calc_ratio = 25;
    MAP_TransStart(10);  // 31 - 25 = 6, then towards 10 two at a time
    EXPECT_EQ(color_calc_ratio, 6);
    for (int f = 1; f <= 9; ++f) ACT_Exec();
    EXPECT_EQ(color_calc_ratio, 8);
    for (int f = 1; f <= 9; ++f) ACT_Exec();
    EXPECT_EQ(color_calc_ratio, 10);
    EXPECT_EQ(ACT_Search(&MAP_TransAct), &action_dummy_slot);
    // The fixture does not reset this value, so it would otherwise reach later tests.
    color_calc_extra = 0;
}

// Byte 94 gives 5000 - 37600 - 48 = -32648, which still fits the 16 integer bits. Byte 95 gives
// -33048, below -32768, so the priority stops at INT32_MIN + 1, while map_object_min_depth keeps
// the full value.
TEST_F(MapObjectsTest, AnyLayerByteLeavesTheObjectDrawnInDepthOrder) {
    struct Case {
        uint8_t layer_byte;
        int32_t priority;
    };
    // The object's bottom edge is at 48: depth 5000 - 400 x byte - 48, as 16.16 while it fits.
    const Case cases[] = {{2, (5000 - 800 - 48) * 65536},
                          {94, (5000 - 37600 - 48) * 65536},
                          {95, INT32_MIN + 1},
                          {142, INT32_MIN + 1},
                          {255, INT32_MIN + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layer_byte));
        for (uint32_t b = 0x1f; b <= 0x21; ++b) u8at(b, c.layer_byte);
        object(0, 0, 0, 1, {0});
        visible({1});
        MAP_PlaneSetup();
        frame();
        ASSERT_EQ(depth_list_count, 1);
        EXPECT_EQ(depth_list[0].priority, c.priority);
        EXPECT_EQ(map_object_min_depth, 5000 - 400 * c.layer_byte - 48);
    }
}

// The view is 320 x 224 pixels. On the left and top a sprite that just touches the edge still
// counts: at x = -16 its right edge is at 0 and it is listed, at -17 it is not.
TEST_F(MapObjectsTest, ObjectsOutsideTheViewAreNotDrawn) {
    struct Case {
        int16_t x, y;
        bool drawn;
    };
    // The sprite is 16 x 8 pixels.
    const Case cases[] = {{-16, 40, true}, {-17, 40, false}, {319, 40, true}, {320, 40, false},
                          {40, -8, true},  {40, -9, false},  {40, 223, true}, {40, 224, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        object(0, 0, 0, 1, {0}, c.x, c.y);
        visible({1});
        MAP_PlaneSetup();
        frame();
        EXPECT_EQ(depth_list_count, c.drawn ? 1 : 0);
    }
}

}  // namespace
