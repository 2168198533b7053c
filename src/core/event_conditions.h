#pragma once
// The conditions of the scenario events: always, turn, units gone, the fight's two units, units
// in a rectangle (all or any), two units near each other, a unit's strength, the spell cast.
#include "platform/byte_reader.h"

// Tests the condition whose opcode stands at the reader's position: sets event_fired when it
// holds (and event_actor where the condition picks one) and leaves the reader behind its
// operands. The reader fails on operands past the data.
void EVT_CondTest(plat::ByteReader& r);
