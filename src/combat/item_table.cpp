/*
 * Holds the fixed data of the items and the small lookups that read it. A row's position is its
 * item id, and item_names follows the same order, so both arrays must grow together. Two helpers
 * build the data: one packs a short list of code and value pairs into a record, the other turns
 * ranges of class categories into a bit mask. The type in a row leads on to the equip masks and
 * ability bits, while the first stat code of class items and runes leads to a class group.
 * Category, by contrast, comes from the id alone.
 */
#include "combat/item_table.h"

#include "platform/table_rows.h"

#include <initializer_list>
#include <utility>

namespace {

// Builds one table row from plain arguments, so that a row lists just the stat pairs it has. The
// caller must not pass more than ITEM_STAT_PAIRS pairs, because the copy does not check the count;
// the longest rows here, such as 13, 47 and 48, have eleven. Being constexpr, it lets the table be
// worked out at compile time. The order of the pairs is kept, and that matters for runes, whose
// class code is read from the first pair alone.
constexpr ItemRecord item(uint16_t price, uint8_t type, uint8_t element, uint8_t spell,
                          uint8_t byte_5, uint8_t byte_6,
                          std::initializer_list<std::pair<int, int>> stats) {
    // Value initialisation gives every member a defined start, which constant evaluation under
    // older language rules asks for. Zeros would not do as the final content of unused pairs,
    // though: code 0 is a real stat code in the rows below, so the padding loop has to overwrite
    // them.
    ItemRecord r{};
    r.price = price;
    r.type = type;
    r.element = element;
    r.spell = spell;
    r.byte_5 = byte_5;
    r.byte_6 = byte_6;
    // Counts the pairs written so far and is deliberately shared by both loops: the second carries
    // on where the first stopped. For item 10, with two pairs, the padding starts at index 2; for
    // item 0, with none, it starts at index 0.
    int n = 0;
    for (const auto& [code, value] : stats) {
        // The narrowing to a signed byte loses nothing for the rows below, whose codes run from 0
        // to 75 and whose values lie between -15 and 50. A new row must keep within -128 to 127
        // for values, and its codes must stay clear of the end mark. Lookups convert the code back
        // to an unsigned byte before comparing it.
        r.stats[n].code = static_cast<int8_t>(code);
        r.stats[n].value = static_cast<int8_t>(value);
        ++n;
    }
    // The end mark and the unused pairs after it are all 255.
    for (; n < ITEM_STAT_PAIRS; ++n) r.stats[n] = {ITEM_STAT_END, -1};
    // A row with fewer pairs than the array holds now ends in at least one end mark. A row that
    // used every pair would have none, so a reader must also stop at the end of the array, as the
    // range loops in this code do.
    return r;
}

// Bit c for every class category c of the list; a pair {a, b} with a < b stands for a..b.
constexpr uint32_t categories(std::initializer_list<std::pair<int, int>> runs) {
    // Starting from no bits, the runs are merged with OR, so overlapping or repeated runs do no
    // harm and their order is free. Both ends are included: {10, 12} sets bits 10, 11 and 12, and
    // {0, 0} sets bit 0 alone. A pair whose first number is larger adds nothing. Category numbers
    // must stay within 0 to 31, because the shift works on a 32-bit value; the highest one used
    // below is 26.
    uint32_t m = 0;
    for (const auto& [a, b] : runs)
        for (int c = a; c <= b; ++c) m |= 1u << c;
    // As a worked case, {1, 4} gives 0x1E and {22, 25} gives 0x03C00000, so the mask for type 17
    // is 0x03C0001E. ITEM_CanEquip shifts such a mask right by the unit's class category and looks
    // at the lowest bit.
    return m;
}

}  // namespace

