#include "ui/preparation.h"

#include "ui/window_boxes.h"

uint8_t selected_commander = 0;        // placeholder: ui preparation
uint8_t equip_after_class_change = 0;  // placeholder: ui preparation

void PREP_Init() {
    // placeholder: ui preparation
}

int32_t PREP_Main() {
    // placeholder: ui preparation
    return 10;
}

namespace {
WindowItem status_page_items[1] = {{0, 0, 0, 0, nullptr}};
}  // namespace

WindowBox prep_status_box = {1, 1, 1, 38, 26, status_page_items, 0, 0};

void PREP_StatusPageSet(int, uint8_t, int) {
    // placeholder: ui preparation
    prep_status_box.items = status_page_items;
}
