#include "map/unit_params.h"

#include <cstring>

#include "map_fixture.h"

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
}

}  // namespace
