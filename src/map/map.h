#pragma once
// The tactical map and units: unit and hero records, the class tables, the map grids, ranges and
// paths, the cursor, the map actions and the computer's planning.
#include <cstdint>

#include "core/core.h"
#include "map/class_tables.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/stage_setup.h"
#include "map/summons.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map/unit_values.h"

// The map cursor action (moves the cursor by pad or mouse and scrolls the view).
void CUR_MoveAct(ActionSlot* slot);

// Gives the cursor action a scroll target: mode 0 a 16.16 pixel position at the given speed,
// any other mode cells (position >> 19) at speed 8.
void CUR_SetTarget(int32_t x, int32_t y, int32_t speed, int mode);

// ---- The computer's planning data ----

// 1 while the computer plans, 2 during a kept heal trial, else 0.
extern uint8_t ai_planning;
// Per unit the leader HP and the soldiers' HP sum taken when planning starts.
extern uint8_t unit_turn_scratch[UNIT_MAX][2];
// The computer's move plans; the same memory holds the spell result list.
constexpr int UNIT_MOVE_PLANS_BYTES = 2080;
extern uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];
