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

// ---- Map cursor: the cell it follows and its switches ----
extern uint8_t cursor_target_x;  // placeholder: map cursor
extern uint8_t cursor_target_y;  // placeholder: map cursor
extern uint8_t cursor_center_request;  // placeholder: map cursor
extern uint8_t cursor_slow_move;  // placeholder: map cursor
extern uint8_t cursor_enabled;  // placeholder: map cursor
extern uint8_t cursor_follow_animate;  // placeholder: map cursor
extern uint8_t map_view_mode;  // placeholder: map cursor
// Non-zero once the cursor stands at its target and the view is where it should be.
int CUR_FollowTarget();  // placeholder: map cursor

// ---- Scripted unit moves and animations ----
extern uint8_t unit_event_state[52];  // placeholder: scripted moves
void UNIT_EvtUnitMovSet(uint8_t unit, int x, int y, uint8_t speed, uint8_t vanish,
                        uint8_t keep);  // placeholder: scripted moves
void UNIT_EvtUnitAnmSet(uint8_t unit, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                        uint8_t e);  // placeholder: scripted moves
void UNIT_EvtObjAnmSet(uint8_t object, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                       uint8_t b5, int x, int y);  // placeholder: scripted moves

// ---- Map actions and animated map objects ----
struct MapObjScript {
    uint8_t running;
    uint8_t step;
};
constexpr int MAP_OBJ_SCRIPT_COUNT = 64;
extern MapObjScript map_obj_scripts[MAP_OBJ_SCRIPT_COUNT];  // placeholder: map actions
void MAP_ShakeStart(uint8_t x, uint8_t y, uint8_t frames);  // placeholder: map actions

// ---- Unit destruction animation ----
void UNIT_BombObjSet(uint8_t unit, int mode);  // placeholder: unit destruction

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
