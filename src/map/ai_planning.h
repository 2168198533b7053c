#pragma once
// The computer's planning data.
#include <cstdint>

#include "map/unit_records.h"

struct ActionSlot;

// 1 while the computer plans, 2 during a kept heal trial, else 0.
extern uint8_t ai_planning;
// Per unit the leader HP and the soldiers' HP sum taken when planning starts.
extern uint8_t unit_turn_scratch[UNIT_MAX][2];

#pragma pack(push, 1)
// A unit's move plan: the step counts up to the end of each waypoint's segment, the step codes
// from the unit's cell (0 stay, 1 x + 1, 2 x - 1, 3 y - 1, 4 y + 1) and the move points at the
// start and at each waypoint.
struct UnitMovePlan {
    uint8_t segment_steps[4];
    uint8_t steps[50];
    int16_t points[5];
};
#pragma pack(pop)
static_assert(sizeof(UnitMovePlan) == 64);
constexpr int PLAN_STEPS_MAX = 50;

// The computer's move plans, one per unit; the same memory holds the spell result list.
constexpr int UNIT_MOVE_PLANS_BYTES = UNIT_MAX * static_cast<int>(sizeof(UnitMovePlan));
extern uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];
// The plan of a unit (0..51) inside unit_move_plans.
UnitMovePlan& unit_move_plan(uint8_t unit);  // placeholder: map planning

// Starts the planning of the computer's units at the start of the operations.
void THINK_NpcEnemySet();                  // placeholder: map planning
void THINK_NpcEnemyAct(ActionSlot* slot);  // placeholder: map planning
