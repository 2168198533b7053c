#pragma once
// Combat, magic and items.
#include <cstddef>
#include <cstdint>

#include "combat/battle_sides.h"
#include "combat/event_spell_casts.h"
#include "combat/fight.h"
#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/map_services.h"
#include "core/core.h"

#include "combat/battle_presentation.h"
#include "combat/battle_scene_input.h"
#include "combat/magic_effects.h"
#include "combat/spell_choice.h"
#include "combat/spell_costs.h"
#include "combat/spell_exec.h"
#include "combat/spell_results.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
