#include "combat/effects_gates.h"
#include "combat/magic_effects.h"
#include "effects_fixture.h"
#include "map/action_selection.h"

namespace {

using namespace effecttest;
using Gates = EffectsTest;

TEST_F(Gates, EveryKindPlaysToItsEnd) {
    for (uint8_t spell : {19, 32, 33, 34, 54, 56}) {
        const Played r = expect_plays(spell);
        EXPECT_TRUE(drew(r, 244)) << int(spell);
        EXPECT_TRUE(drew(r, 241)) << int(spell);
        EXPECT_TRUE(drew(r, 242) || drew(r, 243)) << int(spell);
    }
}

// The first half of a two-half effect waits for the hand-over for as long as it takes.
TEST_F(Gates, FirstHalfWaitsForTheHandOver) {
    cast_spell = 34;
    EFF_MagicStart();
    int f = 0;
    while (f < 600 && EFF_MagicMain() != EFF_STATE_WAIT) ++f;
    ASSERT_LT(f, 600);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(EFF_MagicMain(), EFF_STATE_WAIT);
    EXPECT_EQ(EFF_MagicSummonGo(0), 1);
}

TEST_F(Gates, DeclineOpensOneGateOnTheLeaderOnly) {
    cast_spell = 19;
    EFF_MagicStart();
    int gates = 0;
    int32_t x = 0;
    for (int f = 0; f < 600 && EFF_MagicMain() >= 0; ++f)
        for (int s = 1; s < EFFECT_OBJECTS; ++s)
            if (effect_objects[s].handler == EFF_Gate) {
                gates = std::max(gates, count_handler(EFF_Gate));
                x = effect_objects[s].target_x;
            }
    EXPECT_EQ(gates, 1);
    EXPECT_EQ(x, (CENTRE_X * 8 + 8) << 16);  // the leader's centre (a 2-cell footprint)
}

// Neither the engine's start nor the search finds a member: no gate opens, even where the last
// effect left a unit in effect_found.
TEST_F(Gates, DeclineWithNoMemberFoundOpensNoGate) {
    aim(CENTRE_X, CENTRE_Y, 3);
    const Played before = play(19);  // leaves the enemy in effect_found
    ASSERT_TRUE(before.ended);
    aim(4, 30, 0);  // an empty cell
    cast_spell = 19;
    EFF_MagicStart();
    int gates = 0;
    int f = 0;
    for (; f < 600 && EFF_MagicMain() >= 0; ++f) gates += count_handler(EFF_Gate);
    EXPECT_EQ(gates, 0);
    EXPECT_LT(f, 10);
}

TEST_F(Gates, TeleportArrivalIsAFlatDiscShrinkingAway) {
    cast_spell = 32;
    EFF_MagicStart();
    while (EFF_MagicMain() != EFF_STATE_WAIT) {}
    EFF_MagicSummonGo(1);
    int ticks_seen = 0;
    int32_t last = -1;
    bool beams = false;
    for (int f = 0; f < 100 && EFF_MagicMain() >= 0; ++f)
        for (int s = 1; s < EFFECT_OBJECTS; ++s) {
            const EffectObject& o = effect_objects[s];
            if (o.handler == EFF_Gate) {
                EXPECT_EQ(o.velocity_x, 0);
                EXPECT_EQ(o.velocity_y, 0);
                if (last >= 0) {
                    EXPECT_EQ(last - o.scale_x, 16 * 0x666);  // 16 ticks a frame
                }
                last = o.scale_x;
                ++ticks_seen;
            }
            if (o.handler == EFF_GateBeam && o.script != nullptr) beams = true;
        }
    EXPECT_FALSE(beams);
    EXPECT_GE(ticks_seen, 2);
    EXPECT_EQ(effect_state, EFF_STATE_DONE);
}

// Fewer than eleven free objects: the gate waits for room rather than opening in part.
TEST_F(Gates, GateWaitsForElevenFreeObjects) {
    static const int16_t hold[] = {0, 2, -1};
    cast_spell = 34;
    EFF_MagicStart();
    for (int s = 1; s <= 39; ++s) effect_objects[s].script = hold;  // ten free
    for (int f = 0; f < 3; ++f) EXPECT_EQ(EFF_MagicMain(), EFF_STATE_RUN);
    EXPECT_EQ(count_handler(EFF_Gate), 0);
    EXPECT_EQ(effect_objects[0].phase, 1);
    effect_objects[39].script = nullptr;  // eleven free
    EFF_MagicMain();
    EXPECT_EQ(count_handler(EFF_Gate), 1);
    EXPECT_EQ(count_handler(EFF_GateRing), 1);
    EXPECT_EQ(count_handler(EFF_GateBeam), 9);
}

}  // namespace
