#include "ui/preparation.h"

uint8_t selected_commander = 0;  // placeholder: ui preparation

void PREP_Init() {
    // placeholder: ui preparation
}

int32_t PREP_Main() {
    // placeholder: ui preparation
    return 10;
}
