#include "map/move_phase.h"

#include "core/turn_steps.h"
#include "map/ai_planning.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"

const int8_t step_deltas[5][2] = {
    {0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};  // placeholder: map move phase
uint8_t move_phase_wait = 0;                    // placeholder: map move phase
uint8_t operations_phase = 0;                   // placeholder: map move phase
uint8_t move_phase_event = 0;                   // placeholder: map move phase

void THINK_AllUnitMoveExec() {
    // placeholder: map move phase
    // No unit moves: the phase ends at once.
    move_phase_tick = 0xFFFF;
}

int THINK_TurnStartRecover() {
    // placeholder: map move phase
    // Nobody recovers (an empty result list); every unit goes back onto the grid.
    unit_move_plans[0] = 255;
    for (UnitRecord& u : unit_table) u.flags &= ~UNIT_F_OFF_MAP;
    UNIT_MapOccupyInit(2, 0);
    return 1;
}
