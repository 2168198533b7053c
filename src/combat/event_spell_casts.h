#pragma once
// Spell casts started by scenario events: the actions that cast a spell at once or plan one for
// a unit's turn, the teleport that carries a unit away or brings it in, and the cast sequence the
// interpreter's service work runs one step a call (camera to the caster and to the target, the
// area, the map effect, the spell's application).
#include <cstdint>

// The actions 75..79 with their five operand bytes.
void EVT_SpellCastAction(uint8_t opcode, const uint8_t operands[5]);
// One step of the cast sequence in event phases 6..15.
void EVT_SpellCastStep();
