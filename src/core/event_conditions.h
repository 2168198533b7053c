#pragma once
// The conditions of the scenario events: always, turn, units gone, the fight's two units, units
// in a rectangle (all or any), two units near each other, a unit's strength, the spell cast.
#include <array>
#include <cstdint>

#include "core/event_opcodes.h"
#include "platform/byte_reader.h"

// Tests one condition: the opcode has been read, the reader stands behind it.
using EventConditionHandler = void (*)(plat::ByteReader& r);

struct EventCondition {
    uint8_t op;
    // Bytes with the opcode; when listed, be16 unit ids or selectors follow, as many as the
    // count bytes in those bytes say (condition 3: two blocks, each with its count and mode).
    uint8_t length;
    bool listed;
    EventConditionHandler handler;
};

// The conditions by opcode; an opcode past them never holds.
extern const std::array<EventCondition, COND_COUNT> event_conditions;

// Tests the condition whose opcode stands at the reader's position: sets event_fired when it
// holds (and event_actor where the condition picks one) and leaves the reader behind its
// operands. The reader fails on operands past the data.
void EVT_CondTest(plat::ByteReader& r);
