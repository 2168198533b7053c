#include "core/scenario_flow.h"

uint8_t map_number = 0;          // placeholder: core scenario flow
uint8_t battle_in_progress = 0;  // placeholder: core scenario flow
uint8_t hero_sprite_mode = 0;    // placeholder: core scenario flow
void SCEN_Main() {}              // placeholder: core scenario flow
uint8_t turn_number = 0;         // placeholder: core scenario flow
uint8_t battle_music_on = 0;     // placeholder: core scenario flow
uint8_t branch_code = 0;         // placeholder: core scenario flow
uint8_t effect_source_unit = 0;  // placeholder: core scenario flow
uint8_t effect_target_unit = 0;  // placeholder: core scenario flow
uint8_t pending_item = 0;        // placeholder: core scenario flow
