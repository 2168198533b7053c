#include "combat/effects_shot.h"
#include "combat/magic_effects.h"
#include "combat/spell_table.h"
#include "effects_fixture.h"
#include "map/action_selection.h"
#include "map/unit_records.h"

namespace {

using namespace effecttest;
using Shot = EffectsTest;

TEST_F(Shot, VolleyPlaysToItsEnd) {
    const Played r = expect_plays(SPELL_SHOT);
    EXPECT_TRUE(drew(r, 311));
    EXPECT_TRUE(drew(r, 319));
}

// Shots leave four ticks apart: 15 gaps of four ticks between the first and the last, at three
// ticks a frame.
TEST_F(Shot, ShotsLeaveFourTicksApart) {
    cast_spell = SPELL_SHOT;
    EFF_MagicStart();
    int first = -1, last = -1;
    for (int f = 0; f < 200 && EFF_MagicMain() >= 0; ++f) {
        const int fired =
            effect_objects[0].handler != nullptr ? effect_objects[0].phase : EFF_VOLLEY_SHOTS;
        if (fired >= 1 && first < 0) first = f;
        if (fired >= EFF_VOLLEY_SHOTS && last < 0) last = f;
    }
    ASSERT_GE(first, 0);
    EXPECT_GE((last - first) * 3, 15 * 4 - 2);
    EXPECT_LE((last - first) * 3, 15 * 4 + 2);
}

// The members that shoot and are shot, in turn over the living ones, 16 shots four ticks apart.
TEST_F(Shot, MembersTakeTurnsOverTheLivingOnes) {
    const struct {
        const char* name;
        std::initializer_list<int> shooters, targets;
        std::vector<int> want_to;  // the first target members in turn
    } cases[] = {
        {"three shooters, two targets", {10, 10}, {-1, 10}, {0, 2, 0, 2, 0, 2}},
        {"a target with all soldiers dead takes every shot", {10}, {-1, -1}, {0, 0, 0, 0}},
        {"the last soldier, then the leader again",
         {},
         {-1, -1, -1, -1, -1, -1, -1, 10},
         {0, 8, 0, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caster_or_target(CASTER, 8, 8, 1, spelltest::FOOT_TROOP, c.shooters);
        caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, c.targets);
        cast_spell = SPELL_SHOT;
        EFF_MagicStart();
        std::vector<int> to;
        bool had[EFFECT_OBJECTS] = {};
        int shots = 0;
        for (int f = 0; f < 600 && EFF_MagicMain() >= 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const EffectObject& o = effect_objects[s];
                const bool now = o.handler == EFF_Shot;
                if (now && !had[s]) {
                    ++shots;
                    to.push_back(o.velocity_y >> 16);
                }
                had[s] = now;
            }
        EXPECT_EQ(shots, EFF_VOLLEY_SHOTS);
        to.resize(c.want_to.size());
        EXPECT_EQ(to, c.want_to);
        EXPECT_EQ(effect_state, EFF_STATE_DONE);
    }
}

TEST_F(Shot, MemberAliveAndNext) {
    caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, {10, -1, 10});
    unit_table[ENEMY].hp[0] = 0;  // a leader at 0 HP still counts
    const struct {
        int member;
        int want;
    } alive[] = {{0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {8, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : alive) EXPECT_EQ(EFF_ShotMemberAlive(ENEMY, c.member), c.want) << c.member;
    unit_table[ENEMY].flags |= UNIT_F_DESTROYED;
    EXPECT_EQ(EFF_ShotMemberAlive(ENEMY, 0), 0);
    EXPECT_EQ(EFF_ShotMemberAlive(UNIT_MAX, 0), 0);

    effect_objects[4] = EffectObject{};
    const struct { int32_t from, want; } next[] = {{0, 1 << 16}, {7 << 16, 8 << 16}, {8 << 16, 0}};
    for (const auto& c : next) {
        effect_objects[4].velocity_x = c.from;
        effect_objects[4].velocity_y = c.from;
        EFF_ShotMemberNext(4, 0);
        EXPECT_EQ(effect_objects[4].velocity_x, c.want);
        EXPECT_EQ(effect_objects[4].velocity_y, c.from);
        EFF_ShotMemberNext(4, 1);
        EXPECT_EQ(effect_objects[4].velocity_y, c.want);
    }
}

// A side that is out of play has no member to shoot or be shot: the volley ends instead of
// searching for ever.
TEST_F(Shot, VolleyEndsWhenASideIsOutOfPlay) {
    for (int unit : {CASTER, ENEMY}) {
        caster_or_target(CASTER, 8, 8, 1);
        caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2);
        cast_spell = SPELL_SHOT;
        EFF_MagicStart();
        EFF_MagicMain();
        unit_table[unit].flags |= UNIT_F_GONE;
        int f = 0;
        for (; f < 600 && EFF_MagicMain() >= 0; ++f) {}
        EXPECT_LT(f, 60) << unit;
        EXPECT_EQ(effect_state, EFF_STATE_DONE) << unit;
    }
}

// A shot that starts within 4 pixels of its target point bursts on its first tick.
TEST_F(Shot, ShotCloseToItsTargetBurstsAtOnce) {
    const struct {
        int dx;
        int phase;
    } cases[] = {{5, 1}, {11, 1}, {12, 1}, {13, 0}};  // 8 steps of one pixel, then within 4
    for (const auto& c : cases) {
        effect_objects[3] = EffectObject{};
        effect_objects[3].handler = EFF_Shot;
        effect_objects[3].x = 100 << 16;
        effect_objects[3].target_x = (100 + c.dx) << 16;
        effect_objects[3].y = effect_objects[3].target_y = 50 << 16;
        EFF_Shot(3);
        EXPECT_EQ(effect_objects[3].phase, c.phase) << c.dx;
    }
}

}  // namespace
