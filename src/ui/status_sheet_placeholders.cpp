#include "ui/status_sheet.h"

uint8_t status_sheet_hero;

void PARAM_SheetWinReq() {
    // placeholder: ui status sheet
}

int PARAM_SheetWinMain(uint8_t) { return 1; }
