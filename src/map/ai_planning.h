#pragma once
// The computer's planning: for every computer-controlled unit, at most one path search a frame,
// a decision to heal or rest, a goal from its AI parameters, a path by the flood fill, the cell
// to stop at, and the unit's intent and step plan.
#include <cstdint>

#include "map/unit_records.h"

struct ActionSlot;

// Unit intents.
enum : uint8_t {
    INTENT_NONE = 0,
    INTENT_MOVE = 1,
    INTENT_ITEM = 4,
    INTENT_SPECIAL = 5,
    INTENT_MAGIC_ALT = 6,
    INTENT_RESTED = 7,
};

// Sub-codes of a special act (intent 5).
enum : uint8_t {
    ACT_STRENGTHEN = 11,
    ACT_CLOSE_RANGE = 12,
    ACT_UNTARGETABLE = 13,
    ACT_ALONE = 14,
    ACT_SELF_DESTRUCT = 15,
    ACT_HASTE = 16,
    ACT_STORED_SPELL = 17,
};

// Bits of the goal-mode byte (ai_params[1]).
enum : uint8_t {
    AI_GOAL_POINT = 0x01,
    AI_GOAL_FORCED = 0x02,
    AI_GOAL_UNIT_BITS = 0x0E,
    AI_AIM_WAYPOINT = 0x08,  // in ai_params[0]: the next spell goes to waypoints[0] unevaluated
};

// 1 while the computer plans, 2 during a kept heal trial, else 0.
extern uint8_t ai_planning;
// Per unit the leader HP and the soldiers' HP sum taken when planning starts; during the move
// phase the cell the unit's next step leads to.
extern uint8_t unit_turn_scratch[UNIT_MAX][2];

constexpr int PLAN_STEPS_MAX = 50;
constexpr int PLAN_SEGMENTS = 4;

#pragma pack(push, 1)
// A unit's move: cumulative step counts to the end of each waypoint, the step codes from the
// unit's cell (0 stay, 1 x + 1, 2 x - 1, 3 y - 1, 4 y + 1) and the move points (see the orders).
struct UnitMovePlan {
    uint8_t segment_steps[PLAN_SEGMENTS];
    uint8_t steps[PLAN_STEPS_MAX];
    int16_t points[5];
};
#pragma pack(pop)
static_assert(sizeof(UnitMovePlan) == 64);

// The computer's move plans, one per unit; the same memory holds the spell result list.
constexpr int UNIT_MOVE_PLANS_BYTES = UNIT_MAX * static_cast<int>(sizeof(UnitMovePlan));
extern uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];
// The plan of a unit (plan 0 for an index past the table).
UnitMovePlan& unit_move_plan(uint8_t unit);

// The work area of the planning action.
struct NpcPlanWork {
    int32_t retry;  // 0 look for the next unit; n the n-th extension of the current search
    int32_t unit;
    int32_t side;
    int32_t goal_x;  // -1 no fixed goal
    int32_t goal_y;
    int32_t seed_points;
    int32_t ranged_stop;
    int32_t target_side;  // 0 any unit sharing no side bit, else the exact side mask wanted
    int32_t ignore_allies;
};

// Arms the turn's special acts, takes the HP snapshot and starts the planning action.
void THINK_NpcEnemySet();
// One frame of planning; ends itself when every unit is planned.
void THINK_NpcEnemyAct(ActionSlot* slot);
// 0 sound, 1 the leader is weak, 2 the soldiers are weak.
int THINK_RetreatCheck(uint8_t unit);
// The goal column of a class-27 unit without a fixed goal column.
uint8_t THINK_EnemyMeanX(uint8_t unit);

// True for a unit in play that is not lying.
inline bool unit_standing(const UnitRecord& u) {
    return (u.flags & UNIT_OUT_OF_PLAY_OR_LYING) == 0;
}