// clang-format off
const ItemRecord item_table[ITEM_COUNT] = {
    item(0, 20, 7, 255, 0, 0, {}),  // 0
    item(1530, 1, 7, 255, 0, 0, {{0, -4}, {1, -2}, {15, -2}, {19, 2}}),  // 1
    item(122, 1, 7, 255, 0, 0, {{0, 4}}),  // 2
    item(180, 1, 7, 255, 0, 0, {{0, 5}}),  // 3
    item(250, 1, 7, 255, 0, 0, {{0, 6}}),  // 4
    item(310, 1, 1, 2, 0, 0, {{0, 6}}),  // 5
    item(310, 1, 4, 4, 0, 0, {{0, 6}}),  // 6
    item(400, 1, 7, 255, 0, 0, {{0, 7}}),  // 7
    item(410, 1, 7, 255, 0, 0, {{0, 6}, {40, 5}}),  // 8
    item(480, 1, 7, 255, 0, 0, {{0, 8}}),  // 9
    item(680, 1, 5, 255, 0, 0, {{0, 9}, {1, 1}}),  // 10
    item(4000, 1, 5, 255, 0, 0, {{0, 7}}),  // 11
    item(6500, 1, 5, 255, 0, 0, {{0, 11}, {1, 1}, {20, 15}, {21, 15}, {22, 15}, {23, 15}, {24, 15}, {25, 15}, {26, 15}}),  // 12
    item(6500, 1, 7, 255, 0, 0, {{0, 13}, {1, 1}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {33, 0}, {34, 0}}),  // 13
    item(40, 5, 7, 255, 0, 0, {{0, 4}}),  // 14
    item(225, 5, 7, 255, 0, 0, {{0, 7}, {2, -2}}),  // 15
    item(380, 5, 7, 255, 0, 0, {{0, 7}}),  // 16
    item(900, 5, 7, 255, 0, 1, {{0, 12}, {1, -4}, {2, -2}}),  // 17
    item(1150, 5, 7, 255, 0, 0, {{0, 10}, {2, -1}, {35, 0}}),  // 18
    item(4, 0, 7, 255, 0, 0, {{0, 1}}),  // 19
    item(16, 0, 7, 255, 0, 0, {{0, 1}, {1, 1}}),  // 20
    item(20, 0, 7, 255, 0, 0, {{0, 2}}),  // 21
    item(40, 0, 7, 255, 0, 0, {{0, 3}}),  // 22
    item(80, 0, 5, 255, 0, 0, {{0, 4}}),  // 23
    item(21, 3, 7, 255, 0, 0, {{0, 3}}),  // 24
    item(145, 3, 7, 255, 0, 0, {{0, 4}}),  // 25
    item(160, 3, 7, 255, 0, 0, {{0, 5}}),  // 26
    item(260, 3, 7, 255, 0, 0, {{0, 6}}),  // 27
    item(400, 3, 3, 6, 0, 0, {{0, 7}}),  // 28
    item(500, 3, 5, 255, 0, 0, {{0, 8}, {38, 0}}),  // 29
    item(640, 3, 7, 255, 0, 0, {{0, 9}}),  // 30
    item(1050, 3, 7, 255, 0, 0, {{0, 10}, {31, 0}}),  // 31
    item(23, 7, 7, 255, 0, 0, {{0, 3}}),  // 32
    item(95, 7, 7, 255, 0, 0, {{0, 4}}),  // 33
    item(160, 7, 7, 255, 0, 0, {{0, 5}}),  // 34
    item(6, 7, 7, 255, 0, 0, {{0, 2}}),  // 35
    item(280, 7, 7, 255, 0, 0, {{0, 6}}),  // 36
    item(400, 7, 7, 255, 0, 0, {{0, 7}}),  // 37
    item(650, 7, 4, 4, 0, 0, {{0, 8}}),  // 38
    item(8, 6, 7, 255, 0, 0, {{0, 1}, {27, 1}}),  // 39
    item(40, 6, 7, 255, 0, 0, {{27, 3}, {4, 5}}),  // 40
    item(100, 6, 7, 255, 0, 0, {{27, 3}, {4, 10}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}}),  // 41
    item(285, 6, 7, 255, 0, 0, {{0, 1}, {27, 4}, {4, 10}}),  // 42
    item(440, 6, 7, 255, 0, 0, {{0, 1}, {27, 5}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {4, 10}}),  // 43
    item(640, 6, 1, 2, 0, 0, {{0, 1}, {27, 5}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {4, 10}}),  // 44
    item(720, 6, 5, 26, 0, 0, {{0, 1}, {27, 5}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {4, 10}}),  // 45
    item(1050, 6, 7, 255, 0, 0, {{0, 3}, {27, 7}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {4, 5}}),  // 46
    item(2200, 6, 5, 10, 0, 0, {{0, 2}, {27, 6}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {4, 10}, {28, 1}}),  // 47
    item(2200, 6, 7, 13, 0, 0, {{0, 2}, {27, 6}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {4, 10}, {28, 1}}),  // 48
    item(55, 8, 7, 255, 0, 0, {{0, 1}}),  // 49
    item(80, 8, 7, 255, 0, 0, {{0, 2}}),  // 50
    item(145, 8, 7, 255, 0, 0, {{0, 3}}),  // 51
    item(165, 8, 7, 255, 0, 0, {{0, 4}}),  // 52
    item(220, 8, 7, 255, 0, 0, {{0, 4}, {4, 5}, {35, 0}}),  // 53
    item(320, 8, 7, 255, 0, 0, {{0, 5}, {36, 0}}),  // 54
    item(340, 8, 7, 255, 0, 0, {{0, 6}}),  // 55
    item(400, 8, 7, 255, 0, 0, {{0, 6}, {37, 0}}),  // 56
    item(265, 2, 7, 255, 0, 0, {{0, 6}}),  // 57
    item(480, 2, 7, 255, 0, 0, {{0, 7}}),  // 58
    item(740, 2, 7, 255, 0, 0, {{0, 9}, {31, 0}}),  // 59
    item(1100, 2, 7, 255, 0, 0, {{0, 10}, {32, 0}}),  // 60
    item(2000, 2, 7, 255, 0, 0, {{0, 11}, {39, 3}}),  // 61
    item(320, 4, 7, 255, 0, 0, {{0, 7}}),  // 62
    item(480, 4, 7, 255, 0, 0, {{0, 8}}),  // 63
    item(1700, 4, 6, 255, 0, 0, {{0, 6}, {33, 0}}),  // 64
    item(640, 4, 3, 255, 0, 0, {{0, 9}}),  // 65
    item(1000, 4, 0, 255, 0, 0, {{0, 10}}),  // 66
    item(1600, 4, 7, 255, 0, 0, {{0, 11}}),  // 67
    item(275, 9, 7, 255, 0, 0, {{1, 6}, {2, -2}}),  // 68
    item(310, 9, 7, 255, 0, 0, {{1, 6}, {2, -1}, {20, 4}, {21, 4}, {22, 4}, {23, 4}, {26, 8}}),  // 69
    item(340, 9, 7, 255, 0, 0, {{1, 7}, {2, -2}}),  // 70
    item(500, 9, 7, 255, 0, 0, {{1, 7}, {26, 8}}),  // 71
    item(8000, 9, 7, 255, 0, 0, {{0, 10}, {1, 10}}),  // 72
    item(145, 10, 7, 255, 0, 0, {{1, 4}, {2, -1}}),  // 73
    item(200, 10, 7, 255, 0, 0, {{1, 4}, {21, 12}, {22, 12}}),  // 74
    item(250, 10, 7, 255, 0, 0, {{1, 5}, {2, -1}}),  // 75
    item(280, 10, 7, 255, 0, 0, {{1, 5}, {20, 18}, {21, 6}}),  // 76
    item(300, 10, 7, 255, 0, 0, {{1, 6}, {2, -1}, {26, 4}}),  // 77
    item(350, 10, 7, 255, 0, 0, {{1, 6}}),  // 78
    item(33, 11, 7, 255, 0, 0, {{1, 2}}),  // 79
    item(65, 11, 7, 255, 0, 0, {{1, 3}}),  // 80
    item(80, 11, 7, 255, 0, 0, {{1, 4}}),  // 81
    item(8, 12, 7, 255, 0, 0, {{1, 1}}),  // 82
    item(16, 12, 7, 255, 0, 0, {{1, 1}, {20, 4}, {21, 4}, {22, 4}, {23, 4}, {24, 4}, {26, 4}}),  // 83
    item(4, 12, 7, 255, 0, 0, {{20, -10}, {25, 8}, {26, 8}}),  // 84
    item(80, 12, 7, 25, 0, 0, {{1, 1}, {20, 12}, {21, 12}, {22, 12}, {23, 12}, {24, 12}, {25, 12}, {26, 12}}),  // 85
    item(85, 12, 7, 255, 0, 0, {{1, 2}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {26, 8}}),  // 86
    item(150, 12, 7, 26, 0, 0, {{1, 2}, {20, 12}, {21, 12}, {22, 12}, {23, 12}, {24, 12}, {25, 12}, {26, 12}}),  // 87
    item(280, 12, 7, 16, 0, 0, {{1, 3}, {20, 15}, {21, 15}, {22, 15}, {23, 15}, {24, 15}, {25, -10}, {26, 15}}),  // 88
    item(280, 12, 7, 26, 0, 0, {{1, 3}, {20, 12}, {21, 12}, {22, 12}, {23, 12}, {24, 12}, {25, 12}, {26, 12}}),  // 89
    item(13, 13, 7, 255, 0, 0, {{1, 1}}),  // 90
    item(25, 13, 7, 255, 0, 0, {{1, 2}}),  // 91
    item(95, 13, 7, 20, 0, 0, {{1, 3}}),  // 92
    item(115, 13, 7, 22, 0, 0, {{1, 2}, {0, 1}}),  // 93
    item(115, 13, 7, 26, 0, 0, {{1, 2}, {3, 8}}),  // 94
    item(63, 14, 7, 255, 0, 0, {{1, 3}}),  // 95
    item(72, 14, 7, 255, 0, 0, {{1, 2}, {0, 2}}),  // 96
    item(80, 14, 7, 255, 0, 0, {{1, 3}, {20, 12}, {21, 4}}),  // 97
    item(100, 14, 7, 255, 0, 0, {{1, 3}, {20, 6}, {21, 6}, {22, 6}, {23, 6}, {24, 6}, {25, 6}, {26, 6}}),  // 98
    item(120, 14, 7, 20, 0, 0, {{1, 3}, {10, 5}}),  // 99
    item(3, 15, 7, 255, 0, 0, {{26, 6}}),  // 100
    item(8, 15, 7, 255, 0, 0, {{1, 1}}),  // 101
    item(40, 15, 7, 255, 0, 0, {{12, 5}, {20, 4}, {21, 4}, {22, 4}, {23, 4}, {24, 4}, {25, 4}, {26, 4}}),  // 102
    item(320, 15, 7, 255, 0, 0, {{15, 2}, {17, 2}}),  // 103
    item(225, 15, 7, 255, 0, 0, {{1, 1}, {12, 5}, {20, 6}, {21, 6}, {22, 6}, {23, 6}, {24, 6}, {26, 6}}),  // 104
    item(440, 15, 7, 255, 0, 0, {{1, 1}, {15, 2}, {17, 2}, {25, 12}, {26, 6}}),  // 105
    item(80, 15, 7, 255, 0, 0, {{1, 3}}),  // 106
    item(40, 16, 7, 255, 0, 0, {{1, 2}}),  // 107
    item(75, 16, 7, 255, 0, 0, {{1, 3}}),  // 108
    item(95, 16, 7, 255, 0, 0, {{1, 3}, {20, 4}, {21, 4}, {22, 4}, {23, 4}, {24, 4}, {26, 4}}),  // 109
    item(100, 16, 7, 255, 0, 0, {{1, 3}, {4, 5}, {3, 4}}),  // 110
    item(180, 17, 7, 255, 0, 0, {{11, 50}}),  // 111
    item(55, 17, 7, 255, 0, 0, {{4, 5}, {20, 15}, {21, 15}, {22, 15}, {23, 15}, {24, 15}}),  // 112
    item(220, 17, 7, 255, 0, 0, {{15, 5}, {17, 5}}),  // 113
    item(360, 17, 7, 255, 0, 0, {{15, 10}, {17, 5}}),  // 114
    item(420, 17, 7, 255, 0, 0, {{27, 2}, {28, 2}, {12, 10}, {15, 2}, {20, 6}, {21, 6}, {22, 6}, {23, 6}, {25, -15}, {26, 15}}),  // 115
    item(250, 17, 7, 255, 0, 0, {{1, 1}, {0, 3}, {20, 12}, {21, 12}, {22, 12}, {23, 12}, {24, 12}, {25, 12}, {26, 12}}),  // 116
    item(480, 17, 7, 255, 0, 0, {{15, 3}, {17, 5}, {20, 30}, {21, 30}, {22, 30}, {23, 30}, {24, 30}, {25, 30}, {26, 30}}),  // 117
    item(480, 17, 7, 255, 0, 0, {{15, 7}, {17, 3}, {20, 30}, {21, 30}, {22, 30}, {23, 30}, {24, 30}, {25, -10}, {26, 45}}),  // 118
    item(215, 17, 7, 255, 0, 0, {{11, 50}, {27, 1}, {20, 30}}),  // 119
    item(160, 17, 7, 255, 0, 0, {{4, 15}, {17, 8}, {25, 15}, {26, 15}}),  // 120
    item(25, 18, 7, 11, 85, 0, {{17, 2}}),  // 121
    item(80, 18, 7, 255, 0, 0, {{17, 2}, {29, 8}}),  // 122
    item(65, 18, 7, 25, 60, 0, {{20, 15}, {21, 15}, {22, 15}, {23, 15}, {24, 15}, {25, 15}, {26, 15}}),  // 123
    item(100, 18, 7, 21, 60, 0, {{17, 8}}),  // 124
    item(100, 18, 7, 23, 60, 0, {{15, 8}}),  // 125
    item(250, 18, 7, 255, 0, 0, {{14, 0}}),  // 126
    item(110, 18, 7, 255, 0, 0, {{10, 10}, {12, 10}, {4, 10}, {25, 22}, {26, 22}}),  // 127
    item(320, 18, 7, 255, 0, 0, {{15, 5}, {17, 5}, {20, 8}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}}),  // 128
    item(270, 18, 7, 255, 0, 0, {{6, 10}, {31, 0}}),  // 129
    item(320, 18, 7, 255, 0, 1, {{1, 3}}),  // 130
    item(165, 18, 7, 255, 0, 0, {{10, 30}}),  // 131
    item(450, 18, 7, 255, 0, 0, {{15, 8}, {17, 5}, {29, 8}}),  // 132
    item(310, 18, 7, 255, 0, 0, {{17, 5}, {32, 0}, {20, 12}, {21, 12}, {22, 12}, {23, 12}, {24, 12}, {25, 12}, {26, 12}}),  // 133
    item(7, 19, 7, 255, 0, 0, {{1, 1}}),  // 134
    item(24, 19, 7, 255, 0, 0, {{1, 2}}),  // 135
    item(200, 19, 7, 255, 0, 0, {{2, 4}}),  // 136
    item(10, 20, 7, 255, 100, 0, {{13, 20}}),  // 137
    item(4000, 20, 7, 255, 100, 0, {{45, -5}}),  // 138
    item(1000, 20, 7, 255, 100, 0, {{46, 1}}),  // 139
    item(800, 20, 7, 255, 100, 0, {{30, 1}}),  // 140
    item(750, 20, 7, 255, 100, 0, {{16, 1}}),  // 141
    item(750, 20, 7, 255, 100, 0, {{18, 1}}),  // 142
    item(580, 20, 7, 255, 100, 0, {{5, 1}}),  // 143
    item(580, 20, 7, 255, 100, 0, {{7, 1}}),  // 144
    item(580, 20, 7, 255, 100, 0, {{8, 1}}),  // 145
    item(580, 20, 7, 255, 100, 0, {{9, 1}}),  // 146
    item(1000, 20, 7, 255, 100, 0, {{47, 0}}),  // 147
    item(1000, 20, 7, 255, 100, 0, {{48, 0}}),  // 148
    item(1000, 20, 7, 255, 100, 0, {{49, 0}}),  // 149
    item(1000, 20, 7, 255, 100, 0, {{50, 0}}),  // 150
    item(1000, 20, 7, 255, 100, 0, {{51, 0}}),  // 151
    item(1000, 20, 7, 255, 100, 0, {{52, 0}}),  // 152
    item(1000, 20, 7, 255, 100, 0, {{53, 0}}),  // 153
    item(1000, 20, 7, 255, 100, 0, {{54, 0}}),  // 154
    item(1000, 20, 7, 255, 100, 0, {{55, 0}}),  // 155
    item(1000, 20, 7, 255, 100, 0, {{56, 0}}),  // 156
    item(1000, 20, 7, 255, 100, 0, {{57, 0}}),  // 157
    item(1000, 20, 7, 255, 100, 0, {{58, 0}}),  // 158
    item(1000, 20, 7, 255, 100, 0, {{59, 0}}),  // 159
    item(1000, 20, 7, 255, 100, 0, {{60, 0}}),  // 160
    item(1000, 20, 7, 255, 100, 0, {{61, 0}}),  // 161
    item(1000, 20, 7, 255, 100, 0, {{62, 0}}),  // 162
    item(1000, 20, 7, 255, 100, 0, {{63, 0}}),  // 163
    item(550, 20, 7, 255, 100, 0, {{64, 0}}),  // 164
    item(1000, 20, 7, 255, 100, 0, {{65, 0}}),  // 165
    item(1000, 20, 7, 255, 100, 0, {{66, 0}}),  // 166
    item(1000, 20, 7, 255, 100, 0, {{72, 0}}),  // 167
    item(1000, 20, 7, 255, 100, 0, {{69, 0}}),  // 168
    item(1000, 20, 7, 255, 100, 0, {{70, 0}}),  // 169
    item(1000, 20, 7, 255, 100, 0, {{68, 0}}),  // 170
    item(1000, 20, 7, 255, 100, 0, {{71, 0}}),  // 171
    item(1000, 20, 7, 255, 100, 0, {{67, 0}}),  // 172
    item(1000, 20, 7, 255, 100, 0, {{73, 0}}),  // 173
    item(1000, 20, 7, 255, 100, 0, {{74, 0}}),  // 174
    item(1000, 20, 7, 255, 100, 0, {{75, 0}}),  // 175
};
// clang-format on

