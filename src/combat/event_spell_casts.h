#pragma once
// Spell casts started by scenario events.
#include <cstdint>

// The actions 75..79 with their five operand bytes.
void EVT_SpellCastAction(uint8_t opcode, const uint8_t operands[5]);  // placeholder: combat
// One step of the cast sequence in event phases 6..15.
void EVT_SpellCastStep();  // placeholder: combat
