#include "combat/effects_holy_drain_blast.h"
#include "combat/magic_effects.h"
#include "core/data_prepare.h"
#include "effects_fixture.h"
#include "map/action_selection.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "range_grid_cells.h"

namespace {

using namespace effecttest;
using HolyDrainBlast = EffectsTest;

TEST_F(HolyDrainBlast, EveryKindPlaysToItsEnd) {
    const struct {
        uint8_t spell;
        EffectHandler per_target;
        int sprite;
    } cases[] = {{10, EFF_HolyBlaze, 291}, {11, EFF_HolyRay, 127},   {12, EFF_DrainOrb, 139},
                 {13, EFF_DrainOrb, 155},  {14, EFF_BlastBeam, 177}, {55, EFF_CannonShot, 305}};
    for (const auto& c : cases) {
        const Played r = expect_plays(c.spell);
        EXPECT_TRUE(drew(r, c.sprite)) << int(c.spell);
    }
}

// Each enemy of the area gets one per-target object; the ally in the area none.
TEST_F(HolyDrainBlast, OnePerTargetObjectForEachEnemy) {
    const struct {
        uint8_t spell;
        EffectHandler per_target;
    } cases[] = {{10, EFF_HolyBlaze},
                 {11, EFF_HolyRay},
                 {12, EFF_DrainOrb},
                 {13, EFF_DrainOrb},
                 {14, EFF_BlastBeam}};
    aim(CENTRE_X, CENTRE_Y + 2, 4);  // the enemy's leader and first soldier, and the ally
    for (const auto& c : cases) {
        cast_spell = c.spell;
        EFF_MagicStart();
        int spawned = 0;
        bool had[EFFECT_OBJECTS] = {};
        for (int f = 0; f < 900 && EFF_MagicMain() >= 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const bool now = effect_objects[s].handler == c.per_target;
                if (now && !had[s]) ++spawned;
                had[s] = now;
            }
        EXPECT_EQ(spawned, 2) << int(c.spell);
    }
}

TEST_F(HolyDrainBlast, AnAreaWithoutEnemiesEndsAfterTheBuildUp) {
    caster_or_target(ENEMY, 35, 35, 2);
    for (uint8_t spell : {10, 11, 12, 13, 14}) {
        const Played r = expect_plays(spell, spell == 10);  // only the holy pillar shows
        EXPECT_LT(r.frames, 200) << int(spell);
    }
}

// Per-target objects follow one another at the kind's pace: every 9 ticks for turn undead, 17
// for the drains, 7 for the blast, 4 for the holy blaze.
TEST_F(HolyDrainBlast, SpawnsFollowAtTheKindsPace) {
    const struct {
        uint8_t spell;
        EffectHandler per_target;
        int ticks;
    } cases[] = {{11, EFF_HolyRay, 9},
                 {12, EFF_DrainOrb, 17},
                 {13, EFF_DrainOrb, 17},
                 {14, EFF_BlastBeam, 7},
                 {10, EFF_HolyBlaze, 4}};
    for (const auto& c : cases) {
        // Two targets in the first ring of the search, so neither waits for the spiral.
        caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, {10});
        unit_table[ENEMY].cell_x[1] = CENTRE_X;
        unit_table[ENEMY].cell_y[1] = CENTRE_Y - 1;
        aim(CENTRE_X, CENTRE_Y, 3);
        cast_spell = c.spell;
        EFF_MagicStart();
        std::vector<int> born;
        bool had[EFFECT_OBJECTS] = {};
        for (int f = 0; f < 600 && EFF_MagicMain() >= 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const bool now = effect_objects[s].handler == c.per_target;
                if (now && !had[s]) born.push_back(f);
                had[s] = now;
            }
        ASSERT_EQ(born.size(), 2u) << int(c.spell);
        EXPECT_GE((born[1] - born[0]) * 3, c.ticks - 2) << int(c.spell);
        EXPECT_LE((born[1] - born[0]) * 3, c.ticks + 2) << int(c.spell);
    }
}

// The cannon closes wherever its object was placed, also when the shot and its trail do not
// follow it directly in the pool (an object in between).
TEST_F(HolyDrainBlast, CannonClosesFromAnySlot) {
    static const int16_t hold[] = {0, 2, -1};
    for (int gap : {0, 1, 3}) {
        cast_spell = 55;
        EFF_MagicStart();
        EFF_MagicMain();  // the cannon takes slot 1
        ASSERT_EQ(effect_objects[1].handler, EFF_Cannon);
        for (int s = 2; s < 2 + gap; ++s) effect_objects[s].script = hold;
        int frames = 1;
        bool closing = false;
        for (; frames < 900 && EFF_MagicMain() >= 0; ++frames) {
            closing = closing ||
                      (effect_objects[1].handler == EFF_Cannon && effect_objects[1].timer == 2);
            for (int s = 2; s < 2 + gap; ++s) EXPECT_EQ(effect_objects[s].timer, 0) << gap;
        }
        EXPECT_TRUE(closing) << gap;
        EXPECT_LT(frames, effect_kind_table[35].frame_bound) << gap;
    }
}

// A band that runs off the bottom of the map stops at its last row.
TEST_F(HolyDrainBlast, CannonStopsAtTheMapsLastRow) {
    for (int i = 0; i < map_width * map_height; ++i) testsupport::mark_range(i);
    cast_spell = 55;
    EFF_MagicStart();
    int32_t longest = 0;
    int shot = -1;
    for (int f = 0; f < 900 && EFF_MagicMain() >= 0; ++f)
        for (int s = 1; s < EFFECT_OBJECTS; ++s)
            if (effect_objects[s].handler == EFF_CannonShot) {
                shot = s;
                longest = std::max(longest, effect_objects[s].y + effect_objects[s].velocity_y);
            }
    ASSERT_GE(shot, 0);
    EXPECT_LT(longest >> 19, map_height + 1);
    EXPECT_GE(longest >> 19, map_height);
    EXPECT_EQ(effect_state, EFF_STATE_DONE);
}

}  // namespace
