/*
 * Checks what MAG_MpCheck leaves of a caster's MP and how MAG_StatusTick moves a unit's statuses
 * on by one turn. The cost tests compare the returned remainder with the stored MP, which changes
 * when the third argument is 1. The tick tests set a flag together with its counter, because a
 * counter whose flag is clear is left alone. Random endings are pinned down in three ways: inputs
 * that leave the draw no say, a rand16 seed set just before the tick, or a count over many turns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/spell_costs.h"
#include "combat/spell_exec.h"
#include "combat/spell_targets.h"
#include "core/emu_memory.h"
#include "map/unit_records.h"
#include "spell_fixture.h"

namespace {

using namespace spelltest;

using SpellCostsTest = SpellTest;

// One spell of every cost in the table, alone and under the chained-casting skill.
TEST_F(SpellCostsTest, ChainedCastingCostsTwentyPercentMoreRoundedAsTheGameDoes) {
    // The chained costs are written out because no plain rounding of cost x 1.2 gives them all: 6
    // makes 7.2 and costs 7, but 7 makes 8.4 and costs 9, and 12 makes 14.4 and costs 15. A cost
    // of 1 gains nothing, and 0 stays free.
    const struct {
        uint8_t spell;
        int cost;
        int chained;
    } cases[] = {{13, 1, 1},   {0, 3, 4},    {4, 4, 5},    {24, 5, 6},   {3, 6, 7},   {1, 7, 9},
                 {7, 8, 10},   {15, 10, 12}, {14, 12, 15}, {33, 15, 18}, {8, 20, 24}, {38, 25, 30},
                 {45, 30, 36}, {48, 40, 48}, {50, 45, 54}, {57, 0, 0}};
    for (const auto& c : cases) {
        // The next pass needs a fresh record: TURN_CHAIN is still 1 from the last one and would
        // raise the plain cost.
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.mp = 60;
        EXPECT_EQ(MAG_MpCheck(0, c.spell, 0), 60 - c.cost) << int(c.spell);
        u.turn_effects[TURN_CHAIN] = 1;
        EXPECT_EQ(MAG_MpCheck(0, c.spell, 0), 60 - c.chained) << int(c.spell);
    }
}

// Spell 15 costs 10, or 12 when chained. Item 126 takes 3 off either price, so 30 MP leaves 23 or
// 21. AI_NO_MP_COST overrides the chained surcharge as well and leaves all 30.
TEST_F(SpellCostsTest, ItemsAndTheFreeCastingBitLowerTheCost) {
    struct Case {
        const char* name;
        uint8_t chain;
        uint8_t item;
        uint8_t ai;
        int left;
    } cases[] = {
        {"sleep", 0, 0, 0, 20},
        {"sleep chained", 1, 0, 0, 18},
        {"sleep chained with a saving item", 1, 126, 0, 21},
        {"sleep with a saving item", 0, 126, 0, 23},
        {"free casting", 1, 0, AI_NO_MP_COST, 30},
    };
    for (const Case& c : cases) {
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.mp = 30;
        u.turn_effects[TURN_CHAIN] = c.chain;
        u.equipment[4] = c.item;
        u.ai_params[0] = c.ai;
        EXPECT_EQ(MAG_MpCheck(0, 15, 0), c.left) << c.name;
        // With a third argument of 0 the call is only a query, so a caller can ask whether a spell
        // is affordable without paying for it.
        EXPECT_EQ(u.mp, 30) << c.name;
    }
}

// The return value is the signed remainder, while the stored MP stops at 0. With 9 MP and a cost
// of 10 the call returns -1 and still empties the unit, so a caller that must not spend on a
// failed cast has to query first.
TEST_F(SpellCostsTest, PayingLeavesAtLeastZero) {
    const struct {
        int mp;
        int left;
        int after;
    } cases[] = {{11, 1, 1}, {10, 0, 0}, {9, -1, 0}, {0, -10, 0}};
    for (const auto& c : cases) {
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.mp = static_cast<uint8_t>(c.mp);
        EXPECT_EQ(MAG_MpCheck(0, 15, 1), c.left) << c.mp;
        EXPECT_EQ(u.mp, c.after) << c.mp;
    }
    // Unit index 52 and spell 59 are refused with a negative result, which a caller testing for a
    // negative remainder handles just like a lack of MP.
    EXPECT_LT(MAG_MpCheck(52, 0, 0), 0);
    EXPECT_LT(MAG_MpCheck(0, 59, 0), 0);
}

// These counters run down, and the flag goes in the tick that brings its counter to 0: AT8 set to
// 2 survives one tick, DF12 set to 3 survives two. The zero test follows the decrement, which is
// why a counter that starts at 0 does not end.
TEST_F(SpellCostsTest, BuffsRunDownAndEnd) {
    UnitRecord& u = caster_or_target(0, 10, 10, 1);
    u.flags |= UNIT_F_AT8 | UNIT_F_DF12;
    status_counter_set(u, UNIT_F_AT8, 2);
    status_counter_set(u, UNIT_F_DF12, 3);
    status_counter_set(u, UNIT_F_AT12, 7);  // its flag is clear: left alone
    MAG_StatusTick();
    EXPECT_TRUE(u.flags & UNIT_F_AT8);
    EXPECT_EQ(status_counter(u, UNIT_F_AT8), 1);
    MAG_StatusTick();
    EXPECT_FALSE(u.flags & UNIT_F_AT8);
    EXPECT_TRUE(u.flags & UNIT_F_DF12);
    MAG_StatusTick();
    EXPECT_FALSE(u.flags & UNIT_F_DF12);
    EXPECT_EQ(status_counter(u, UNIT_F_AT12), 7);
    // A counter of 0 with its flag set wraps to 15 and goes on.
    u.flags |= UNIT_F_DF8;
    status_counter_set(u, UNIT_F_DF8, 0);
    MAG_StatusTick();
    EXPECT_TRUE(u.flags & UNIT_F_DF8);
    EXPECT_EQ(status_counter(u, UNIT_F_DF8), 15);
}

// Unlike the AT and DF buffs, Quick and Resist count up. A counter of 1 marks the first turn and
// is only raised to 2, with no chance to end; from then on the draw must beat 10 x the counter.
TEST_F(SpellCostsTest, QuickSurvivesItsFirstTurnThenEndsByChance) {
    UnitRecord& u = caster_or_target(0, 10, 10, 1);
    u.mp_base = 10;  // draws 1..10 never beat 10 x 2
    u.flags |= UNIT_F_QUICK;
    status_counter_set(u, UNIT_F_QUICK, 1);
    MAG_StatusTick();
    EXPECT_TRUE(u.flags & UNIT_F_QUICK);
    EXPECT_EQ(status_counter(u, UNIT_F_QUICK), 2);
    MAG_StatusTick();
    EXPECT_FALSE(u.flags & UNIT_F_QUICK);
    EXPECT_EQ(status_counter(u, UNIT_F_QUICK), 0);
    // Magic 0 draws nothing: the first turn is kept, the next ends it.
    u.mp_base = 0;
    u.flags |= UNIT_F_RESIST;
    status_counter_set(u, UNIT_F_RESIST, 1);
    MAG_StatusTick();
    EXPECT_TRUE(u.flags & UNIT_F_RESIST);
    MAG_StatusTick();
    EXPECT_FALSE(u.flags & UNIT_F_RESIST);
}

TEST_F(SpellCostsTest, QuickWithStrongMagicLastsWhileTheDrawBeatsTenTimesTheCounter) {
    UnitRecord& u = caster_or_target(0, 10, 10, 1);
    u.mp_base = 200;
    u.flags |= UNIT_F_QUICK;
    status_counter_set(u, UNIT_F_QUICK, 2);
    rand16_seed(5);
    // Works out the draw in advance, then reseeds so that the tick gets the same number. This
    // holds only while the Quick draw is the first one MAG_StatusTick makes; an earlier draw added
    // there would break the test.
    const int d = rand16() % 200 + 1;
    rand16_seed(5);
    MAG_StatusTick();
    EXPECT_EQ((u.flags & UNIT_F_QUICK) != 0, d > 20) << d;
}

// Over many turns the draws keep or end a status in the shares their rules give: Quick with
// counter 2 stays when a draw of 1..m is above 20; Sleep with counter 1 ends when a draw of 1..50
// is at most HP base + 30.
TEST_F(SpellCostsTest, StatusDrawsKeepAndEndInTheSharesOfTheirRules) {
    struct Case {
        const char* name;
        uint32_t flag;
        uint8_t mp_base, hp_base;
        int counter;
        double stays;  // the share of turns after which the status is still set
    };
    // Each share counts the draws that keep the status. Magic 30 keeps Quick on 21..30, so 10 of
    // 30, and magic 20 can never beat 20. HP base 15 ends Sleep on 1..45, which leaves 46..50, so
    // 5 of 50.
    const Case cases[] = {
        {"Quick, magic 200", UNIT_F_QUICK, 200, 0, 2, 180.0 / 200},
        {"Quick, magic 30", UNIT_F_QUICK, 30, 0, 2, 10.0 / 30},
        {"Quick, magic 21", UNIT_F_QUICK, 21, 0, 2, 1.0 / 21},
        {"Quick, magic 20", UNIT_F_QUICK, 20, 0, 2, 0},
        {"Sleep, HP base 0", UNIT_F_SLEEP, 0, 0, 1, 20.0 / 50},
        {"Sleep, HP base 15", UNIT_F_SLEEP, 0, 15, 1, 5.0 / 50},
        {"Sleep, HP base 20", UNIT_F_SLEEP, 0, 20, 1, 0},
    };
    constexpr int turns = 4000;
    rand16_seed(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.mp_base = c.mp_base;
        u.hp_base = c.hp_base;
        int stayed = 0;
        for (int t = 0; t < turns; ++t) {
            // Flag and counter are set again for every turn, since the tick may clear the one and
            // moves the other, which would shift the odds.
            u.flags |= c.flag;
            status_counter_set(u, c.flag, c.counter);
            MAG_StatusTick();
            stayed += (u.flags & c.flag) != 0;
        }
        // Standard deviation of a binomial count. For a share of 0.9 it is about 19, so 3600 may
        // be missed by about 95. For a share of 0 it vanishes, and the 0.5 then demands exactly 0.
        const double sd = std::sqrt(turns * c.stays * (1 - c.stays));
        EXPECT_NEAR(stayed, turns * c.stays, 5 * sd + 0.5);
    }
}

// Sleep ends only while its counter is 1 and a draw of 1..50 is at most HP base + 30.
TEST_F(SpellCostsTest, SleepEndsWithTheHpBaseChance) {
    // HP base 20 gives a limit of 50, which covers every draw, so the first tick ends Sleep
    // whatever the seed.
    UnitRecord& u = caster_or_target(0, 10, 10, 1);
    u.hp_base = 20;
    u.flags |= UNIT_F_SLEEP;
    status_counter_set(u, UNIT_F_SLEEP, 1);
    MAG_StatusTick();
    EXPECT_FALSE(u.flags & UNIT_F_SLEEP);
    // HP base 0 and a counter of 2: no chance, the counter climbs.
    u.hp_base = 0;
    u.flags |= UNIT_F_SLEEP;
    status_counter_set(u, UNIT_F_SLEEP, 2);
    MAG_StatusTick();
    EXPECT_TRUE(u.flags & UNIT_F_SLEEP);
    EXPECT_EQ(status_counter(u, UNIT_F_SLEEP), 3);
    status_counter_set(u, UNIT_F_SLEEP, 15);
    MAG_StatusTick();
    EXPECT_EQ(status_counter(u, UNIT_F_SLEEP), 0);  // wraps within its four bits
    EXPECT_TRUE(u.flags & UNIT_F_SLEEP);
    // Sleep and Confuse share a byte, so a carry out of Sleep's four bits would show up here as a
    // Confuse counter of 1.
    EXPECT_EQ(status_counter(u, UNIT_F_CONFUSE), 0);
}

// With the draw at its top, 50, Zone ends exactly when magic + items reaches 20.
TEST_F(SpellCostsTest, ZoneEndsWithTheMagicChance) {
    // Looks for a seed whose first draw is the highest possible, so that the outcome depends on
    // magic and items alone. Item 41 counts like base magic: 10 + 10 ends Zone, 9 + 10 does not.
    uint32_t seed = 1;
    for (;; ++seed) {
        rand16_seed(seed);
        if (rand16() % 50 + 1 == 50) break;
    }
    const struct {
        int magic;
        uint8_t item;
        bool ends;
    } cases[] = {{20, 0, true}, {19, 0, false}, {10, 41, true}, {9, 41, false}, {0, 0, false}};
    for (const auto& c : cases) {
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.mp_base = static_cast<uint8_t>(c.magic);
        u.equipment[0] = c.item;  // 41: magic +10
        u.flags |= UNIT_F_ZONE;
        status_counter_set(u, UNIT_F_ZONE, 1);
        rand16_seed(seed);
        MAG_StatusTick();
        EXPECT_EQ((u.flags & UNIT_F_ZONE) == 0, c.ends) << c.magic << " item " << int(c.item);
    }
}

// No seed is set, so the flags keep clear of the value where the draw decides: 1 is too low to end
// and 4 and 9 are high enough. A flag of 0 must stay 0, or the tick would start the skill by
// itself.
TEST_F(SpellCostsTest, BerserkGrowsUntilTheDrawReachesHundred) {
    const struct {
        uint8_t flag;
        int after;
    } cases[] = {{1, 2}, {4, 0}, {9, 0}, {0, 0}};
    for (const auto& c : cases) {
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.turn_effects[TURN_BERSERK] = c.flag;
        MAG_StatusTick();
        EXPECT_EQ(u.turn_effects[TURN_BERSERK], c.after) << int(c.flag);
    }
}

// A flag of 3 with a draw of 10 makes exactly 100: the skill ends.
TEST_F(SpellCostsTest, BerserkEndsAtExactlyHundred) {
    // The two draws lie on either side of the limit. A flag of 3 counts as 90, so 10 ends the
    // skill and 9 makes 99, which lets the flag grow to 4.
    for (int want_draw : {10, 9}) {
        uint32_t seed = 1;
        for (;; ++seed) {
            rand16_seed(seed);
            if (rand16() % 51 == want_draw) break;
        }
        UnitRecord& u = caster_or_target(0, 10, 10, 1);
        u.turn_effects[TURN_BERSERK] = 3;
        rand16_seed(seed);
        MAG_StatusTick();
        EXPECT_EQ(u.turn_effects[TURN_BERSERK], want_draw == 10 ? 0 : 4) << want_draw;
    }
}

TEST_F(SpellCostsTest, UnitsOutOfPlayAreNotCounted) {
    UnitRecord& u = caster_or_target(0, 10, 10, 1);
    u.flags |= UNIT_F_AT8 | UNIT_F_NOT_DEPLOYED;
    // A counter of 1 would end the buff in this very tick, so a flag that is still set proves the
    // unit was skipped.
    status_counter_set(u, UNIT_F_AT8, 1);
    MAG_StatusTick();
    EXPECT_TRUE(u.flags & UNIT_F_AT8);
}

}  // namespace