const char* const item_names[ITEM_COUNT] = {
    "\xbe\xf8\xc0\xbd",                                            // 0
    "\xb8\xde\xbb\xe7\xc0\xcc\xbe\xf0\xbc\xd2\xb5\xe5",            // 1
    "\xb7\xd5\xbc\xd2\xb5\xe5",                                    // 2
    "\xb1\xd7\xb7\xb9\xc0\xcc\xc6\xae\xbc\xd2\xb5\xe5",            // 3
    "\xb9\xcc\xbd\xba\xb8\xb1\xbc\xd2\xb5\xe5",                    // 4
    "\xbe\xc6\xc0\xcc\xbd\xba\xba\xed\xb7\xb9\xc0\xcc\xb5\xe5",    // 5
    "\xb3\xfa\xbd\xc5\xb0\xcb",                                    // 6
    "\xc7\xaa\xb7\xe9\xc4\xaa",                                    // 7
    "\xb1\xd7\xb7\xa5",                                            // 8
    "\xc4\xed\xbb\xe7\xb3\xaa\xc5\xb0\xc0\xc7 \xb0\xcb",           // 9
    "\xbf\xa2\xbd\xba\xc4\xae\xb8\xae\xb9\xf6",                    // 10
    "\xc6\xc4\xbb\xe7\xc0\xc7 \xb0\xcb",                           // 11
    "\xc4\xda\xb8\xa3\xb9\xd9\xb3\xd7",                            // 12
    "\xbe\xcb\xc7\xcf\xc0\xda\xb5\xe5",                            // 13
    "\xbc\xd5\xb5\xb5\xb3\xa2",                                    // 14
    "\xba\xa3\xc6\xb2\xbe\xd7\xbd\xba",                            // 15
    "\xb9\xcc\xbd\xba\xb8\xb1\xbe\xd7\xbd\xba",                    // 16
    "\xb5\xa5\xba\xf4\xbe\xd7\xbd\xba",                            // 17
    "\xb7\xe9\xbe\xd7\xbd\xba",                                    // 18
    "\xb3\xaa\xc0\xcc\xc7\xc1",                                    // 19
    "\xb8\xb6\xc0\xce\xb0\xed\xbd\xb4",                            // 20
    "\xb1\xd7\xb6\xf3\xb5\xf0\xbf\xec\xbd\xba",                    // 21
    "\xc5\xa9\xb8\xae\xbd\xba",                                    // 22
    "\xb0\xed\xb9\xab",                                            // 23
    "\xc1\xd7\xc3\xa2",                                            // 24
    "\xc3\xb6\xc3\xa2",                                            // 25
    "\xc6\xae\xb6\xf3\xc0\xcc\xb4\xf8\xc6\xae",                    // 26
    "\xc6\xc8\xc6\xbc\xc1\xaf",                                    // 27
    "\xb9\xd9\xb6\xf7\xc0\xbb \xb0\xa1\xb8\xa3\xb4\xc2 \xc3\xa2",  // 28
    "\xba\xa5\xc4\xc9\xc0\xcc\xb1\xd7\xb7\xb9\xc0\xcc\xc7\xc1",    // 29
    "\xb0\xd4\xc0\xcc\xb7\xce\xb1\xd7",                            // 30
    "\xb0\xd5\xb1\xd7\xb4\xd2",                                    // 31
    "\xb0\xef\xba\xc0",                                            // 32
    "\xc7\xc1\xb7\xb9\xc0\xcf",                                    // 33
    "\xb8\xf0\xb4\xd7\xbd\xba\xc5\xb8",                            // 34
    "\xc3\xb6\xbe\xc6\xb7\xc9",                                    // 35
    "\xb9\xcc\xbd\xba\xb8\xb1\xc7\xdc\xb8\xd3",                    // 36
    "\xb4\xd9\xb1\xd7\xc0\xda\xc0\xc7 \xb0\xef\xba\xc0",           // 37
    "\xb9\xa6\xb7\xe7\xb4\xd2",                                    // 38
    "\xb3\xfa\xbc\xdb\xb3\xaa\xb9\xab \xc1\xf6\xc6\xce\xc0\xcc",   // 39
    "\xbd\xba\xc5\xc7",                                            // 40
    "\xbf\xcf\xb5\xe5",                                            // 41
    "\xc5\xa9\xb8\xae\xbd\xba\xc5\xbb\xb7\xce\xb5\xe5",            // 42
    "\xc0\xa7\xc1\xae\xb5\xe5\xb7\xce\xb5\xe5",                    // 43
    "\xbe\xf3\xc0\xbd \xc1\xf6\xc6\xce\xc0\xcc",                   // 44
    "\xbb\xfd\xb8\xed\xc0\xc7 \xc1\xf6\xc6\xce\xc0\xcc",           // 45
    "\xbf\xeb\xbf\xd5\xc0\xc7 \xc1\xf6\xc6\xce\xc0\xcc",           // 46
    "\xc8\xa6\xb8\xae\xb7\xce\xb5\xe5",                            // 47
    "\xb4\xd9\xc5\xa9\xb7\xce\xb5\xe5",                            // 48
    "\xc6\xae\xb8\xae\xba\xb8\xbf\xec",                            // 49
    "\xbc\xf4\xba\xb8\xbf\xec",                                    // 50
    "\xb7\xd5\xba\xb8\xbf\xec",                                    // 51
    "\xc5\xa9\xb7\xce\xbd\xba\xba\xb8\xbf\xec",                    // 52
    "\xbf\xa4\xba\xec\xba\xb8\xbf\xec",                            // 53
    "\xb8\xf0\xb5\xb5\xb7\xe7\xb9\xcc\xc0\xc7 \xba\xb8\xbf\xec",   // 54
    "\xc7\xcf\xb5\xf9",                                            // 55
    "\xbe\xcb\xc5\xd7\xb9\xcc\xbd\xba\xc0\xc7 \xba\xb8\xbf\xec",   // 56
    "\xbd\xca\xc0\xb0\xbe\xdf",                                    // 57
    "\xb1\xb9\xc0\xcf\xb9\xae\xc0\xda",                            // 58
    "\xc8\xa3\xc3\xb6",                                            // 59
    "\xc1\xa4\xc1\xbe",                                            // 60
    "\xc3\xcc\xc1\xa4",                                            // 61
    "\xc3\xa2",                                                    // 62
    "\xb9\xcc\xbd\xba\xb8\xb1\xc3\xa2",                            // 63
    "\xba\xea\xb7\xb9\xc6\xbe\xc3\xa2",                            // 64
    "\xbf\xeb\xb1\xe2\xbb\xe7\xc0\xc7 \xc3\xa2",                   // 65
    "\xc7\xc1\xb7\xb9\xc0\xd3\xc3\xa2",                            // 66
    "\xbd\xba\xc7\xc1\xc5\xb8\xba\xea",                            // 67
    "\xc7\xc1\xb7\xb9\xc0\xcc\xc6\xae\xbe\xcf",                    // 68
    "\xbd\xc7\xb9\xf6\xbe\xcf",                                    // 69
    "\xb3\xaa\xc0\xcc\xc6\xae\xc7\xc1\xb7\xb9\xc0\xcc\xc6\xae",    // 70
    "\xbf\xc0\xb6\xf3\xc7\xc1\xb7\xb9\xc0\xcc\xc6\xae",            // 71
    "\xbe\xc6\xc0\xfd\xc6\xae\xbd\xb4\xc6\xae",                    // 72
    "\xc3\xbc\xc0\xce\xb8\xde\xc0\xcf",                            // 73
    "\xb4\xeb\xc1\xf6\xc0\xc7 \xb0\xa9\xbf\xca",                   // 74
    "\xc7\xc1\xb7\xb9\xbd\xba\xc6\xae\xb8\xde\xc0\xcf",            // 75
    "\xb5\xe5\xb7\xa1\xb0\xef\xbd\xba\xc4\xc9\xc0\xcf",            // 76
    "\xb9\xab\xbb\xe7\xc0\xc7 \xb0\xa9\xbf\xca",                   // 77
    "\xbe\xc6\xb3\xd7\xbe\xc6\xbd\xba\xc0\xc7 \xb0\xa9\xbf\xca",   // 78
    "\xb0\xa1\xc1\xd7 \xb0\xa9\xbf\xca",                           // 79
    "\xc7\xd8\xb5\xe5\xb7\xb9\xc1\xae",                            // 80
    "\xc8\xe6\xc0\xc7\xbc\xd3",                                    // 81
    "\xc3\xb5\xbf\xca",                                            // 82
    "\xb7\xce\xba\xea",                                            // 83
    "\xbf\xcd\xbc\xbc\xb8\xb0",                                    // 84
    "\xb8\xc5\xc1\xf6\xc4\xc3\xba\xf1\xc5\xb0\xb4\xcf",            // 85
    "\xb9\xcc\xb6\xf3\xc1\xea\xb7\xce\xc7\xc1",                    // 86
    "\xc3\xb5\xb3\xe0\xc0\xc7 \xbf\xca",                           // 87
    "\xbe\xcf\xc8\xe6 \xb9\xfd\xc0\xc7",                           // 88
    "\xbf\xa9\xbd\xc5\xc0\xc7 \xb5\xe5\xb7\xb9\xbd\xba",           // 89
    "\xbd\xba\xb8\xf4\xbd\xc7\xb5\xe5",                            // 90
    "\xb9\xd9\xc5\xac\xb7\xaf",                                    // 91
    "\xbc\xf6\xc8\xa3\xc0\xc7 \xc6\xc8\xc2\xee",                   // 92
    "\xc8\xfb\xc0\xc7 \xc6\xc8\xc2\xee",                           // 93
    "\xb1\xe2\xc0\xfb\xc0\xc7 \xc6\xc8\xc2\xee",                   // 94
    "\xb6\xf3\xc1\xf6\xbd\xc7\xb5\xe5",                            // 95
    "\xb9\xd9\xc5\xb8",                                            // 96
    "\xb5\xe5\xb7\xa1\xb0\xef\xbd\xc7\xb5\xe5",                    // 97
    "\xb8\xc5\xc1\xf7\xbd\xc7\xb5\xe5",                            // 98
    "\xbe\xc6\xc5\xb3\xb7\xb9\xbd\xba\xc0\xc7 \xb9\xe6\xc6\xd0",   // 99
    "\xc7\xec\xbe\xee\xb9\xea\xb5\xe5",                            // 100
    "\xb0\xa1\xc1\xd7\xb8\xf0\xc0\xda",                            // 101
    "\xc6\xbc\xbe\xc6\xb6\xf3",                                    // 102
    "\xc5\xa9\xb6\xf3\xbf\xee",                                    // 103
    "\xbb\xe7\xc5\xa9\xb7\xb9\xc6\xae",                            // 104
    "\xb6\xf3\xc0\xcc\xc6\xae\xba\xa7",                            // 105
    "\xb4\xd1\xc0\xda\xb5\xce\xb0\xc7",                            // 106
    "\xbb\xe7\xb7\xb9\xc6\xae",                                    // 107
    "\xbe\xc6\xb8\xde\xc6\xae",                                    // 108
    "\xb9\xcc\xbd\xba\xb8\xb1\xc7\xef\xb8\xb6",                    // 109
    "\xbf\xa1\xb1\xe6\xc0\xc7 \xc5\xf5\xb1\xb8",                   // 110
    "\xbf\xc0\xba\xea",                                            // 111
    "\xb8\xc5\xc1\xf7\xbd\xe1\xc5\xac",                            // 112
    "\xc5\xb8\xb8\xae\xbd\xba\xb8\xd5",                            // 113
    "\xb0\xbc\xb6\xf6\xc0\xc7 \xc8\xa3\xb8\xa5",                   // 114
    "\xba\xd2\xbb\xe7\xbf\xd5\xc0\xc7 \xc1\xf5\xb8\xed",           // 115
    "\xb1\xd7\xb7\xb9\xc0\xcc\xc7\xc1\xb4\xd2",                    // 116
    "\xc3\xb5\xbb\xe7\xc0\xc7 \xb3\xaf\xb0\xb3",                   // 117
    "\xc7\xc7\xc0\xc7 \xb8\xcd\xbe\xe0",                           // 118
    "\xba\xd2\xc0\xc7 \xbf\xc0\xba\xea",                           // 119
    "\xbc\xba\xbf\xd5\xc0\xc7 \xba\xce\xc0\xfb",                   // 120
    "\xc5\xa9\xb7\xce\xbd\xba",                                    // 121
    "\xb3\xd7\xc5\xa9\xb7\xb9\xbd\xba",                            // 122
    "\xbe\xc6\xb9\xc4\xb7\xbf",                                    // 123
    "\xc7\xc1\xb7\xce\xc5\xd8\xc6\xae\xb8\xb5",                    // 124
    "\xc6\xc4\xbf\xf6\xb8\xb5",                                    // 125
    "\xbd\xba\xc5\xb8\xc7\xc7\xbe\xee\xbd\xba",                    // 126
    "\xbf\xa3\xc1\xa9\xb8\xb5",                                    // 127
    "\xc1\xa4\xb7\xc9\xbc\xae\xc0\xc7 \xb9\xdd\xc1\xf6",           // 128
    "\xb8\xde\xb1\xe4\xb1\xb5\xc1\xee",                            // 129
    "\xb5\xe5\xb6\xf3\xbf\xec\xc7\xc1\xb4\xd2",                    // 130
    "\xb6\xf3\xbf\xec\xb8\xb0\xc0\xc7 \xb9\xdd\xc1\xf6",           // 131
    "\xc6\xd0\xbf\xd5\xc0\xc7 \xb8\xf1\xb0\xc9\xc0\xcc",           // 132
    "\xc5\xa9\xb8\xae\xbd\xba\xc5\xbb\xbe\xde\xc5\xa9",            // 133
    "\xb7\xb9\xb1\xd7\xb0\xa1\xc5\xcd",                            // 134
    "\xb1\xd7\xb8\xae\xba\xea",                                    // 135
    "\xbd\xba\xc7\xc7\xb5\xe5 \xbe\xf7",                           // 136
    "\xb8\xb6\xb7\xc2\xc3\xca",                                    // 137
    "\xb7\xe9\xbd\xba\xc5\xe6",                                    // 138
    "\xb3\xd8\xc5\xbb",                                            // 139
    "\xbe\xcf\xba\xea\xb7\xce\xbd\xc3\xbe\xc6",                    // 140
    "\xb9\xab\xbf\xeb\xc0\xc7 \xbe\xbe\xbe\xd1",                   // 141
    "\xb1\xe2\xb7\xc2\xc0\xc7 \xc0\xd9",                           // 142
    "\xc1\xf6\xc7\xfd\xc0\xc7 \xbf\xad\xb8\xc5",                   // 143
    "\xc8\xfb\xc0\xc7 \xbf\xad\xb8\xc5",                           // 144
    "\xc3\xbc\xb7\xc2\xc0\xc7 \xbf\xad\xb8\xc5",                   // 145
    "\xb9\xe6\xbe\xee\xc0\xc7 \xbf\xad\xb8\xc5",                   // 146
    "\xbf\xeb\xbb\xe7\xc0\xc7 \xba\xf1\xbc\xae",                   // 147
    "\xb1\xe2\xbb\xe7\xc0\xc7 \xb9\xae\xc0\xe5",                   // 148
    "\xc5\xc2\xb0\xed\xc0\xc7 \xb8\xbb",                           // 149
    "\xbd\xba\xc4\xab\xbb\xe7\xc7\xcf\xc0\xc7 \xb1\xdb",           // 150
    "\xc3\xb5\xb0\xf8\xc0\xc7 \xb3\xaf\xb0\xb3",                   // 151
    "\xba\xf1\xc0\xfc\xbc\xad",                                    // 152
    "\xc1\xd7\xc0\xba\xc0\xda\xc0\xc7 \xbd\xc9\xc0\xe5",           // 153
    "\xb8\xb6\xb0\xe8\xc0\xc7 \xb9\xb0",                           // 154
    "\xc1\xd7\xc0\xba\xc0\xda\xc0\xc7 \xc7\xc7",                   // 155
    "\xb8\xb6\xbf\xeb\xbc\xae",                                    // 156
    "\xb9\xe9\xb8\xb6\xbc\xfa\xc0\xc7 \xb1\xdb",                   // 157
    "\xc8\xa6\xb8\xae\xbd\xc9\xb9\xfa",                            // 158
    "\xc8\xe6\xb8\xb6\xbc\xfa\xc0\xc7 \xb1\xdb",                   // 159
    "\xb8\xc5\xc1\xf7\xbd\xc9\xb9\xfa",                            // 160
    "\xbe\xc6\xc6\xfa\xb7\xd0\xc0\xc7 \xc8\xad\xbb\xec",           // 161
    "\xbf\xee\xb8\xed\xc0\xc7 \xc8\xad\xbb\xec",                   // 162
    "\xc0\xce\xbe\xee\xc0\xc7 \xb4\xab\xb9\xb0",                   // 163
    "\xbd\xc5\xb5\xe9\xc0\xc7 \xc3\xe0\xba\xb9",                   // 164
    "\xb6\xa5\xc0\xc7 \xb7\xe9",                                   // 165
    "\xb9\xd9\xb6\xf7\xc0\xc7 \xb7\xe9",                           // 166
    "\xba\xfb\xc0\xc7 \xb7\xe9",                                   // 167
    "\xc3\xb5\xb0\xf8\xc0\xc7 \xb7\xe9",                           // 168
    "\xb9\xb0\xc0\xc7 \xb7\xe9",                                   // 169
    "\xb9\xf8\xb0\xb3\xc0\xc7 \xb7\xe9",                           // 170
    "\xbd\xa3\xc0\xc7 \xb7\xe9",                                   // 171
    "\xba\xd2\xc0\xc7 \xb7\xe9",                                   // 172
    "\xb0\xed\xbd\xba\xc6\xae\xc0\xc7 \xb7\xe9",                   // 173
    "\xb5\xe5\xb7\xa1\xb0\xef \xb7\xe9",                           // 174
    "\xb5\xa5\xb8\xf3 \xb7\xe9",                                   // 175
};

