#include "ui/status_sheet.h"
#include "ui/window_boxes.h"

WindowItem status_page_sheet_items[STATUS_SHEET_ITEM_COUNT];  // placeholder: ui status sheet

void PARAM_SheetSet(uint8_t, WindowItem* items, int) {
    // placeholder: ui status sheet
    items[0] = {0, 0, 0, 0, nullptr};
}
