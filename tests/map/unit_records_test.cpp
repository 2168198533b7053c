/*
 * Checks the global hero, item and unit tables and the byte images of single records. Two tests
 * run UNIT_GameInit under different play_mode and resume_kind values and look at what is reset and
 * what survives. The others read the start records and small lookup tables, clear the unit table,
 * or compare a record's image with fixed offsets. Because the tables are global, a test writes
 * marker values first and then sees which of them are left.
 */
#include "map/unit_records.h"

#include <cstring>

#include "combat/item_store.h"
#include "core/core.h"
#include "datakit/unit_data_writer.h"
#include "map/class_tables.h"
#include "map_fixture.h"

namespace {

class RecordsTest : public maptest::MapFixture {};

TEST_F(RecordsTest, NewGameResetsHeroesItemsAndCounters) {
    play_mode = 0;
    // With both values 0 the call is a fresh start. The markers set below differ from the expected
    // results, so a call that reset nothing would fail here.
    resume_kind = 0;
    item_store[3] = {7, 1};
    event_counter_a = 9;
    hero_table[0].level = 40;
    UNIT_GameInit();
    for (const ItemStoreEntry& e : item_store) {
        EXPECT_EQ(e.item_id, 255);
        EXPECT_EQ(e.owner, 255);
    }
    EXPECT_EQ(event_counter_a, 0);
    EXPECT_EQ(event_counter_b, 0);
    for (int h = 0; h < 5; ++h) EXPECT_EQ(game_flags[HERO_EVENT_VALUES_OFFSET + h], 7);
    EXPECT_EQ(std::memcmp(hero_table, hero_table_initial, sizeof hero_table), 0);
    EXPECT_EQ(std::memcmp(main_hero_class_path, hero_class_paths[0], 8), 0);
}

TEST_F(RecordsTest, StartRecordsHoldTheStoryValues) {
    struct Row {
        int hero, cls, level, limit, at, df, hp, mp;
    } rows[] = {{0, 0, 1, 5, 29, 13, 30, 6},
                {5, 52, 54, 8, 51, 35, 48, 31},
                {16, 200, 65, 8, 64, 38, 55, 31}};
    for (const Row& r : rows) {
        const HeroRecord& h = hero_table_initial[r.hero];
        EXPECT_EQ(h.class_code, r.cls);
        EXPECT_EQ(h.level, r.level);
        EXPECT_EQ(h.troop_limit, r.limit);
        EXPECT_EQ(h.base_at, r.at);
        EXPECT_EQ(h.base_df, r.df);
        EXPECT_EQ(h.hp_base, r.hp);
        EXPECT_EQ(h.mp_base, r.mp);
    }
    EXPECT_EQ(hero_table_initial[0].class_options, 0x1u);
    EXPECT_EQ(hero_table_initial[16].class_options, 0xFFFu);
    for (const HeroRecord& h : hero_table_initial) {
        for (uint8_t e : h.equipment) EXPECT_EQ(e, 0);
        EXPECT_EQ(h.kills, 0);
        EXPECT_EQ(h.times_down, 0);
    }
}

TEST_F(RecordsTest, ContinuedRouteAndLoadsKeepEverything) {
    resume_kind = 0;
    play_mode = 0;
    UNIT_GameInit();
    hero_table[3].level = 77;
    item_store[0] = {4, 3};
    // Mode 4 skips the reset and is itself turned into 1, while level 77 and the stored item stay.
    play_mode = 4;
    UNIT_GameInit();
    EXPECT_EQ(play_mode, 1);
    EXPECT_EQ(hero_table[3].level, 77);
    EXPECT_EQ(item_store[0].item_id, 4);
    // play_mode is already 1 here, left by the call before.
    resume_kind = 1;
    UNIT_GameInit();
    EXPECT_EQ(hero_table[3].level, 77);
    resume_kind = 0;
}

TEST_F(RecordsTest, TableClearEmptiesEveryRecord) {
    for (int i = 0; i < UNIT_MAX; ++i) {
        // The fill shows which bytes the clear writes: level still reads 0x5A afterwards, so a
        // cleared record is marked empty but not zeroed.
        std::memset(&unit_table[i], 0x5A, sizeof(UnitRecord));
    }
    UNIT_TableClear();
    for (int i = 0; i < UNIT_MAX; ++i) {
        EXPECT_EQ(unit_table[i].index, i);
        EXPECT_EQ(unit_table[i].flags, UNIT_F_EMPTY);
        EXPECT_EQ(unit_table[i].defeater, -1);
        EXPECT_EQ(unit_table[i].alive_mask, 0);
        EXPECT_EQ(unit_table[i].intent, 0);
        EXPECT_EQ(unit_table[i].level, 0x5A);  // other bytes keep their values
    }
}

TEST_F(RecordsTest, ByteImagesAreLittleEndianAtTheirOffsets) {
    UnitRecord u{};
    u.character_id = 0x4012;
    // Lowest byte first: 0x82000001 puts 0x01 at 0x48 and 0x82 at 0x4B.
    u.flags = 0x82000001;
    u.defeater = -1;
    u.troop_class = NO_TROOP;
    const datakit::Bytes b = datakit::unit_record_image(u);
    ASSERT_EQ(b.size(), 184u);
    EXPECT_EQ(b[0x04], 0x12);
    EXPECT_EQ(b[0x05], 0x40);
    EXPECT_EQ(b[0x48], 0x01);
    EXPECT_EQ(b[0x4B], 0x82);
    EXPECT_EQ(b[0x3C], 0xFF);
    EXPECT_EQ(b[0xB4], 0xFF);
    EXPECT_EQ(b[0xB5], 0xFF);
    HeroRecord h{};
    h.class_options = 0x01020304;
    h.kills = 0x0506;
    const datakit::Bytes hb = datakit::hero_record_image(h);
    ASSERT_EQ(hb.size(), 92u);
    // class_options takes the last four of the 92 bytes, 0x58 to 0x5B, so 0x01020304 begins with
    // 0x04 and ends with 0x01.
    EXPECT_EQ(hb[0x58], 0x04);
    EXPECT_EQ(hb[0x5B], 0x01);
    EXPECT_EQ(hb[0x16], 0x06);
}

TEST_F(RecordsTest, MemberBitsGiveEachSoldierItsOwnBit) {
    EXPECT_EQ(member_bit_table[0], 0);  // the leader has no bit
    for (int m = 1; m <= 8; ++m) EXPECT_EQ(member_bit_table[m], 1 << (m - 1)) << m;
}

TEST_F(RecordsTest, SummonedCreatureIsNeverAHero) {
    UnitRecord& u = unit(0, 5, 5);
    // The rest of the id still equals hero 3; SUMMON_ID_BIT alone makes the difference.
    u.character_id = SUMMON_ID_BIT | 3;
    EXPECT_FALSE(unit_is_hero(u));
    u.character_id = 3;
    EXPECT_TRUE(unit_is_hero(u));
}

}  // namespace
