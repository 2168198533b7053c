#pragma once
// The tactical map and units: unit and hero records, the class tables, the map grids, ranges and
// paths, the cursor, the map actions and the computer's planning.
#include <cstdint>

#include "core/core.h"
#include "map/class_tables.h"
#include "map/item_use.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/scripted_moves.h"
#include "map/stage_setup.h"
#include "map/summons.h"
#include "map/unit_destruction.h"
#include "map/unit_graphic_refresh.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map/unit_values.h"

// ---- The computer's planning data ----

// 1 while the computer plans, 2 during a kept heal trial, else 0.
extern uint8_t ai_planning;
// Per unit the leader HP and the soldiers' HP sum taken when planning starts.
extern uint8_t unit_turn_scratch[UNIT_MAX][2];
// The computer's move plans; the same memory holds the spell result list.
constexpr int UNIT_MOVE_PLANS_BYTES = 2080;
extern uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];
