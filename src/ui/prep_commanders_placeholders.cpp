#include "ui/prep_commanders.h"

uint16_t PREP_NextCommander(uint8_t unit, int) {
    // placeholder: ui preparation
    return unit;
}

void PREP_UnitSpriteDraw(uint8_t, int, int, int, int) {
    // placeholder: ui preparation
}
