#include "map/map.h"

void CUR_MoveAct(ActionSlot* slot) { (void)slot; }  // placeholder: map cursor

uint8_t cursor_target_x;  // placeholder: map cursor
uint8_t cursor_target_y;  // placeholder: map cursor
uint8_t cursor_center_request;  // placeholder: map cursor
uint8_t cursor_slow_move;  // placeholder: map cursor
uint8_t cursor_enabled = 1;  // placeholder: map cursor
uint8_t cursor_follow_animate;  // placeholder: map cursor
uint8_t map_view_mode;  // placeholder: map cursor
int CUR_FollowTarget() { return 1; }  // placeholder: map cursor

uint8_t unit_event_state[52];  // placeholder: scripted moves
void UNIT_EvtUnitMovSet(uint8_t, int, int, uint8_t, uint8_t, uint8_t) {}  // placeholder: scripted moves
void UNIT_EvtUnitAnmSet(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}  // placeholder: scripted moves
void UNIT_EvtObjAnmSet(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, int, int) {}  // placeholder: scripted moves

MapObjScript map_obj_scripts[MAP_OBJ_SCRIPT_COUNT];  // placeholder: map actions
void MAP_ShakeStart(uint8_t, uint8_t, uint8_t) {}  // placeholder: map actions

void UNIT_BombObjSet(uint8_t, int) {}  // placeholder: unit destruction

void CUR_SetTarget(int32_t, int32_t, int32_t, int) {}  // placeholder: map cursor

uint8_t ai_planning = 0;                            // placeholder: map planning
uint8_t unit_turn_scratch[UNIT_MAX][2];             // placeholder: map planning
uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];     // placeholder: map planning
