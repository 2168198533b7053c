#include "core/scenario_flow.h"

uint8_t map_number = 0;  // placeholder: core scenario flow
uint8_t battle_in_progress = 0;  // placeholder: core scenario flow
uint8_t hero_sprite_mode = 0;  // placeholder: core scenario flow
void SCEN_Main() {}  // placeholder: core scenario flow
