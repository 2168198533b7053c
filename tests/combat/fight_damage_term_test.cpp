#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "combat/battle_sides.h"
#include "combat/fight.h"
#include "combat/fight_context.h"
#include "fight_fixture.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using namespace fight_fixture;

// The smoothing's upper bound for a damage term X: R = X * |X| / 20 + 5, hi = R * 120 / 100.
// From X = 10 on, every step of X moves hi, so the bound tells the term exactly.
int upper_bound_of(int x) {
    const int r = x * std::abs(x) / 20 + 5;
    return r * 120 / 100;
}

struct TermCase {
    const char* name;
    bool striker_troop;
    bool target_troop;
    void (*change)(UnitRecord& a, UnitRecord& b);  // the one factor the case changes
    int x;                                         // A - D + ((A level - B level) >> 1)
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class DamageTerm : public FightTest, public ::testing::WithParamInterface<TermCase> {
protected:
    // With 100 strikes counted the smoothed hit rate equals the hit count. A strike at a rate
    // above the upper bound lands only on the 3 % sure-hit roll; at or below it, at least on the
    // percent roll of R (here 21 % or more).
    static bool strike_lands(int striker, int target, int rate) {
        BattleSide& sa = battle_sides[fig(striker).flags & FIG_F_SIDE];
        const int ka = (fig(striker).flags & FIG_F_TROOP) ? 1 : 0;
        const int kt = (fig(target).flags & FIG_F_TROOP) ? 1 : 0;
        fig(striker).strikes_left = 1;
        fig(target).pending = 0;
        sa.strikes[ka][kt] = 100;
        sa.hits[ka][kt] = static_cast<uint16_t>(rate);
        AT_FigureAttack(striker, target);
        return sa.hits[ka][kt] != rate;
    }

    static bool lands_often(int striker, int target, int rate) {
        int hits = 0;
        for (int i = 0; i < 400; ++i) hits += strike_lands(striker, target, rate) ? 1 : 0;
        return hits > 40;
    }

    // The largest rate at which strikes still land often: the bound hi of the fight's term.
    static int measured_upper_bound(int striker, int target) {
        if (!lands_often(striker, target, 0)) return -1;
        int low = 0;      // lands often
        int high = 4096;  // does not
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (lands_often(striker, target, mid) ? low : high) = mid;
        }
        return low;
    }
};

// Each case changes one factor of the attack A or the defence D (or the order of two) and
// checks the damage term the strike is rolled with.
TEST_P(DamageTerm, FactorMovesTheTermExactly) {
    const TermCase& c = GetParam();
    // Category 0 on plain terrain, level 10, every member facing +y (full defence), one soldier
    // each: commander A 90 against commander D 40 gives X = 50; the troops fight with 80 and 35.
    UnitRecord& a = make_unit(0, FOOT, 10, 10, TROOP_HP10, {10});
    UnitRecord& b = make_unit(1, FOOT, 10, 10, TROOP_HP10, {10});
    a.at = 90;
    a.command_at = 80;
    b.df = 40;
    b.command_df = 35;
    for (uint8_t& f : a.facing) f = 2;
    for (uint8_t& f : b.facing) f = 2;
    terrain_bonus_table[0][0] = 0;
    c.change(a, b);
    AT_SetupSides();
    const int striker = c.striker_troop ? 1 : 0;
    const int target = c.target_troop ? 82 : 81;
    ASSERT_EQ((fig(striker).flags & FIG_F_TROOP) != 0, c.striker_troop);
    ASSERT_EQ((fig(target).flags & FIG_F_TROOP) != 0, c.target_troop);
    EXPECT_EQ(measured_upper_bound(striker, target), upper_bound_of(c.x)) << "X = " << c.x;
}

using U = UnitRecord;

