#include "combat/combat.h"

const SpellRecord spell_table[SPELL_COUNT] = {};

void AT_OFF_Start() {
    // placeholder: combat
}

void AT_OFF_Act(ActionSlot* slot) {
    // placeholder: combat
    slot->active = 0;
}

void MAG_RangeMark(uint8_t, uint8_t) {
    // placeholder: combat
}

void MAG_AreaMark(uint8_t, uint8_t, uint8_t, uint8_t) {
    // placeholder: combat
}

uint8_t MAG_TargetCheck(uint8_t, uint8_t, uint8_t, uint8_t) {
    // placeholder: combat
    return 0;
}

int MAG_MpCheck(uint8_t, uint8_t, uint8_t) {
    // placeholder: combat
    return -1;
}

void MAG_Exec(uint8_t, uint8_t, uint8_t) {
    // placeholder: combat
}

void MAG_StatusTick() {
    // placeholder: combat
}

void MAG_ResultDispStart() {
    // placeholder: combat
}

void MAG_ResultDispAct(ActionSlot* slot) {
    // placeholder: combat
    slot->active = 0;
}

void MAG_ThinkSelect(uint8_t, uint8_t) {
    // placeholder: combat
}

int MAG_ThinkSelectRoll(uint8_t, uint8_t) {
    // placeholder: combat
    return 0;
}

int MAG_ThinkTargetEval(uint8_t, uint8_t, uint8_t*, uint8_t*, uint8_t) {
    // placeholder: combat
    return 0;
}

void EFF_MagicStart() {
    // placeholder: combat
}

uint16_t EFF_MagicMain() {
    // placeholder: combat
    return 0x8000;
}

uint8_t EFF_MagicSummonGo(uint8_t) {
    // placeholder: combat
    return 0;
}

void EVT_SpellCastAction(uint8_t, const uint8_t*) {
    // placeholder: combat
}
void EVT_SpellCastStep() {
    // placeholder: combat
}
