#include "core/core.h"
#include "core/map_command_steps.h"
#include "core/turn_steps.h"

void CMD_FlowStep() {
    // placeholder: map commands
    // An action's after-steps hand the flow back to the operations of the turn.
    flow_step = 32;
}