// Indexed by the type field of an item row; bit c lets class category c wear that type. Item 49
// has type 8, so a unit of category 5 passes through the run {5, 9}, while one of category 10
// fails. A zero mask admits no class, which leaves type 2 to heroes with the matching ability and
// keeps type 20 from being worn at all. Category 25 appears in just two rows, 6 and 17, because
// the wide runs stop at 24 and resume at 26. Nothing above 26 is set, so higher categories depend
// on abilities.
const uint32_t equip_type_class_masks[ITEM_TYPE_COUNT] = {
    categories({{0, 0}, {10, 12}, {21, 24}, {26, 26}}),                      // 0 daggers
    categories({{0, 0}, {10, 14}, {16, 19}, {21, 21}, {24, 24}, {26, 26}}),  // 1 swords
    0,                                                                       // 2 katanas
    categories({{0, 0}, {10, 14}, {16, 21}, {24, 24}, {26, 26}}),            // 3 spears
    categories({{10, 14}, {16, 19}}),                                        // 4 lances
    categories({{0, 0}, {10, 14}, {16, 19}, {24, 24}, {26, 26}}),            // 5 axes
    categories({{0, 4}, {10, 12}, {21, 26}}),                                // 6 staves
    categories({{0, 4}, {10, 14}, {16, 19}, {24, 24}, {26, 26}}),            // 7 maces
    categories({{5, 9}, {15, 15}}),                                          // 8 bows
    categories({{0, 0}, {13, 14}, {16, 16}, {20, 20}, {24, 24}}),            // 9 plate
    categories({{0, 4}, {9, 9}, {13, 20}, {24, 24}, {26, 26}}),              // 10 mail
    categories({{0, 24}, {26, 26}}),                                         // 11 leather
    categories({{0, 24}, {26, 26}}),                                         // 12 cloth
    categories({{0, 4}, {10, 14}, {16, 21}, {24, 24}, {26, 26}}),            // 13 small shields
    categories({{0, 0}, {13, 14}, {16, 20}, {24, 24}, {26, 26}}),            // 14 large shields
    categories({{0, 24}, {26, 26}}),                                         // 15 hats
    categories({{0, 0}, {13, 14}, {16, 20}, {24, 24}, {26, 26}}),            // 16 helms
    categories({{1, 4}, {22, 25}}),                                          // 17 magic tools
    categories({{0, 24}, {26, 26}}),                                         // 18 rings
    categories({{0, 9}, {15, 15}, {17, 24}, {26, 26}}),                      // 19 boots
    0,                                                                       // 20 usable
};

