#pragma once
// The simultaneous move phase: every planned unit steps at once, 50 ticks in all, faster units
// first; then the recovery of resting and regenerating units and their return to the map.
#include <cstdint>

#include "map/move_range.h"

// Per step code (0 stay, 1 x + 1, 2 x - 1, 3 y - 1, 4 y + 1) the cell delta.
extern const int8_t step_deltas[5][2];
// The step code from a cell to the next, the column compared first.
inline uint8_t step_code(CellXY from, CellXY to) {
    if (to.x > from.x) return 1;
    if (to.x < from.x) return 2;
    if (to.y < from.y) return 3;
    if (to.y > from.y) return 4;
    return 0;
}
// Ticks left of the current step of the move phase.
extern uint8_t move_phase_wait;
// Set while the operations phase runs.
extern uint8_t operations_phase;
// 1 when the event interpreter was busy at a tick.
extern uint8_t move_phase_event;

constexpr int MOVE_PHASE_TICKS = 50;
constexpr uint16_t MOVE_PHASE_DONE = 0xFFFF;

// Per unit: pair i's first byte a count for unit i (steps this tick, or an allowance), the
// second bytes a list of units (the stepping units, or the action order as score, unit pairs).
extern uint8_t move_order[52][2];

// A unit's state in the tick and its leader cell before it.
enum : uint8_t {
    TICK_IDLE = 0,
    TICK_WANTS = 1,
    TICK_STEPPED = 2,
    TICK_DONE = 3,
};
struct MoveTickState {
    uint8_t state;
    uint8_t x;
    uint8_t y;
};
extern MoveTickState move_tick_states[52];

// One scheduling step of the move phase.
void THINK_AllUnitMoveExec();
// Moves the stepping units of one tick.
void THINK_MoveResolve(int movers);
// The overlap test of the unit at (x, y); the leader moves there when it is 0 or 1.
int THINK_MoveTry(uint8_t unit, int x, int y);
// Heals resting and regenerating units and puts every unit back on the map: 0 while work
// remains, 1 when done.
int THINK_TurnStartRecover();
// The step count of a unit in the move phase (0..50) and whether it steps on the tick.
int move_step_count(uint8_t unit);
bool move_steps_on_tick(int n, int tick);
