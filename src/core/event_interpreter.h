#pragma once
#include <cstdint>

extern uint8_t event_flags[512];  // placeholder: core event interpreter
extern uint8_t* const scenario_block;  // placeholder: core event interpreter
void EVT_Reset(uint8_t all);  // placeholder: core event interpreter
