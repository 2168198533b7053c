/*
 * Plays spells 15 to 18 frame by frame and watches the shared effect_objects table from outside.
 * The hand-written loops put the spell in cast_spell, call EFF_MagicStart and then step
 * EFF_MagicMain until it returns a negative value, so target and spell must be set before the
 * start. A frame limit in each loop keeps an effect that does not finish from hanging the run.
 */
#include "combat/effects_status.h"
#include "combat/magic_effects.h"
#include "effects_fixture.h"
#include "map/action_selection.h"

namespace {

using namespace effecttest;
using Status = EffectsTest;

TEST_F(Status, EveryKindPlaysToItsEnd) {
    const struct {
        uint8_t spell;
        int sprite;
    } cases[] = {{15, 204}, {16, 223}, {17, 231}, {18, 240}};
    for (const auto& c : cases) {
        const Played r = expect_plays(c.spell);
        EXPECT_TRUE(drew(r, c.sprite)) << int(c.spell);
    }
}

// Marks per living member: sleep an orbiter with three trails, confusion an orbiter, zone and
// mute a mark with three companions.
TEST_F(Status, MarksEveryLivingMemberOfTheTarget) {
    const struct {
        const char* name;
        // Hit points per soldier; -1 is a soldier who gets no mark. The leader counts besides, so
        // {10, -1, 10} is three living members.
        std::initializer_list<int> soldiers;
        uint8_t spell;
        // Peak of live objects, members times objects per mark: 9 * 4 = 36 for a full unit asleep,
        // 2 * 4 = 8 for zone.
        int objects;
    } cases[] = {
        {"sleep on a full unit", {10, 10, 10, 10, 10, 10, 10, 10}, 15, 36},
        {"sleep on a lone leader", {-1, -1, -1}, 15, 4},
        {"confusion, two of three alive", {10, -1, 10}, 16, 3},
        {"zone, one alive", {-1, 10}, 17, 8},
        {"mute on a lone leader", {}, 18, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, c.soldiers);
        cast_spell = c.spell;
        EFF_MagicStart();
        int most = 0;
        for (int f = 0; f < 400 && EFF_MagicMain() >= 0; ++f)
            most = std::max(most, live_objects() - 1);
        EXPECT_EQ(most, c.objects);
        EXPECT_EQ(effect_state, EFF_STATE_DONE);
    }
}

// Zone's sparks close in from 128 pixels at 4 pixels a tick (32 ticks); mute's at 2 pixels, and
// then shrink to 0.75 (64 + 10 ticks) before their closing animation.
TEST_F(Status, ConvergingMarksCloseInAtTheirSpeed) {
    const struct {
        uint8_t spell;
        int ticks;
    } cases[] = {{17, 32}, {18, 74}};
    for (const auto& c : cases) {
        cast_spell = c.spell;
        EFF_MagicStart();
        int start = -1, closing = -1;
        for (int f = 0; f < 300 && EFF_MagicMain() >= 0 && closing < 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const EffectObject& o = effect_objects[s];
                if (o.handler != EFF_Converge) continue;
                if (start < 0) start = f;
                if (o.phase == 1 && closing < 0) closing = f;
            }
        ASSERT_GE(closing, 0) << int(c.spell);
        // A frame counts as three ticks, so the span is a multiple of three and needs the slack:
        // 32 ticks pass as 30 or 33.
        EXPECT_GE((closing - start) * 3, c.ticks - 3) << int(c.spell);
        EXPECT_LE((closing - start) * 3, c.ticks + 3) << int(c.spell);
    }
}

}  // namespace