// Second way to be allowed a type: the number of the bit in the hero's abilities that grants it,
// or -1 where no ability helps. ITEM_CanEquip accepts the type when either this bit or the class
// mask agrees, then applies its limits for particular items. One bit may cover two types: bit 1
// serves types 0 and 1, bit 2 serves 3 and 4, bit 3 serves 9 and 10, and bit 4 serves 13 and 14.
// The -1 must be tested before the shift, since a negative shift count is undefined. Keep the
// entries in the same order as the masks above.
const int8_t equip_type_ability_bit[ITEM_TYPE_COUNT] = {
    1, 1, 0, 2, 2, -1, -1, -1, -1, 3, 3, -1, -1, 4, 4, -1, -1, 5, -1, -1, -1,
};

// Class group reached by each class item, indexed by the distance of its stat code from
// ISTAT_CLASS_ITEM_FIRST. Items 147 to 163 carry the codes 47 to 63 in step with their ids, one
// for each of the 17 entries. With the run starting at code 47, item 150 has code 50, index 3 and
// so group 20. ITEM_UseCheck passes that group to ITEM_ClassUpCheck, which looks for it in the
// hero's class path. A further class item needs a new code, a new entry here and a wider id range
// in ITEM_UseCheck.
const uint8_t class_item_groups[17] = {0,  13, 14, 20, 17, 21, 16, 24, 25,
                                       28, 1,  4,  23, 22, 6,  15, 10};