INSTANTIATE_TEST_SUITE_P(
    Factors, DamageTerm,
    ::testing::Values(
        TermCase{"Plain", false, false, [](U&, U&) {}, 50},
        // Stances: attack x (100 - 10) / 100 for stance 1 only; defence -10 for 1, +10 for 2 up.
        TermCase{"AttackerFast", false, false, [](U& a, U&) { a.stance = 1; }, 41},  // A 90*90/100 = 81
        TermCase{"AttackerDefensive", false, false, [](U& a, U&) { a.stance = 2; }, 50},
        TermCase{"DefenderFast", false, false, [](U&, U& b) { b.stance = 1; }, 54},       // D 36
        TermCase{"DefenderDefensive", false, false, [](U&, U& b) { b.stance = 2; }, 46},  // D 44
        TermCase{"DefenderOtherStance", false, false, [](U&, U& b) { b.stance = 5; }, 46},
        // Status bonuses count twice: once at set-up, once more in the strike (12 before 8).
        TermCase{"Attack1", false, false, [](U& a, U&) { a.flags = UNIT_F_AT8; }, 66},   // 90+8+8
        TermCase{"Attack2", false, false, [](U& a, U&) { a.flags = UNIT_F_AT12; }, 74},  // 90+12+12
        TermCase{"Attack1And2", false, false, [](U& a, U&) { a.flags = UNIT_F_AT8 | UNIT_F_AT12; },
                 82},  // set-up +8 +12, strike +12 only: 122
        TermCase{"Protection1", false, false, [](U&, U& b) { b.flags = UNIT_F_DF8; }, 34},   // D 56
        TermCase{"Protection2", false, false, [](U&, U& b) { b.flags = UNIT_F_DF12; }, 26},  // D 64
        TermCase{"Protection1And2", false, false, [](U&, U& b) { b.flags = UNIT_F_DF8 | UNIT_F_DF12; },
                 18},  // D 40+8+12+12 = 72
        TermCase{"AttackerProtectionOnly", false, false, [](U& a, U&) { a.flags = UNIT_F_DF12; }, 50},
        TermCase{"DefenderAttackOnly", false, false, [](U&, U& b) { b.flags = UNIT_F_AT12; }, 50},
        // Skill flag 11 (byte 0x5c, exactly 1): x 13 / 10 on both; flag 14 (byte 0x5f, non-zero):
        // attack x 12 / 10, defence x 6 / 10.
        TermCase{"AttackerSkill11", false, false, [](U& a, U&) { a.turn_effects[0] = 1; }, 77},  // 117
        TermCase{"AttackerSkill11NotOne", false, false, [](U& a, U&) { a.turn_effects[0] = 2; }, 50},
        TermCase{"AttackerSkill14", false, false, [](U& a, U&) { a.turn_effects[3] = 1; }, 68},  // 108
        TermCase{"AttackerSkill14Two", false, false, [](U& a, U&) { a.turn_effects[3] = 2; }, 68},
        TermCase{"DefenderSkill11", false, false, [](U&, U& b) { b.turn_effects[0] = 1; }, 38},  // D 52
        TermCase{"DefenderSkill14", false, false, [](U&, U& b) { b.turn_effects[3] = 1; }, 66},  // D 24
        TermCase{"Skill11AfterTheStatusBonus", false, false,
                 [](U& a, U&) {
                     a.flags = UNIT_F_AT8;
                     a.turn_effects[0] = 1;
                 },
                 97},  // (98 + 8) * 13 / 10 = 137, not 98 * 13 / 10 + 8 = 135
        TermCase{"Skill14AfterTheStatusBonus", false, false,
                 [](U&, U& b) {
                     b.flags = UNIT_F_DF8;
                     b.turn_effects[3] = 1;
                 },
                 57},  // D (48 + 8) * 6 / 10 = 33, not 48 * 6 / 10 + 8 = 36
        // Half the level difference, shifted: -5 >> 1 is -3.
        TermCase{"DefenderFiveLevelsUp", false, false, [](U&, U& b) { b.level = 15; }, 47},
        TermCase{"AttackerFiveLevelsUp", false, false, [](U& a, U&) { a.level = 15; }, 52},
        // Match tables: attack [atk_match_row[kA]][match_column[kB]], defence
        // [def_match_row[kB]][match_column[kA]]; the facing rows of these categories give 100 at +y.
        TermCase{"AttackRow2Column8", false, false,
                 [](U& a, U& b) {
                     a.category = 2;
                     b.category = 24;
                 },
                 81},  // attack row 2, column 8: +31; defence row 13, column 0: 0
        TermCase{"AttackRow12Column6", false, false,
                 [](U& a, U& b) {
                     a.category = 24;
                     b.category = 5;
                 },
                 62},  // attack row 12 (category 24's defence row is 13), column 6: +12; defence row 9, column 8: 0
        TermCase{"DefenceRow12Column0", false, false, [](U&, U& b) { b.category = 19; },
                 42},  // defence row 12 (category 19's attack row is 14), column 0: +8; attack row 0, column 7: 0
        TermCase{"DefenceRow11Column7", false, false,
                 [](U& a, U& b) {
                     a.category = 17;
                     b.category = 18;
                 },
                 35},  // defence row 11, column 7: +15; attack row 14: 0
        TermCase{"BothMatchTables", false, false,
                 [](U& a, U& b) {
                     a.category = 1;
                     b.category = 16;
                 },
                 55},  // attack row 1, column 3: +16; defence row 6, column 0: +11
        TermCase{"MatchAddedAfterTheStance", false, false,
                 [](U& a, U& b) {
                     a.category = 1;
                     b.category = 16;
                     a.stance = 1;
                     b.stance = 2;
                 },
                 42},  // A 90 * 90 / 100 + 16 = 97, D 40 * 110 / 100 + 11 = 55
        // Terrain defence: D x (100 + percent) / 100, after the match value, before the facing.
        TermCase{"Terrain25", false, false,
                 [](U&, U&) {
                     terrain_bonus_row[0] = 3;
                     terrain_bonus_table[3][5] = 25;
                     battle_terrain = 5;
                 },
                 40},  // D 40 * 125 / 100 = 50
        TermCase{"TerrainScalesTheMatchValue", false, false,
                 [](U& a, U& b) {
                     a.category = 1;
                     b.category = 16;
                     terrain_bonus_row[16] = 3;
                     terrain_bonus_table[3][5] = 25;
                     battle_terrain = 5;
                 },
                 43},  // A 106, D (40 + 11) * 125 / 100 = 63
        TermCase{"FacingAfterTerrain", false, false,
                 [](U&, U& b) {
                     terrain_bonus_row[0] = 3;
                     terrain_bonus_table[3][5] = 7;
                     battle_terrain = 5;
                     b.facing[0] = 1;
                 },
                 53},  // D 40 * 107 / 100 = 42, x 90 / 100 = 37 (the other order gives 38)
        // Facing: column 2 for +x, 1 for -x and -y, 0 for +y.
        TermCase{"FacingMinusX", false, false, [](U&, U& b) { b.facing[0] = 1; }, 54},  // row 0: 90 %
        TermCase{"FacingMinusY", false, false, [](U&, U& b) { b.facing[0] = 3; }, 54},
        TermCase{"FacingPlusX", false, false, [](U&, U& b) { b.facing[0] = 0; }, 70},  // row 0: 50 %
        TermCase{"FacingRow2MinusX", false, false,
                 [](U&, U& b) {
                     b.category = 3;
                     b.facing[0] = 1;
                 },
                 56},  // row 2: 85 %, D 34; match values of category 3 against 0: 0
        TermCase{"FacingRow2PlusX", false, false,
                 [](U&, U& b) {
                     b.category = 3;
                     b.facing[0] = 0;
                 },
                 74},  // row 2: 40 %, D 16
        // The striker's and the target's kind pick the attack and defence values.
        TermCase{"TroopStriker", true, false, [](U&, U&) {}, 40},
        TermCase{"TroopTarget", false, true, [](U&, U&) {}, 55},
        TermCase{"TroopAgainstTroops", true, true, [](U&, U&) {}, 45},
        TermCase{"TroopStrikerAttack2", true, false, [](U& a, U&) { a.flags = UNIT_F_AT12; }, 64},
        TermCase{"TroopTargetProtection2", false, true, [](U&, U& b) { b.flags = UNIT_F_DF12; }, 31},
        // A commander's weapon element: A x (100 - resistance) / 50, after the match value.
        TermCase{"FireWeaponOnResistance40", false, false,
                 [](U& a, U& b) {
                     a.equipment[0] = 66;  // fire, attack +10
                     b.leader_resist[0] = 40;
                 },
                 80},  // A 100 * 60 / 50 = 120
        TermCase{"FireWeaponOnTroops", false, true,
                 [](U& a, U& b) {
                     a.equipment[0] = 66;
                     b.leader_resist[0] = 40;
                 },
                 85},  // 120 against 35
        TermCase{"FireWeaponAfterTheMatchValue", false, false,
                 [](U& a, U& b) {
                     a.equipment[0] = 66;
                     b.leader_resist[0] = 40;
                     a.category = 1;
                     b.category = 16;
                 },
                 88},  // A (100 + 16) * 60 / 50 = 139, D 51
        TermCase{"FireWeaponNotForTroopStrikers", true, false,
                 [](U& a, U& b) {
                     a.equipment[0] = 66;
                     b.leader_resist[0] = 40;
                 },
                 40}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
