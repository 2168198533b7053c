/*
 * Holds the item data to rules that span whole id ranges and to single rows picked by hand. The
 * range tests walk ids through ITEM_Category and ITEM_TypeGet, the list test reads item_table and
 * item_names directly, and the remaining tests compare rows, accessors and equipment masks with
 * known values. The tests write no globals themselves, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "combat/item_table.h"

namespace {

TEST(ItemTable, CategoriesByIdRange) {
    struct Case {
        int id;
        uint8_t category;
    };
    // Both ends of each range are listed, so a bound that is off by one fails: 67 is still
    // category 0 and 68 is already 1. Ids outside 1 to 175 give 255.
    const Case cases[] = {{0, 255}, {1, 0},     {67, 0},    {68, 1},   {89, 1},  {90, 2},
                          {99, 2},  {100, 3},   {110, 3},   {111, 4},  {136, 4}, {137, 5},
                          {175, 5}, {176, 255}, {254, 255}, {255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(ITEM_Category(static_cast<uint8_t>(c.id)), c.category) << c.id;
}

// Every item carries the equipment type of its run of ids.
TEST(ItemTable, TypesFollowTheirIdRuns) {
    struct Run {
        int first, last;
        uint8_t type;
    };
    // The runs join without a gap from 1 to 175; id 0 stands apart and shares type 20 with the
    // last run.
    const Run runs[] = {{1, 13, 1},     {14, 18, 5},    {19, 23, 0},    {24, 31, 3},
                        {32, 38, 7},    {39, 48, 6},    {49, 56, 8},    {57, 61, 2},
                        {62, 67, 4},    {68, 72, 9},    {73, 78, 10},   {79, 81, 11},
                        {82, 89, 12},   {90, 94, 13},   {95, 99, 14},   {100, 106, 15},
                        {107, 110, 16}, {111, 120, 17}, {121, 133, 18}, {134, 136, 19},
                        {137, 175, 20}, {0, 0, 20}};
    for (const Run& r : runs)
        for (int id = r.first; id <= r.last; ++id)
            EXPECT_EQ(ITEM_TypeGet(static_cast<uint8_t>(id)), r.type) << id;
}

TEST(ItemTable, StatListsEndWithTheEndMark) {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        bool ended = false;
        // Once the end mark is seen, the rest of the array may hold nothing but end marks, each
        // with value -1.
        for (const ItemStat& s : item_table[id].stats) {
            if (s.code == ITEM_STAT_END) {
                EXPECT_EQ(s.value, -1) << id;
                ended = true;
            } else {
                EXPECT_FALSE(ended) << "pair after the end mark in item " << id;
                EXPECT_LT(s.code, 76) << id;
            }
        }
        ASSERT_NE(item_names[id], nullptr);
        EXPECT_GT(std::strlen(item_names[id]), 0u) << id;
    }
    EXPECT_STREQ(item_names[0], "\xbe\xf8\xc0\xbd");                   // "없음"
    EXPECT_STREQ(item_names[12], "\xc4\xda\xb8\xa3\xb9\xd9\xb3\xd7");  // "코르바네"
}

TEST(ItemTable, TellingRows) {
    // Class-change items carry code id - 100 and cost 1000, except 164.
    for (int id = 147; id <= 163; ++id) {
        // Id 147 must carry code 47 and id 163 code 63; the cast compares the code as an unsigned
        // byte.
        EXPECT_EQ(static_cast<uint8_t>(item_table[id].stats[0].code), id - 100) << id;
        EXPECT_EQ(int{item_table[id].price}, 1000) << id;
        EXPECT_EQ(item_table[id].byte_5, 100) << id;
    }
    EXPECT_EQ(int{item_table[164].price}, 550);
    EXPECT_EQ(item_table[167].stats[0].code, 72);
    EXPECT_EQ(item_table[5].element, 1);
    EXPECT_EQ(item_table[5].spell, 2);
    EXPECT_EQ(item_table[2].element, ITEM_ELEMENT_NONE);
    EXPECT_EQ(item_table[2].spell, ITEM_NO_SPELL);
    EXPECT_EQ(item_table[121].byte_5, 85);
    EXPECT_EQ(item_table[124].byte_5, 60);
    EXPECT_EQ(item_table[17].byte_6, 1);
    EXPECT_EQ(item_table[130].byte_6, 1);
    EXPECT_EQ(int{item_table[12].price}, 6500);
    // 20-26 +15 expands to seven pairs.
    for (int c = 20; c <= 26; ++c) EXPECT_EQ(ITEM_StatGet(12, static_cast<uint8_t>(c)), 15) << c;
}

TEST(ItemTable, StatAndAttackDefenceAccessors) {
    EXPECT_EQ(ITEM_StatGet(2, 0), 4);
    // The cast reads the low byte as signed, so a result of 255 also compares equal to -1.
    EXPECT_EQ(static_cast<int8_t>(ITEM_StatGet(2, 1)), -1);  // no such code
    EXPECT_EQ(static_cast<int8_t>(ITEM_StatGet(1, 0)), -4);
    EXPECT_EQ(ITEM_StatGet(13, 33), 0);  // a flag code is there with value 0
    EXPECT_EQ(static_cast<int8_t>(ITEM_StatGet(200, 0)), -1);
    EXPECT_EQ(ITEM_AtDfGet(1, 0), -4);
    EXPECT_EQ(ITEM_AtDfGet(1, 1), -2);
    EXPECT_EQ(ITEM_AtDfGet(72, 0), 10);
    EXPECT_EQ(ITEM_AtDfGet(72, 7), 10);
    EXPECT_EQ(ITEM_AtDfGet(137, 0), 0);
    // An unknown id gives 0 here, where ITEM_StatGet gives -1.
    EXPECT_EQ(ITEM_AtDfGet(250, 0), 0);
}

TEST(ItemTable, EquipTypeMasksAndAbilities) {
    EXPECT_EQ(equip_type_class_masks[2], 0u);
    EXPECT_EQ(equip_type_class_masks[20], 0u);
    EXPECT_EQ(equip_type_class_masks[8],
              (1u << 5 | 1u << 6 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 15));
    // Bits 0 to 24 and bit 26 are set; bit 25 is the gap.
    EXPECT_EQ(equip_type_class_masks[11], ((1u << 25) - 1) | 1u << 26);
    EXPECT_EQ(equip_type_class_masks[17], 0x1Eu | 0xFu << 22);
    EXPECT_EQ(equip_type_ability_bit[2], 0);
    EXPECT_EQ(equip_type_ability_bit[17], 5);
    EXPECT_EQ(equip_type_ability_bit[8], -1);
}

}  // namespace
