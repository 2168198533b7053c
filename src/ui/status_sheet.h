#pragma once
// The status sheet and pop-up.
#include <cstdint>

// The hero whose final status sheet is shown.
extern uint8_t status_sheet_hero;
// Arms the status pop-up: its next step fills the sheet.
void PARAM_SheetWinReq();
// The status pop-up of a unit; 1 when it has closed.
int PARAM_SheetWinMain(uint8_t unit);  // placeholder: ui status sheet
