#pragma once
// The computer's planning data.
#include <cstdint>

#include "map/unit_records.h"

// 1 while the computer plans, 2 during a kept heal trial, else 0.
extern uint8_t ai_planning;
// Per unit the leader HP and the soldiers' HP sum taken when planning starts.
extern uint8_t unit_turn_scratch[UNIT_MAX][2];
// The computer's move plans; the same memory holds the spell result list.
constexpr int UNIT_MOVE_PLANS_BYTES = 2080;
extern uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];
