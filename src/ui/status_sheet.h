#pragma once
// The status sheet: a unit's full figures on one full-screen window, filled from the unit
// attributes into the shared figure block, and its pop-up from the unit command menu.
#include <cstddef>
#include <cstdint>

#include "ui/window_boxes.h"

// The hero whose final status sheet is shown.
extern uint8_t status_sheet_hero;
// Arms the status pop-up: its next step fills the sheet.
void PARAM_SheetWinReq();

constexpr int STATUS_SHEET_ITEM_COUNT = 96;
// The item list of the commander status pages' first page: the pop-up's layout, the name at
// (2, 1).
extern WindowItem status_page_sheet_items[STATUS_SHEET_ITEM_COUNT];
// Fills a status sheet item list from the unit; live 1 shows the soldiers' present HP, live 0
// their count x 10.
void PARAM_SheetSet(uint8_t unit, WindowItem* items, int live);

// The pop-up's item list and its full-screen box.
extern WindowItem status_sheet_items[STATUS_SHEET_ITEM_COUNT];
extern WindowBox status_sheet_box;

// Steps of the status pop-up.
enum : uint8_t { SHEET_FILL, SHEET_OPEN, SHEET_WAIT, SHEET_CLOSE };
extern uint8_t sheet_win_step;
// One step a frame of the status pop-up for the unit: 0 while it runs, 1 on the frame it has
// closed.
int PARAM_SheetWinMain(uint8_t unit);

// Positions in a sheet item list (both lists share them); the rest of the list is end entries.
enum SheetItemIndex : int {
    SHEET_NAME,
    SHEET_CLASS,
    SHEET_LEVEL = 3,
    SHEET_HP = 5,
    SHEET_MAX_HP = 7,
    SHEET_MP = 9,
    SHEET_MAX_MP = 11,
    SHEET_AT = 13,
    SHEET_STRIKES = 14,
    SHEET_DF = 17,
    SHEET_MV = 19,
    SHEET_INT = 21,
    SHEET_EXP_LABEL = 22,
    SHEET_EXP = 23,
    SHEET_EXP_SLASH = 24,
    SHEET_NEXT_EXP = 25,
    SHEET_CATEGORY = 26,
    SHEET_FORMATION = 27,
    SHEET_STANCE = 28,
    SHEET_CHOICE_FIRST = 29,                         // seven class-change choices
    SHEET_EQUIPMENT_FIRST = SHEET_CHOICE_FIRST + 7,  // five slots
    SHEET_TROOP = SHEET_EQUIPMENT_FIRST + 5,
    SHEET_STATUS,
    SHEET_TROOP_HP_LABEL,
    SHEET_TROOP_HP,
    SHEET_TROOP_SLASH,
    SHEET_TROOP_MAX_HP,
    SHEET_TROOP_AT_LABEL,
    SHEET_TROOP_AT,
    SHEET_TROOP_DF_LABEL,
    SHEET_TROOP_DF,
    SHEET_RECV_LABEL,
    SHEET_RECV,
    SHEET_SPARE_FIRST,  // two empty text items nothing fills
    SHEET_ITEM_END = SHEET_SPARE_FIRST + 2,
};
static_assert(SHEET_ITEM_END < STATUS_SHEET_ITEM_COUNT);

// An item kind the window skips: a sheet hides an item by it and shows it again with the kind
// of its layout.
constexpr uint8_t WINDOW_ITEM_HIDDEN = 3;

// The status line of a unit: the names of its statuses, one blank apart, as many as fit in
// size - 1 bytes; true when any status is set (the line is then shown).
bool status_line_text(uint8_t unit, char* out, std::size_t size);
