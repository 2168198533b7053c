#pragma once
// The preparation menu and the deployment.
#include <cstdint>

void PREP_Init();
// One frame of the preparation screens: 0 running, 8 deployment chosen, 10 sortie, 11 interlude
// save loaded, 12 battle save loaded.
int32_t PREP_Main();
// The hero chosen in the preparation for the deployment.
extern uint8_t selected_commander;  // placeholder: ui preparation
