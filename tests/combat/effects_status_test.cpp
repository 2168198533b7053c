#include "effects_fixture.h"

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
        std::initializer_list<int> soldiers;
        uint8_t spell;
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
        for (int f = 0; f < 400 && EFF_MagicMain() >= 0; ++f) most = std::max(most, live_objects() - 1);
        EXPECT_EQ(most, c.objects);
        EXPECT_EQ(effect_state, EFF_STATE_DONE);
    }
}

}  // namespace
