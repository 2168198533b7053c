#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "combat/spell_table.h"
#include "map/unit_records.h"

namespace {

// Every row of the table: range, area, targets, MP, learning level, initiative, element, heal.
constexpr uint8_t rows[SPELL_COUNT][8] = {
    {12, 128, 0x83, 3, 2, 13, 0, 0},    {9, 12, 0x83, 7, 15, 8, 0, 0},
    {10, 128, 0x83, 3, 3, 13, 1, 0},    {8, 7, 0x83, 6, 15, 8, 1, 0},
    {14, 128, 0x83, 4, 4, 13, 4, 0},    {11, 9, 0x83, 7, 16, 8, 4, 0},
    {16, 128, 0x83, 4, 5, 13, 3, 0},    {13, 15, 0x83, 8, 17, 8, 3, 0},
    {0, 22, 0x83, 20, 50, 5, 2, 0},     {20, 7, 0x83, 16, 52, 5, 7, 0},
    {10, 9, 0x83, 6, 17, 12, 5, 0},     {0, 18, 0x83, 8, 5, 13, 5, 0},
    {10, 4, 0x83, 4, 15, 12, 6, 0},     {10, 4, 0x81, 1, 30, 12, 6, 0},
    {3, 129, 0x83, 12, 40, 6, 7, 0},    {10, 128, 0x83, 10, 45, 15, 6, 0},
    {13, 128, 0x83, 3, 10, 13, 6, 0},   {15, 128, 0x81, 8, 31, 12, 6, 0},
    {13, 128, 0x81, 4, 15, 17, 6, 0},   {10, 128, 0x83, 8, 23, 17, 6, 0},
    {14, 128, 0x82, 3, 15, 0, 7, 0},    {14, 128, 0x82, 6, 40, 0, 7, 0},
    {14, 128, 0x82, 3, 20, 0, 7, 0},    {14, 128, 0x82, 6, 37, 0, 7, 0},
    {10, 128, 0x82, 5, 22, 0, 7, 0},    {14, 128, 0x82, 5, 30, 0, 7, 0},
    {16, 5, 0x82, 3, 2, 0, 7, 1},       {16, 5, 0x82, 6, 20, 0, 7, 1},
    {16, 5, 0x82, 8, 35, 0, 7, 1},      {35, 128, 0x82, 5, 5, 0, 7, 1},
    {35, 128, 0x82, 8, 23, 0, 7, 1},    {35, 128, 0x82, 12, 42, 0, 7, 1},
    {40, 128, 0x82, 8, 15, 20, 7, 0},   {255, 255, 0xFF, 15, 60, 1, 7, 0},
    {255, 255, 0xFF, 12, 20, 10, 7, 0}, {255, 255, 0xFF, 15, 30, 9, 7, 0},
    {255, 255, 0xFF, 18, 35, 8, 7, 0},  {255, 255, 0xFF, 23, 40, 7, 7, 0},
    {255, 255, 0xFF, 25, 45, 6, 7, 0},  {255, 255, 0xFF, 28, 50, 6, 7, 0},
    {255, 255, 0xFF, 10, 20, 10, 7, 0}, {255, 255, 0xFF, 15, 30, 9, 7, 0},
    {255, 255, 0xFF, 20, 35, 8, 7, 0},  {255, 255, 0xFF, 23, 40, 7, 7, 0},
    {255, 255, 0xFF, 25, 45, 6, 7, 0},  {255, 255, 0xFF, 30, 50, 6, 7, 0},
    {255, 255, 0xFF, 25, 255, 6, 7, 0}, {255, 255, 0xFF, 30, 255, 6, 7, 0},
    {255, 255, 0xFF, 40, 255, 6, 7, 0}, {255, 255, 0xFF, 38, 255, 6, 7, 0},
    {255, 255, 0xFF, 45, 255, 6, 7, 0}, {255, 255, 0xFF, 45, 255, 6, 7, 0},
    {255, 255, 0xFF, 40, 255, 6, 7, 0}, {255, 255, 0xFF, 35, 255, 6, 7, 0},
    {255, 255, 0xFF, 30, 255, 6, 7, 0}, {0, 0, 0x83, 1, 1, 1, 4, 0},
    {40, 0, 0xFF, 8, 15, 20, 7, 0},     {255, 255, 0xFF, 0, 255, 0, 7, 0},
    {10, 0, 0x83, 0, 255, 0, 7, 0},
};

TEST(SpellTable, EveryRowHoldsItsValues) {
    for (int s = 0; s < SPELL_COUNT; ++s) {
        const SpellRecord& r = spell_table[s];
        // The order must match the columns of rows; swapping two fields would compare unrelated
        // values. The column number in a failure message is the index in this list.
        const uint8_t got[8] = {r.range,          r.area,       r.targets, r.mp_cost,
                                r.learning_level, r.initiative, r.element, r.heal};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(got[k], rows[s][k]) << "spell " << s << " column " << k;
    }
}

TEST(SpellTable, NamesAreCodePage949AndZeroPadded) {
    const struct {
        int spell;
        const char* name;
    } cases[] = {
        {0, "\xc8\xad\xc0\xcc\xbe\xee"},                           // fire
        {11, "\xc5\xcf \xbe\xf0\xb5\xa5\xb5\xe5"},                 // turn undead, with its blank
        {12, "HP\xb5\xe5\xb7\xb9\xc0\xce"},                        // HP drain
        {48, "\xb9\xec\xc6\xc4\xc0\xcc\xbe\xee\xb7\xce\xb5\xe5"},  // the longest name, 12 bytes
        {55, ""},
        {58, ""},
    };
    for (const auto& c : cases) {
        const SpellRecord& r = spell_table[c.spell];
        // strnlen keeps the read inside the field even if a name had no zero byte.
        EXPECT_EQ(std::string(r.name, strnlen(r.name, sizeof r.name)), c.name) << c.spell;
        // The longest name fills bytes 0 to 11, so byte 12 has to stay zero for the name to be
        // readable as a C string.
        EXPECT_EQ(r.name[12], 0) << c.spell;
    }
    for (int s = 0; s <= 54; ++s)
        EXPECT_NE(spell_table[s].name[0], 0) << "spell " << s << " has a name";
}

TEST(SpellTable, IdsPastTheTableMarkAndHitNothing) {
    // 59 is the first id after the last row, 63 the last id that the level test below still reads
    // a level for, and 64, 255 and -1 lie outside both.
    for (int s : {59, 63, 64, 255, -1}) {
        const SpellRecord& r = spell_record(s);
        EXPECT_EQ(r.range, 255) << s;
        EXPECT_EQ(r.area, 255) << s;
        // Here 255 and 0xFF are codes and not sizes: the summon row 34 holds the same three
        // values, and its range marks no cells at all.
        EXPECT_EQ(r.targets, 0xFF) << s;
        EXPECT_EQ(r.mp_cost, 0) << s;
    }
    // Comparing addresses proves that the last valid id gets the real row and not a copy or the
    // fallback, which catches a bound that is off by one.
    EXPECT_EQ(&spell_record(58), &spell_table[58]);
}

// Two levels share a byte: spell >> 1 picks the byte, an even id takes the low four bits and an
// odd id the high four, so a level runs from 0 to 15.
TEST(SpellTable, LevelNibbleByParity) {
    UnitRecord u{};
    u.spell_levels[0] = 0x3A;   // spell 0: 10, spell 1: 3
    u.spell_levels[31] = 0xF1;  // spell 62: 1, spell 63: 15
    EXPECT_EQ(spell_level_of(u, 0), 10);
    EXPECT_EQ(spell_level_of(u, 1), 3);
    EXPECT_EQ(spell_level_of(u, 62), 1);
    EXPECT_EQ(spell_level_of(u, 63), 15);
    // 64 >> 1 would be byte 32, one after the byte set for 62 and 63. Ids out of range read as
    // level 0 on either side.
    EXPECT_EQ(spell_level_of(u, 64), 0);
    EXPECT_EQ(spell_level_of(u, -1), 0);
}

}  // namespace
