/*
 * Drives the spell effect engine on a small prepared scene: the fixture places a caster, a test
 * starts an effect through the cast_spell global, and then frames or single services are run and
 * the globals they leave are examined. Drawing is observed through the depth list, whose entries
 * are traced back to sprite numbers. Many tests put their own handlers into effect_kind_table to
 * count ticks or control an object's life. Others compare the table's own entries with the spell
 * table, so such replacements must not outlive a test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/effects_fire_ice.h"
#include "combat/effects_gates.h"
#include "combat/effects_holy_drain_blast.h"
#include "combat/effects_lightning_wind_earth.h"
#include "combat/effects_shot.h"
#include "combat/effects_status.h"
#include "combat/effects_support_heal.h"
#include "combat/magic_effects.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "media/picture16.h"
#include "media/sprite_caches.h"
#include "platform/window.h"
#include "range_grid_cells.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

int handler_calls = 0;
int handler_life = 0;  // ticks a test handler runs before it ends

// The life is lowered before it is tested, so a life of 1 ends the object on its first call, and
// the default of 1000 outlasts the frames run here.
void counting_handler(int slot) {
    ++handler_calls;
    if (--handler_life <= 0) EFF_EndAtOnce(slot);
}

// Gives each test unit 0 as caster, a few loaded sprite pictures and an effect centred on cell
// (20, 20). Tests may overwrite kind table entries freely, because saved_ is restored in TearDown.
class MagicEffectsTest : public SpellTest {
protected:
    void SetUp() override {
        SpellTest::SetUp();
        start_effect_scene();
        // A sprite without a picture is not drawn, so the numbers that the script and corner tests
        // expect must be listed here. Number 9 has to stay out, since MissingPictureDrawsNothing
        // relies on it.
        for (int n : {0, 5, 6, 7, 80, 120, 244, 280, 300, 320, 328})
            pic_create(effect_sprite_cache_get(n), 4, 4);
        handler_calls = 0;
        handler_life = 1000;
        caster_or_target(0, 10, 10, 1);
        battle_pair[0] = 0;
        // The first waypoint serves as the target cell: the effect centre comes out at cell (20,
        // 20), away from the caster at (10, 10).
        unit_table[0].waypoints[0][0] = 20;
        unit_table[0].waypoints[0][1] = 20;
    }
    void TearDown() override {
        // The entries point into the sprite cache, so the list is emptied before the cache they
        // refer to is reset.
        depth_list_discard();
        effect_sprite_cache_reset();
        saved_.restore();
        SpellTest::TearDown();
    }

    // The sprites the depth list holds, by cache picture.
    static std::vector<int> drawn_sprites() {
        std::vector<int> out;
        // An entry is matched by the address of its picture, so entries with other pictures are
        // left out and the result keeps the order of the list.
        for (int i = 0; i < depth_list_count; ++i)
            for (int n = 0; n < EFFECT_SPRITES; ++n)
                if (effect_sprite_cache.ids[n] >= 0 &&
                    depth_list[i].picture == &effect_sprite_cache.pictures[n])
                    out.push_back(effect_sprite_cache.ids[n]);
        return out;
    }

    // One frame of the object's script; the sprites it drew.
    static std::vector<int> script_frame(int slot) {
        // Emptying the list before the run keeps earlier entries out of the result, and emptying
        // it afterwards leaves nothing for the next frame. The numbers are collected in between,
        // while the entries still exist.
        depth_list_discard();
        EFF_ScriptRun(slot);
        std::vector<int> d = drawn_sprites();
        depth_list_discard();
        return d;
    }

    static void start(uint8_t spell) {
        // EFF_MagicStart takes no argument; the spell reaches it through this global, which must
        // be set first.
        cast_spell = spell;
        EFF_MagicStart();
    }

    // Being a member, it is constructed before SetUp runs, and so before the scene and the
    // handlers are changed.
    testsupport::GlobalsSnapshot saved_;
};

using Frames = std::vector<std::vector<int>>;

// Scripts stepped frame by frame: the sprites drawn in each of the first frames.
TEST_F(MagicEffectsTest, ScriptsStepFrameByFrame) {
    static const int16_t loop3[] = {0, 3, 2, 1, 5, 2, 2, 6, 2, 3, 7, -1};
    static const int16_t one_shot[] = {1, 2, 2, 1, 5, 2, 2, 6, -1};
    // Sprite 5 covers counter 1 and sprite 6 covers counters 2 and 3. After 3 the counter returns
    // to 2, so 5 is seen once and 6 from then on.
    static const int16_t back_to_2[] = {4, 3, 2, 2, 1, 5, 2, 3, 6, -1};
    // The wait fills counters 1 and 2, sprite 5 is drawn on 3 and 4, and the fifth frame is empty
    // again because the loop has returned to the wait.
    static const int16_t wait_2[] = {0, 4, 5, 2, 2, 4, 5, -1};
    static const int16_t priority[] = {0, 2, 3, 1, 5, 10, 7, 2, 6, 20, -1};
    static const int16_t sounds[] = {0, 2, 8, 1, 524, 6, 9, 2, 781, 7, 0, 2, 2, 7, -1};
    struct Case {
        const char* name;
        const int16_t* script;
        Frames want;
        bool kept;
    } cases[] = {
        {"a loop of three frames starts on counter 1", loop3, {{5}, {6}, {7}, {5}, {6}}, true},
        {"a one-shot is removed past its end", one_shot, {{5}, {6}, {}, {}}, false},
        {"a loop back to frame 2", back_to_2, {{5}, {6}, {6}, {6}}, true},
        {"a wait draws nothing", wait_2, {{}, {}, {5}, {5}, {}}, true},
        {"priority draws and draws without rotation", priority, {{5}, {6}, {5}}, true},
        {"sound operations draw nothing themselves", sounds, {{7}, {7}, {7}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the whole object drops the counter left by the previous case, which would
        // otherwise start the next script in the middle.
        effect_objects[3] = EffectObject{};
        effect_objects[3].script = c.script;
        effect_objects[3].scale_x = effect_objects[3].scale_y = EFFECT_ONE;
        Frames got;
        for (size_t f = 0; f < c.want.size(); ++f) got.push_back(script_frame(3));
        EXPECT_EQ(got, c.want);
        // A finished script is removed by setting the object's pointer to null, while a looping
        // one keeps it.
        EXPECT_EQ(effect_objects[3].script != nullptr, c.kept);
    }
}

TEST_F(MagicEffectsTest, UnknownScriptOperationEndsTheScript) {
    // Operation 42 is unknown and stands before a draw of sprite 5. The script must end there, in
    // the same frame, without reaching that draw.
    static const int16_t bad[] = {0, 3, 42, 2, 3, 5, -1};
    effect_objects[3] = EffectObject{};
    effect_objects[3].script = bad;
    EXPECT_TRUE(script_frame(3).empty());
    EXPECT_EQ(effect_objects[3].script, nullptr);
}

// Covers a number whose picture is not loaded and numbers beyond either end of the sprite range.
// In these cases the call must return without adding an entry.
TEST_F(MagicEffectsTest, MissingPictureDrawsNothing) {
    const EffectPoint p{100 << 16, 50 << 16};
    EFF_SpriteDraw(p, 9, 0, {EFFECT_ONE, EFFECT_ONE}, 0);  // no picture loaded for 9
    EFF_SpriteDraw(p, 336, 0, {EFFECT_ONE, EFFECT_ONE}, 0);
    EFF_SpriteDraw(p, -1, 0, {EFFECT_ONE, EFFECT_ONE}, 0);
    EXPECT_EQ(depth_list_count, 0);
}

// Corners of the sprite command in console pixels (the depth list holds them doubled).
TEST_F(MagicEffectsTest, SpriteCornersByAnchorScaleAndAngle) {
    // Corners run clockwise from the top left of the unturned sprite, with the last pixel
    // included. A centred width of 32 reaches from -16 to +15, so at x 100 it spans 84 to 115. At
    // twice the size the offsets become -32 and +30, giving 68 and 130. For the bottom-edge case
    // scale y is the height in pixels: from y 50 up by 20 to 30.
    struct Case {
        const char* name;
        int sprite;
        int16_t angle;
        EffectPoint scale;
        int corners[8];  // A, B, C, D as x, y
        int control;
    } cases[] = {
        {"centred 32 x 32",
         0,
         0,
         {EFFECT_ONE, EFFECT_ONE},
         {84, 34, 115, 34, 115, 65, 84, 65},
         0x12},
        {"centred at twice the size",
         0,
         0,
         {2 * EFFECT_ONE, 2 * EFFECT_ONE},
         {68, 18, 130, 18, 130, 80, 68, 80},
         0x12},
        // The turned extents fall a fraction short of whole pixels and are cut toward zero.
        {"half a turn",
         0,
         -32768,
         {EFFECT_ONE, EFFECT_ONE},
         {115, 65, 85, 65, 85, 35, 115, 35},
         0x12},
        {"bottom edge, 20 high",
         80,
         0,
         {EFFECT_ONE, 20 * EFFECT_ONE},
         {84, 30, 115, 30, 115, 50, 84, 50},
         0x12},
        {"large sprites are scaled after rotation",
         244,
         0,
         {EFFECT_ONE / 2, EFFECT_ONE / 2},
         {68, 18, 131, 18, 131, 81, 68, 81},
         0x12},
        {"sheared bottom edge",
         300,
         0,
         {EFFECT_ONE, 10 * EFFECT_ONE},
         {84, 42, 115, 38, 115, 48, 84, 52},
         0x12},
        // cos of -1 is just below 1: the shear of 2 x 1.0 x cos rounds down to 1.
        {"sheared, negative angle",
         300,
         -1,
         {EFFECT_ONE, 10 * EFFECT_ONE},
         {84, 39, 115, 41, 115, 51, 84, 49},
         0x12},
        {"control word 2", 328, 0, {EFFECT_ONE, EFFECT_ONE}, {68, 34, 131, 34, 131, 65, 68, 65}, 2},
    };
    // In the sheared case the 10 pixel high sprite would span y 40 to 50. The shear of 2 lowers
    // the left side to 42 and 52 and raises the right side to 38 and 48, and the negative angle
    // tilts it the other way by 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        depth_list_discard();
        EFF_SpriteDraw({100 << 16, 50 << 16}, c.sprite, c.angle, c.scale, 10);
        ASSERT_EQ(depth_list_count, 1);
        const SpriteDrawEntry& e = depth_list[0];
        EXPECT_EQ(e.control, c.control);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(e.corner_x[k], 2 * c.corners[2 * k]) << "corner " << k;
            EXPECT_EQ(e.corner_y[k], 2 * c.corners[2 * k + 1]) << "corner " << k;
        }
    }
}

// The height term is (224 - y) / 4 and never below 0: 31 at y 100, 56 at y 0, and 0 at 224 and
// 225. A d above 0 adds d + 156, so 10 gives 166, while 0 and -5 give a base of 100. Kinds 4 and
// 5, and a d of 3100, use d + 100 without the height term: 110 and 3200.
TEST_F(MagicEffectsTest, PriorityBySizeAndHeightOnTheScreen) {
    struct Case {
        int d;
        int y;
        int8_t kind;
        int want;
    } cases[] = {
        {10, 100, 0, 166 + 31}, {10, 224, 0, 166},         {10, 225, 0, 166},
        {10, 0, 0, 166 + 56},   {10, -1, 0, 166 + 56},     {0, 100, 0, 100 + 31},
        {-5, 100, 0, 100 + 31}, {3099, 100, 0, 3255 + 31}, {3100, 100, 0, 3200},
        {10, 100, 4, 110},      {10, 100, 5, 110},         {10, 100, 6, 166 + 31},
    };
    for (const Case& c : cases) {
        depth_list_discard();
        effect_kind = c.kind;
        // The y is multiplied and not shifted because one case is negative, and shifting a
        // negative value left is undefined before C++20.
        EFF_SpriteDraw({100 << 16, c.y * EFFECT_ONE}, 0, 0, {EFFECT_ONE, EFFECT_ONE}, c.d);
        ASSERT_EQ(depth_list_count, 1);
        EXPECT_EQ(depth_list[0].priority, c.want * 65536)
            << c.d << " at " << c.y << " kind " << int(c.kind);
    }
}

TEST_F(MagicEffectsTest, SpritesTableCoversEveryNumber) {
    EXPECT_EQ(effect_sprite_table[0].width, 32);
    EXPECT_EQ(effect_sprite_table[335].width, 64);
    EXPECT_EQ(effect_sprite_table[335].flags, 32);
    EXPECT_EQ(effect_sprite_table[244].colour, 640);
    EXPECT_EQ(effect_sprite_table[245].colour, 352);
    EXPECT_EQ(effect_sprite_table[279].colour, 352);
    EXPECT_EQ(effect_sprite_table[7].source, 7 * 64);
    // A height of zero would reveal an entry that was left unfilled.
    for (int n = 0; n < EFFECT_SPRITES; ++n) EXPECT_GT(effect_sprite_table[n].height, 0) << n;
}

// The samples sit where the mapping leaves the spell's own number: 10 and 11 are swapped, 20 to 31
// are moved up by two, 32 and 33 share a kind, and so do 34 to 54. Numbers past the last spell,
// such as 59 and 63, map to 0.
TEST_F(MagicEffectsTest, KindOfSpellTable) {
    const struct {
        int spell;
        int kind;
    } cases[] = {{0, 0},   {9, 9},   {10, 11}, {11, 10}, {12, 12}, {19, 19}, {20, 22},
                 {25, 27}, {26, 28}, {31, 33}, {32, 20}, {33, 20}, {34, 21}, {54, 21},
                 {55, 35}, {56, 34}, {57, 36}, {58, 37}, {59, 0},  {63, 0}};
    for (const auto& c : cases) EXPECT_EQ(effect_kind_of_spell[c.spell], c.kind) << c.spell;
}

// A kind whose slot is empty ends on its first frame; so do ids past the kind table.
TEST_F(MagicEffectsTest, UnbuiltOrUnknownEffectEndsAtOnce) {
    for (EffectKind& k : effect_kind_table) k.handler = nullptr;
    // Spell 34 is not in this list, because its kind stops in the wait state even with an empty
    // handler. The second call in the loop shows that a finished effect stays finished.
    for (uint8_t spell : {0, 10, 55, 57, 58, 63, 64, 200}) {
        start(spell);
        EXPECT_EQ(EFF_MagicMain(), EFF_STATE_DONE) << int(spell);
        EXPECT_EQ(EFF_MagicMain(), EFF_STATE_DONE) << int(spell);
        for (const EffectObject& o : effect_objects) EXPECT_EQ(o.handler, nullptr);
    }
}

// A summon plays in two halves with a hand-over between them. With no first handler the wait state
// is reached at once. EFF_MagicSummonGo(0) only asks whether the effect is waiting and changes
// nothing; EFF_MagicSummonGo(1) moves it on to the arrival, after which asking gives 0.
TEST_F(MagicEffectsTest, SummonWaitsForTheHandOver) {
    effect_kind_table[21].handler = nullptr;
    effect_arrival_handler = nullptr;
    start(34);
    EXPECT_EQ(EFF_MagicMain(), EFF_STATE_WAIT);
    EXPECT_EQ(EFF_MagicSummonGo(0), 1);
    EXPECT_EQ(EFF_MagicMain(), EFF_STATE_WAIT);
    EXPECT_EQ(EFF_MagicSummonGo(1), 1);
    EXPECT_EQ(effect_state, EFF_STATE_ARRIVAL);
    EXPECT_EQ(EFF_MagicSummonGo(0), 0);
    // The arrival handler is put in only now, and with a life of 1 it is called once and the
    // effect finishes within that same frame.
    effect_arrival_handler = counting_handler;
    handler_life = 1;
    EXPECT_EQ(EFF_MagicMain(), EFF_STATE_DONE);
    EXPECT_EQ(handler_calls, 1);
}

// EFF_MagicSummonGo(1) does not insist on the wait state: spell 0 has only just started and is
// moved all the same. A caller that must not cut an effect short has to ask with 0 first.
TEST_F(MagicEffectsTest, SummonGoInAnyStateMovesToTheArrival) {
    start(0);
    EFF_MagicSummonGo(1);
    EXPECT_EQ(effect_state, EFF_STATE_ARRIVAL);
}

// Handler ticks a frame once the object is spawned (the first frame spends its first tick on the
// start; the spawn's tick already runs the handler).
TEST_F(MagicEffectsTest, TicksPerFrameByKind) {
    const struct {
        uint8_t spell;
        int kind;
        int ticks;
    } cases[] = {{55, 35, 21}, {57, 36, 3},  {0, 0, 3},    {9, 9, 6},
                 {58, 37, 6},  {32, 20, 16}, {56, 34, 16}, {34, 21, 3}};
    for (const auto& c : cases) {
        effect_kind_table[c.kind].handler = counting_handler;
        handler_calls = 0;
        handler_life = 1000;
        start(c.spell);
        EFF_MagicMain();
        // Kind 35 runs 21 ticks a frame, so the first frame makes 20 calls and the second brings
        // the total to 41.
        EXPECT_EQ(handler_calls, c.ticks - 1) << c.kind;
        EXPECT_EQ(EFF_MagicMain(), EFF_STATE_RUN);
        EXPECT_EQ(handler_calls, 2 * c.ticks - 1) << c.kind;
    }
}

TEST_F(MagicEffectsTest, ScriptOnlyObjectsAreDroppedWithTheLastHandler) {
    static const int16_t looping[] = {0, 2, 2, 2, 5, -1};
    effect_kind_table[0].handler = counting_handler;
    // Kind 0 runs 3 ticks a frame. The first frame makes 2 calls and the second makes the
    // remaining 3, so the last handler ends in the second frame. The looping script is still drawn
    // in that frame and is gone in the third, where the effect is done.
    handler_life = 5;
    start(0);
    EFF_MagicMain();  // object 0 spawned
    effect_objects[4].script = looping;
    depth_list_discard();
    EFF_MagicMain();
    EXPECT_EQ(drawn_sprites(), (std::vector<int>{5}));
    depth_list_discard();
    EXPECT_EQ(EFF_MagicMain(), EFF_STATE_DONE);
    EXPECT_TRUE(drawn_sprites().empty());
    EXPECT_EQ(effect_objects[4].script, nullptr);
}

TEST_F(MagicEffectsTest, RadiusIsTheLongestMarkedRunFromTheCentre) {
    const struct {
        int h;
        int radius;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}};
    // The marks form a diamond around cell (20, 20) on a grid 40 cells wide. Cells are 8 pixels
    // and positions have 16 fraction bits, so one cell is 1 << 19 and a radius of 3 is 24 pixels.
    for (const auto& c : cases) {
        MAP_CostGridClear(0);
        for (int dy = -c.h; dy <= c.h; ++dy)
            for (int dx = -c.h; dx <= c.h; ++dx)
                if (std::abs(dx) + std::abs(dy) <= c.h)
                    testsupport::set_range((20 + dy) * 40 + 20 + dx, RANGE_MARK);
        testsupport::set_range(20 * 40 + 20 + c.h + 2, RANGE_MARK);  // past a gap: not counted
        start(0);
        EXPECT_EQ(effect_radius, c.radius << 19) << c.h;
        EXPECT_EQ(effect_centre.x, (20 * 8 + 4) << 16);
    }
    // With nothing marked, not even the centre, the radius is 0 as well.
    MAP_CostGridClear(0);
    start(0);
    EXPECT_EQ(effect_radius, 0);
}

TEST_F(MagicEffectsTest, SpiralVisitsRingsClockwiseFromTheTop) {
    MAP_CostGridClear(0);
    start(0);
    // The radius is set by hand after the start, which found no marks and left it at 0. The single
    // mark put down next, just above the centre, is the one cell where a step returns 1.
    effect_radius = 2 << 19;
    testsupport::set_range(19 * 40 + 20, RANGE_MARK);
    std::vector<std::array<int, 3>> got;
    // Ring r has 4 x r cells, so radius 2 gives 1 + 4 + 8 = 13 steps. The fourteenth call returns
    // -1 and leaves the position on the last cell.
    for (int n = 0; n < 14; ++n) {
        const int s = EFF_SpiralStep();
        got.push_back({effect_spiral.x - 20, effect_spiral.y - 20, s});
        if (s < 0) break;
    }
    const std::vector<std::array<int, 3>> want = {
        {0, 0, 0}, {0, -1, 1}, {1, 0, 0}, {0, 1, 0},  {-1, 0, 0}, {0, -2, 0},  {1, -1, 0},
        {2, 0, 0}, {1, 1, 0},  {0, 2, 0}, {-1, 1, 0}, {-2, 0, 0}, {-1, -1, 0}, {-1, -1, -1},
    };
    EXPECT_EQ(got, want);
}

TEST_F(MagicEffectsTest, SpiralOfRadiusZeroVisitsOnlyTheCentre) {
    MAP_CostGridClear(0);
    testsupport::set_range(20 * 40 + 20, RANGE_MARK);
    start(0);
    EXPECT_EQ(EFF_SpiralStep(), 1);
    EXPECT_EQ(EFF_SpiralStep(), -1);
    EXPECT_EQ(EFF_SpiralStep(), -1);
}

// The centre is the map's corner, so two cells of ring 1 lie outside. They still use up a step and
// return 0, which keeps the walk at 1 + 4 calls before -1.
TEST_F(MagicEffectsTest, SpiralOffTheMapCountsAsUnmarked) {
    unit_table[0].waypoints[0][0] = 0;
    unit_table[0].waypoints[0][1] = 0;
    start(0);
    effect_radius = 1 << 19;
    EXPECT_EQ(EFF_SpiralStep(), 0);
    EXPECT_EQ(EFF_SpiralStep(), 0);  // (0, -1)
    EXPECT_EQ(EFF_SpiralStep(), 0);
    EXPECT_EQ(EFF_SpiralStep(), 0);
    EXPECT_EQ(EFF_SpiralStep(), 0);  // (-1, 0)
    EXPECT_EQ(EFF_SpiralStep(), -1);
}

// The target search finds hit-marked members once each, leader first, by side.
TEST_F(MagicEffectsTest, TargetSearchFindsMarkedMembersOnceBySide) {
    caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10, 10});  // soldiers at (22, 20), (23, 20)
    caster_or_target(2, 17, 20, 1);                        // an ally
    place();
    MAP_CostGridClear(0);
    MAG_AreaMark(0, 1, 20, 20);  // fireball: radius 11, enemies only
    // The area mark leaves the ally out, so its hit is set by hand. The search would otherwise
    // have no one to find on the caster's own side.
    unit_table[2].leader_hit = 4;
    struct Case {
        uint32_t caster_flags;
        int want;
        std::vector<std::pair<int, int>> found;
    } cases[] = {
        {0, 1, {{1, 0}, {1, 1}, {1, 2}}},
        {0, 0, {{2, 0}}},
        {UNIT_F_CONFUSE, 1, {{1, 0}, {1, 1}, {2, 0}, {1, 2}}},  // rings 0, 2 (east first), 2, 3
    };
    for (const Case& c : cases) {
        unit_table[0].flags = c.caster_flags;
        // Starting again also forgets which members were already found; without that the third
        // case could not report unit 1 a second time.
        start(1);
        std::vector<std::pair<int, int>> got;
        // A result of 1 is a find, 0 means that this call's share of cells held nobody, and -1
        // means that the spiral is finished. The bound of 100 keeps a search that never ends from
        // hanging the test.
        for (int n = 0; n < 100; ++n) {
            const int r = EFF_TargetNext(c.want);
            if (r < 0) break;
            if (r == 1) got.emplace_back(effect_found[0], effect_found[1]);
        }
        EXPECT_EQ(got, c.found) << c.want << " " << c.caster_flags;
    }
}

// One call walks 12 spiral cells: the 12th (west, two out) is still found by the first call.
TEST_F(MagicEffectsTest, TargetNextWalksTwelveCellsACall) {
    for (int west : {2, 1}) {
        UnitRecord& t = caster_or_target(1, 20 - west, 20, 2);
        // A leader normally covers 2 x 2 cells. At two cells west it would then also stand on the
        // cell one west and be found as the 5th cell instead of the 12th.
        t.leader_size = 1;
        t.leader_hit = 1;
        place();
        MAP_CostGridClear(0);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                testsupport::set_range((20 + dy) * 40 + 20 + dx, RANGE_MARK);
        start(0);
        // Radius 3 leaves at least 13 cells after the find, so the second call uses up its 12 and
        // returns 0. With radius 2 it would run off the end and return -1.
        effect_radius = 3 << 19;
        EXPECT_EQ(EFF_TargetNext(1), 1) << west;
        EXPECT_EQ(effect_found[0], 1);
        EXPECT_EQ(effect_spiral.ring, 2) << west;
        // The spiral already stands on the next cell after a find. The cell two west is step 6 of
        // ring 2, so 7 follows; the cell one west closes ring 1, so ring 2 begins at step 0.
        EXPECT_EQ(effect_spiral.step, west == 2 ? 7 : 0) << west;
        EXPECT_EQ(EFF_TargetNext(1), 0);  // the next 12 cells hold nobody
    }
}

TEST_F(MagicEffectsTest, MemberAtSkipsFallenAndOutOfPlayMembers) {
    UnitRecord& t = caster_or_target(1, 20, 20, 2, FOOT_TROOP, {10, 0});
    EFF_SearchReset();
    effect_point = {(23 * 8 + 1) << 16, (20 * 8 + 7) << 16};  // soldier 2 with 0 HP
    EXPECT_EQ(EFF_MemberAt(), 0);
    effect_point = {(22 * 8) << 16, (20 * 8) << 16};
    EXPECT_EQ(EFF_MemberAt(), 1);
    EXPECT_EQ(effect_found[1], 1);
    // Pixel 184 belongs to column 23, where the fallen soldier stands, so neither soldier is
    // found.
    effect_point = {(22 * 8 + 8) << 16, (20 * 8) << 16};  // the right edge is outside
    EXPECT_EQ(EFF_MemberAt(), 0);
    // This is the last pixel of the leader's 2 x 2 cells, in column 21 and row 21.
    effect_point = {(21 * 8 + 7) << 16, (21 * 8 + 7) << 16};
    EXPECT_EQ(EFF_MemberAt(), 1);
    EXPECT_EQ(effect_found[1], 0);
    t.hp[0] = 0;
    EXPECT_EQ(EFF_MemberAt(), 0);
    // This is the smallest step left of the map. Division that cuts toward zero would turn it into
    // column 0, so the sign has to be handled.
    effect_point = {-1, 0};
    EXPECT_EQ(EFF_MemberAt(), 0);
    effect_point = {(40 * 8) << 16, 0};
    EXPECT_EQ(EFF_MemberAt(), 0);
}

TEST_F(MagicEffectsTest, RandomAreaPointIsBoundedAndTakesTheCentreWhenNothingIsMarked) {
    MAP_CostGridClear(0);
    start(0);
    effect_radius = 5 << 19;
    effect_quadrant = 2;
    // Nothing is marked, so no random point can fit and the centre is taken after a limited number
    // of tries. The quadrant still moves on, from 2 to 3.
    EFF_RandomAreaPoint();
    EXPECT_EQ(effect_point.x, effect_centre.x);
    EXPECT_EQ(effect_point.y, effect_centre.y);
    EXPECT_EQ(effect_quadrant, 3);
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
            testsupport::set_range((20 + dy) * 40 + 20 + dx, RANGE_MARK);
    for (int q = 0; q < 8; ++q) {
        // The call advances the quadrant, so the one it will use must be read beforehand. Bit 0
        // selects the left side and bit 1 the upper side.
        const int8_t quadrant = effect_quadrant & 3;
        EFF_RandomAreaPoint();
        const int dx = (effect_point.x - effect_centre.x) >> 16;
        const int dy = (effect_point.y - effect_centre.y) >> 16;
        EXPECT_TRUE((quadrant & 1) ? dx <= 0 : dx >= 0) << int(quadrant);
        EXPECT_TRUE((quadrant & 2) ? dy <= 0 : dy >= 0) << int(quadrant);
        EXPECT_LT(std::abs(dx), 2 * 40 + 1);
    }
}

TEST_F(MagicEffectsTest, ScrollHeldAtTheMapEdgeCountsAsReachedAfterAWhile) {
    start(0);
    // The target cannot be reached because nothing in this test moves the view, just as when the
    // map edge holds it.
    effect_scroll_target = {5 << 16, 5 << 16};
    plane_positions[0] = {0, 0};
    int calls = 0;
    while (!EFF_ScrollReached() && calls < 100) ++calls;
    // The loop counts only the calls that returned 0, so the call that gives up waiting is not
    // included.
    EXPECT_EQ(calls, EFF_SCROLL_STALL_CALLS - 1);
    plane_positions[0] = {5 << 16, 5 << 16};
    EXPECT_EQ(EFF_ScrollReached(), 1);
    // One pixel off in y is enough to count as not reached, and the earlier stall no longer has an
    // effect.
    plane_positions[0] = {5 << 16, 4 << 16};
    EXPECT_EQ(EFF_ScrollReached(), 0);
}

TEST_F(MagicEffectsTest, ShakeCyclesAroundTheSavedScroll) {
    effect_kind_table[0].handler = counting_handler;
    start(0);
    EFF_ShakeSet(3);
    EXPECT_EQ(effect_shake_state, 0);
    // The second call changes the size of the shake without restarting it: the target checked
    // below is 2 pixels, not 3.
    EFF_ShakeSet(2);
    EXPECT_EQ(effect_shake_state, 0);  // a running cycle keeps its step
    EFF_MagicMain();
    EXPECT_EQ(effect_scroll_target.x, 2 << 16);
    EXPECT_EQ(effect_scroll_target.y, 2 << 16);
    // The view never moves here; the stall bound lets the cycle go on.
    for (int f = 0; f < 10; ++f) EFF_MagicMain();
    EXPECT_GT(effect_shake_state, 1);
}

TEST_F(MagicEffectsTest, ObjectServices) {
    start(0);
    EffectObject& o = effect_objects[1];
    o.x = 0;
    o.y = 0;
    // A distance of exactly 0x40000, or 4 pixels, on both axes counts as arrived and the object is
    // put on its target. One unit more does not.
    o.target_x = 0x40000;
    o.target_y = -0x40000;
    EXPECT_EQ(EFF_ObjArrived(1), 1);
    EXPECT_EQ(o.x, 0x40000);
    o.target_x = o.x + 0x40001;
    EXPECT_EQ(EFF_ObjArrived(1), 0);
    EXPECT_EQ(EFF_FreeCount(), 49);
    // Filling the slots from 1 up is enough for the table to count as full, although this loop
    // leaves slot 0 alone.
    for (int s = 1; s < EFFECT_OBJECTS; ++s) effect_objects[s].handler = counting_handler;
    EXPECT_EQ(EFF_FreeSlot(), -1);
    EXPECT_EQ(EFF_FreeCount(), 0);
    effect_objects[17].handler = nullptr;
    EXPECT_EQ(EFF_FreeSlot(), 17);
    // The value moves toward the second argument by at most the third: 10 goes to 6, while 5 stops
    // at 3 because a full step would pass it. The same holds upward, from -10 to 30.
    EXPECT_EQ(EFF_Approach16(10, 3, 4), 6);
    EXPECT_EQ(EFF_Approach16(5, 3, 4), 3);
    EXPECT_EQ(EFF_Approach32(-10, 30, 100), 30);
    EXPECT_EQ(EFF_Approach32(7, 7, 1), 7);
    // Set-up at a member's centre, then a copy of its position through mode 2.
    EFF_ObjSet(2, 0, 0, counting_handler, EFF_SET_SCRIPT);
    EXPECT_EQ(effect_objects[2].x, (10 * 8 + 8) << 16);
    EXPECT_EQ(effect_objects[2].scale_x, EFFECT_ONE);
    effect_objects[2].scale_y = 5;
    effect_objects[2].phase = 3;
    // A negative unit number names another object as the source, here -2 for object 2, and its
    // position and scale are taken over.
    EFF_ObjSet(5, -2, 0, EFF_KeepHandler, EFF_SET_COPY);
    EXPECT_EQ(effect_objects[5].y, effect_objects[2].y);
    EXPECT_EQ(effect_objects[5].scale_y, 5);
    // Setting only a target must leave the running state of the object alone, so the phase stays
    // at 3.
    EFF_ObjSet(2, 0, 0, EFF_KeepHandler, EFF_SET_TARGET);
    EXPECT_EQ(effect_objects[2].phase, 3);
}

// The level is the factor times the scale, held between 0 and 255: 64 x 0.5 gives 32, 64 x 8 = 512
// is cut to 255, and a negative scale gives 0.
TEST_F(MagicEffectsTest, FlashLevelFromFactorAndScale) {
    start(0);  // kind 0: factor 64 on scale x, red
    effect_objects[1].scale_x = EFFECT_ONE / 2;
    EFF_Flash(1);
    EXPECT_EQ(fade_level, 32);
    effect_objects[1].scale_x = 8 * EFFECT_ONE;
    EFF_Flash(1);
    EXPECT_EQ(fade_level, 255);
    effect_objects[1].scale_x = -EFFECT_ONE;
    EFF_Flash(1);
    EXPECT_EQ(fade_level, 0);
}

// Rows count from two above the view's top, since a leader is two cells high, down to 28 below it.
// EFF_MemberInView also limits the columns, where 40 is still inside and 41 is not.
TEST_F(MagicEffectsTest, MemberInRowsAndInView) {
    UnitRecord& u = caster_or_target(1, 20, 20, 2);
    view_x = 0;
    view_y = 0;
    EXPECT_EQ(EFF_MemberInRows(1, 0), 1);
    u.cell_y[0] = 29;
    EXPECT_EQ(EFF_MemberInRows(1, 0), 0);
    u.cell_y[0] = 28;
    EXPECT_EQ(EFF_MemberInRows(1, 0), 1);
    view_y = 30;
    EXPECT_EQ(EFF_MemberInRows(1, 0), 1);  // 28 + 2 reaches the top row
    view_y = 31;
    EXPECT_EQ(EFF_MemberInRows(1, 0), 0);
    // Puts row 28 back in view, so that only the column decides the next results.
    view_y = 20;
    u.cell_x[0] = 41;
    EXPECT_EQ(EFF_MemberInView(1, 0), 0);
    u.cell_x[0] = 40;
    EXPECT_EQ(EFF_MemberInView(1, 0), 1);
    EXPECT_EQ(EFF_MemberAlive(1, 0), 1);
    EXPECT_EQ(EFF_MemberAlive(1, 1), 0);
    // A unit number outside the unit range is answered with 0.
    EXPECT_EQ(EFF_MemberAlive(52, 0), 0);
}

}  // namespace

namespace {

// Every spell's effect against the spell table: the kind, the family that plays it, and the side
// that family searches, which must be the side the spell's target rule names.
TEST_F(MagicEffectsTest, SpellToEffectMappingAgreesWithTheSpellTable) {
    // NONE means that the row makes no claim about the spell's targets.
    enum Side { ENEMIES, ALLIES, NONE };
    const struct {
        int first, last;
        int kind;  // -1: the kind is the spell's own number
        EffectHandler handler;
        Side side;
    } rows[] = {
        {0, 0, 0, EFF_BoltCast, ENEMIES},      {1, 1, 1, EFF_RainCast, ENEMIES},
        {2, 2, 2, EFF_BoltCast, ENEMIES},      {3, 3, 3, EFF_RainCast, ENEMIES},
        {4, 5, -1, EFF_StrikeCast, ENEMIES},   {6, 6, 6, EFF_CutterCast, ENEMIES},
        {7, 8, -1, EFF_StrikeCast, ENEMIES},   {9, 9, 9, EFF_CutterCast, ENEMIES},
        {10, 10, 11, EFF_HolyCast, ENEMIES},   {11, 11, 10, EFF_TurnUndeadCast, ENEMIES},
        {12, 13, -1, EFF_DrainCast, ENEMIES},  {14, 14, 14, EFF_BlastCast, ENEMIES},
        {15, 18, -1, EFF_StatusCast, ENEMIES}, {19, 19, 19, EFF_GateCast, ENEMIES},
        {20, 25, -2, EFF_SupportCast, ALLIES}, {26, 31, -2, EFF_HealCast, ALLIES},
        {32, 32, 20, EFF_GateCast, ALLIES},    {33, 33, 20, EFF_GateCast, NONE},
        {34, 54, 21, EFF_GateCast, NONE},      {55, 55, 35, EFF_BlastCast, ENEMIES},
        {56, 56, 34, EFF_GateCast, NONE},      {57, 57, 36, EFF_ShotCast, NONE},
        {58, 58, 37, EFF_CutterCast, ENEMIES},
    };
    int covered = 0;
    for (const auto& r : rows) {
        for (int spell = r.first; spell <= r.last; ++spell, ++covered) {
            SCOPED_TRACE(testing::Message() << "spell " << spell);
            // A kind of -2 stands for the spell number plus two, so 20 expects 22 and 31 expects
            // 33.
            const int want = r.kind == -1 ? spell : r.kind == -2 ? spell + 2 : r.kind;
            const int kind = effect_kind_of_spell[spell];
            EXPECT_EQ(kind, want);
            ASSERT_GE(kind, 0);
            ASSERT_LT(kind, EFFECT_KINDS);
            EXPECT_EQ(effect_kind_table[kind].handler, r.handler);
            const SpellRecord& s = spell_record(spell);
            const bool own = s.targets == SPELL_TARGET_OWN || s.targets == SPELL_TARGET_OWN_TROOPS;
            const bool enemy =
                s.targets == SPELL_TARGET_ENEMY || s.targets == SPELL_TARGET_ENEMY_TROOPS;
            // Each check reads as an implication: if the row names this side, the spell must
            // target it; otherwise the check passes.
            EXPECT_TRUE(r.side != ALLIES || own);
            EXPECT_TRUE(r.side != ENEMIES || enemy);
            // This works in both directions: a healing spell must use the heal family, and no
            // other spell may.
            EXPECT_EQ(s.heal == 1, r.handler == EFF_HealCast);
            // A whole-unit spell centres on the member under its cell.
            EXPECT_TRUE(s.area != SPELL_AREA_UNIT || effect_kind_table[kind].centre_mode == 0);
        }
    }
    // A spell left out of the rows, or a new one added to the table, shows up here as a wrong
    // count.
    EXPECT_EQ(covered, SPELL_COUNT);
    EXPECT_EQ(effect_arrival_handler, EFF_GateCast);
    for (int spell = SPELL_COUNT; spell < EFFECT_KIND_OF_SPELL_SIZE; ++spell)
        EXPECT_EQ(effect_kind_of_spell[spell], 0);
}

// An effect whose objects never end is cut at its kind's frame bound, exactly there: the first
// half of a two-half kind then waits for the hand-over as usual, the others end, and a running
// shake stops with the view asked back.
void endless(int) { effect_objects[1].script = nullptr; }

TEST_F(MagicEffectsTest, FrameBoundCutsAnEndlessEffect) {
    const struct {
        uint8_t spell;
        int kind;
        int16_t after;
    } cases[] = {{0, 0, EFF_STATE_DONE}, {34, 21, EFF_STATE_WAIT}, {8, 8, EFF_STATE_DONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        effect_kind_table[c.kind].handler = endless;
        // A bound of 50 keeps the test short. It also stays in force for kind 21 in the arrival
        // part below.
        effect_kind_table[c.kind].frame_bound = 50;
        start(c.spell);
        EFF_ShakeSet(2);
        // The start's frame, then 50 frames of running; the next one is past the bound.
        for (int f = 0; f <= 50; ++f) ASSERT_EQ(EFF_MagicMain(), EFF_STATE_RUN) << f;
        EXPECT_EQ(EFF_MagicMain(), c.after);
        // A state of -1 means that no shake is running.
        EXPECT_EQ(effect_shake_state, -1);
        EXPECT_EQ(effect_scroll_target.x, effect_saved_scroll.x);
        EXPECT_EQ(effect_scroll_target.y, effect_saved_scroll.y);
    }
    // The arrival half has a bound of its own, counted from the hand-over.
    effect_arrival_handler = endless;
    start(34);
    // Kind 21 still has the bound of 50 set above, so its first half is cut well within these 100
    // frames.
    for (int f = 0; f < 100 && EFF_MagicMain() != EFF_STATE_WAIT; ++f) {}
    ASSERT_EQ(effect_state, EFF_STATE_WAIT);
    EFF_MagicSummonGo(1);
    // The first half has already used up its 50 frames; if the count were not begun afresh, the
    // arrival would be cut immediately.
    for (int f = 0; f < 51; ++f) ASSERT_GE(EFF_MagicMain(), 0) << f;
    EXPECT_EQ(EFF_MagicMain(), EFF_STATE_DONE);
}

// Every kind has a bound, and none is so short that a full effect could not play.
TEST_F(MagicEffectsTest, EveryKindHasAFrameBound) {
    // This reads the table's own values. Other tests clear handlers and lower bounds to 50, so it
    // depends on those changes having been undone.
    for (const EffectKind& k : effect_kind_table) {
        EXPECT_NE(k.handler, nullptr);
        EXPECT_GE(k.frame_bound, 600);
    }
}

}  // namespace
