#include "map/summons.h"

#include <cstring>

#include "battle_scene/behaviour.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map_fixture.h"
#include "platform/byte_writer.h"
#include "platform/window.h"

namespace {

class SummonsTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        std::memset(unit_sprite_sources, 0, sizeof unit_sprite_sources);
    }
};

TEST_F(SummonsTest, SummonSpellsMakeTheirMonsterRows) {
    for (auto [spell, row] : {std::pair{34, 0}, std::pair{54, 20}, std::pair{40, 6}}) {
        UNIT_TableClear();
        UnitRecord& s = unit(0, 8, 8, 2, 1);
        s.character_id = 2;
        s.level = 20;
        cast_spell = static_cast<uint8_t>(spell);
        // Leftovers in the free record that the creature must not keep.
        unit_table[1].stance = 2;
        unit_table[1].spell_chance = 0;
        std::memset(unit_table[1].leader_resist, 0xEE, sizeof unit_table[1].leader_resist);
        std::memset(unit_table[1].soldier_resist, 0xEE, sizeof unit_table[1].soldier_resist);
        const uint8_t i = UNIT_SummonMake(0);
        ASSERT_EQ(i, 1);
        const UnitRecord& u = unit_table[1];
        EXPECT_EQ(u.class_code, 0x8000 | row);
        EXPECT_EQ(u.character_id, SUMMON_ID_BIT | 2);
        EXPECT_EQ(u.carried_item, 2);
        EXPECT_EQ(u.side, 1);
        EXPECT_EQ(u.level, 20);
        EXPECT_EQ(u.flags, UNIT_F_NOT_DEPLOYED);
        EXPECT_EQ(u.defeater, -1);
        EXPECT_EQ(u.leader_hit, 1);
        EXPECT_EQ(u.soldier_hit, u.alive_mask);
        EXPECT_EQ(u.hp[0], u.max_hp);
        EXPECT_EQ(u.next_level_exp, 0);
        const MonsterClassRecord& m = monster_class_table[row];
        EXPECT_EQ(u.movement, m.movement);
        EXPECT_EQ(u.leader_size, m.size);
        EXPECT_EQ(u.spell_chance, 50);
        EXPECT_EQ(u.stance, 0);
        EXPECT_EQ(std::memcmp(u.leader_resist, resist_row(m.resist_row), 7), 0);
        if (u.troop_class != NO_TROOP) {
            const TroopClassRecord& t = troop_row(u.troop_class);
            EXPECT_EQ(u.soldier_size, t.size);
            EXPECT_EQ(u.soldier_combat_kind, t.combat_kind);
            EXPECT_EQ(std::memcmp(u.soldier_resist, resist_row(t.resist_row), 7), 0);
        }
        EXPECT_EQ(s.waypoints[0][0], u.cell_x[0]);
        EXPECT_EQ(s.waypoints[0][1], u.cell_y[0]);
        // The spot was found and released again: the creature is not on the map yet.
        for (int c = 0; c < 24 * 24; ++c) EXPECT_NE(occupancy_map[c], 1);
    }
}

