#include "ui/preparation.h"

void PREP_Init() {
    // placeholder: ui preparation
}

int32_t PREP_Main() {
    // placeholder: ui preparation
    return 10;
}
