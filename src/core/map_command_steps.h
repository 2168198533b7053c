#pragma once
// The flow steps of spells, items and the steps after an action.

// Runs the flow step in flow_step when it is a spell, item or after-action step.
void CMD_FlowStep();  // placeholder: map commands
