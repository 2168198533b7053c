#pragma once
#include <cstdint>

extern uint8_t map_number;  // placeholder: core scenario flow
extern uint8_t battle_in_progress;  // placeholder: core scenario flow
void SCEN_Main();  // placeholder: core scenario flow
