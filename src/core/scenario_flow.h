#pragma once
#include <cstdint>

extern uint8_t map_number;          // placeholder: core scenario flow
extern uint8_t battle_in_progress;  // placeholder: core scenario flow
void SCEN_Main();                   // placeholder: core scenario flow
extern uint8_t turn_number;         // placeholder: core scenario flow
extern uint8_t battle_music_on;     // placeholder: core scenario flow
extern uint8_t branch_code;         // placeholder: core scenario flow
// The acting unit and the unit acted upon, written with battle_pair.
extern uint8_t effect_source_unit;  // placeholder: core scenario flow
extern uint8_t effect_target_unit;  // placeholder: core scenario flow
// 1 while heroes are drawn with their full sprite sets loaded by the data loader.
extern uint8_t hero_sprite_mode;  // placeholder: core scenario flow
// The item that found the store full, waiting for the discard prompt.
extern uint8_t pending_item;  // placeholder: core scenario flow