// The same idea for runes, indexed from ISTAT_RUNE_FIRST, but here the codes do not follow the
// item ids, so the group must be found through the stat code and not through the id. Item 167
// carries code 72: with the run starting at 65 that is index 7, group 4. Item 172 carries code 67,
// which gives index 2 and group 22. Items 173 to 175 take the last three entries, 25, 28 and 24.
// Each group here also occurs in class_item_groups, so one group can be the target of both kinds
// of item.
const uint8_t rune_class_groups[11] = {0, 13, 22, 20, 17, 10, 6, 4, 25, 28, 24};

// The common door to the rows: the lookups below and the rules in the item store read the table
// through it instead of indexing it themselves. A byte can hold ids up to 255, well past the last
// row, 175, and the store uses 255 for a free entry, so the choice of row for such ids is left to
// plat::row_or_first. The result refers to the constant table itself, so it stays valid for the
// whole run and nothing is copied.
const ItemRecord& item_record(uint8_t item) { return plat::row_or_first(item_table, item); }

// The type is finer than the category: ids 1 to 67 share one category but spread over the types 0
// to 8. It serves as the index into the two equip arrays, and ITEM_CanEquip compares it with
// ITEM_TYPE_COUNT before using it that way.
uint8_t ITEM_TypeGet(uint8_t item) { return item_record(item).type; }

