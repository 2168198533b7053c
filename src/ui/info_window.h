#pragma once
// The information window of the item, spell, skill and troop pages: a four-line window for items
// and troops whose first line names the entry, a one-line description in the message window for
// spells and skills.
#include <cstdint>

constexpr int INFO_LINE_COUNT = 4;
constexpr int INFO_LINE_SIZE = 40;
constexpr int INFO_SECOND_GROUP = 23;

enum : int { INFO_TYPE_ITEM = 1, INFO_TYPE_TROOP = 2, INFO_TYPE_SPELL = 3, INFO_TYPE_SKILL = 4 };

// The description table of the program overlay: big-endian u16 entries, description n at
// info_text_base + 2 x entry n (console memory; null until the loader sets them).
extern const uint8_t* info_text_offsets;
extern const uint8_t* info_text_base;
extern uint16_t item_info_state;  // 0 start, 1 opening, 2 waiting, 3 closing, 5 message
extern char item_info_lines[INFO_LINE_COUNT][INFO_LINE_SIZE];
extern char troop_info_lines[INFO_LINE_COUNT][INFO_LINE_SIZE];

void PREP_ItemInfoReset();
// 0 running, 1 done; called every frame until it returns 1.
int PREP_ItemInfo(int type, int index);
// The cp949 description of entry n, copied into out (size bytes at most, terminated); empty when
// the table is not set or the entry lies outside the work memory.
void info_description(int n, char* out, int size);
