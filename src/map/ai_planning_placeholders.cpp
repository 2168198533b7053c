#include "map/ai_planning.h"

#include "map/unit_records.h"

uint8_t ai_planning = 0;                         // placeholder: map planning
uint8_t unit_turn_scratch[UNIT_MAX][2];          // placeholder: map planning
uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];  // placeholder: map planning