TEST_F(SummonsTest, CreatureStandsBesideItsSummoner) {
    for (auto [x, y] : {std::pair{8, 8}, std::pair{5, 14}, std::pair{15, 4}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        UNIT_TableClear();
        UNIT_MapOccupyInit(0, 0);
        UnitRecord& s = unit(0, x, y, 2, 1);
        s.character_id = 1;
        UNIT_MapOccupySet(0, 0, 2);
        cast_spell = 34;
        ASSERT_EQ(UNIT_SummonMake(0), 1);
        const UnitRecord& u = unit_table[1];
        EXPECT_NE(u.cell_x[0] == x && u.cell_y[0] == y, true);
        EXPECT_LE(std::abs(u.cell_x[0] - x) + std::abs(u.cell_y[0] - y), 4);
    }
}

TEST_F(SummonsTest, FullTableOrNonSummonSpellMakesNothing) {
    for (int i = 0; i < UNIT_MAX; ++i) unit(i, 4, 4, 2, 2);
    cast_spell = 34;
    EXPECT_EQ(UNIT_SummonMake(0), UNIT_MAX);
    UNIT_TableClear();
    unit(0, 8, 8);
    cast_spell = 12;
    EXPECT_EQ(UNIT_SummonMake(0), UNIT_MAX);
    EXPECT_TRUE(unit_table[1].flags & UNIT_F_EMPTY);
}

TEST_F(SummonsTest, ListAndClear) {
    unit(0, 8, 8).character_id = 1;
    unit(3, 12, 12).character_id = SUMMON_ID_BIT | 1;
    unit(7, 16, 16).character_id = SUMMON_ID_BIT | 4;
    EXPECT_EQ(UNIT_SummonList(), 2);
    EXPECT_EQ(summon_units[0], 3);
    EXPECT_EQ(summon_units[1], 7);
    unit_table[7].flags = UNIT_F_DESTROYED;
    UNIT_SummonClear();
    EXPECT_EQ(unit_table[7].flags, UNIT_F_EMPTY);
    EXPECT_FALSE(unit_table[3].flags & UNIT_F_EMPTY);
    EXPECT_EQ(UNIT_SummonList(), 1);
}

// Pool of sprite sources behind a message table at work memory + 0x70000.
class SpritePoolTest : public SummonsTest {
protected:
    static constexpr uint32_t TABLE = 0x70000;
    static constexpr uint32_t POOL = TABLE + 0x100;
    uint8_t* at(uint32_t off) { return emu_work_ram + off; }
    uint8_t* record(uint32_t off, uint16_t size, uint8_t fill) {
        uint8_t* p = at(off);
        std::memset(p, fill, size);
        plat::ByteWriter(p, 2).be16(size);
        return p;
    }
    void SetUp() override {
        SummonsTest::SetUp();
        message_table = {at(TABLE), POOL - TABLE};
        message_table[0] = 0;
        message_table[1] = 0;
        message_table[2] = 0x01;
        message_table[3] = 0x00;
    }
};

TEST_F(SpritePoolTest, ClearingASummonPacksTheOthersBackToBack) {
    unit(0, 4, 4);
    unit(1, 8, 8).character_id = SUMMON_ID_BIT | 0;
    UnitRecord& t = unit(2, 12, 12);
    t.troop_class = 0;
    unit_sprite_sources[0].leader = record(POOL, 8, 0xA0);
    unit_sprite_sources[1].leader = record(POOL + 8, 12, 0xB0);
    unit_sprite_sources[2].leader = record(POOL + 20, 16, 0xC0);
    unit_sprite_sources[2].soldier = record(POOL + 36, 4, 0xD0);
    unit_table[1].flags = UNIT_F_DESTROYED;
    UNIT_SummonClear();
    EXPECT_EQ(unit_sprite_sources[0].leader, at(POOL));
    EXPECT_EQ(unit_sprite_sources[2].leader, at(POOL + 8));
    EXPECT_EQ(unit_sprite_sources[2].soldier, at(POOL + 24));
    EXPECT_EQ(at(POOL + 8)[2], 0xC0);
    EXPECT_EQ(at(POOL + 24)[2], 0xD0);
    EXPECT_EQ(sprite_pool, at(POOL + 28));
}

TEST_F(SpritePoolTest, SourcesBeforeThePoolAndBadSizesStay) {
    UnitRecord& u = unit(0, 4, 4);
    (void)u;
    unit(1, 8, 8);
    unit_sprite_sources[0].leader = at(TABLE - 0x40);  // before the pool: not listed
    unit_sprite_sources[1].leader = record(EMU_WORK_RAM_SIZE - 4, 4, 0);
    at(EMU_WORK_RAM_SIZE - 4)[0] = 0xFF;  // a size running past the memory
    EXPECT_EQ(UNIT_SpMemPack(5, 0), 0);
    EXPECT_EQ(unit_sprite_sources[0].leader, at(TABLE - 0x40));
    EXPECT_EQ(unit_sprite_sources[1].leader, at(EMU_WORK_RAM_SIZE - 4));
    message_table = {};
    EXPECT_EQ(UNIT_SpMemPack(0, 0), 0);
}

// The pool starts where the message table's view ends; a view shorter than its first word, or
// one that ends at the end of the work memory, packs nothing.
TEST_F(SpritePoolTest, ThePoolFollowsTheMessageTableView) {
    struct Case {
        uint32_t table, length;
        int moved;
        uint32_t pool;
    };
    const Case cases[] = {
        {TABLE, POOL - TABLE, 1, POOL},
        {TABLE, 4, 1, TABLE + 4},
        {TABLE, 3, 0, 0},
        {EMU_WORK_RAM_SIZE - 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        unit(0, 4, 4);
        unit_sprite_sources[0].leader = record(POOL + 0x40, 8, 0xA0);
        message_table = {at(c.table), c.length};
        sprite_pool = nullptr;
        EXPECT_EQ(UNIT_SpMemPack(5, 0), c.moved);
        if (c.moved) {
            EXPECT_EQ(unit_sprite_sources[0].leader, at(c.pool));
            EXPECT_EQ(at(c.pool)[2], 0xA0);
            EXPECT_EQ(sprite_pool, at(c.pool + 8));
        } else {
            EXPECT_EQ(unit_sprite_sources[0].leader, at(POOL + 0x40));
        }
    }
}

TEST_F(SpritePoolTest, OverlappingRecordsAreNotCopiedPastThePool) {
    unit(0, 4, 4);
    unit(1, 8, 8);
    // A damaged size makes the first record cover the start of the second.
    unit_sprite_sources[0].leader = record(POOL, 16, 0xA0);
    unit_sprite_sources[1].leader = record(POOL + 8, 8, 0xB0);
    EXPECT_EQ(UNIT_SpMemPack(5, 0), 1);
    EXPECT_EQ(unit_sprite_sources[0].leader, at(POOL));
    EXPECT_EQ(unit_sprite_sources[1].leader, at(POOL + 8));
    EXPECT_EQ(sprite_pool, at(POOL + 16));
}

// A single soldier is enough for the soldier source to be kept, without a troop class.
TEST_F(SpritePoolTest, OneSoldierKeepsTheSoldierSource) {
    UnitRecord& u = unit(0, 4, 4);
    u.soldier_count = 1;
    unit_sprite_sources[0].soldier = record(POOL + 0x20, 8, 3);
    EXPECT_EQ(UNIT_SpMemPack(5, 0), 1);
    EXPECT_EQ(unit_sprite_sources[0].soldier, at(POOL));
    EXPECT_EQ(at(POOL)[2], 3);
}

TEST_F(SpritePoolTest, LeaderReloadDropsOnlyTheLeader) {
    UnitRecord& u = unit(0, 4, 4);
    u.troop_class = 0;
    unit_sprite_sources[0].leader = record(POOL, 8, 1);
    unit_sprite_sources[0].soldier = record(POOL + 8, 8, 2);
    EXPECT_EQ(UNIT_SpMemPack(0, 0), 1);
    EXPECT_EQ(unit_sprite_sources[0].soldier, at(POOL));
    EXPECT_EQ(sprite_pool, at(POOL + 8));
}

}  // namespace

namespace {

// A summoned creature's values: the base row of its category plus f x growth / 65536 with
// f = level x 65536 / 99 (monster growth columns AT, DF, command AT, command DF, HP, MP), then
// the troop of the monster row (M20) adds its command bonuses.
TEST_F(SummonsTest, CreatureValuesFromItsMonsterRowAndTroop) {
    struct Case {
        uint8_t spell;
        int base_at, base_df, hp_base, mp_base, command_at, command_df, strike_base, max_hp, max_mp;
        int category, leader_size, rest_recovery, soldiers;
    } cases[] = {
        // Row 0: base row 5 (36, 15, 30, 19, 1, 1); growth 41, 40, 46, 44, 40, 20; HP 70 %,
        // MP 60 %; troop 100 (category 20, command bonuses 25/12, rest 13) with 3 soldiers.
        {34, 56, 35, 50, 29, 24 + 25, 23 + 12, 3, 35, 17, 20, 2, 13, 3},
        // Row 12: base row 10 (29, 15, 35, 15, 1, 1); growth 42, 53, 44, 56, 58, 11; HP 82 %,
        // MP 62 %; troop 112 (category 0, command bonuses 28/14, rest 14) with 3 soldiers.
        {46, 50, 41, 64, 20, 23 + 28, 29 + 14, 5, 52, 12, 0, 3, 14, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.spell));
        UNIT_TableClear();
        UnitRecord& s = unit(0, 8, 8, 2, 1);
        s.character_id = 2;
        s.level = 50;
        cast_spell = c.spell;
        ASSERT_EQ(UNIT_SummonMake(0), 1);
        const UnitRecord& u = unit_table[1];
        EXPECT_EQ(u.base_at, c.base_at);
        EXPECT_EQ(u.base_df, c.base_df);
        EXPECT_EQ(u.hp_base, c.hp_base);
        EXPECT_EQ(u.mp_base, c.mp_base);
        EXPECT_EQ(u.command_at, c.command_at);
        EXPECT_EQ(u.command_df, c.command_df);
        EXPECT_EQ(u.at, c.base_at);
        EXPECT_EQ(u.df, c.base_df);
        EXPECT_EQ(u.strike_base, c.strike_base);
        EXPECT_EQ(u.max_hp, c.max_hp);
        EXPECT_EQ(u.max_mp, c.max_mp);
        EXPECT_EQ(u.mp, c.max_mp);
        EXPECT_EQ(u.category, c.category);
        EXPECT_EQ(u.leader_size, c.leader_size);
        EXPECT_EQ(u.rest_recovery, c.rest_recovery);
        EXPECT_EQ(u.soldier_count, c.soldiers);
        EXPECT_EQ(u.alive_mask, (1 << c.soldiers) - 1);
        for (int m = 1; m <= c.soldiers; ++m) EXPECT_EQ(u.hp[m], 10) << m;
    }
}

}  // namespace

