/*
 * Pins the byte layout of the table records at compile time and checks how the battle tables are
 * allocated, replaced and freed at run time. The tests share the global table pointers, so the
 * fixture frees them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include "combat/battle_sides.h"
#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/spell_table.h"

namespace {

// The records are read byte for byte from their tables: sizes and the offsets the rules read.
static_assert(sizeof(SpellRecord) == 21);
static_assert(offsetof(SpellRecord, learning_level) == 4);
static_assert(offsetof(SpellRecord, name) == 8);
// An odd size leaves no room for alignment padding: a member aligned to 4 bytes would round 29 up
// to 32.
static_assert(sizeof(ItemRecord) == 29);
static_assert(offsetof(ItemRecord, spell) == 4);
static_assert(offsetof(ItemRecord, stats) == 7);
static_assert(sizeof(ItemStoreEntry) == 2);

bool all_zero(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

class BattleTables : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so no blocks reach the next test.
    void TearDown() override { AT_FreeTables(); }
};

TEST_F(BattleTables, AllocZeroFillsEveryBlock) {
    ASSERT_EQ(AT_AllocTables(), 0);
    // ASSERT rather than EXPECT, because the checks below read through these pointers.
    ASSERT_NE(battle_groups[0], nullptr);
    ASSERT_NE(battle_groups[1], nullptr);
    ASSERT_NE(battle_figures, nullptr);
    EXPECT_TRUE(all_zero(battle_groups[0].get(), BATTLE_GROUP_TABLE_BYTES));
    EXPECT_TRUE(all_zero(battle_groups[1].get(), BATTLE_GROUP_TABLE_BYTES));
    EXPECT_TRUE(all_zero(battle_figures.get(), BATTLE_FIGURE_TABLE_BYTES));
}

// A second allocation frees the first tables (the leak checker sees any left over) and hands out
// zeroed ones again.
TEST_F(BattleTables, SecondAllocReplacesUsedTables) {
    ASSERT_EQ(AT_AllocTables(), 0);
    // Nonzero fill makes the later zero checks meaningful: blocks kept without clearing would
    // still hold 0xAA, 0xBB or 0xCC.
    std::fill_n(battle_groups[0].get(), BATTLE_GROUP_TABLE_BYTES, 0xAA);
    std::fill_n(battle_groups[1].get(), BATTLE_GROUP_TABLE_BYTES, 0xBB);
    std::fill_n(battle_figures.get(), BATTLE_FIGURE_TABLE_BYTES, 0xCC);
    ASSERT_EQ(AT_AllocTables(), 0);
    EXPECT_TRUE(all_zero(battle_groups[0].get(), BATTLE_GROUP_TABLE_BYTES));
    EXPECT_TRUE(all_zero(battle_groups[1].get(), BATTLE_GROUP_TABLE_BYTES));
    EXPECT_TRUE(all_zero(battle_figures.get(), BATTLE_FIGURE_TABLE_BYTES));
}

TEST_F(BattleTables, FreeClearsPointersAndMayRepeat) {
    ASSERT_EQ(AT_AllocTables(), 0);
    AT_FreeTables();
    EXPECT_EQ(battle_groups[0], nullptr);
    EXPECT_EQ(battle_groups[1], nullptr);
    EXPECT_EQ(battle_figures, nullptr);
    // Runs with all three pointers already null, and TearDown then frees a third time.
    AT_FreeTables();
}

}  // namespace
