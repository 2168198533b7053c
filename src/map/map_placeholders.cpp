#include "map/map.h"

void CUR_MoveAct(ActionSlot* slot) { (void)slot; }  // placeholder: map cursor

void CUR_SetTarget(int32_t, int32_t, int32_t, int) {}  // placeholder: map cursor

uint8_t ai_planning = 0;                            // placeholder: map planning
uint8_t unit_turn_scratch[UNIT_MAX][2];             // placeholder: map planning
uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];     // placeholder: map planning
