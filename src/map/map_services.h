#pragma once
// Values of the stage and of the turn that the unit rules read but other modules own.
#include <cstdint>

#include "core/data_prepare.h"
#include "map/map_view.h"
#include "map/unit_sprites.h"

// Acting unit and member, target unit and member of the current fight or spell.
extern uint8_t battle_pair[4];
// The spell or special act of the acting unit.
extern uint8_t cast_spell;
// Attacker and defender of the fight being resolved (the caster first for a spell).
extern uint8_t battle_units[2];  // placeholder: action selection