namespace {

// Spell levels of a summoned creature: its level above each spell's learning level, held to
// 1..15 below and above (exactly at the learning level it is 0), even spells in the low nibble
// of their byte and odd ones in the high nibble. Monster row 0 knows spells 2 (learned at 3: byte
// 1, low), 15 (45: byte 7, high), 33 (60: byte 16, high) and 37 (40: byte 18, high).
TEST_F(SummonsTest, CreatureSpellLevelsFromItsLevel) {
    struct Case {
        uint8_t level;
        uint8_t b1, b7, b16, b18;
    } cases[] = {
        {3, 0x00, 0x10, 0x10, 0x10},  // exactly at spell 2's level; below the others: 1
        {4, 0x01, 0x10, 0x10, 0x10},  {18, 0x0F, 0x10, 0x10, 0x10},  // 15 above spell 2
        {19, 0x0F, 0x10, 0x10, 0x10},                                // 16 above: held to 15
        {45, 0x0F, 0x00, 0x10, 0x50}, {59, 0x0F, 0xE0, 0x10, 0xF0},
        {60, 0x0F, 0xF0, 0x00, 0xF0}, {99, 0x0F, 0xF0, 0xF0, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        UNIT_TableClear();
        UnitRecord& s = unit(0, 8, 8, 2, 1);
        s.level = c.level;
        cast_spell = 34;
        ASSERT_EQ(UNIT_SummonMake(0), 1);
        uint8_t want[sizeof unit_table[1].spell_levels] = {};
        want[1] = c.b1;
        want[7] = c.b7;
        want[16] = c.b16;
        want[18] = c.b18;
        for (std::size_t b = 0; b < sizeof want; ++b)
            EXPECT_EQ(unit_table[1].spell_levels[b], want[b]) << "byte " << b;
    }
}

// At level 99 the level share is the whole growth (f = 65536): monster row 0 on base row 5
// (36, 15, 30, 19, 1, 1) with growth 41, 40, 46, 44, 40, 20 and troop 100 (command +25 / +12).
TEST_F(SummonsTest, CreatureAtLevel99TakesItsWholeGrowth) {
    UnitRecord& s = unit(0, 8, 8, 2, 1);
    s.level = 99;
    cast_spell = 34;
    ASSERT_EQ(UNIT_SummonMake(0), 1);
    const UnitRecord& u = unit_table[1];
    EXPECT_EQ(u.base_at, 36 + 41);
    EXPECT_EQ(u.base_df, 15 + 40);
    EXPECT_EQ(u.hp_base, 30 + 40);
    EXPECT_EQ(u.mp_base, 19 + 20);
    EXPECT_EQ(u.command_at, 1 + 46 + 25);
    EXPECT_EQ(u.command_df, 1 + 44 + 12);
}

// The monster row's soldier count is held to 8; a row without a troop has no soldiers.
TEST_F(SummonsTest, CreatureSoldierCountIsHeldToEight) {
    struct Case {
        uint8_t row_soldiers;
        bool troop;
        int want;
    } cases[] = {{0, true, 0}, {1, true, 1},   {7, true, 7}, {8, true, 8},
                 {9, true, 8}, {255, true, 8}, {5, false, 0}};
    const MonsterClassRecord saved = monster_class_table[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.row_soldiers));
        UNIT_TableClear();
        monster_class_table[0] = saved;
        monster_class_table[0].summon_soldiers = c.row_soldiers;
        if (!c.troop) monster_class_table[0].summon_troop = NO_TROOP;
        unit(0, 8, 8, 2, 1).level = 20;
        cast_spell = 34;
        ASSERT_EQ(UNIT_SummonMake(0), 1);
        const UnitRecord& u = unit_table[1];
        EXPECT_EQ(u.soldier_count, c.want);
        EXPECT_EQ(u.alive_mask, (1 << c.want) - 1);
        EXPECT_EQ(u.soldier_hit, (1 << c.want) - 1);
        for (int m = 1; m <= c.want; ++m) EXPECT_EQ(u.hp[m], 10) << m;
    }
}

}  // namespace

