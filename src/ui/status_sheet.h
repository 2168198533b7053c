#pragma once
// The status sheet and pop-up.
#include <cstdint>

// The hero whose final status sheet is shown.
extern uint8_t status_sheet_hero;
// Arms the status pop-up: its next step fills the sheet.
void PARAM_SheetWinReq();
