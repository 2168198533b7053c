#pragma once
// The commander status pages of the preparation: the status sheet, then the commander's troop
// types, spells, summons, abilities and magic resistances, one page at a time. The box and
// PREP_StatusPageSet are declared with the preparation, whose callers use them.
#include <cstdint>

constexpr int STATUS_PAGE_COUNT = 6;
constexpr int STATUS_SPELL_SLOTS = 34;
extern const char* const status_spell_texts[STATUS_SPELL_SLOTS];

enum : uint8_t { STATUS_FILL, STATUS_DRAW, STATUS_WAIT, STATUS_CLOSE };
struct StatusPageState {
    uint8_t page;  // 0..5
    uint8_t step;
};
extern StatusPageState status_page_state;

void PREP_StatusReset();
// One frame of the pages for selected_commander; 1 when they have closed.
int PREP_StatusMain();
