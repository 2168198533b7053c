#pragma once
// The status sheet and pop-up.
#include <cstdint>

// The hero whose final status sheet is shown.
extern uint8_t status_sheet_hero;
// Arms the status pop-up: its next step fills the sheet.
void PARAM_SheetWinReq();

struct WindowItem;
constexpr int STATUS_SHEET_ITEM_COUNT = 96;
// The item list of the commander status pages' first page: the pop-up's layout, the name at
// (2, 1).
extern WindowItem status_page_sheet_items[STATUS_SHEET_ITEM_COUNT];
// Fills a status sheet item list from the unit; live 1 shows the soldiers' present HP, live 0
// their count x 10.
void PARAM_SheetSet(uint8_t unit, WindowItem* items, int live);
