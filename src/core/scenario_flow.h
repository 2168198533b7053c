#pragma once
#include <cstdint>

extern uint8_t map_number;  // placeholder: core scenario flow
extern uint8_t battle_in_progress;  // placeholder: core scenario flow
void SCEN_Main();  // placeholder: core scenario flow
// 1 while heroes are drawn with their full sprite sets loaded by the data loader.
extern uint8_t hero_sprite_mode;  // placeholder: core scenario flow
