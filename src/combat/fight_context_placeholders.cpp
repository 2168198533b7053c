#include "combat/fight_context.h"

uint8_t battle_terrain;    // placeholder: map units
uint8_t attack_is_ranged;  // placeholder: map units