namespace {

// The creature's soldiers take the size of the troop, its leader that of the monster row.
TEST_F(SummonsTest, SoldiersTakeTheTroopsSizeAndTheLeaderTheMonsters) {
    monster_class_table[0].size = 4;
    unit(0, 8, 8, 2, 1).level = 20;
    cast_spell = 34;
    ASSERT_EQ(UNIT_SummonMake(0), 1);
    const UnitRecord& u = unit_table[1];
    ASSERT_NE(u.troop_class, NO_TROOP);
    EXPECT_EQ(u.leader_size, 4);
    EXPECT_EQ(u.soldier_size, troop_row(u.troop_class).size);
    EXPECT_NE(u.soldier_size, 4);
}

// A source shared by two units behind a gap is moved once; both then point at its new place.
TEST_F(SpritePoolTest, SharedSourceIsMovedOnce) {
    unit(0, 4, 4);
    unit(1, 8, 8);
    uint8_t* shared = record(POOL + 0x40, 8, 0xA0);
    unit_sprite_sources[0].leader = shared;
    unit_sprite_sources[1].leader = shared;
    EXPECT_EQ(UNIT_SpMemPack(5, 0), 1);
    EXPECT_EQ(unit_sprite_sources[0].leader, at(POOL));
    EXPECT_EQ(unit_sprite_sources[1].leader, at(POOL));
    EXPECT_EQ(at(POOL)[2], 0xA0);
    EXPECT_EQ(sprite_pool, at(POOL + 8));
}

// A source on the last byte of the work memory has no room for its size word: it stays, and
// nothing is read past the memory.
TEST_F(SpritePoolTest, SourceOnTheLastByteStays) {
    for (uint32_t off : {EMU_WORK_RAM_SIZE - 1, EMU_WORK_RAM_SIZE - 2}) {
        SCOPED_TRACE(off);
        unit(0, 4, 4);
        std::memset(at(EMU_WORK_RAM_SIZE - 2), 0, 2);
        unit_sprite_sources[0].leader = at(off);
        // Two bytes hold a size word of 0: an empty record, taken where it is.
        EXPECT_EQ(UNIT_SpMemPack(5, 0), off == EMU_WORK_RAM_SIZE - 2 ? 1 : 0);
        if (off == EMU_WORK_RAM_SIZE - 1) {
            EXPECT_EQ(unit_sprite_sources[0].leader, at(off));
        }
    }
}

}  // namespace

