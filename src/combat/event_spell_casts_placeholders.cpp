#include "combat/event_spell_casts.h"

void EVT_SpellCastAction(uint8_t, const uint8_t*) {
    // placeholder: combat
}
void EVT_SpellCastStep() {
    // placeholder: combat
}
