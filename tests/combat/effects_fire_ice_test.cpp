#include "combat/effects_fire_ice.h"
#include "combat/magic_effects.h"
#include "effects_fixture.h"
#include "map/action_selection.h"
#include "map/map_view.h"
#include "map/unit_records.h"

namespace {

using namespace effecttest;
using FireIce = EffectsTest;

TEST_F(FireIce, EveryKindPlaysToItsEnd) {
    const struct {
        uint8_t spell;
        int spark, impact;
    } cases[] = {{0, 4, 25}, {1, 8, 21}, {2, 40, 55}, {3, 49, 34}};
    for (const auto& c : cases) {
        const Played r = expect_plays(c.spell);
        EXPECT_TRUE(drew(r, c.spark)) << int(c.spell);
        EXPECT_TRUE(drew(r, c.impact)) << int(c.spell);
    }
}

// Bolts go to the leader and the living soldiers only; the sparks of fallen soldiers vanish.
TEST_F(FireIce, BoltsFlyToLivingMembersOnly) {
    caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP,
                     {-1, 10, -1, -1, 10, -1, -1, -1});
    for (uint8_t spell : {0, 2}) {
        cast_spell = spell;
        EFF_MagicStart();
        int most = 0;
        for (int f = 0; f < 200 && EFF_MagicMain() >= 0; ++f)
            most = std::max(most, count_handler(EFF_BoltFly));
        EXPECT_EQ(most, 3) << int(spell);
    }
}

TEST_F(FireIce, RainLandsTenPiecesAndBurstsOnEachEnemyOnce) {
    for (uint8_t spell : {1, 3}) {
        cast_spell = spell;
        EFF_MagicStart();
        int pieces = 0, bursts = 0;
        bool seen[EFFECT_OBJECTS] = {};
        bool burst_seen[EFFECT_OBJECTS] = {};
        for (int f = 0; f < 2000 && EFF_MagicMain() >= 0; ++f)
            for (int s = 1; s < EFFECT_OBJECTS; ++s) {
                const EffectObject& o = effect_objects[s];
                if (o.handler == EFF_RainDrop && !seen[s]) {
                    seen[s] = true;
                    ++pieces;
                }
                if (o.handler != EFF_RainDrop) seen[s] = false;
                const bool area_impact =
                    o.handler == EFF_Burst && o.counter >= 0 && o.phase == 0 && o.scale_x != 0;
                if (area_impact && !burst_seen[s]) {
                    burst_seen[s] = true;
                    ++bursts;
                }
                if (o.handler != EFF_Burst) burst_seen[s] = false;
            }
        EXPECT_EQ(pieces, 10) << int(spell);
        EXPECT_EQ(bursts, 3) << int(spell);  // the leader and the two soldiers inside the diamond
    }
}

// A caster outside the view's rows raises no pillar: its target stays its own height, so the
// pillar reaches only from the leader's bottom to its centre.
TEST_F(FireIce, PillarOutsideTheViewDoesNotGrow) {
    view_y = 30;
    cast_spell = 1;
    EFF_MagicStart();
    EFF_MagicMain();
    const EffectObject& o = effect_objects[0];
    EXPECT_EQ(o.target_y, (unit_table[CASTER].cell_y[0] * 8 + 8) << 16);
    for (int f = 0; f < 10; ++f) EFF_MagicMain();
    EXPECT_EQ(o.scale_y, 8 << 16);
}

}  // namespace
