#pragma once
// The units and the spell of the fight or spell in hand, chosen by the action selection.
#include <cstdint>

// Acting unit and member, target unit and member of the current fight or spell.
extern uint8_t battle_pair[4];
// The spell or special act of the acting unit.
extern uint8_t cast_spell;
// Attacker and defender of the fight being resolved (the caster first for a spell).
extern uint8_t battle_units[2];  // placeholder: action selection
