#include "map/unit_values.h"

#include <array>
#include <cstring>
#include <vector>

#include "combat/item_table.h"
#include "core/core.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map_fixture.h"

namespace {

class UnitValuesTest : public maptest::MapFixture {};

TEST_F(UnitValuesTest, MaxHpFromBaseAndPercent) {
    struct Case {
        uint16_t class_code;
        uint8_t hp_base;
        uint8_t want;
    } cases[] = {
        {0, 30, 25},       // class 0: 84 percent
        {0x2000, 30, 25},  // bit 13 is ignored
        {0, 0, 1},         // 0 becomes 1
        {0, 200, 99},      // capped at 99
        {0x8000, 1, 1},    // monster row 0: 70 percent of 1 is 0, raised to 1
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(0, 5, 5);
        u.class_code = c.class_code;
        u.hp_base = c.hp_base;
        EXPECT_EQ(UNIT_MaxHpGet(&u), c.want) << c.class_code << " " << int(c.hp_base);
    }
}

TEST_F(UnitValuesTest, MaxMpCapsAndKeepsZero) {
    UnitRecord& u = unit(0, 5, 5);
    u.class_code = 0;  // 50 percent
    u.mp_base = 10;
    EXPECT_EQ(UNIT_MaxMpGet(&u), 5);
    u.mp_base = 250;
    EXPECT_EQ(UNIT_MaxMpGet(&u), 99);
    u.mp_base = 1;
    EXPECT_EQ(UNIT_MaxMpGet(&u), 0);
}

TEST_F(UnitValuesTest, ExperienceValues) {
    UnitRecord& u = unit(0, 5, 5);
    u.class_code = 0;  // experience value 8
    u.level = 10;
    u.troop_class = 0;  // troop experience value 1
    u.soldier_count = 3;
    u.alive_mask = 0x07;
    u.hp[1] = u.hp[2] = u.hp[3] = 10;
    EXPECT_EQ(UNIT_ExpValueGet(&u, 1, 27), 1);         // 3 HP lost: 3 x 1 / 10 raised to 1
    EXPECT_EQ(UNIT_ExpValueGet(&u, 1, 29), 1);         // 1 HP lost: 1 x 1 / 10 raised to 1
    EXPECT_EQ(UNIT_ExpValueGet(&u, 1, 30), 0);         // nothing lost
    EXPECT_EQ(UNIT_ExpValueGet(&u, 1, 40), 0);         // a negative loss gives nothing
    EXPECT_EQ(UNIT_ExpValueGet(&u, 0, 0), 8 + 8 + 3);  // leader 8 + 10 x 8 / 10, soldiers 30 / 10
    u.troop_class = NO_TROOP;
    EXPECT_EQ(UNIT_ExpValueGet(&u, 1, 0), 0);
}

TEST_F(UnitValuesTest, DefeatPaysGoldCountsKillsAndCapsMoney) {
    UnitRecord& foe = unit(1, 9, 9, 2, 2);
    foe.class_code = 0;  // gold value 6
    foe.hp[0] = 0;
    UnitRecord& hero = unit(0, 5, 5, 2, 1);
    hero.character_id = 2;
    hero_table[2].kills = 0;
    money = 999998;
    UNIT_DefeatSet(&foe, &hero);
    EXPECT_EQ(money, 999999u);
    EXPECT_EQ(hero_table[2].kills, 1);
    EXPECT_EQ(foe.defeater, 2);

    // A computer defeater adds no money and no kill.
    money = 100;
    UnitRecord& enemy = unit(2, 12, 12, 2, 2);
    UnitRecord& victim = unit(3, 14, 14, 2, 1);
    victim.hp[0] = 0;
    victim.character_id = 4;
    hero_table[4].kills = 0;
    UNIT_DefeatSet(&victim, &enemy);
    EXPECT_EQ(money, 100u);
    EXPECT_EQ(victim.defeater, enemy.character_id);

    // A summoned creature's blow counts for its summoner.
    UnitRecord& summoned = unit(4, 16, 16, 2, 1);
    summoned.character_id = SUMMON_ID_BIT | 2;
    UnitRecord& foe2 = unit(5, 18, 18, 2, 2);
    foe2.hp[0] = 0;
    UNIT_DefeatSet(&foe2, &summoned);
    EXPECT_EQ(hero_table[2].kills, 2);

    // A leader still standing only loses its hit-dependent effects.
    UnitRecord& alive = unit(6, 3, 3, 2, 2);
    alive.turn_effects[2] = 1;
    alive.intent = 5;
    alive.intent_code = 11;
    money = 0;
    UNIT_DefeatSet(&alive, &hero);
    EXPECT_EQ(alive.turn_effects[2], 0);
    EXPECT_EQ(alive.intent_args[0], 1);
    EXPECT_EQ(alive.defeater, -1);
    EXPECT_EQ(money, 0u);
    hero_table[2].kills = 65535;
    UNIT_DefeatSet(&foe, &hero);
    EXPECT_EQ(hero_table[2].kills, 65535);
}

TEST_F(UnitValuesTest, PosSearchPrefersTheLeaderAndFindsFreeSquares) {
    UnitRecord& u = unit(0, 6, 6, 3, 2);
    u.soldier_count = 1;
    u.alive_mask = 1;
    u.hp[1] = 10;
    u.cell_x[1] = 8;
    u.cell_y[1] = 8;
    deploy_square_count = 2;
    deploy_squares[0] = {12, 12, 255};
    deploy_squares[1] = {14, 12, 255};
    UNIT_MapOccupyInit(2, 0);
    EXPECT_EQ(UNIT_PosSearch(8, 8), 0);
    EXPECT_EQ(pos_member, 0);  // inside the leader's square though the soldier overlaps it
    EXPECT_EQ(pos_side, 2);
    EXPECT_EQ(UNIT_PosSearch(9, 9), 0);
    EXPECT_EQ(pos_member, 1);
    EXPECT_EQ(UNIT_PosSearch(15, 13), 129);
    EXPECT_EQ(pos_unit, 255);
    EXPECT_EQ(UNIT_PosSearch(20, 20), 255);
    // Just past the leader's 3 x 3 square, right and below, and not in the soldier's.
    EXPECT_EQ(UNIT_PosSearch(9, 6), 255);
    EXPECT_EQ(UNIT_PosSearch(6, 9), 255);
    EXPECT_EQ(UNIT_PosSearch(8, 7), 0);
    EXPECT_EQ(pos_member, 0);
    EXPECT_EQ(UNIT_PosSearch(-1, 400), 255);
    u.flags |= UNIT_F_LYING;
    EXPECT_EQ(UNIT_PosSearch(6, 6), 255);

    // A soldier standing just right of the leader's square is the soldier.
    u.flags &= ~UNIT_F_LYING;
    u.cell_x[1] = 9;
    u.cell_y[1] = 6;
    UNIT_MapOccupyInit(2, 0);
    EXPECT_EQ(UNIT_PosSearch(9, 6), 0);
    EXPECT_EQ(pos_member, 1);
    EXPECT_EQ(UNIT_PosSearch(8, 6), 0);
    EXPECT_EQ(pos_member, 0);

    // A square count past the table reads only the table's squares.
    for (int i = 0; i < DEPLOY_SQUARE_MAX; ++i) deploy_squares[i] = {40, 40, 3};
    deploy_squares[DEPLOY_SQUARE_MAX - 1] = {30, 30, 255};
    deploy_square_count = DEPLOY_SQUARE_MAX + 1;
    EXPECT_EQ(UNIT_PosSearch(31, 31), 128 + DEPLOY_SQUARE_MAX - 1);
    EXPECT_EQ(UNIT_PosSearch(20, 20), 255);
    deploy_square_count = 0;
}

TEST_F(UnitValuesTest, MemberPackClosesGaps) {
    UnitRecord& u = unit(0, 5, 5);
    u.soldier_count = 5;
    const uint8_t hp[] = {10, 0, 7, 0, 4};
    for (int m = 1; m <= 5; ++m) {
        u.hp[m] = hp[m - 1];
        u.cell_x[m] = static_cast<uint8_t>(m * 2);
    }
    u.alive_mask = 0x1F;
    UNIT_MemberPack();
    const uint8_t want[] = {10, 7, 4, 0, 0};
    for (int m = 1; m <= 5; ++m) EXPECT_EQ(u.hp[m], want[m - 1]) << m;
    EXPECT_EQ(u.alive_mask, 0x07);
    EXPECT_EQ(u.cell_x[2], 6);  // soldier 3's cell moved into the gap
    EXPECT_EQ(u.cell_x[3], 10);
}

// All eight soldiers take part: the eighth moves up too.
TEST_F(UnitValuesTest, MemberPackTakesAllEightSoldiers) {
    UnitRecord& u = unit(0, 5, 5);
    u.soldier_count = 8;
    const uint8_t hp[] = {10, 0, 0, 0, 0, 0, 0, 5};
    for (int m = 1; m <= 8; ++m) {
        u.hp[m] = hp[m - 1];
        u.cell_x[m] = static_cast<uint8_t>(m * 2);
    }
    u.alive_mask = 0xFF;
    UNIT_MemberPack();
    const uint8_t want[] = {10, 5, 0, 0, 0, 0, 0, 0};
    for (int m = 1; m <= 8; ++m) EXPECT_EQ(u.hp[m], want[m - 1]) << m;
    EXPECT_EQ(u.alive_mask, 0x03);
    EXPECT_EQ(u.cell_x[2], 16);
}

TEST_F(UnitValuesTest, PowerRatioBands) {
    struct Case {
        int player_hp, other_hp, want;
    } cases[] = {{50, 20, 0}, {30, 20, 1}, {10, 30, 3}, {20, 30, 2},
                 {20, 20, 2}, {20, 0, 0},  {0, 0, 0}};
    for (const Case& c : cases) {
        UNIT_TableClear();
        unit(0, 5, 5, 2, 1).hp[0] = static_cast<uint8_t>(c.player_hp);
        unit(1, 9, 9, 2, 4).hp[0] = static_cast<uint8_t>(c.other_hp);
        unit(2, 12, 12, 2, 2).flags = UNIT_F_NOT_DEPLOYED;  // out of play: not counted
        EXPECT_EQ(UNIT_PowerRatioGet(), c.want) << c.player_hp << " vs " << c.other_hp;
    }
    // Sides 1, 2 and 3 are the player's camp; side 4 the other.
    for (uint8_t side : {1, 2, 3}) {
        UNIT_TableClear();
        unit(0, 5, 5, 2, side).hp[0] = 50;
        unit(1, 9, 9, 2, 4).hp[0] = 20;
        EXPECT_EQ(UNIT_PowerRatioGet(), 0) << int(side);
    }
}

TEST_F(UnitValuesTest, AlternativeMovementOnlyForCategory21) {
    UnitRecord& u = unit(0, 5, 5);
    u.category = 21;
    EXPECT_FALSE(UNIT_AltMoveCheck(&u));
    u.abilities = UNIT_AB_ALT_MOVE;
    EXPECT_TRUE(UNIT_AltMoveCheck(&u));
    u.category = 20;
    EXPECT_FALSE(UNIT_AltMoveCheck(&u));
}

}  // namespace