// Sorts an item by its id alone, without reading its row, so the table must keep its items in
// these blocks. The limits match the types stored there: 68 to 89 hold types 9 to 12, 90 to 99
// hold 13 and 14, 100 to 110 hold 15 and 16, 111 to 136 hold 17 to 19, and everything from 137 on
// has type 20. Inserting a row in the middle would shift these limits, as well as the item numbers
// spelled out in the store's rules.
uint8_t ITEM_Category(uint8_t item) {
    // Item 0 is the empty slot, and ids past the table include the 255 of a free store entry. Both
    // must be turned away first, because the chain below would call 0 a weapon and 255 a usable
    // item.
    if (item == 0 || item >= ITEM_COUNT) return ITEM_CAT_NONE;
    // Each test relies on the ones before it having failed, so the limits must stay in rising
    // order. Id 99 fails at 67 and 89 and stops at 99 as a shield; id 100 goes one step further
    // and is a helmet.
    if (item <= 67) return ITEM_CAT_WEAPON;
    if (item <= 89) return ITEM_CAT_ARMOUR;
    if (item <= 99) return ITEM_CAT_SHIELD;
    if (item <= 110) return ITEM_CAT_HELMET;
    if (item <= 136) return ITEM_CAT_ACCESSORY;
    // What remains is 137 up to the last row. Stores use this answer to send an item to
    // ITEM_UseCheck rather than to the test for a spell in its row.
    return ITEM_CAT_USABLE;
}

