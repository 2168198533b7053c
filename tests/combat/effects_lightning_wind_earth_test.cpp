#include "combat/effects_lightning_wind_earth.h"
#include "combat/magic_effects.h"
#include "core/core.h"
#include "effects_fixture.h"
#include "map/action_selection.h"
#include "map/map_view.h"

namespace {

using namespace effecttest;
using LightningWindEarth = EffectsTest;

TEST_F(LightningWindEarth, EveryKindPlaysToItsEnd) {
    const struct {
        uint8_t spell;
        int sprite;
    } cases[] = {{4, 320}, {5, 328}, {6, 86}, {7, 90}, {8, 102}, {9, 120}, {58, 126}};
    for (const auto& c : cases) {
        const Played r = expect_plays(c.spell);
        EXPECT_TRUE(drew(r, c.sprite)) << int(c.spell);
        EXPECT_EQ(effect_shake_state, -1) << int(c.spell);
    }
}

// The view never moves here (the cursor's scroll is not played), as at a map edge: the
// earthquake and the wind cutter still end, and leave the scroll target where they found it.
TEST_F(LightningWindEarth, ShakesEndAndReturnWhenTheViewIsHeldAtTheEdge) {
    plane_positions[0] = {0, 0};
    for (uint8_t spell : {6, 8}) {
        const Played r = expect_plays(spell);
        EXPECT_EQ(effect_scroll_target.x, 0) << int(spell);
        EXPECT_EQ(effect_scroll_target.y, 0) << int(spell);
    }
}

// The earthquake's shake amplitude is half the crack's whole width: 0 at the start, 3 at 6.0.
TEST_F(LightningWindEarth, QuakeAmplitudeFollowsTheCrackWidth) {
    cast_spell = 8;
    EFF_MagicStart();
    int most = -1;
    int first = -1;
    for (int f = 0; f < 600 && EFF_MagicMain() >= 0; ++f) {
        if (effect_shake_state >= 0 && first < 0) first = effect_shake_amp;
        most = std::max<int>(most, effect_shake_amp);
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(most, 3);
}

TEST_F(LightningWindEarth, ThunderBeamsOnlyOnVisibleLivingMembers) {
    caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, {10, -1, 10});
    cast_spell = 4;
    EFF_MagicStart();
    int most = 0;
    for (int f = 0; f < 100 && EFF_MagicMain() >= 0; ++f)
        most = std::max(most, count_handler(EFF_Beam));
    EXPECT_EQ(most, 3);
    // Out of the view's rows: no beam at all.
    view_y = 30;
    EFF_MagicStart();
    most = 0;
    for (int f = 0; f < 100 && EFF_MagicMain() >= 0; ++f)
        most = std::max(most, count_handler(EFF_Beam));
    EXPECT_EQ(most, 0);
}

// A target more than 128 pixels below the view's top: the beam starts 128 pixels long.
TEST_F(LightningWindEarth, BeamStartsAtMost128PixelsLong) {
    const struct {
        int row;
        int32_t want;
    } cases[] = {
        {12, (12 * 8 + 8) << 16}, {15, 128 << 16}, {16, 128 << 16}, {14, (14 * 8 + 8) << 16}};
    for (const auto& c : cases) {
        caster_or_target(ENEMY, CENTRE_X, c.row, 2);
        aim(CENTRE_X, c.row, 1);
        cast_spell = 4;
        EFF_MagicStart();
        int beam = -1;
        for (int f = 0; f < 40 && beam < 0; ++f) {
            EFF_MagicMain();
            for (int s = 1; s < EFFECT_OBJECTS; ++s)
                if (effect_objects[s].handler == EFF_Beam) beam = s;
        }
        ASSERT_GE(beam, 0) << c.row;
        // The beam has grown by 16 pixels on each tick after its set-up tick, up to its target.
        const EffectObject& b = effect_objects[beam];
        EXPECT_LE(b.scale_y, b.target_y - b.y) << c.row;
        EXPECT_GE(b.scale_y, std::min(c.want, b.target_y - b.y)) << c.row;
    }
}

TEST_F(LightningWindEarth, WindCutterOnALoneLeaderCutsOnce) {
    caster_or_target(ENEMY, CENTRE_X, CENTRE_Y, 2, spelltest::FOOT_TROOP, {-1, -1});
    cast_spell = 6;
    EFF_MagicStart();
    int marks = 0;
    int8_t last = 0;
    for (int f = 0; f < 900 && EFF_MagicMain() >= 0; ++f) {
        if (effect_quadrant > last) ++marks;
        last = effect_quadrant;
    }
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(effect_state, EFF_STATE_DONE);
}

}  // namespace
