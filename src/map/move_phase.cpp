/*
 * Runs the simultaneous move phase tick by tick and then the recovery at the start of a turn.
 * THINK_AllUnitMoveExec paces the ticks; run_tick lists the units due to step, lets
 * THINK_MoveResolve move their leaders, then updates plans, directions and facings.
 * THINK_TurnStartRecover heals units and places them over several calls. Both use move_phase_tick
 * as their progress counter, and recovery starts only when it is 0, so it has to be reset after
 * the move phase leaves it at MOVE_PHASE_DONE. They also share move_order and unit_move_plans,
 * whose contents change meaning between the two.
 */
#include "map/move_phase.h"

#include <algorithm>
#include <string>

#include "combat/spell_choice.h"
#include "core/event_interpreter.h"
#include "core/turn_steps.h"
#include "map/ai_planning.h"
#include "map/map_cursor.h"
#include "map/move_range.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "platform/data_report.h"
#include "ui/options.h"

const int8_t step_deltas[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
uint8_t move_phase_wait = 0;
uint8_t operations_phase = 0;
uint8_t move_phase_event = 0;
uint8_t move_order[52][2];
MoveTickState move_tick_states[52];

namespace {

constexpr uint8_t STEP_CODES = 5;
constexpr uint8_t PLACE_LEADER = 2;
constexpr uint8_t PLACE_SOLDIERS = 1;

bool in_play(const UnitRecord& u) { return (u.flags & UNIT_OUT_OF_PLAY) == 0; }

// intent_code drops by one at each waypoint reached, so a move intent with code 0 is a finished
// move.
bool has_move_intent(const UnitRecord& u) { return u.intent == INTENT_MOVE && u.intent_code != 0; }

bool has_steps_left(const UnitRecord& u, uint8_t unit) {
    return has_move_intent(u) && unit_move_plan(unit).segment_steps[0] != 0;
}

// The stepping units of the tick, in move order; count in list_count.
int list_count = 0;

uint8_t listed(int k) { return move_order[k][1]; }

void run_tick(int tick) {
    // Turn time 0, 1 or 2 and above gives 1, 3 or 7 waiting calls after the tick, so a tick runs
    // at most every second, fourth or eighth call.
    move_phase_wait = static_cast<uint8_t>((2 << std::min<int>(option_turn_time, 2)) - 1);
    for (int i = 0; i < UNIT_MAX; ++i) {
        const int n = move_step_count(static_cast<uint8_t>(i));
        move_order[i][0] = static_cast<uint8_t>(move_steps_on_tick(n, tick) ? n : 0);
    }
    list_count = 0;
    for (int i = 0; i < UNIT_MAX; ++i) {
        const auto unit = static_cast<uint8_t>(i);
        UnitRecord& u = unit_table[i];
        u.move_dirs = 0;
        // The leader's cell is kept here before anything moves; the loop after the resolve
        // compares it with the new cell to find direction and facing.
        move_tick_states[i] = {TICK_IDLE, u.cell_x[0], u.cell_y[0]};
        unit_turn_scratch[i][0] = u.cell_x[0];
        unit_turn_scratch[i][1] = u.cell_y[0];
        if (has_steps_left(u, unit)) {
            const uint8_t code = unit_move_plan(unit).steps[0];
            if (code >= STEP_CODES) {
                plat::report_problem("unit record " + std::to_string(i) + ": step code " +
                                     std::to_string(code) + " refused, the move is dropped");
                // Dropping the intent also keeps the unit from being marked TICK_WANTS below, so
                // it stays put with its own cell as target.
                u.intent = INTENT_NONE;
            } else {
                unit_turn_scratch[i][0] = static_cast<uint8_t>(u.cell_x[0] + step_deltas[code][0]);
                unit_turn_scratch[i][1] = static_cast<uint8_t>(u.cell_y[0] + step_deltas[code][1]);
            }
        }
        // The list grows in the second bytes while the first bytes keep the counts by unit index.
        // list_count never exceeds i, so the two uses do not collide.
        if (move_order[i][0] != 0) move_order[list_count++][1] = unit;
    }
    // Largest step count first; equal counts keep unit order.
    for (int k = 0; k + 1 < list_count;) {
        // A swap restarts the scan from the front. Only a strictly smaller count is swapped, so
        // the scan ends: units 0, 1, 2 with counts 5, 8, 8 come out as 1, 2, 0.
        if (move_order[listed(k)][0] < move_order[listed(k + 1)][0]) {
            std::swap(move_order[k][1], move_order[k + 1][1]);
            k = 0;
        } else {
            ++k;
        }
    }
    // Listed units without a move intent stay idle; the resolve and the update loop both pass over
    // them.
    for (int k = 0; k < list_count; ++k)
        if (has_move_intent(unit_table[listed(k)])) move_tick_states[listed(k)].state = TICK_WANTS;
    UNIT_MapOccupyInit(0, 0);
    THINK_MoveResolve(list_count);
    UNIT_MapOccupyInit(2, 0);
    for (int k = 0; k < list_count; ++k) {
        const uint8_t i = listed(k);
        MoveTickState& st = move_tick_states[i];
        if (st.state == TICK_IDLE) continue;
        UnitRecord& u = unit_table[i];
        const int ox = st.x, oy = st.y, nx = u.cell_x[0], ny = u.cell_y[0];
        if (nx > ox)
            u.move_dirs = 1;
        else if (nx < ox)
            u.move_dirs = 2;
        else if (ny < oy)
            u.move_dirs = 3;
        else if (ny > oy)
            u.move_dirs = 4;
        if (st.state == TICK_STEPPED) {
            UnitMovePlan& plan = unit_move_plan(i);
            // The step just taken leaves the front of the plan. Segment counts run from the
            // current cell to each waypoint, so all nonzero ones drop together: 2, 5 becomes 1, 4,
            // then 0, 3. At 0 the waypoint is reached, and the next one, 3 steps away, moves to
            // the front.
            std::copy(plan.steps + 1, plan.steps + PLAN_STEPS_MAX, plan.steps);
            for (uint8_t& s : plan.segment_steps)
                if (s != 0) --s;
            if (plan.segment_steps[0] == 0) {
                for (int w = 0; w < 3; ++w) {
                    u.waypoints[w][0] = u.waypoints[w + 1][0];
                    u.waypoints[w][1] = u.waypoints[w + 1][1];
                    plan.segment_steps[w] = plan.segment_steps[w + 1];
                }
                if (u.intent_code != 0) --u.intent_code;
            }
        }
        int tx = nx, ty = ny;
        // A unit still wanting after the resolve was blocked; it turns towards the cell it could
        // not enter.
        if (st.state == TICK_WANTS && has_steps_left(u, i)) {
            tx = unit_turn_scratch[i][0];
            ty = unit_turn_scratch[i][1];
        }
        UNIT_FacingSet(i, 0, ox, oy, tx, ty);
        for (int m = 1; m <= 8; ++m) u.facing[m] = u.facing[0];
    }
}

int allowance_of(uint8_t unit) {
    const UnitRecord& u = unit_table[unit];
    const int a = UNIT_ParamGet(unit, 2) + u.turn_effects[4] + ((u.flags & UNIT_F_QUICK) ? 8 : 0);
    // The result is stored in a byte of move_order, hence the limit of 255.
    return std::clamp(a, 0, 255);
}

// The pending unit of the given placement state with the largest allowance (the lowest index on
// ties), or -1. Each pending unit's allowance was put into move_order as the recovery began.
int next_pending(bool any_state) {
    int best = -1;
    int best_a = -1;
    for (int i = 0; i < UNIT_MAX; ++i) {
        const uint8_t st = unit_table[i].turn_scratch;
        // Passing false finds only units whose leader is still to be placed; passing true takes
        // every unit with a nonzero state.
        if (any_state ? st == 0 : st != PLACE_LEADER) continue;
        const int a = move_order[i][0];
        if (a > best_a) {
            best_a = a;
            best = i;
        }
    }
    return best;
}

void recover_unit(uint8_t i, uint8_t*& list) {
    UnitRecord& u = unit_table[i];
    int g = 0;
    int k = 0;
    if (u.intent == INTENT_REST) {
        // g is the leader's gain and k a pool shared by the soldiers. A resting leader with max_hp
        // 40 and regeneration gets 10 + 2 = 12, cut below to the hit points missing.
        g = std::max(u.max_hp / 4, 1);
        k = u.rest_recovery;
        u.intent = INTENT_RESTED;
        u.flags |= UNIT_F_ACTED;
    }
    if (u.abilities & UNIT_AB_LEADER_REGEN) g += std::max(u.max_hp / 20, 1);
    if (u.abilities & UNIT_AB_SOLDIER_REGEN) k += std::max(u.soldier_count * 10 / 20, 1);
    if (g == 0 && k == 0) return;
    // A list entry's change is a signed byte.
    auto append = [&](int member, int given) {
        list[0] = i;
        list[1] = static_cast<uint8_t>(member);
        // Gains are written as negative changes: 12 is stored as 244.
        list[2] = static_cast<uint8_t>(-std::min(given, 128));
        list += 3;
    };
    g = std::clamp(u.max_hp - u.hp[0], 0, g);
    u.hp[0] = static_cast<uint8_t>(u.hp[0] + g);
    if (g != 0) append(0, g);
    if (u.flags & UNIT_F_LEADER_ONLY) return;
    const int count = std::min<int>(u.soldier_count, 8);
    for (int m = 1; m <= count && k > 0; ++m) {
        // The pool is spent in member order, filling each soldier up to 10. A pool of 5 over hit
        // points 8, 7 and 6 gives 2 and 3, and nothing to the third.
        const int given = std::clamp(10 - u.hp[m], 0, k);
        k -= given;
        u.hp[m] = static_cast<uint8_t>(u.hp[m] + given);
        if (given != 0) append(m, given);
        // Healing also brings back a soldier whose alive bit was clear. Outside stance 2 the unit
        // is flagged off the map, and THINK_TurnStartRecover clears that flag when it places the
        // unit.
        if (!(u.alive_mask & member_bit_table[m])) {
            u.alive_mask |= member_bit_table[m];
            if (u.stance == 2)
                UNIT_MemberMapSet(i, static_cast<uint8_t>(m), 1);
            else
                u.flags |= UNIT_F_OFF_MAP;
        }
    }
}

}  // namespace

int move_step_count(uint8_t unit) {
    if (unit >= UNIT_MAX) return 0;
    const UnitRecord& u = unit_table[unit];
    if (!in_play(u) || (u.flags & (UNIT_F_NO_PLAN | UNIT_F_SLEEP | UNIT_F_ACTED)) || u.hp[0] == 0)
        return 0;
    const int n = UNIT_ParamGet(unit, 2) + ((u.flags & UNIT_F_QUICK) ? 8 : 0);
    return std::clamp(n, 0, MOVE_PHASE_TICKS);
}

bool move_steps_on_tick(int n, int tick) {
    if (n <= 0) return false;
    // Spaces n steps evenly over the phase, spreading the remainder of the division. For n = 3, q
    // is 12 and spread 25, giving ticks 12, 25 and 37. For n = 50 every tick from 0 to 49 has a
    // step.
    const int q = MOVE_PHASE_TICKS / (n + 1);
    const int spread = (MOVE_PHASE_TICKS % (n + 1)) * MOVE_PHASE_TICKS / (n + 1);
    for (int j = 1; j <= n; ++j)
        if (j * q + j * spread / MOVE_PHASE_TICKS == tick) return true;
    return false;
}

void THINK_AllUnitMoveExec() {
    if (move_phase_wait != 0) {
        --move_phase_wait;
        return;
    }
    // A busy event interpreter holds the phase without using up a tick.
    if (EVT_Run(1) == 0) {
        move_phase_event = 1;
        return;
    }
    if (move_phase_tick >= MOVE_PHASE_TICKS) {
        // After the last tick the phase stays open until the cursor and view animations have no
        // frames left.
        if (cursor_animation.frames == 0 && view_animation.frames == 0) {
            cursor_input_on = 0;
            move_phase_tick = MOVE_PHASE_DONE;
        }
        return;
    }
    run_tick(move_phase_tick);
    ++move_phase_tick;
}

void THINK_MoveResolve(int movers) {
    movers = std::clamp(movers, 0, UNIT_MAX);
    // Each pass moves at least one unit or ends the tick, and a unit moves once.
    for (bool moved = true; moved;) {
        moved = false;
        for (int k = 0; k < movers; ++k) {
            const uint8_t i = listed(k);
            if (i >= UNIT_MAX || move_tick_states[i].state != TICK_WANTS) continue;
            if (!has_steps_left(unit_table[i], i)) {
                move_tick_states[i].state = TICK_DONE;
                continue;
            }
            if (THINK_MoveTry(i, unit_turn_scratch[i][0], unit_turn_scratch[i][1]) < 2)
                moved = true;
        }
    }
}

int THINK_MoveTry(uint8_t unit, int x, int y) {
    // 3 counts as a refusal for THINK_MoveResolve, which takes only results below 2 as a move.
    if (unit >= UNIT_MAX) return 3;
    const int r = MAP_UnitOverlapCheck(unit, 0, x, y);
    if (r <= 1) {
        unit_table[unit].cell_x[0] = static_cast<uint8_t>(x);
        unit_table[unit].cell_y[0] = static_cast<uint8_t>(y);
        move_tick_states[unit].state = TICK_STEPPED;
    }
    return r;
}

int THINK_TurnStartRecover() {
    if (move_phase_tick == 0) {
        // The result list overwrites the move plans, so no plan may still be needed here. It holds
        // three bytes per healed member (unit, member, change) and ends with 255.
        uint8_t* list = unit_move_plans;
        for (int i = 0; i < UNIT_MAX; ++i)
            if (in_play(unit_table[i])) recover_unit(static_cast<uint8_t>(i), list);
        *list = 255;
        UNIT_MapOccupyInit(0, 0);
        for (int i = 0; i < UNIT_MAX; ++i) {
            UnitRecord& u = unit_table[i];
            // Cleared for every unit first, so that units out of play or without hit points are
            // never found pending.
            u.turn_scratch = 0;
            if (!in_play(u) || u.hp[0] == 0) continue;
            if (u.stance == 2) {
                u.flags &= ~UNIT_F_OFF_MAP;
                UNIT_MapOccupySet(static_cast<uint8_t>(i), 1, 2);
            } else {
                u.turn_scratch = PLACE_LEADER;
                move_order[i][0] = static_cast<uint8_t>(allowance_of(static_cast<uint8_t>(i)));
            }
        }
        // All pending leaders are placed in this one call, largest allowance first, before any
        // soldiers. The changed state takes each unit out of the search, which ends the loop.
        for (int i = next_pending(false); i >= 0; i = next_pending(false)) {
            UNIT_MapOccupySet(static_cast<uint8_t>(i), 0, 1);
            unit_table[i].turn_scratch = PLACE_SOLDIERS;
        }
        move_phase_tick = 1;
        return 0;
    }
    // Each later call finishes one unit, again by allowance. With three pending units the first
    // call and the next three return 0, and the fifth returns 1.
    const int i = next_pending(true);
    if (i < 0) return 1;
    UnitRecord& u = unit_table[i];
    u.flags &= ~UNIT_F_OFF_MAP;
    UNIT_MapOccupySet(static_cast<uint8_t>(i), 2, 1);
    u.turn_scratch = 0;
    return 0;
}
