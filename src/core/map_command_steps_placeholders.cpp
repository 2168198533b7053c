#include "core/core.h"
#include "core/event_interpreter.h"
#include "core/map_command_steps.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"

void CMD_FlowStep() {
    // placeholder: map commands
    // After an action the fall events may end the stage; else the next action is chosen.
    if (EVT_Run(5) == 0 || SCEN_StageEndSet() != 0) return;
    flow_step = FLOW_NEXT_ACTION;
}
