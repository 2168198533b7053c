#include "ui/status_sheet.h"

uint8_t status_sheet_hero;

void PARAM_SheetWinReq() {
    // placeholder: ui status sheet
}