// Returns the value of the first pair with the given code as a raw byte, so negative values come
// back in their unsigned form: code 45 of item 138 holds -5 and yields 251. A caller that wants
// the sign has to convert the result to a signed byte. The loop does not stop at the end mark,
// which makes no difference to the result: padding pairs carry code 255, which no real pair in the
// table uses, and their value is 255 as well.
uint8_t ITEM_StatGet(uint8_t item, uint8_t code) {
    for (const ItemStat& s : item_record(item).stats)
        if (static_cast<uint8_t>(s.code) == code) return static_cast<uint8_t>(s.value);
    // A missing code gives 255 and not 0, because 0 is a stored value in its own right: item 18
    // has code 35 with value 0, where the presence of the code is what counts.
    return 255;
}

// Gives what one item adds to attack or defence, with its sign, so that a penalty lowers the
// total: a stored -4, as in item 17, comes back as -4 and not as 252. That is the difference from
// ITEM_StatGet, whose result is a plain byte. ITEM_UnitStatTotal calls this once for each of the
// five slots and adds the results to the unit's own value, putting the candidate item in place of
// the worn one when a menu compares the two.
int ITEM_AtDfGet(uint8_t item, int which) {
    // Zero selects attack and any other number selects defence, the same reading of the argument
    // that ITEM_UnitStatTotal uses when it picks the unit's own value.
    const uint8_t code = which == 0 ? ISTAT_ATTACK : ISTAT_DEFENCE;
    for (const ItemStat& s : item_record(item).stats) {
        // The first end mark closes the list, since only padding follows it. Item 2 has a single
        // pair, so a search for a code it lacks ends at the second pair instead of walking through
        // the rest.
        if (s.code == ITEM_STAT_END) break;
        // The stored code is signed while the wanted one is an unsigned byte, so it is converted
        // before the comparison. The value is returned without such a conversion, which is what
        // keeps its sign.
        if (static_cast<uint8_t>(s.code) == code) return s.value;
    }
    // An item without the stat adds nothing, so 0 fits straight into the sum and the caller needs
    // no special case. Item 0, whose row has no pairs, ends here too, and an empty slot therefore
    // leaves the total unchanged.
    return 0;
}
