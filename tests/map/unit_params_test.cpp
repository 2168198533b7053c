#include "map/unit_params.h"

#include <algorithm>
#include <cstring>

#include "combat/spell_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/summons.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map_fixture.h"
#include "platform/window.h"

namespace {

class ParamsTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        resume_kind = 0;
        play_mode = 0;
        UNIT_GameInit();
    }

    // Hero h's unit at index i, made from its record.
    UnitRecord& hero_unit(int i, int h) {
        UNIT_HeroUnitMake(static_cast<uint8_t>(i), static_cast<uint8_t>(h));
        UnitRecord& u = unit_table[i];
        u.flags &= ~UNIT_F_NOT_DEPLOYED;
        u.hp[0] = u.max_hp;
        return u;
    }
};

TEST_F(ParamsTest, ParamGetAppliesStatusAndStance) {
    UnitRecord& u = unit(0, 5, 5);
    u.movement = 8;
    u.flags = UNIT_F_QUICK;
    u.stance = 1;
    EXPECT_EQ(UNIT_ParamGet(0, 2), 20);
    u.at = 20;
    u.stance = 0;
    u.flags = UNIT_F_AT8 | UNIT_F_AT12;
    EXPECT_EQ(UNIT_ParamGet(0, 0), 28);
    u.flags = UNIT_F_AT12;
    EXPECT_EQ(UNIT_ParamGet(0, 0), 32);
    u.stance = 2;
    EXPECT_EQ(UNIT_ParamGet(0, 2), 0);
    u.df = 20;
    u.flags = UNIT_F_DF8;
    EXPECT_EQ(UNIT_ParamGet(0, 1), 30);  // (20 + 8) x 110 / 100
    u.command_df = 10;
    EXPECT_EQ(UNIT_ParamGet(0, 4), 19);
    u.stance = 7;  // outside the table: read as stance 0
    EXPECT_EQ(UNIT_ParamGet(0, 1), 28);
}

TEST_F(ParamsTest, IdSearchSkipsEmptyRecords) {
    unit(3, 5, 5).character_id = 7;
    unit(5, 5, 5).character_id = 7;
    EXPECT_EQ(UNIT_IdSearch(7), 3);
    unit_table[3].flags = UNIT_F_EMPTY;
    EXPECT_EQ(UNIT_IdSearch(7), 5);
    EXPECT_EQ(UNIT_IdSearch(8), -1);
}

TEST_F(ParamsTest, GrowthStepsAddUpToTheTotal) {
    for (int total : {0, 1, 22, 50, 60, 99}) {
        int sum = 0;
        for (int l = 1; l <= 99; ++l) {
            const int s = UNIT_GrowthStep(l, total);
            EXPECT_GE(s, 0);
            EXPECT_LE(s, 1);
            sum += s;
        }
        EXPECT_EQ(sum, total);
    }
    EXPECT_EQ(UNIT_GrowthStep(1, 50), 1);
}

TEST_F(ParamsTest, ComputerUnitRisesSeveralLevelsNeverPast99) {
    UnitRecord& u = unit(0, 5, 5, 2, 2);
    u.class_code = 0;
    u.level = 97;
    u.next_level_exp = 10;
    u.experience = 60000;
    EXPECT_EQ(UNIT_LevelUpCheck(), 255);
    EXPECT_EQ(u.level, 99);
}

// The level rises once the experience reaches the next level's amount, not before; what is
// left over is kept.
TEST_F(ParamsTest, TheLevelRisesExactlyAtTheNextLevelsExperience) {
    struct Case {
        uint16_t experience;
        int levels;
        uint16_t left;
    };
    for (const Case& c : {Case{9, 0, 9}, Case{10, 1, 0}, Case{11, 1, 1}}) {
        UnitRecord& u = unit(0, 5, 5, 2, 2);
        u.class_code = 0;
        u.level = 5;
        u.next_level_exp = 10;
        u.experience = c.experience;
        EXPECT_EQ(UNIT_LevelUpCheck(), 255) << c.experience;
        EXPECT_EQ(u.level, 5 + c.levels) << c.experience;
        EXPECT_EQ(u.experience, c.left) << c.experience;
    }
}

