#pragma once
// The event-script assembler: a small text form of a scenario's event script, turned into the
// byte-coded events, trigger lists, subroutines and condition texts of the scenario entry.
//
//   # a comment (also after a line's tokens)
//   base 0                    the message base
//   condtexts 3 4             the condition text list (message numbers)
//   event 7 trigger 0 5       event number 7 in the lists of triggers 0 and 5; its first line
//     turn 2                  is the condition, every further line an action
//     if_flag 12 yes no       jump pairs and branch tables name labels of the same block
//   yes:
//     msg 0 0 0 0xFFFF 0 0 4
//   no:
//     end
//   sub 0                     subroutine 0, reached by call and jump_sub
//     ret
//
// An action is written by its opcode's name (core/event_opcodes.h) in lower case without the OP_
// prefix, or by a shorter name: msg, wait, goto, ret, nop88, reserved47 and the like; destroy_all
// and destroy are the two forms of OP_DESTROY. A condition is written by its name without COND_.
// Operands are numbers (decimal, 0x hex, negative in two's complement) written in the width the
// opcode takes; pad bytes are not written in the text. "db" and "dw" put raw bytes and words,
// "op N" a bare opcode byte.
#include <string>
#include <vector>

#include "datakit/console_data_writer.h"

namespace datakit {

// Assembles text into out; false with a message naming the line on the first error.
bool assemble_events(const std::string& text, EventDataDesc* out, std::string* error);

// The opcode of an action or condition name, or -1.
int event_opcode(const std::string& name, bool condition);

// Every name the assembler takes for an action or a condition.
std::vector<std::string> event_op_names(bool condition);

}  // namespace datakit