namespace {

struct BonusEntry {
    int index, value;
};

// Each effect code goes to its entry; codes 11, 14, 39, 40 count items, codes 31..38 set bit
// (code - 31) of entry 22, codes not listed (5, 7, 8, 9, 13, 16, 18, 29, 30) add nothing, and
// the sums wrap as bytes. Every entry not listed in a case is 0.
TEST_F(UnitValuesTest, EquipBonusEntriesByCode) {
    struct Case {
        const char* name;
        std::array<uint8_t, 5> equipment;
        std::vector<BonusEntry> want;
    } cases[] = {
        {"values to their entries",
         {1, 94, 99, 102, 129},  // {0 -4, 1 -2, 15 -2, 19 2}, {1 2, 3 8}, {1 3, 10 5},
                                 // {12 5, 20..26 4}, {6 10, 31}
         {{0, -4},
          {1, 3},
          {3, 10},
          {5, 5},
          {6, 5},
          {7, 4},
          {8, 4},
          {9, 4},
          {10, 4},
          {11, 4},
          {12, 4},
          {13, 4},
          {16, 8},
          {17, -2},
          {21, 2},
          {22, 1}}},
        {"counted codes ignore their values",
         {8, 61, 126, 111,
          119},  // {0 6, 40 5}, {0 11, 39 3}, {14 0}, {11 50}, {11 50, 27 1, 20 30}
         {{0, 17}, {7, 30}, {14, 1}, {19, 2}, {20, 1}, {23, 1}, {24, 1}}},
        {"flag codes set bits once",
         {13, 18, 29, 31,
          129},  // {.., 33, 34}, {0 10, 2 -1, 35}, {0 8, 38}, {0 10, 31}, {6 10, 31}
         {{0, 41},
          {1, 1},
          {2, -1},
          {3, 10},
          {7, 8},
          {8, 8},
          {9, 8},
          {10, 8},
          {11, 8},
          {12, 8},
          {13, 8},
          {22, static_cast<int8_t>(0x9D)}}},
        {"codes not listed add nothing", {143, 144, 145, 146, 0}, {}},
        {"ids from the table's end on are empty slots", {ITEM_COUNT, 255, 0, 0, 0}, {}},
        {"codes not listed beside a listed one", {137, 140, 141, 142, 122}, {{18, 2}}},
        {"sums stop at the ends of a signed byte instead of wrapping",
         {117, 118, 119, 117, 118},
         {{7, 127},
          {8, 120},
          {9, 120},
          {10, 120},
          {11, 120},
          {12, 40},
          {13, 127},
          {14, 1},
          {17, 20},
          {18, 16},
          {19, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitRecord& u = unit(0, 5, 5);
        std::memcpy(u.equipment, c.equipment.data(), 5);
        int8_t bonus[EQUIP_BONUS_SIZE];
        std::memset(bonus, 0x55, sizeof bonus);
        UNIT_EquipBonusGet(&u, bonus);
        int want[EQUIP_BONUS_SIZE] = {};
        for (const BonusEntry& e : c.want) want[e.index] = e.value;
        for (int i = 0; i < EQUIP_BONUS_SIZE; ++i) EXPECT_EQ(bonus[i], want[i]) << "entry " << i;
    }
}

// Maximum MP: mp_base x 50 % (class 0) + entry 6, then one half more when any item has code 11,
// however many do.
TEST_F(UnitValuesTest, MaxMpWithCode11ItemsRisesByHalfOnce) {
    struct Case {
        std::array<uint8_t, 5> equipment;  // 111, 119: code 11; 102: MP + 5
        uint8_t mp_base;
        int want;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 40, 20},     {{111, 0, 0, 0, 0}, 40, 30},
        {{111, 119, 0, 0, 0}, 40, 30}, {{111, 119, 102, 0, 0}, 40, 37},
        {{111, 0, 0, 0, 0}, 150, 99},  {{111, 0, 0, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(0, 5, 5);
        u.class_code = 0;
        u.mp_base = c.mp_base;
        std::memcpy(u.equipment, c.equipment.data(), 5);
        int8_t bonus[EQUIP_BONUS_SIZE];
        UNIT_EquipBonusGet(&u, bonus);
        EXPECT_EQ(UNIT_MaxMpGet(&u), c.want)
            << int(c.mp_base) << " with code-11 items " << int(bonus[19]);
    }
}

// Maximum HP: (hp_base x 84 %) kept to 8 bits plus entry 5 (items 99: 5, 127: 10, 131: 30);
// 0 or less becomes 1, above 99 becomes 99 (a large sum never wraps round to a small one).
TEST_F(UnitValuesTest, MaxHpWithItemBonus) {
    struct Case {
        std::array<uint8_t, 5> equipment;
        uint8_t hp_base;
        int want;
    } cases[] = {
        {{99, 0, 0, 0, 0}, 30, 25 + 5},
        {{99, 127, 131, 0, 0}, 30, 25 + 45},
        {{99, 127, 131, 0, 0}, 60, 50 + 45},
        {{99, 127, 131, 0, 0}, 80, 99},
        {{99, 0, 0, 0, 0}, 0, 5},
        {{131, 131, 131, 131, 131}, 200, 99},
        {{131, 131, 131, 131, 131}, 100, 99},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(0, 5, 5);
        u.class_code = 0;
        u.hp_base = c.hp_base;
        std::memcpy(u.equipment, c.equipment.data(), 5);
        EXPECT_EQ(UNIT_MaxHpGet(&u), c.want) << int(c.hp_base) << " item " << int(c.equipment[0]);
    }
}

}  // namespace
