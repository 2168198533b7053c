/*
 * Checks the lookups that turn unit, hero, class and item records into the figures, names and
 * codes shown for a unit. The fixture saves the rule tables and the hero table, writes known rows
 * over them and restores them afterwards. The number tests fill unit 0 through unit(), change
 * single fields and read the result by code through get(). A hero's unit and a computer commander
 * take several figures from different records, so some tests ask the same code for both. The
 * remaining tests cover names, class choices, the experience gauge, status codes and the colour
 * pulse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "combat/item_table.h"
#include "core/scenario_flow.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "rule_table_snapshot.h"
#include "ui/hero_setup.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"

namespace {

// Rows of the class and troop tables that SetUp overwrites, so the expected figures do not hang on
// the game's own data.
constexpr uint16_t CLASS = 5;
constexpr uint16_t TROOP = 4;

class UnitAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both snapshots must be taken before the rows below are overwritten, or TearDown would
        // restore the test's figures.
        tables_.save();
        saved_.keep(hero_table);
        ClassRecord& c = class_table[CLASS];
        c = ClassRecord{};
        c.movement = 12;
        c.hp_percent = 80;
        c.mp_percent = 50;
        TroopClassRecord& t = troop_class_table[TROOP];
        t = TroopClassRecord{};
        t.movement = 10;
        t.command_at_bonus = 6;
        t.command_df_bonus = 4;
        t.rest_recovery = 3;
        // unit_table is in neither snapshot, so its slots are emptied here and again in TearDown;
        // a leftover unit could otherwise answer for a summon's id.
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        battle_in_progress = 0;
    }
    void TearDown() override {
        saved_.restore();
        tables_.restore();
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        for (auto& n : character_names) text_string_clear(n);
        battle_in_progress = 0;
        hero_name_entered = 0;
        hero_story_name_on = 0;
    }

    // Unit 0 led by hero 2, or a computer commander with id 30.
    static UnitRecord& unit(bool hero_unit) {
        // Each call rebuilds unit 0 and hero 2 from nothing, so earlier changes are lost, while
        // references already taken still point to the same slot. The hero row is written in both
        // cases; only character_id decides whether it is used.
        UnitRecord& u = unit_table[0];
        u = UnitRecord{};
        u.character_id = hero_unit ? 2 : 30;
        u.class_code = CLASS;
        u.troop_class = TROOP;
        u.base_at = 20;
        u.base_df = 16;
        u.hp_base = 50;
        u.mp_base = 30;
        u.movement = 9;
        u.command_at = 11;
        u.command_df = 7;
        u.rest_recovery = 2;
        u.max_hp = 40;
        u.max_mp = 15;
        HeroRecord& h = hero_table[2];
        h = HeroRecord{};
        h.command_at = 9;
        h.command_df = 5;
        h.move_bonus = 1;
        h.mp_base = 40;
        // Stored as 255 in the byte but meant as -1: the hero test expects 3 - 1 = 2 for code 16,
        // so the lookup has to read it as signed.
        h.rest_recovery = static_cast<uint8_t>(-1);
        return u;
    }

    static int get(int code) { return static_cast<int>(PARAM_Get(0, code)); }

private:
    testsupport::GlobalsSnapshot saved_;
    testsupport::RuleTableSnapshot tables_;
};

// The leader codes test Attack 0x02 before 0x01 (and Protection 0x08 before 0x04); the troop
// codes test them the other way round.
TEST_F(UnitAttributesTest, StatusBitsWeighOppositeWaysForLeaderAndTroops) {
    struct Case {
        uint32_t flags;
        int leader_at, troop_at, leader_df, troop_df;
    };
    // The leader gains 8 from the AT12 bit and 12 from AT8 (20 to 28 or 32), the troops 12 and 8
    // (11 to 23 or 19). Defence follows the same pattern: 16 to 24 or 28 for the leader, 7 to 19
    // or 15 for the troops.
    const Case cases[] = {
        {0, 20, 11, 16, 7},           {UNIT_F_AT12, 28, 23, 16, 7},
        {UNIT_F_AT8, 32, 19, 16, 7},  {UNIT_F_DF12, 20, 11, 24, 19},
        {UNIT_F_DF8, 20, 11, 28, 15},
    };
    for (const Case& c : cases) {
        unit(false).flags = c.flags;
        EXPECT_EQ(get(13), c.leader_at) << c.flags;
        EXPECT_EQ(get(17), c.troop_at) << c.flags;
        EXPECT_EQ(get(14), c.leader_df) << c.flags;
        EXPECT_EQ(get(18), c.troop_df) << c.flags;
    }
}

TEST_F(UnitAttributesTest, StanceAndMovementCap) {
    UnitRecord& u = unit(false);
    // Code 15 caps movement at 50, while code 31 gives the uncapped 60.
    u.movement = 60;
    EXPECT_EQ(get(15), 50);
    EXPECT_EQ(get(31), 60);
    // The stance brings code 15 to 0 but leaves code 31 alone, which only gains 8 from the quick
    // flag: 60 + 8 = 68.
    u.stance = 2;  // defence: movement 0 %
    u.flags = UNIT_F_QUICK;
    EXPECT_EQ(get(15), 0);
    EXPECT_EQ(get(31), 68);
    // Integer division drops the fraction: 17.6 becomes 17.
    EXPECT_EQ(get(14), 16 * 110 / 100);
    // Stance 1 takes a tenth off the leader's attack, 20 to 18.
    u.stance = 1;
    EXPECT_EQ(get(13), 18);
    EXPECT_EQ(get(29), 20);
    u.stance = 9;  // a damaged save: read as the normal stance
    EXPECT_EQ(get(13), 20);
}

TEST_F(UnitAttributesTest, HeroValuesComeFromHeroAndClassRows) {
    UnitRecord& u = unit(true);
    u.soldier_count = 3;
    u.abilities = UNIT_AB_MOVE5;
    u.turn_effects[4] = 2;
    // class 12 + 1, troop 10 + 1 is smaller, +5, +2.
    EXPECT_EQ(get(31), 18);
    EXPECT_EQ(get(16), 3 - 1);
    // A hero's troops take the troop class bonus plus the hero's own command value, 6 + 9 = 15;
    // the unit's command_at of 11 plays no part.
    EXPECT_EQ(get(17), 6 + 9);
    EXPECT_EQ(get(18), 4 + 5);
    EXPECT_EQ(get(19), 9);
    // Maximum MP starts from the hero row's 40, maximum HP from the unit's hp_base of 50, each
    // scaled by the class percentage.
    EXPECT_EQ(get(37), 40 * 50 / 100);
    EXPECT_EQ(get(39), 50 * 80 / 100);
    u.turn_effects[0] = 1;  // boost
    // The percentage applies to the finished sum and the fraction is dropped: 15 * 130 / 100 = 19.
    EXPECT_EQ(get(17), (6 + 9) * 130 / 100);
    EXPECT_EQ(get(13), 20 * 130 / 100);
    u.turn_effects[0] = 0;
    u.turn_effects[3] = 1;  // alone
    EXPECT_EQ(get(14), 16 * 60 / 100);
    // The same codes now answer from the unit's own record: rest 2, command 11, maximum MP 15.
    unit(false);
    EXPECT_EQ(get(16), 2);
    EXPECT_EQ(get(17), 11);
    EXPECT_EQ(get(19), 11);
    EXPECT_EQ(get(37), 15);
    EXPECT_EQ(get(39), 40);
}

TEST_F(UnitAttributesTest, CurrentValuesOutsideAndInBattle) {
    UnitRecord& u = unit(true);
    // These battle values must not show for a hero's unit outside battle, where the codes give
    // max_hp 40, max_mp 15 and 30 for three soldiers at 10 each.
    u.hp[0] = 12;
    u.mp = 3;
    u.soldier_count = 3;
    // Bit n stands for the soldier in hp[n + 1], since hp[0] is the leader. 0x05 keeps bits 0 and
    // 2, so the troops' total is 4 + 6 = 10 and the 9 in hp[2] is left out.
    u.alive_mask = 0x05;
    u.hp[1] = 4;
    u.hp[2] = 9;
    u.hp[3] = 6;
    EXPECT_EQ(get(34), 40);
    EXPECT_EQ(get(35), 15);
    EXPECT_EQ(get(36), 30);
    battle_in_progress = 1;
    EXPECT_EQ(get(34), 12);
    EXPECT_EQ(get(35), 3);
    EXPECT_EQ(get(36), 10);
    battle_in_progress = 0;
    // A computer commander shows its current HP even outside battle.
    unit(false).hp[0] = 12;
    EXPECT_EQ(get(34), 12);
}

TEST_F(UnitAttributesTest, EquipmentAddsItsStatOncePerItem) {
    UnitRecord& u = unit(false);
    u.equipment[0] = 41;   // magic +10, resistances +8
    u.equipment[1] = 72;   // attack +10, defence +10
    u.equipment[4] = 129;  // base attack +10 %
    u.leader_resist[2] = 5;
    u.soldier_resist[2] = 5;
    // The percentage item works on the base, 20 to 22, and the flat +10 is added on top of that:
    // code 13 gives 22 + 10 = 32.
    EXPECT_EQ(get(9), 22);
    EXPECT_EQ(get(13), 32);
    EXPECT_EQ(get(14), 26);
    EXPECT_EQ(get(12), 40);
    EXPECT_EQ(get(4), 13);
    EXPECT_EQ(get(24), 13);
    // Slot 4 is overwritten each time, so the former item's bonus has to vanish along with it.
    u.equipment[4] = 127;  // max HP +10, max MP +10
    EXPECT_EQ(get(39), 50);
    EXPECT_EQ(get(37), 25);
    u.equipment[4] = 111;  // code 11 +50
    EXPECT_EQ(get(38), 65);
    u.equipment[4] = 255;  // empty
    EXPECT_EQ(get(9), 20);
    // Codes past either end, and unit index 52, are answered with 0.
    EXPECT_EQ(PARAM_Get(0, 40), 0u);
    EXPECT_EQ(PARAM_Get(0, -1), 0u);
    EXPECT_EQ(PARAM_Get(52, 1), 0u);
}

// Resistance codes 2 to 8 (leader) and 22 to 28 (troops) each add their own element's stat,
// 20 to 26: one item at a time, in slot 0, for every element.
TEST_F(UnitAttributesTest, EveryResistanceCodeTakesItsElementsStat) {
    UnitRecord& u = unit(false);
    for (int e = 0; e < 7; ++e) {
        // A different base for each element, and for leader and troops, makes a mixed-up index
        // visible in the sum.
        u.leader_resist[e] = static_cast<uint8_t>(40 + e);
        u.soldier_resist[e] = static_cast<uint8_t>(60 + e);
    }
    int checked = 0;
    for (int id = 1; id < ITEM_COUNT; ++id) {
        // Takes the first stat of each element's code, as the lookup is expected to: stat code 23
        // lands in value[3] and must then appear in codes 5 and 25.
        int value[7] = {};
        for (const ItemStat& st : item_record(static_cast<uint8_t>(id)).stats) {
            if (st.code == ITEM_STAT_END) break;
            const int code = static_cast<uint8_t>(st.code);
            if (code >= 20 && code <= 26 && value[code - 20] == 0) value[code - 20] = st.value;
        }
        // An item giving the seven elements the same amount, or nothing, could not reveal a
        // swapped element, so it is skipped.
        bool differs = false;
        for (int e = 1; e < 7; ++e) differs |= value[e] != value[e - 1];
        if (!differs) continue;
        ++checked;
        SCOPED_TRACE(id);
        u.equipment[0] = static_cast<uint8_t>(id);
        for (int e = 0; e < 7; ++e) {
            EXPECT_EQ(get(2 + e), 40 + e + value[e]) << e;
            EXPECT_EQ(get(22 + e), 60 + e + value[e]) << e;
        }
    }
    // Guards against an item table in which nothing qualified, where the loop would pass without
    // having compared anything.
    EXPECT_GT(checked, 0);
}

// A resistance lowered by an item (84: fire -10) stops at 0 instead of wrapping round.
TEST_F(UnitAttributesTest, ResistanceLoweredByAnItemStopsAtZero) {
    // Resist 5 less 10 would wrap to 251 in a byte; 10 and 11 test both sides of the limit.
    const struct {
        uint8_t resist;
        int want;
    } cases[] = {{5, 0}, {10, 0}, {11, 1}, {60, 50}};
    for (const auto& c : cases) {
        UnitRecord& u = unit(false);
        u.equipment[0] = 84;
        u.leader_resist[0] = c.resist;
        u.soldier_resist[0] = c.resist;
        EXPECT_EQ(get(2), c.want) << int(c.resist);
        EXPECT_EQ(get(22), c.want) << int(c.resist);
    }
}

TEST_F(UnitAttributesTest, NamesOfCharactersSummonsAndTheStoryName) {
    text_string_assign(character_names[0], "hero");
    text_string_assign(character_names[7], "seven");
    EXPECT_STREQ(PARAM_NameGet(7), "seven");
    // A character without a name gives an empty string, never a null pointer.
    EXPECT_STREQ(PARAM_NameGet(8), "");
    EXPECT_STREQ(PARAM_NameGet(399), "");
    text_string_assign(character_names[CHARACTER_NAME_COUNT - 1], "last");
    // The last index is still a name; one further, and far beyond at 1000, the answer is empty.
    EXPECT_STREQ(PARAM_NameGet(CHARACTER_NAME_COUNT - 1), "last");
    EXPECT_STREQ(PARAM_NameGet(CHARACTER_NAME_COUNT), "");
    text_string_assign(character_names[CHARACTER_NAME_COUNT - 1], nullptr);
    EXPECT_STREQ(PARAM_NameGet(1000), "");
    EXPECT_STREQ(PARAM_NameGet(0), "hero");
    // With both flags raised, id 0 answers with the name of character 48 in place of its own.
    hero_name_entered = 1;
    hero_story_name_on = 1;
    EXPECT_STRNE(PARAM_NameGet(0), "hero");
    EXPECT_STREQ(PARAM_NameGet(0), PARAM_NameGet(48));
    UnitRecord& m = unit_table[3];
    m = UnitRecord{};
    // A summon's name is found in two steps: the unit carrying this id, then the low bits of its
    // class_code as index into summon_names. No unit carries id 5, and an index from
    // SUMMON_NAME_COUNT up has no name, so both give an empty string.
    m.character_id = SUMMON_ID_BIT | 2;
    m.class_code = 0x8000 | 3;
    EXPECT_STREQ(PARAM_NameGet(SUMMON_ID_BIT | 2), summon_names[3]);
    EXPECT_STREQ(PARAM_NameGet(SUMMON_ID_BIT | 5), "");
    m.class_code = 0x8000 | (SUMMON_NAME_COUNT - 1);
    EXPECT_STREQ(PARAM_NameGet(SUMMON_ID_BIT | 2), summon_names[SUMMON_NAME_COUNT - 1]);
    m.class_code = 0x8000 | SUMMON_NAME_COUNT;
    EXPECT_STREQ(PARAM_NameGet(SUMMON_ID_BIT | 2), "");
    m.class_code = 0x8000 | 900;
    EXPECT_STREQ(PARAM_NameGet(SUMMON_ID_BIT | 2), "");
}

TEST_F(UnitAttributesTest, ClassChoicesSkipUnopenedGroupsAndTheCurrentClass) {
    UnitRecord& u = unit(true);
    // The entries are 100 plus their index, so a returned class tells which index was read.
    for (int i = 0; i < 32; ++i) hero_class_lists[2][i] = static_cast<int16_t>(100 + i);
    // Four bits belong to each group and the highest one set is the tier, so the index is group *
    // 4 + tier. Group 0 gives 1 (class 101), group 1 is unopened, group 2 gives 8, the unit's own
    // 108, and group 3 gives 12 + 3 = 15 (class 115). The choices are therefore 101, 115 and then
    // 0xffff.
    hero_table[2].class_options = 0x3u | 0x1u << 8 | 0x8u << 12;  // groups 0 (tier 1), 2, 3
    u.class_code = 108;                                           // group 2 tier 0: its own class
    EXPECT_EQ(PARAM_ClassChoiceGet(0, 1), 101);
    EXPECT_EQ(PARAM_ClassChoiceGet(0, 2), 115);
    EXPECT_EQ(PARAM_ClassChoiceGet(0, 3), 0xffff);
    unit(false);
    EXPECT_EQ(PARAM_ClassChoiceGet(0, 1), 0xffff);
}

TEST_F(UnitAttributesTest, ExpGaugeCells) {
    struct Case {
        int max, value;
        const char* cells;  // eight cells: F full, P partial, . empty
    };
    // A cell is worth max / 8. With 64 that is 8, so 20 fills two cells and part of a third; with
    // 640 it is 80, so 79 fills only part of the first. A maximum of 0 gives an empty gauge.
    const Case cases[] = {{64, 0, "........"},   {64, 64, "FFFFFFFF"}, {64, 20, "FFP....."},
                          {64, 100, "FFFFFFFF"}, {0, 5, "........"},   {640, 79, "P......."}};
    for (const Case& c : cases) {
        PARAM_ExpGaugeDisp(1, 2, c.max, c.value);
        std::string got;
        // The cells occupy bytes 5 to 12, between the end pieces at 4 and 13. An unexpected code
        // becomes '?' and fails the comparison.
        for (int i = 5; i < 13; ++i)
            got += exp_gauge_codes[i] == 0x8a   ? 'F'
                   : exp_gauge_codes[i] == 0x83 ? 'P'
                   : exp_gauge_codes[i] == 0x81 ? '.'
                                                : '?';
        EXPECT_EQ(got, c.cells) << c.max << " " << c.value;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(exp_gauge_codes), 4), "EXP ");
        EXPECT_EQ(exp_gauge_codes[4], 0x80);
        EXPECT_EQ(exp_gauge_codes[13], 0x82);
        EXPECT_EQ(exp_gauge_codes[14], 0);
    }
}

TEST_F(UnitAttributesTest, StatusCodesFirstTrueWins) {
    // Eight slots, where 0 means no status, and 0xffff as the end mark in the ninth, written even
    // when nothing is set.
    uint16_t out[9];
    UnitRecord& u = unit(false);
    EXPECT_FALSE(PARAM_StatusCodeSet(0, out));
    EXPECT_EQ(out[8], 0xffff);
    // Seven flags come out as five codes, and the six flags further down as five too: flags
    // sharing a slot yield a single code.
    u.flags = UNIT_F_DECLINE | UNIT_F_RESIST | UNIT_F_AT8 | UNIT_F_ZONE | UNIT_F_DF8 |
              UNIT_F_QUICK | UNIT_F_SLEEP;
    EXPECT_TRUE(PARAM_StatusCodeSet(0, out));
    const uint16_t expected[9] = {0, 210, 0, 212, 0, 43, 45, 216, 0xffff};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    u.flags = UNIT_F_AT12 | UNIT_F_AT8 | UNIT_F_DF12 | 0x4000 | UNIT_F_MUTE | UNIT_F_CONFUSE;
    // The buffer still holds the first result, so slots that are now unused must be written back
    // to 0, as slot 1 goes from 210 to 0.
    PARAM_StatusCodeSet(0, out);
    const uint16_t expected2[9] = {208, 0, 211, 0, 214, 17, 32, 0, 0xffff};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected2[i]) << i;
}

TEST_F(UnitAttributesTest, ColorPulseRunsDownAndUp) {
    pulse_level = 30;
    pulse_step = 1;
    std::string seq;
    // One level per call: 30 calls down to 0, 30 back up to 30, and two more to show that it turns
    // again. Neither end is repeated.
    for (int i = 0; i < 62; ++i) {
        PARAM_ColorPulse();
        seq += std::to_string(pulse_level) + " ";
    }
    std::string want;
    for (int l = 29; l >= 0; --l) want += std::to_string(l) + " ";
    for (int l = 1; l <= 30; ++l) want += std::to_string(l) + " ";
    want += "29 ";
    want += "28 ";
    EXPECT_EQ(seq, want);
}

TEST(UnitAttributeNames, NameTables) {
    EXPECT_STREQ(category_names[0], "\xba\xb8\xba\xb4");               // "보병"
    EXPECT_STREQ(category_names[29], "\xc1\xa4\xb7\xc9");              // "정령"
    EXPECT_STREQ(skill_names[7], "\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3");  // "크리티컬"
    // Pointers are compared here: the combined table shares its strings with the other two, and
    // from entry 24 on it is offset by 24, so 41 is skill 17.
    EXPECT_EQ(summon_spell_names[20], summon_names[20]);
    EXPECT_EQ(summon_spell_names[24], skill_names[0]);
    EXPECT_EQ(summon_spell_names[41], skill_names[17]);
    EXPECT_STREQ(system_texts[8], "\xc5\xeb\xbb\xf3");  // "통상"
}

}  // namespace
