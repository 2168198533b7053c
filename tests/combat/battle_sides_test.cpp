/*
 * Checks how two unit records become the two sides of a battle. The tests build units 0 and 1 with
 * make_unit, adjust records or globals such as attack_is_ranged and battle_terrain, call
 * AT_SetupSides and read the resulting sides, groups and figures. Index 0 of a side's attack,
 * defence and attack type belongs to the commander and index 1 to the troops. A few tests go on to
 * AT_Fight or AT_Resolve to see that odd records get through a whole fight, and the last ones
 * cover the division helpers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "combat/battle_sides.h"
#include "combat/fight.h"
#include "combat/fight_context.h"
#include "combat/item_table.h"
#include "fight_fixture.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

using namespace fight_fixture;

using BattleSidesTest = FightTest;

TEST_F(BattleSidesTest, CommanderOnlyUnitHasOneGroupAndNoTroops) {
    make_unit(0, FOOT, 10, 10);
    make_unit(1, FOOT, 10, 10, TROOP_HP1, {});  // a troop class but no soldiers
    AT_SetupSides();
    for (int s = 0; s < 2; ++s) {
        const BattleSide& b = battle_sides[s];
        EXPECT_EQ(b.group_count, 1) << s;
        EXPECT_EQ(b.troop_class_code, BATTLE_NO_CLASS) << s;
        EXPECT_EQ(b.attack_type[1], 255) << s;
        EXPECT_EQ(group(s, 0).figure_count, 1);
        // Each side owns 81 consecutive figure slots with the commander first: 0 to 80 for side 0
        // and 81 to 161 for side 1. The remaining 80 slots of a side must be out of play here.
        EXPECT_TRUE(fig(81 * s).flags & FIG_F_IN_PLAY);
        for (int i = 81 * s + 1; i < 81 * s + 81; ++i)
            EXPECT_FALSE(fig(i).flags & FIG_F_IN_PLAY) << i;
    }
}

// Figures per soldier by the troop class's HP per figure, and the strikes each figure gets.
struct FigureCase {
    const char* name;
    uint16_t troop;
    int soldier_hp;
    std::vector<int> figure_hp;
};

class FigureSplit : public FightTest, public ::testing::WithParamInterface<FigureCase> {};

// A soldier's hit points are dealt out in portions of the class's figure_hp, and the last figure
// takes the rest: 7 at 5 per figure gives 5 and 2.
TEST_P(FigureSplit, SoldierBecomesFiguresOfTroopHp) {
    const FigureCase& c = GetParam();
    make_unit(0, FOOT, 10, 10, c.troop, {c.soldier_hp});
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    ASSERT_EQ(battle_sides[0].group_count, 2);
    const BattleGroup& g = group(0, 1);
    // Fatal on a mismatch, because the loop below indexes the group's figures by the expected
    // count.
    ASSERT_EQ(g.figure_count, c.figure_hp.size());
    for (size_t m = 0; m < c.figure_hp.size(); ++m) {
        const BattleFigure& f = fig(g.figures[m]);
        EXPECT_EQ(f.hp, c.figure_hp[m]) << m;
        // Strikes follow the class and not the figure's own hit points: the figure left with 2 of
        // 5 still gets 5 strikes.
        EXPECT_EQ(f.strikes_left, troop_class_table[c.troop].figure_hp) << m;
        EXPECT_TRUE(f.flags & FIG_F_TROOP);
        EXPECT_EQ(f.group, 1);
        EXPECT_EQ(f.index, m);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Troops, FigureSplit,
    ::testing::Values(FigureCase{"Hp1", TROOP_HP1, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                      FigureCase{"Hp5", TROOP_HP5, 10, {5, 5}},
                      FigureCase{"Hp5Partial", TROOP_HP5, 7, {5, 2}},
                      FigureCase{"Hp10", TROOP_HP10, 10, {10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleSidesTest, DeadSoldierMakesNoGroupAndLaterGroupsMoveUp) {
    // Soldier 2's alive bit is clear; soldier 3 has its bit but no hit points.
    make_unit(0, FOOT, 10, 10, TROOP_HP5, {10, -1, 0, 6});
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    // The commander and soldiers 1 and 4. Groups are packed without gaps, while member keeps the
    // soldier's number, so code that goes back to the unit record must use member and not the
    // group index.
    EXPECT_EQ(battle_sides[0].group_count, 3);
    EXPECT_EQ(group(0, 1).member, 1);
    EXPECT_EQ(group(0, 2).member, 4);
    EXPECT_EQ(fig(group(0, 2).figures[0]).hp, 5);
    EXPECT_EQ(fig(group(0, 2).figures[1]).hp, 1);
    // The slot after the last group has to read as empty.
    EXPECT_EQ(group(0, 3).figure_count, 0);
}

TEST_F(BattleSidesTest, CommanderStrikesFollowItsHp) {
    make_unit(0, FOOT, 5, 10);
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    EXPECT_EQ(fig(0).strikes_left, 15);  // (20 * 5 / 10) / 2 + 21 / 2
    // At full health the same formula gives (20 * 10 / 10) / 2 + 21 / 2 = 10 + 10, where 21 / 2 is
    // rounded down.
    EXPECT_EQ(fig(81).strikes_left, 20);
}

TEST_F(BattleSidesTest, CommanderWithoutMaxHpGetsHalfItsBaseStrikes) {
    make_unit(0, FOOT, 5, 0);  // a damaged record: the division by the maximum gives 0
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    EXPECT_EQ(fig(0).strikes_left, 10);
}

// In a ranged attack the side named by striking is the one that gets strikes. ai_byte_b goes into
// ai_params[0] of side 1's unit, where the value 2 takes away its strikes even in melee.
struct HoldCase {
    const char* name;
    uint8_t ranged;
    uint8_t striking;
    uint8_t ai_byte_b;
    bool a_strikes;
    bool b_strikes;
};

class HoldBack : public FightTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldBack, OnlyTheStrikingFiguresGetStrikes) {
    const HoldCase& c = GetParam();
    make_unit(0, FOOT, 10, 10, TROOP_HP5, {10});
    make_unit(1, FOOT, 10, 10, TROOP_HP5, {10}).ai_params[0] = c.ai_byte_b;
    attack_is_ranged = c.ranged;
    striking_side = c.striking;
    AT_SetupSides();
    // Figures 0 and 81 are the commanders, 1 and 82 the first troop figures; a side that is held
    // back loses the strikes of both.
    EXPECT_EQ(fig(0).strikes_left > 0, c.a_strikes);
    EXPECT_EQ(fig(1).strikes_left > 0, c.a_strikes);
    EXPECT_EQ(fig(81).strikes_left > 0, c.b_strikes);
    EXPECT_EQ(fig(82).strikes_left > 0, c.b_strikes);
}

INSTANTIATE_TEST_SUITE_P(Cases, HoldBack,
                         ::testing::Values(HoldCase{"Melee", 0, 0, 0, true, true},
                                           HoldCase{"RangedByAttacker", 1, 0, 0, true, false},
                                           HoldCase{"RangedByDefender", 1, 1, 0, false, true},
                                           HoldCase{"NeverStrikes", 0, 0, 0x02, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleSidesTest, AttackTypeOutsideThePatternTableStrikesSafely) {
    // Two attack types beyond the pattern table with different results: 35 leaves the commander
    // without strikes, while 200 keeps the usual 20. Both get round bits of 0, and the fight must
    // still run with them.
    set_class(FOOT, 0, 35, 0);
    set_class(LANCER, 0, 200, 0);
    make_unit(0, FOOT, 10, 10);
    make_unit(1, LANCER, 10, 10);
    AT_SetupSides();
    EXPECT_EQ(fig(0).strikes_left, 0);  // type 35 never strikes
    EXPECT_EQ(fig(81).strikes_left, 20);
    EXPECT_EQ(battle_sides[0].flags & (3u << SIDE_ROUND_SHIFT), 0u);
    EXPECT_EQ(battle_sides[1].flags & (3u << SIDE_ROUND_SHIFT), 0u);
    AT_Fight();
    EXPECT_EQ(strike_rounds[0][0], 0);
    EXPECT_EQ(strike_rounds[1][0], 0);
    EXPECT_EQ(strike_rounds[0][1], -1);
}

TEST_F(BattleSidesTest, ClassAttackType20FightsAsType7) {
    set_class(FOOT, 0, 20, 0);
    make_unit(0, FOOT, 10, 10);
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    EXPECT_EQ(battle_sides[0].attack_type[0], 7);
}

// Attack type 3 strikes in a different pattern against an airborne opponent: d = t[3] = 7 gives
// round bits 1, while d = t[2] = 3 gives 2.
TEST_F(BattleSidesTest, AirborneOpponentChangesTheStrikePattern) {
    make_unit(0, LANCER, 10, 10);
    make_unit(1, FLYER, 10, 10);
    AT_SetupSides();
    EXPECT_EQ(battle_sides[1].attack_kind_word, 0x300000u);
    EXPECT_EQ(battle_sides[0].attack_kind_word, 0u);
    // The opponent's kind word decides: side 0 faces 0x300000 and gets 1, while side 1 faces 0 and
    // gets 2.
    EXPECT_EQ((battle_sides[0].flags >> SIDE_ROUND_SHIFT) & 3, 1u);
    EXPECT_EQ((battle_sides[1].flags >> SIDE_ROUND_SHIFT) & 3, 2u);
}

TEST_F(BattleSidesTest, MonsterSideTakesItsRowAndFindsItsSummoner) {
    make_unit(0, FOOT, 10, 10);
    UnitRecord& m = make_unit(1, MONSTER, 10, 10);
    // For a summoned unit carried_item holds the character id of its summoner, and AT_SetupSides
    // turns that id into a unit index.
    m.character_id = SUMMON_ID_BIT | 100;
    m.carried_item = 100;  // unit 0's character id
    AT_SetupSides();
    const BattleSide& b = battle_sides[1];
    EXPECT_TRUE(b.flags & SIDE_F_MONSTER);
    EXPECT_TRUE(b.flags & SIDE_F_SUMMONED);
    EXPECT_EQ(b.summoner, 0);
    EXPECT_EQ(b.attack_type[0], 3);
    EXPECT_EQ(b.attack_kind_word, 0x300000u);

    m.carried_item = 7;  // nobody has this id
    AT_SetupSides();
    // 255 means that no summoner was found. Running the setup again on the same side also shows
    // that the 0 found before does not linger.
    EXPECT_EQ(battle_sides[1].summoner, 255);
}

// The cases fit +40 for resist, capped at 255, and then -15 for decline, stopped at 0. The order
// matters: 240 becomes 280, is capped to 255 and ends at 240, whereas taking the 15 off first
// would end at 255.
struct ResistCase {
    const char* name;
    uint32_t flags;
    uint8_t resist;
    uint8_t expected;
};

class StatusResist : public FightTest, public ::testing::WithParamInterface<ResistCase> {};

TEST_P(StatusResist, ResistAndDeclineMoveEveryResistance) {
    const ResistCase& c = GetParam();
    UnitRecord& u = make_unit(0, FOOT, 10, 10);
    u.flags = c.flags;
    for (uint8_t& r : u.leader_resist) r = c.resist;
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    for (int e = 0; e < 7; ++e) EXPECT_EQ(battle_sides[0].resistances[e], c.expected) << e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusResist,
    ::testing::Values(ResistCase{"ResistCapped", UNIT_F_RESIST, 250, 255},
                      ResistCase{"ResistThenDecline", UNIT_F_RESIST | UNIT_F_DECLINE, 20, 45},
                      ResistCase{"DeclineFloor", UNIT_F_DECLINE, 10, 0},
                      ResistCase{"BothOnHigh", UNIT_F_RESIST | UNIT_F_DECLINE, 240, 240}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleSidesTest, StatusFlagsAndZoneChangeAttackAndDefence) {
    UnitRecord& u = make_unit(0, FOOT, 10, 10, TROOP_HP5, {10});
    u.flags = UNIT_F_AT8 | UNIT_F_AT12 | UNIT_F_DF8 | UNIT_F_ZONE;
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    const BattleSide& b = battle_sides[0];
    EXPECT_EQ(b.attack[0], 30 + 20);
    EXPECT_EQ(b.defence[0], 20 + 8);
    // The two attack flags add 8 + 12 = 20 to commander and troops alike, but the zone flag cuts
    // just the troops to three quarters. The bonus goes in before the cut: 45 * 3 >> 2 = 33, and
    // for defence 23 * 3 >> 2 = 17.
    EXPECT_EQ(b.attack[1], (25 + 20) * 3 >> 2);
    EXPECT_EQ(b.defence[1], (15 + 8) * 3 >> 2);
}

struct WeaponCase {
    const char* name;
    uint8_t weapon;
    // -1 stands for no element. The cases reach it in three ways: a weapon without one, an item
    // that is no weapon, and an id beyond the item table.
    int element;
};

class WeaponElement : public FightTest, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponElement, OnlyAWeaponInSlot0SetsTheElement) {
    const WeaponCase& c = GetParam();
    make_unit(0, FOOT, 10, 10).equipment[0] = c.weapon;
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    EXPECT_EQ(battle_sides[0].weapon_element, c.element);
}

INSTANTIATE_TEST_SUITE_P(Items, WeaponElement,
                         ::testing::Values(WeaponCase{"Ice", 5, 1}, WeaponCase{"NoElement", 2, -1},
                                           WeaponCase{"HolyDagger", 23, 5},
                                           WeaponCase{"ArmourInSlot0", 68, -1},
                                           WeaponCase{"IdPastTable", 200, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sure-hit bonuses of ability bit 7 (+6) and of turn effect 2 (+30), alone and together.
TEST_F(BattleSidesTest, SureHitBonuses) {
    struct Case {
        uint32_t abilities;
        uint8_t effect;
        int want;
    };
    for (const Case& c : {Case{0, 0, 10}, Case{0x80, 0, 16}, Case{0, 1, 40}, Case{0x80, 1, 46}}) {
        UnitRecord& u = make_unit(0, FOOT, 10, 10);
        u.sure_hit = 10;
        u.abilities = c.abilities;
        u.turn_effects[2] = c.effect;
        make_unit(1, FOOT, 10, 10);
        AT_SetupSides();
        EXPECT_EQ(battle_sides[0].sure_hit, c.want) << c.abilities << " " << int(c.effect);
    }
}

// Terrain defence from the category's bonus row: category 31 and row 15 are the last ones read,
// category 32 reads as category 0 and a row of 16 gives nothing.
TEST_F(BattleSidesTest, TerrainDefenceAtTheTablesEnds) {
    // The test writes into the shared bonus table, so it saves both cells and puts them back at
    // the end. The check in the loop is an EXPECT and not an ASSERT, so a failure cannot skip
    // that.
    const int8_t saved0 = terrain_bonus_table[0][3];
    const int8_t saved15 = terrain_bonus_table[TERRAIN_BONUS_ROWS - 1][3];
    battle_terrain = 3;
    terrain_bonus_table[0][3] = 7;
    terrain_bonus_table[TERRAIN_BONUS_ROWS - 1][3] = 25;
    struct Case {
        uint8_t category;
        uint8_t row;
        int want;
    };
    for (const Case& c : {Case{31, TERRAIN_BONUS_ROWS - 1, 25}, Case{32, TERRAIN_BONUS_ROWS - 1, 7},
                          Case{31, TERRAIN_BONUS_ROWS, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.category) << " row " << int(c.row));
        // With the rows cleared, every category but 31 points to row 0. That is how category 32,
        // read as category 0, arrives at the 7 stored in row 0, column 3.
        std::memset(terrain_bonus_row, 0, sizeof terrain_bonus_row);
        terrain_bonus_row[31] = c.row;
        make_unit(0, FOOT, 10, 10).category = c.category;
        make_unit(1, FOOT, 10, 10);
        AT_SetupSides();
        EXPECT_EQ(battle_sides[0].terrain_defence, c.want);
    }
    terrain_bonus_table[0][3] = saved0;
    terrain_bonus_table[TERRAIN_BONUS_ROWS - 1][3] = saved15;
    std::memset(terrain_bonus_row, 0, sizeof terrain_bonus_row);
}

// Over the whole item table: a weapon (type below 9) in slot 0 gives its element up to 6 (the
// last), other types none; stat codes 20 to 26 move resistances 0 to 6 (from 40, so that no
// item reaches either end of the range).
TEST_F(BattleSidesTest, EveryItemsElementAndResistances) {
    // Counts how often the highest element and the highest resistance turn up. Without the checks
    // after the loop, a table lacking them would pass without testing the upper limits.
    int weapons_of_element_6 = 0, resist_6 = 0;
    for (int id = 1; id < ITEM_COUNT; ++id) {
        const ItemRecord& item = item_record(static_cast<uint8_t>(id));
        SCOPED_TRACE(id);
        UnitRecord& u = make_unit(0, FOOT, 10, 10);
        u.equipment[0] = static_cast<uint8_t>(id);
        for (uint8_t& r : u.leader_resist) r = 40;
        make_unit(1, FOOT, 10, 10);
        AT_SetupSides();
        const int want = item.type < 9 && item.element <= 6 ? item.element : -1;
        EXPECT_EQ(battle_sides[0].weapon_element, want);
        weapons_of_element_6 += want == 6;
        int add[7] = {};
        for (const ItemStat& st : item.stats) {
            const uint8_t code = static_cast<uint8_t>(st.code);
            // A code with its top bit set ends the item's stat list; entries after it are not
            // read.
            if (code & 0x80) break;
            if (code >= 20 && code <= 26) add[code - 20] += st.value;
        }
        resist_6 += add[6] != 0;
        for (int e = 0; e < 7; ++e) EXPECT_EQ(battle_sides[0].resistances[e], 40 + add[e]) << e;
    }
    EXPECT_GT(weapons_of_element_6, 0);
    EXPECT_GT(resist_6, 0);
}

TEST_F(BattleSidesTest, EquipmentAddsItsStatCodes) {
    UnitRecord& u = make_unit(0, FOOT, 10, 10, TROOP_HP5, {10});
    u.equipment[0] = 13;  // attack +13, defence +1, resistances +8, drain
    u.equipment[4] = 1;   // ... and 1 in the accessory slot for double experience (-4 attack)
    u.equipment[1] = 61;  // attack +11, +3 against categories 0..12
    make_unit(1, FOOT, 10, 10);
    AT_SetupSides();
    const BattleSide& b = battle_sides[0];
    // The commander's total is 53. The large attack values of items 13 and 61 stay with the
    // commander, while the troops' attack drops from 25 to 23, so an item can reach the troops as
    // well.
    EXPECT_EQ(b.attack[0], 30 + 13 - 4 + 11 + 3);
    EXPECT_EQ(b.defence[0], 20 + 1 - 2);
    EXPECT_EQ(b.attack[1], 25 - 2);
    EXPECT_EQ(b.resistances[3], 8);
    EXPECT_TRUE(b.flags & SIDE_F_DRAIN);
    EXPECT_TRUE(b.flags & SIDE_F_DOUBLE_EXP);
    EXPECT_EQ(kind_attack_bonus[0][0], 3);
}

// Items of negative value lower a resistance down to 0 and never wrap it round to a large value;
// the sums are taken first, so the order of the items is free. Item 84: fire -10, holy +8;
// item 88: fire +15, holy -10; item 115: fire +6, holy -15.
TEST_F(BattleSidesTest, NegativeItemValuesStopAtZero) {
    struct Case {
        uint8_t fire;
        uint8_t holy;
        uint8_t items[2];
        int want_fire;
        int want_holy;
    } cases[] = {
        {5, 20, {84, 0}, 0, 28},   {10, 20, {84, 0}, 0, 28},  {11, 20, {84, 0}, 1, 28},
        {5, 20, {84, 88}, 10, 18}, {5, 20, {88, 84}, 10, 18}, {0, 14, {115, 0}, 6, 0},
        {0, 15, {115, 0}, 6, 0},   {0, 16, {115, 0}, 6, 1},   {250, 255, {88, 0}, 255, 245},
    };
    for (const Case& c : cases) {
        UnitRecord& u = make_unit(0, FOOT, 10, 10);
        u.leader_resist[0] = c.fire;
        u.leader_resist[5] = c.holy;
        u.equipment[1] = c.items[0];
        u.equipment[2] = c.items[1];
        make_unit(1, FOOT, 10, 10);
        AT_SetupSides();
        EXPECT_EQ(battle_sides[0].resistances[0], c.want_fire)
            << int(c.fire) << " " << int(c.items[0]);
        EXPECT_EQ(battle_sides[0].resistances[5], c.want_holy)
            << int(c.holy) << " " << int(c.items[0]);
    }
}

// The items' kind bonuses go to the commander's attack by the opponent's category: the first
// (stat code 39) against 0..12, 20 and 21, the second (code 40) against 28.
struct KindBonusCase {
    const char* name;
    uint8_t item;
    uint8_t opponent_category;
    int attack;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const KindBonusCase& c, std::ostream* os) { *os << c.name; }

class KindBonus : public FightTest, public ::testing::WithParamInterface<KindBonusCase> {};

TEST_P(KindBonus, OpponentCategoryPicksTheBonus) {
    const KindBonusCase& c = GetParam();
    make_unit(0, FOOT, 10, 10).equipment[1] = c.item;
    make_unit(1, FOOT, 10, 10).category = c.opponent_category;
    AT_SetupSides();
    EXPECT_EQ(battle_sides[0].attack[0], c.attack);
    // The bonus must reach neither the troops of the same side nor the opponent's commander.
    EXPECT_EQ(battle_sides[0].attack[1], 25);
    EXPECT_EQ(battle_sides[1].attack[0], 30);
}

// Item 8: attack +6, +5 against category 28. Item 61: attack +11, +3 against the first group.
INSTANTIATE_TEST_SUITE_P(Items, KindBonus,
                         ::testing::Values(KindBonusCase{"SecondAgainst28", 8, 28, 30 + 6 + 5},
                                           KindBonusCase{"SecondNotAgainst0", 8, 0, 30 + 6},
                                           KindBonusCase{"SecondNotAgainst27", 8, 27, 30 + 6},
                                           KindBonusCase{"FirstNotAgainst28", 61, 28, 30 + 11},
                                           KindBonusCase{"FirstAgainst0", 61, 0, 30 + 11 + 3},
                                           KindBonusCase{"FirstAgainst12", 61, 12, 30 + 11 + 3},
                                           KindBonusCase{"FirstNotAgainst13", 61, 13, 30 + 11},
                                           KindBonusCase{"FirstAgainst20", 61, 20, 30 + 11 + 3},
                                           KindBonusCase{"FirstAgainst21", 61, 21, 30 + 11 + 3},
                                           KindBonusCase{"FirstNotAgainst22", 61, 22, 30 + 11}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values past their tables, as a damaged save can hold them, fight without reading outside any
// table.
TEST_F(BattleSidesTest, DamagedRecordsFightWithinTheTables) {
    // The class ids, category, stance, soldier count, facing and item ids are all out of the
    // ordinary at once, and AT_Resolve takes them through both the setup and the fight.
    UnitRecord& a = make_unit(0, 0x1FFF, 10, 10, 0x3000, {10, 10});
    a.category = 200;
    a.stance = 9;
    a.soldier_count = 12;
    a.alive_mask = 0xFF;
    a.facing[0] = 7;
    for (uint8_t& e : a.equipment) e = 250;
    UnitRecord& d = make_unit(1, 0x8000 | 900, 10, 10, TROOP_HP1, {10});
    d.category = 77;
    battle_terrain = 200;
    AT_Resolve();
    EXPECT_EQ(battle_sides[0].terrain_defence, 0);
    // Just limits are checked, since the exact outcome is not the point: a side has at most the
    // commander and 8 soldiers, even with a soldier count of 12.
    EXPECT_LE(battle_sides[0].group_count, 9);
    EXPECT_LE(unit_table[0].hp[0], 10);
}

TEST_F(BattleSidesTest, ResolveWithoutTablesOrUnitsDoesNothing) {
    make_unit(0, FOOT, 10, 10);
    make_unit(1, FOOT, 10, 10);
    battle_pair[2] = 200;
    AT_Resolve();
    EXPECT_EQ(unit_table[0].hp[0], 10);
    // The valid defender is put back first, so that the missing tables are the one reason left for
    // the second call to change nothing.
    battle_pair[2] = 1;
    AT_FreeTables();
    AT_Resolve();
    EXPECT_EQ(unit_table[1].hp[0], 10);
}

// The divisor comes first and the remainder takes the sign of the dividend: -7 by 3 gives -2 and
// -1. A zero divisor gives 0 for both, and INT_MIN by -1, which overflows in plain C++ division,
// gives INT_MIN and 0.
TEST(BattleDivision, DivTruncatesTowardZero) {
    struct Case {
        int divisor, dividend, quotient, remainder;
    };
    const Case cases[] = {{3, 7, 2, 1},
                          {3, -7, -2, -1},
                          {-3, 7, -2, 1},
                          {-3, -7, 2, -1},
                          {0, 7, 0, 0},
                          {5, 0, 0, 0},
                          {-1, INT_MIN, INT_MIN, 0},
                          {7, INT_MAX, INT_MAX / 7, 1}};
    for (const Case& c : cases) {
        // 99 is no expected remainder, so a call that failed to write one would show up even where
        // 0 is wanted.
        int r = 99;
        EXPECT_EQ(AT_Div(c.divisor, c.dividend, &r), c.quotient) << c.divisor << " " << c.dividend;
        EXPECT_EQ(r, c.remainder) << c.divisor << " " << c.dividend;
    }
    // The remainder argument may be left out.
    EXPECT_EQ(AT_Div(4, 9), 2);
}

TEST(BattleDivision, FixedDivGivesSixteenFractionBits) {
    // Again the divisor comes first: 1 / 2 is 0x8000 and -50 / 50 is -0x10000, that is -1.0. Two
    // negative operands give a positive result, and a zero divisor gives 0.
    EXPECT_EQ(AT_FixedDiv(2, 1), 0x8000);
    EXPECT_EQ(AT_FixedDiv(50, -50), -0x10000);
    EXPECT_GT(AT_FixedDiv(-50, -1), 0);
    EXPECT_EQ(AT_FixedDiv(0, 5), 0);
    EXPECT_EQ(AT_FixedDiv(5, 0), 0);
}

}  // namespace