namespace {

// Spell 0 counts like any other: a monster row given spell row 1 (spells 0, 1, 2, learned at 2,
// 15 and 3) at level 20 knows them at 15, 5 and 15.
TEST_F(SummonsTest, CreatureKnowsSpellZero) {
    monster_class_table[0].spell_row = 1;
    unit(0, 8, 8, 2, 1).level = 20;
    cast_spell = 34;
    ASSERT_EQ(UNIT_SummonMake(0), 1);
    EXPECT_EQ(unit_table[1].spells[0], 0x7u);
    EXPECT_EQ(unit_table[1].spell_levels[0], 0x5F);
    EXPECT_EQ(unit_table[1].spell_levels[1], 0x0F);
}

// A record that ends exactly at the end of the work memory is moved like any other.
TEST_F(SpritePoolTest, RecordEndingAtTheMemoryEndIsMoved) {
    unit(0, 4, 4);
    unit_sprite_sources[0].leader = record(EMU_WORK_RAM_SIZE - 8, 8, 0xC0);
    EXPECT_EQ(UNIT_SpMemPack(5, 0), 1);
    EXPECT_EQ(unit_sprite_sources[0].leader, at(POOL));
    EXPECT_EQ(at(POOL)[2], 0xC0);
    EXPECT_EQ(sprite_pool, at(POOL + 8));
}

}  // namespace
