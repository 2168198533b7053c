#pragma once
// The event actions on units, items, money and the stage result: appearing and vanishing,
// exchange, victory and defeat, computer goals, scripted moves and animations, parameter
// changes, items, money, the main hero's class path and the new-game hero set-up.
#include <array>
#include <cstdint>

#include "core/event_interpreter.h"
#include "platform/byte_reader.h"

// Pairs {operand, branch code} of the victory action.
constexpr int VICTORY_BRANCH_PAIRS = 256;
using VictoryBranchTable = std::array<std::array<uint8_t, 2>, VICTORY_BRANCH_PAIRS>;
extern const VictoryBranchTable victory_branch_table;
uint8_t EVT_VictoryBranch(uint8_t operand);

EventStep EVT_UnitAction(uint8_t op, plat::ByteReader& r);
// The hero confirmation of the hero set-up (phase 5).
void EVT_HeroConfirmStep();
