#include "core/core.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"

uint8_t ai_decision = 0;       // placeholder: turns
uint16_t move_phase_tick = 0;  // placeholder: turns

void TURN_FlowStep() {
    // placeholder: turns
    // The battle waits at its first turn until an event or a test ends the stage.
    if (stage_result != 0) SCEN_StageEndSet();
}

void SCEN_MouseCursor() {
    // placeholder: turns
}
