#pragma once
// The simultaneous move phase: what the unit sprites read of a step in progress.
#include <cstdint>

// Per step code (0 stay, 1 x + 1, 2 x - 1, 3 y - 1, 4 y + 1) the cell delta.
extern const int8_t step_deltas[5][2];  // placeholder: map move phase
// Ticks left of the current step of the move phase.
extern uint8_t move_phase_wait;  // placeholder: map move phase
// Set while the operations phase runs.
extern uint8_t operations_phase;  // placeholder: map move phase
// Set when the map events were still running at a tick: the flow runs them to their end.
extern uint8_t move_phase_event;  // placeholder: map move phase

// One scheduling step of the move phase; move_phase_tick is 0xFFFF once the phase has ended.
void THINK_AllUnitMoveExec();  // placeholder: map move phase
// The recovery after the move phase and every unit back on the grid: 0 while work remains, 1
// when done, with the HP regained in the result list.
int THINK_TurnStartRecover();  // placeholder: map move phase
