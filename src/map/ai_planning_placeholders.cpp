#include "map/ai_planning.h"

#include "map/unit_records.h"

uint8_t ai_planning = 0;                         // placeholder: map planning
uint8_t unit_turn_scratch[UNIT_MAX][2];          // placeholder: map planning
uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];  // placeholder: map planning

UnitMovePlan& unit_move_plan(uint8_t unit) {
    // placeholder: map planning
    return reinterpret_cast<UnitMovePlan*>(unit_move_plans)[unit % UNIT_MAX];
}

void THINK_NpcEnemySet() {
    // placeholder: map planning
    // No computer unit gets a plan: the planning is over at once.
    ai_planning = 0;
}

void THINK_NpcEnemyAct(ActionSlot*) {
    // placeholder: map planning
    ai_planning = 0;
}