TEST_F(ParamsTest, PlayerHeroRisesOneLevelPerCall) {
    UnitRecord& u = hero_unit(0, 1);
    u.next_level_exp = 10;
    u.experience = 1000;
    const int level = u.level;
    EXPECT_EQ(UNIT_LevelUpCheck(), 0);
    EXPECT_EQ(u.level, level + 1);
    EXPECT_EQ(unit_message_list[0], 1);
    EXPECT_EQ(unit_message_list[1], 1);
    EXPECT_EQ(unit_message_list[unit_message_count - 1], 0xFFFF);
    EXPECT_EQ(UNIT_LevelUpCheck(), 0);
    EXPECT_EQ(u.level, level + 2);
}

// Hero 0 at class 0 with counter 14 advances to class 5 (entry 1 of its list) at its next level.
TEST_F(ParamsTest, LevelUpCheckReportsTheSpriteReloadAndKeepsTheSummonCount) {
    struct Case {
        const char* name;
        int16_t reload_entry;  // hero_class_sprite_reload of the new class
        uint8_t side;
        int levels;  // levels the experience pays for (a computer unit takes them all at once)
        uint8_t want_unit, want_reload;
    };
    const Case cases[] = {
        {"no reload", 0, 1, 1, 3, 255},
        {"reload", 1, 1, 1, 3, 3},
        {"reload, two more levels in the same call", 1, 2, 3, 255, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNIT_GameInit();
        UNIT_TableClear();
        UNIT_MapOccupyInit(0, 0);
        hero_class_sprite_reload[0][1] = c.reload_entry;
        class_table[5].exp_base = 1;  // one point a level
        UnitRecord& u = hero_unit(3, 0);
        u.side = c.side;
        hero_table[0].group_counters = 14;
        u.level = 2;
        u.next_level_exp = 1;
        u.experience = static_cast<uint16_t>(c.levels);
        summon_unit_count = 2;
        uint8_t reload = 77;
        EXPECT_EQ(UNIT_LevelUpCheck(&reload), c.want_unit);
        EXPECT_EQ(u.class_code, 5);
        EXPECT_EQ(reload, c.want_reload);
        EXPECT_EQ(summon_unit_count, 2);
    }
    // A monster's level-up marks nothing, whatever the count held.
    UnitRecord& m = unit(5, 5, 5, 2, 2);
    m.class_code = 0x8000;
    summon_unit_count = 4;
    EXPECT_EQ(level_up_marked(5, -1, -1), 255);
    EXPECT_EQ(summon_unit_count, 4);
}

TEST_F(ParamsTest, MonstersAndFallenLeadersDoNotLevel) {
    UnitRecord& m = unit(0, 5, 5, 2, 2);
    m.class_code = 0x8000;
    m.experience = 100;
    m.next_level_exp = 1;
    UnitRecord& d = unit(1, 9, 9, 2, 2);
    d.experience = 100;
    d.next_level_exp = 1;
    d.hp[0] = 0;
    EXPECT_EQ(UNIT_LevelUpCheck(), 255);
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(d.level, 1);
}

TEST_F(ParamsTest, ClassGroupsOpenAtTierBoundaries) {
    struct Case {
        int level;
        bool opens;
        int position;
    } cases[] = {{9, false, 1}, {10, true, 1}, {11, false, 1}, {30, true, 2}, {50, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        UNIT_GameInit();
        UnitRecord& u = hero_unit(0, 0);
        HeroRecord& h = hero_table[0];
        h.class_options = 1;
        u.level = static_cast<uint8_t>(c.level);
        unit_message_count = 0;
        UNIT_LevelUp(0, -1, -1);
        EXPECT_EQ((h.class_options >> (4 * c.position)) & 1, c.opens ? 1u : 0u);
        bool message = false;
        for (int i = 0; i + 1 < unit_message_count; i += 2)
            if (unit_message_list[i] == 14)
                message = unit_message_list[i + 1] == hero_class_lists[0][4 * c.position];
        EXPECT_EQ(message, c.opens);
    }
}

TEST_F(ParamsTest, PathPositionHolding255OpensNothing) {
    UnitRecord& u = hero_unit(0, 1);  // hero 1's path has 255 at position 3
    ASSERT_EQ(hero_class_paths[1][3], 255);
    const uint32_t before = hero_table[1].class_options;
    u.level = 50;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_EQ(hero_table[1].class_options, before);
}

TEST_F(ParamsTest, TierZeroAdvancesWhenItsCounterReaches15) {
    UnitRecord& u = hero_unit(0, 0);
    HeroRecord& h = hero_table[0];
    ASSERT_EQ(u.class_code, 0);
    h.group_counters = 13;
    u.level = 2;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_EQ(u.class_code, 0);
    EXPECT_EQ(h.group_counters & 15, 14u);
    u.level = 3;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_EQ(u.class_code, hero_class_lists[0][1]);
    EXPECT_EQ(h.class_code, hero_class_lists[0][1]);
    EXPECT_EQ(h.group_counters & 15, 0u);
    EXPECT_TRUE(h.class_options & 2);
}

TEST_F(ParamsTest, TierTwoAdvancesOnlyByItem) {
    UnitRecord& u = hero_unit(0, 0);
    HeroRecord& h = hero_table[0];
    h.class_code = u.class_code = static_cast<uint16_t>(hero_class_lists[0][2]);
    h.group_counters = 14;
    u.level = 5;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_EQ(u.class_code, hero_class_lists[0][2]);
    EXPECT_EQ(h.group_counters & 15, 15u);
    UNIT_LevelUp(0, -1, -1);
    EXPECT_EQ(h.group_counters & 15, 0u);  // kept within its nibble, no carry
    EXPECT_EQ((h.group_counters >> 4) & 15, 0u);
    UNIT_LevelUp(0, 5, -1);  // a class-change item
    EXPECT_EQ(u.class_code, hero_class_lists[0][3]);
}

TEST_F(ParamsTest, HeroMinimumGrowthAndMessages) {
    UnitRecord& u = hero_unit(0, 0);
    u.base_at = 0;  // far below the minimum curve
    u.level = 50;
    unit_message_count = 0;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_GE(u.base_at, 1);
    EXPECT_EQ(hero_table[0].base_at, u.base_at);
    EXPECT_EQ(u.at, u.base_at);
    EXPECT_EQ(unit_message_list[0], 1);
    EXPECT_EQ(unit_message_list[2], 2);  // attack gain reported first
}

TEST_F(ParamsTest, LearningRollUsesChanceAndProgress) {
    // Class spell s with chance 10 and progress 3: learnt when the roll is 34 or less.
    const int s = 5;
    const int learn = spell_table[s].learning_level;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        UNIT_GameInit();
        UnitRecord& u = hero_unit(0, 0);
        HeroRecord& h = hero_table[0];
        h.class_spells[0] = 1u << s;
        h.spells[0] = 0;
        u.level = 20;
        h.mp_base = static_cast<uint8_t>(10 + learn - 10);
        u.spell_levels[s >> 1] = 3 << 4;  // odd id: high nibble
        rand16_seed(seed);
        const int roll = rand16() % 100;
        rand16_seed(seed);
        // The level-up's own growth changes mp_base first; take the value it reaches.
        UNIT_LevelUp(0, 0, 0);
        const int chance = h.mp_base + 20 / 2 - learn;
        const bool learnt = (h.spells[0] >> s) & 1;
        EXPECT_EQ(learnt, chance > 0 && chance + 24 >= roll) << seed;
        if (learnt) {
            EXPECT_EQ(u.spell_levels[s >> 1] >> 4, 1);
        } else if (chance > 0) {
            EXPECT_EQ(u.spell_levels[s >> 1] >> 4, 4);
        }
    }
}

TEST_F(ParamsTest, HpPoolingRefillsWholeSoldiers) {
    UnitRecord& a = unit(0, 5, 5);
    a.troop_class = 0;
    a.soldier_count = 4;
    a.alive_mask = 0x0F;
    const uint8_t before[] = {10, 10, 10, 10};
    for (int m = 1; m <= 4; ++m) a.hp[m] = before[m - 1];
    UnitRecord& d = unit(1, 9, 9, 2, 2);
    d.troop_class = 0;
    d.soldier_count = 3;
    d.alive_mask = 0x07;
    d.hp[1] = d.hp[2] = d.hp[3] = 7;
    battle_pair[0] = 0;
    battle_pair[2] = 1;
    UNIT_BtlHpSave();
    a.hp[1] = 8;
    a.hp[2] = 10;
    a.hp[3] = 0;
    a.hp[4] = 5;
    UNIT_BtlHpPool();
    const uint8_t want[] = {10, 10, 3, 0, 0, 0, 0, 0};
    for (int m = 1; m <= 8; ++m) EXPECT_EQ(a.hp[m], want[m - 1]) << m;
    EXPECT_EQ(a.alive_mask, 0x0F);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(d.hp[m], 7);  // unchanged in the fight
}

TEST_F(ParamsTest, MessageListNeverOverflows) {
    UnitRecord& u = hero_unit(0, 0);
    unit_message_count = UNIT_MESSAGE_MAX - 3;
    u.level = 10;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_LE(unit_message_count, UNIT_MESSAGE_MAX);
    // Room for the end mark is always kept: an entry that would take the last place is dropped.
    EXPECT_LE(unit_message_count, UNIT_MESSAGE_MAX - 1);
    unit_message_count = UNIT_MESSAGE_MAX - 2;
    unit_message_list[UNIT_MESSAGE_MAX - 2] = 0x1234;
    u.level = 11;
    UNIT_LevelUp(0, -1, -1);
    EXPECT_EQ(unit_message_count, UNIT_MESSAGE_MAX - 2);
    EXPECT_EQ(unit_message_list[UNIT_MESSAGE_MAX - 2], 0x1234);
}

// The roll is compared inclusively: a roll equal to chance + 8 x progress still learns, one
// more does not. Seeds are searched for those two rolls.
TEST_F(ParamsTest, LearningRollAtTheExactChance) {
    const int s = 5;
    const int learn = spell_table[s].learning_level;
    bool saw_equal = false, saw_one_over = false;
    for (uint32_t seed = 1; seed < 3000 && !(saw_equal && saw_one_over); ++seed) {
        UNIT_GameInit();
        UnitRecord& u = hero_unit(0, 0);
        HeroRecord& h = hero_table[0];
        h.class_spells[0] = 1u << s;
        h.spells[0] = 0;
        u.level = 20;
        h.mp_base = static_cast<uint8_t>(learn);
        u.spell_levels[s >> 1] = 3 << 4;
        rand16_seed(seed);
        const int roll = rand16() % 100;
        rand16_seed(seed);
        UNIT_LevelUp(0, 0, 0);
        const int chance = h.mp_base + 20 / 2 - learn;
        ASSERT_GT(chance, 0);
        const bool learnt = (h.spells[0] >> s) & 1;
        if (roll == chance + 24) {
            saw_equal = true;
            EXPECT_TRUE(learnt) << seed;
        } else if (roll == chance + 25) {
            saw_one_over = true;
            EXPECT_FALSE(learnt) << seed;
        }
    }
    EXPECT_TRUE(saw_equal);
    EXPECT_TRUE(saw_one_over);
}

// Spells up to 33 are announced with code 10, from 34 on with code 17.
TEST_F(ParamsTest, LearntSpellMessageCodeByRange) {
    for (int s : {33, 34}) {
        SCOPED_TRACE(s);
        UNIT_GameInit();
        UnitRecord& u = hero_unit(0, 0);
        HeroRecord& h = hero_table[0];
        h.class_spells[0] = h.class_spells[1] = 0;
        h.class_spells[s >> 5] = 1u << (s & 31);
        h.spells[s >> 5] &= ~(1u << (s & 31));
        h.mp_base = 99;
        u.level = 20;
        // Progress 15: 120 points more than any roll needs.
        u.spell_levels[s >> 1] = static_cast<uint8_t>((s & 1) ? 0xF0 : 0x0F);
        unit_message_count = 0;
        UNIT_LevelUp(0, 0, 0);
        ASSERT_TRUE((h.spells[s >> 5] >> (s & 31)) & 1u);
        const auto m = maptest::messages();
        const std::pair<int, int> want{s < 34 ? 10 : 17, s};
        EXPECT_NE(std::find(m.begin(), m.end(), want), m.end());
    }
}

// Experience exactly at the next level's mark is enough.
TEST_F(ParamsTest, ExperienceExactlyAtTheMarkLevelsUp) {
    UnitRecord& u = unit(0, 5, 5, 2, 2);
    u.class_code = 0;
    u.level = 10;
    u.next_level_exp = 50;
    u.experience = 49;
    UNIT_LevelUpCheck();
    EXPECT_EQ(u.level, 10);
    u.experience = 50;
    UNIT_LevelUpCheck();
    EXPECT_EQ(u.level, 11);
    EXPECT_EQ(u.experience, 0);
}

// Kinds 0 to 4 only; command defence takes its own equipment entry (18), not command attack's.
TEST_F(ParamsTest, ParamKindsAndCommandEntries) {
    UnitRecord& u = unit(0, 5, 5);
    u.command_at = 10;
    u.command_df = 10;
    const uint8_t equipment[5] = {117, 118, 119, 117, 118};  // entry 17 sums to 20, entry 18 to 16
    std::memcpy(u.equipment, equipment, 5);
    EXPECT_EQ(UNIT_ParamGet(0, 3), 30);
    EXPECT_EQ(UNIT_ParamGet(0, 4), 26);
    u.at = 40;
    EXPECT_EQ(UNIT_ParamGet(0, 5), 0);
    EXPECT_EQ(UNIT_ParamGet(0, -1), 0);
    EXPECT_EQ(UNIT_ParamGet(UNIT_MAX, 0), 0);
}

// A class-change by a negative code other than -1 raises tiers 0 to 2, but never into an empty
// tier (-1 in the list).
TEST_F(ParamsTest, NegativeItemCodeAdvancesUpToTierTwoOnlyIntoAClass) {
    UnitRecord& u = hero_unit(0, 0);
    HeroRecord& h = hero_table[0];
    for (int tier : {1, 2}) {
        SCOPED_TRACE(tier);
        ASSERT_NE(hero_class_lists[0][tier + 1], -1);
        h.class_code = u.class_code = static_cast<uint16_t>(hero_class_lists[0][tier]);
        UNIT_LevelUp(0, -2, -1);
        EXPECT_EQ(u.class_code, hero_class_lists[0][tier + 1]);
    }
    // A hero's tier followed by an empty one stays.
    bool found = false;
    for (int hero = 0; hero < HERO_MAX && !found; ++hero)
        for (int i = 0; i < 32 && !found; ++i) {
            if (i % 4 == 3 || hero_class_lists[hero][i] < 0 || hero_class_lists[hero][i + 1] != -1)
                continue;
            found = true;
            SCOPED_TRACE(testing::Message() << "hero " << hero << " entry " << i);
            UNIT_GameInit();
            UnitRecord& v = hero_unit(0, hero);
            hero_table[hero].class_code = v.class_code =
                static_cast<uint16_t>(hero_class_lists[hero][i]);
            UNIT_LevelUp(0, -2, -1);
            EXPECT_EQ(v.class_code, hero_class_lists[hero][i]);
        }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

using maptest::messages;
using maptest::seed_rolls_at_least;
using Messages = std::vector<std::pair<int, int>>;

// Messages from the class rules (codes 10 and up), in order.
Messages class_messages() {
    Messages out;
    for (const auto& m : messages())
        if (m.first >= 10) out.push_back(m);
    return out;
}

// Levelling from 1 to 99 adds each growth total but the level-1 step (1 for a non-zero total):
// a swap of two growth columns shows at once.
TEST_F(ParamsTest, LevelUpGrowthFollowsTheClassColumns) {
    struct Case {
        uint16_t class_code;
        int at, df, hp, mp, command_at, command_df;  // growth totals of the class row
    } cases[] = {
        {0, 38, 37, 30, 22, 42, 41},
        {220, 52, 45, 50, 60, 49, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.class_code);
        UnitRecord& u = unit(0, 5, 5, 2, 2);  // a computer unit: no minimum growth
        u.class_code = c.class_code;
        u.base_at = u.base_df = u.hp_base = u.mp_base = u.command_at = u.command_df = 10;
        for (int l = 2; l <= 99; ++l) {
            u.level = static_cast<uint8_t>(l);
            unit_message_count = 0;
            UNIT_LevelUp(0, -1, -1);
        }
        EXPECT_EQ(u.base_at, 10 + c.at - 1);
        EXPECT_EQ(u.base_df, 10 + c.df - 1);
        EXPECT_EQ(u.hp_base, 10 + c.hp - 1);
        EXPECT_EQ(u.mp_base, 10 + c.mp - 1);
        EXPECT_EQ(u.command_at, 10 + c.command_at - 1);
        EXPECT_EQ(u.command_df, 10 + c.command_df - 1);
        EXPECT_EQ(u.at, u.base_at);
        EXPECT_EQ(u.df, u.base_df);
    }
}

// After a level-up: E x (1 + (l - 1) / 10) in 16.16 steps, one level less than the set-up's.
TEST_F(ParamsTest, NextLevelExperienceAfterALevelUp) {
    struct Case {
        uint16_t class_code;  // class 0: base 18; class 27: base 28
        uint8_t level;
        int want;
    } cases[] = {{0, 2, 19}, {0, 10, 34}, {0, 15, 43}, {0, 37, 82}, {27, 37, 128}};
    for (const Case& c : cases) {
        UnitRecord& u = unit(0, 5, 5, 2, 2);
        u.class_code = c.class_code;
        u.level = c.level;
        UNIT_LevelUp(0, -1, -1);
        EXPECT_EQ(u.next_level_exp, c.want) << c.class_code << " level " << int(c.level);
    }
}

// Hero 0 (class 0, category 0) at level 37: growth steps AT 1, DF 0, HP 1, MP 1, command AT 0,
// command DF 1; the minimums of row 0 at t = 37 x 65536 / 99 are AT 14, DF 11, HP 14, MP 11,
// command AT 16, command DF 13.
TEST_F(ParamsTest, HeroLevelUpGainsMinimumsAndMessages) {
    UnitRecord& u = hero_unit(0, 0);
    HeroRecord& h = hero_table[0];
    u.level = 37;
    u.base_at = 20;
    u.base_df = 5;  // below its minimum
    u.hp_base = 30;
    u.mp_base = 9;      // below its minimum after the step
    u.command_at = 30;  // the unit's command values hold the troop bonus too
    u.command_df = 20;
    h.command_at = 20;
    h.command_df = 3;  // below its minimum
    u.max_hp = 25;     // 30 x 84 %
    u.hp[0] = 20;
    u.max_mp = 4;  // 9 x 50 %
    u.mp = 2;
    u.spells[0] = (1u << 2) | (1u << 3);
    u.spells[1] = 1u << (40 - 32);
    u.spell_levels[1] = 0xF4;   // spell 2 at 4, spell 3 at 15
    u.spell_levels[20] = 0x70;  // spell 40 at 0, spell 41 (unknown) at 7
    unit_message_count = 0;
    UNIT_LevelUp(0, -1, -1);

    EXPECT_EQ(u.base_at, 21);
    EXPECT_EQ(u.base_df, 6);
    EXPECT_EQ(u.hp_base, 31);
    EXPECT_EQ(u.mp_base, 11);
    EXPECT_EQ(u.command_at, 30);
    EXPECT_EQ(u.command_df, 22);
    EXPECT_EQ(h.base_at, 21);
    EXPECT_EQ(h.base_df, 6);
    EXPECT_EQ(h.hp_base, 31);
    EXPECT_EQ(h.mp_base, 11);
    EXPECT_EQ(h.command_at, 20);
    EXPECT_EQ(h.command_df, 5);
    EXPECT_EQ(u.at, 21);
    EXPECT_EQ(u.df, 6);
    EXPECT_EQ(u.max_hp, 26);  // 31 x 84 %
    EXPECT_EQ(u.hp[0], 21);
    EXPECT_EQ(u.max_mp, 5);  // 11 x 50 %
    EXPECT_EQ(u.mp, 3);
    EXPECT_EQ(u.spell_levels[1], 0xF5);
    EXPECT_EQ(u.spell_levels[20], 0x71);
    EXPECT_EQ(h.spell_levels[1], 0xF5);
    EXPECT_EQ(h.spell_levels[20], 0x71);
    EXPECT_EQ(u.next_level_exp, 82);
    const Messages want = {{1, 0}, {2, 1}, {3, 1}, {6, 1}, {7, 2}, {9, 2}, {4, 1}, {5, 1}};
    EXPECT_EQ(messages(), want);
}

// Which group opens: level 10, 30, 50 give positions 1, 2, 3, translated for hero 0 through
// main_hero_class_path (row 0 of the paths: 0, 13, 22, 20, ...); a group id v gives its position.
TEST_F(ParamsTest, GroupOpeningPositionAndMainHeroTranslation) {
    struct Case {
        int hero, level;
        int8_t v;
        bool swapped;  // main_hero_class_path entries 1 and 2 exchanged
        int position;  // -1: nothing opens
    } cases[] = {
        {0, 10, -1, false, 1}, {0, 10, -1, true, 2},  {0, 30, -1, true, 1},
        {0, 50, -1, true, 3},  {1, 10, -1, true, 1},   // other heroes are not translated
        {0, 7, 20, false, 3},  {0, 7, 99, false, -1},  // group 99 is not on the path
        {0, 7, 0, false, -1},                          // group 0 is already open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero " << c.hero << " level " << c.level << " v "
                                        << int(c.v) << (c.swapped ? " swapped" : ""));
        UNIT_GameInit();
        if (c.swapped) std::swap(main_hero_class_path[1], main_hero_class_path[2]);
        UnitRecord& u = hero_unit(0, c.hero);
        HeroRecord& h = hero_table[c.hero];
        h.class_options = 1;
        u.level = static_cast<uint8_t>(c.level);
        unit_message_count = 0;
        UNIT_LevelUp(0, -1, c.v);
        const uint32_t want = c.position < 0 ? 1u : 1u | (1u << (4 * c.position));
        EXPECT_EQ(h.class_options, want);
        Messages opened;
        for (const auto& m : class_messages())
            if (m.first == 14) opened.push_back(m);
        if (c.position < 0) {
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_EQ(opened, (Messages{{14, hero_class_lists[c.hero][4 * c.position]}}));
        }
    }
}

// Opening hero 0's group 1 (first class 139, given here troop-limit step 1, troop kinds 78 and 2,
// spells 5, 40, 7 and abilities 10 and 3).
TEST_F(ParamsTest, GroupOpeningGivesTroopLimitKindsSpellsAndAbilities) {
    struct Case {
        const char* name;
        bool held;  // troop kind 78 and ability 3 held before
        uint8_t movement;
        uint8_t want_movement;
        Messages want;
    } cases[] = {
        {"all new", false, 12, 17, {{14, 139}, {13, 78}, {13, 2}, {11, 10}, {11, 3}}},
        {"some held", true, 97, 99, {{14, 139}, {13, 2}, {11, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNIT_GameInit();
        ClassRecord& e = class_table[139];
        e.troop_limit_step = 1;
        e.troop_row = CLASS_TROOP_ROWS - 1;
        e.spell_row = CLASS_SPELL_ROWS - 1;
        e.ability_row = CLASS_ABILITY_ROWS - 1;
        const uint8_t kinds[2] = {78, 2};  // 78 at entry 4 of hero 0's troop list, 2 at 2 and 22
        std::memcpy(class_troop_rows[CLASS_TROOP_ROWS - 1], kinds, 2);
        const uint8_t spells[8] = {5, 40, 7, 255, 255, 255, 255, 255};
        std::memcpy(class_spell_rows[CLASS_SPELL_ROWS - 1], spells, 8);
        const uint8_t abilities[4] = {10, 3, 255, 255};
        std::memcpy(class_ability_rows[CLASS_ABILITY_ROWS - 1], abilities, 4);

        UnitRecord& u = hero_unit(0, 0);
        HeroRecord& h = hero_table[0];
        h.spells[0] = 1u << 7;  // spell 7 is known already
        h.troop_kinds = c.held ? 0x13 : 0x03;
        h.abilities = c.held ? 1u << 3 : 0;
        u.abilities = h.abilities;
        u.movement = c.movement;
        const int8_t limit = h.troop_limit;
        u.level = 10;
        unit_message_count = 0;
        seed_rolls_at_least(2, 60);  // the two class spells are not learnt at once
        UNIT_LevelUp(0, -1, -1);

        EXPECT_EQ(class_messages(), c.want);
        EXPECT_EQ(h.troop_limit, limit + 1);
        EXPECT_EQ(h.troop_kinds, 0x03u | (1u << 2) | (1u << 4) | (1u << 22));
        EXPECT_EQ(h.class_spells[0], 1u << 5);
        EXPECT_EQ(h.class_spells[1], 1u << (40 - 32));
        EXPECT_EQ(h.abilities, (1u << 10) | (1u << 3));
        EXPECT_EQ(u.abilities, (1u << 10) | (1u << 3));
        EXPECT_EQ(u.movement, c.want_movement);
    }
}

// Hero 0 advances from class 0 to class 5 (counter 14 + 1 reaches 15). Class 5 is given here
// resistance row 1 (30, 50, 30, 70, 50, 40, 60), size 3, troop-limit step 1, movement 9, HP 95 %,
// MP 80 % and troop kind 77.
TEST_F(ParamsTest, ClassAdvanceRefreshesTheUnit) {
    struct Case {
        const char* name;
        bool has_move5;        // the unit has ability 0x400 before
        bool gives_ability10;  // the new class gives ability 10
        bool soldiers;         // two soldiers of troop 35 (movement 8)
        uint8_t class_movement;
        int want_movement;  // the unit starts with movement 7
    } cases[] = {
        {"ability held", true, false, false, 9, 9 + 5},
        {"ability held, slower troop", true, false, true, 9, 8 + 5},
        {"ability given by the class", false, true, false, 9, 9 + 5},
        {"no ability: movement kept", false, false, false, 9, 7},
        {"held to 99", true, false, false, 97, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNIT_GameInit();
        UNIT_TableClear();
        UNIT_MapOccupyInit(0, 0);
        ClassRecord& n = class_table[5];
        n.resist_row = 1;
        n.size = 3;
        n.troop_limit_step = 1;
        n.movement = c.class_movement;
        n.hp_percent = 95;
        n.mp_percent = 80;
        n.spell_row = 0;
        n.ability_row = c.gives_ability10 ? 3 : 0;  // row 3 is ability 10
        n.troop_row = CLASS_TROOP_ROWS - 1;
        const uint8_t kinds[2] = {77, 255};  // entry 5 of hero 0's troop list
        std::memcpy(class_troop_rows[CLASS_TROOP_ROWS - 1], kinds, 2);

        UnitRecord& u = hero_unit(0, 0);
        HeroRecord& h = hero_table[0];
        h.group_counters = 14;
        h.resist_bonus = 0xF0A1;  // nibbles 1, 10, 0, 15
        h.abilities = c.has_move5 ? uint32_t{UNIT_AB_MOVE5} : 0u;
        u.abilities = h.abilities;
        u.level = 2;  // no growth step and no minimum at level 2
        u.hp_base = 40;
        u.mp_base = 50;
        u.max_hp = 33;  // 40 x 84 %
        u.hp[0] = 20;
        u.max_mp = 25;  // 50 x 50 %
        u.mp = 10;
        u.movement = 7;
        u.cell_x[0] = 8;
        u.cell_y[0] = 8;
        if (c.soldiers) {
            u.troop_class = 35;
            u.soldier_count = 2;
            u.alive_mask = 0x03;
            u.hp[1] = u.hp[2] = 10;
            u.cell_x[1] = 4;
            u.cell_x[2] = 6;
            u.cell_y[1] = u.cell_y[2] = 14;
        }
        unit(1, 10, 8, 2, 2);  // a foe right of the leader: a 3-wide leader must move left
        UNIT_MapOccupyInit(2, 0);
        const int8_t limit = h.troop_limit;
        unit_message_count = 0;
        UNIT_LevelUp(0, -1, -1);

        EXPECT_EQ(u.class_code, 5);
        EXPECT_EQ(h.class_code, 5);
        EXPECT_EQ(h.class_options & 2, 2u);
        EXPECT_EQ(h.group_counters & 15, 0u);
        EXPECT_EQ(summon_unit_count, 255);  // entry 1 needs no sprite reload
        const int resist[7] = {34, 90, 30, 100, 50, 40, 60};
        for (int e = 0; e < 7; ++e) EXPECT_EQ(u.leader_resist[e], resist[e]) << e;
        EXPECT_EQ(u.max_hp, 38);  // 40 x 95 %
        EXPECT_EQ(u.hp[0], 25);
        EXPECT_EQ(u.max_mp, 40);  // 50 x 80 %
        EXPECT_EQ(u.mp, 25);
        EXPECT_EQ(h.troop_limit, limit + 1);
        EXPECT_TRUE(h.troop_kinds & (1u << 5));
        EXPECT_EQ(u.movement, c.want_movement);
        EXPECT_EQ(u.next_level_exp, 23);  // class 5's base 21 at level 2
        Messages want = {{12, 5}, {13, 77}};
        if (c.gives_ability10) want.push_back({11, 10});
        EXPECT_EQ(class_messages(), want);
        // The 3-wide leader no longer fits at (8, 8) and stands at the nearest free cell.
        EXPECT_EQ(u.leader_size, 3);
        EXPECT_EQ(u.cell_x[0], 7);
        EXPECT_EQ(u.cell_y[0], 8);
        for (int y = 8; y < 11; ++y)
            for (int x = 7; x < 10; ++x)
                EXPECT_EQ(occupancy_map[y * map_width + x], 0) << x << "," << y;
        EXPECT_EQ(occupancy_map[8 * map_width + 10], 1);
        if (c.soldiers) {
            EXPECT_EQ(occupancy_map[14 * map_width + 4], 0);
            EXPECT_EQ(occupancy_map[14 * map_width + 6], 0);
        }
    }
}

}  // namespace
