#pragma once
// The turn steps of the scenario flow: turn start, orders phase, operations and the resolution
// of attacks.
#include <cstdint>

// Runs the flow step in flow_step when it is a turn step.
void TURN_FlowStep();             // placeholder: turns
extern uint8_t ai_decision;       // placeholder: turns
extern uint16_t move_phase_tick;  // placeholder: turns
// Turns mouse clicks on the map into cursor moves and the confirm button.
void SCEN_MouseCursor();  // placeholder: turns
