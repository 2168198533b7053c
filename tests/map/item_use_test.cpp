/*
 * Checks what using an item does to a unit, to its hero record and to the message list that
 * reports it. Most tests call the use() helper, which hands made-up pairs of effect code and value
 * to unit_item_effects_apply; one goes through UNIT_ItemUse with real item numbers. The message
 * list starts with 19, the character id and the item, then holds the entries of the effects and
 * ends with 0xFFFF. A count of 3 therefore means that no effect was reported.
 */
#include "map_stage.h"

#include "combat/item_table.h"
#include "map/item_use.h"
#include "map/summons.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "platform/window.h"

namespace {

using maptest::MapStageFixture;

// Several tests write to hero 3 in the global hero table. The record is copied once the base SetUp
// has run and put back before the base TearDown.
class ItemUseTest : public MapStageFixture {
protected:
    void SetUp() override {
        MapStageFixture::SetUp();
        saved_hero_ = hero_table[3];
    }
    void TearDown() override {
        hero_table[3] = saved_hero_;
        MapStageFixture::TearDown();
    }
    // Pairs not given keep the code -1, which the effect loop passes over. There is no bounds
    // check, so at most ITEM_STAT_PAIRS effects may be passed, and codes and values must fit in
    // eight signed bits.
    int use(UnitRecord& u, std::vector<std::pair<int, int>> effects, uint8_t item = 150) {
        ItemStat stats[ITEM_STAT_PAIRS];
        for (ItemStat& s : stats) s = {-1, 0};
        for (std::size_t i = 0; i < effects.size(); ++i)
            stats[i] = {static_cast<int8_t>(effects[i].first),
                        static_cast<int8_t>(effects[i].second)};
        return unit_item_effects_apply(&u, item, stats);
    }
    // The loop includes index unit_message_count, where the 0xFFFF end mark stands, so comparisons
    // cover the mark as well.
    static std::vector<int> list() {
        std::vector<int> out;
        for (int i = 0; i <= unit_message_count; ++i) out.push_back(unit_message_list[i]);
        return out;
    }
    HeroRecord saved_hero_;
};

TEST_F(ItemUseTest, StatisticsAreKeptWithinTheirLimitsAndReportTheChange) {
    struct Case {
        int code, value, before, after, message;
    };
    // Statistics stop at 0 and 99, and the value of code 13 stops at the unit's maximum, set to 10
    // below. The message gives the change that took place: 10 on 95 gives 99 and reports 4. A
    // change of 0 is still reported.
    const Case cases[] = {{7, 10, 95, 99, 2}, {7, 4, 95, 99, 2}, {7, -10, 5, 0, 2},
                          {9, 3, 10, 13, 3},  {8, 1, 99, 99, 6}, {5, 2, 97, 99, 7},
                          {16, 5, 90, 95, 8}, {18, -1, 0, 0, 9}, {13, 5, 8, 10, 21},
                          {13, -20, 8, 0, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.value << " on " << c.before);
        UnitRecord& u = unit(0, 5, 5);
        u.max_mp = 10;
        uint8_t* field = c.code == 7    ? &u.base_at
                         : c.code == 9  ? &u.base_df
                         : c.code == 8  ? &u.hp_base
                         : c.code == 5  ? &u.mp_base
                         : c.code == 16 ? &u.command_at
                         : c.code == 18 ? &u.command_df
                                        : &u.mp;
        *field = static_cast<uint8_t>(c.before);
        EXPECT_EQ(use(u, {{c.code, c.value}}), 1);
        EXPECT_EQ(*field, c.after);
        // List entries are unsigned 16-bit values, so a loss wraps: from 5 down to 0 is -5, stored
        // as 65531.
        EXPECT_EQ(list(), (std::vector<int>{19, u.character_id, 150, c.message,
                                            static_cast<uint16_t>(c.after - c.before), 0xFFFF}));
    }
}

// The hero record gets the same change, not a copy of the unit's value: 60 becomes 65 although the
// unit ends at 55.
TEST_F(ItemUseTest, AHeroRecordFollowsTheUnit) {
    UnitRecord& u = unit(0, 5, 5);
    u.character_id = 3;
    u.base_at = 50;
    hero_table[3].base_at = 60;
    use(u, {{7, 5}});
    EXPECT_EQ(u.base_at, 55);
    EXPECT_EQ(hero_table[3].base_at, 65);
}

TEST_F(ItemUseTest, TroopLimitIsReportedOnlyFromBelowEight) {
    struct Case {
        int8_t before;
        int value;
        int8_t after;
        bool message;
    };
    // The limit stays between 0 and 127, the largest int8_t, so 126 + 5 must be added in a wider
    // type. Whether a message appears depends on the value before the change: 7 reports, 8 does
    // not.
    const Case cases[] = {
        {7, 2, 9, true}, {8, 2, 10, false}, {126, 5, 127, false}, {3, -5, 0, true}};
    UnitRecord& u = unit(0, 5, 5);
    u.character_id = 3;
    for (const Case& c : cases) {
        hero_table[3].troop_limit = c.before;
        use(u, {{30, c.value}});
        EXPECT_EQ(hero_table[3].troop_limit, c.after);
        // Three header entries, plus two when the limit is reported. The count does not grow from
        // case to case, so each use starts a new list.
        EXPECT_EQ(unit_message_count, c.message ? 5 : 3);
    }
    // A computer unit has no troop limit.
    u.character_id = 25;
    use(u, {{30, 5}});
    EXPECT_EQ(unit_message_count, 3);
}

TEST_F(ItemUseTest, AHealFillsTheLeaderAndThenTheSoldiersInOrder) {
    UnitRecord& u = unit(0, 5, 5);
    u.max_hp = 20;
    u.hp[0] = 20;
    u.troop_class = 1;
    u.soldier_count = 3;
    u.alive_mask = 0x3;
    u.hp[1] = 10;
    u.hp[2] = 4;
    u.hp[3] = 0;
    u.stance = 0;
    // The leader and soldier 1 are full, so soldier 2 takes 6 and soldier 3 takes 10, and the
    // remaining 9 points are lost. Soldier 3 had fallen; his bit 2 joins the alive mask, which
    // goes from 0x3 to 0x7.
    use(u, {{41, 25}});
    EXPECT_EQ(u.hp[1], 10);
    EXPECT_EQ(u.hp[2], 10);
    EXPECT_EQ(u.hp[3], 10);
    EXPECT_EQ(u.alive_mask, 0x7);
    EXPECT_TRUE(u.flags & UNIT_F_OFF_MAP);  // to be placed later
    // A small heal stops when used up.
    u.hp[2] = 4;
    u.hp[3] = 4;
    // Soldier 2 takes 6 of the 7 points and soldier 3 gets the last one.
    use(u, {{41, 7}});
    EXPECT_EQ(u.hp[2], 10);
    EXPECT_EQ(u.hp[3], 5);
}

TEST_F(ItemUseTest, ALeaderOnlyUnitHealsNoSoldiersAndANegativeHealStopsAtZero) {
    UnitRecord& u = unit(0, 5, 5);
    u.max_hp = 20;
    u.hp[0] = 15;
    u.troop_class = 1;
    u.soldier_count = 1;
    u.hp[1] = 2;
    u.alive_mask = 1;
    u.flags = UNIT_F_LEADER_ONLY;
    // The leader takes 5 of the 9 points. The other 4 would go to the soldier if the flag were not
    // set.
    use(u, {{41, 9}});
    EXPECT_EQ(u.hp[0], 20);
    EXPECT_EQ(u.hp[1], 2);
    u.flags = 0;
    // The flag is cleared first, so this shows that a loss beyond the leader's hit points is never
    // passed on to the soldiers.
    use(u, {{41, -30}});
    EXPECT_EQ(u.hp[0], 0);
    EXPECT_EQ(u.hp[1], 2);
}

TEST_F(ItemUseTest, LevelItemsStayWithinOneAndNinetyNine) {
    struct Case {
        int code, value, before, after, message_levels;  // -1 no level message
    };
    // The message holds the number of levels moved, without sign and after the limit: -5 at level
    // 3 stops at 1 and reports 2.
    const Case cases[] = {{45, -1, 1, 1, -1}, {45, -2, 3, 1, 2},   {45, -5, 3, 1, 2},
                          {45, 3, 97, 99, 2}, {45, 1, 99, 99, -1}, {45, 1, 1, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.before);
        UnitRecord& u = unit(0, 5, 5);
        u.level = static_cast<uint8_t>(c.before);
        use(u, {{c.code, c.value}});
        EXPECT_EQ(u.level, c.after);
        if (c.message_levels < 0) {
            EXPECT_EQ(unit_message_count, 3);
        } else {
            // ASSERT, because the entries read next exist only when the level message of three
            // values was written.
            ASSERT_EQ(unit_message_count, 6);
            EXPECT_EQ(unit_message_list[3], 18);
            EXPECT_EQ(unit_message_list[5], c.message_levels);
        }
    }
}

TEST_F(ItemUseTest, LevelGrowthStopsAtNinetyNine) {
    UnitRecord& u = unit(0, 5, 5);
    u.class_code = 1;
    u.level = 98;
    use(u, {{46, 5}});
    EXPECT_EQ(u.level, 99);
    u.level = 2;
    use(u, {{46, -3}});
    EXPECT_EQ(u.level, 1);
}

TEST(ItemGroups, EveryClassItemAndRuneCodeCarriesItsGroup) {
    // Codes 47..63 and 65..75 in order.
    const int8_t class_groups[17] = {0,  13, 14, 20, 17, 21, 16, 24, 25,
                                     28, 1,  4,  23, 22, 6,  15, 10};
    const int8_t rune_groups[11] = {13, 22, 20, 17, 10, 6, 4, 25, 28, 24, 0};
    // Tables are indexed by code minus the first code of the range, 47 here and 65 for the runes.
    // Code 64 lies between them and belongs to neither.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(item_class_groups[i], class_groups[i]) << 47 + i;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(item_rune_groups[i], rune_groups[i]) << 65 + i;
}

TEST_F(ItemUseTest, LevelUpItemsLeaveTheSummonCountAsItWas) {
    // Level growth, class-group items, the class raise and runes all run a level-up, which marks
    // a sprite reload in the count's byte.
    for (int code : {46, 47, 55, 63, 64, 65, 70, 75}) {
        SCOPED_TRACE(code);
        UnitRecord& u = unit(0, 5, 5);
        u.class_code = 1;
        u.level = 5;
        summon_unit_count = 2;
        use(u, {{code, 1}});
        EXPECT_EQ(summon_unit_count, 2);
    }
}

// Item 0 is accepted and ITEM_COUNT is the first number refused. A refused item leaves the list
// empty, without even the header.
TEST_F(ItemUseTest, ItemZeroWritesOnlyTheHeaderAndBadInputIsRefused) {
    UnitRecord& u = unit(0, 5, 5);
    EXPECT_EQ(UNIT_ItemUse(&u, 0), 1);
    EXPECT_EQ(list(), (std::vector<int>{19, u.character_id, 0, 0xFFFF}));
    EXPECT_EQ(UNIT_ItemUse(nullptr, 3), 0);
    EXPECT_EQ(UNIT_ItemUse(&u, ITEM_COUNT - 1), 1);
    EXPECT_EQ(UNIT_ItemUse(&u, ITEM_COUNT), 0);
    EXPECT_EQ(unit_message_count, 0);
}

TEST_F(ItemUseTest, CodesOutsideTheRangeArePassedOver) {
    UnitRecord& u = unit(0, 5, 5);
    u.base_at = 10;
    // 4 and 76 are the neighbours of the valid range 5 to 75. The last pair still takes effect, so
    // a bad code is skipped and does not end the loop.
    use(u, {{4, 5}, {76, 5}, {-1, 5}, {7, 1}});
    EXPECT_EQ(u.base_at, 11);
    EXPECT_EQ(unit_message_count, 5);
}

}  // namespace
