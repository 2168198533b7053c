#include "map/ai_planning.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "combat/spell_choice.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/data_prepare.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "platform/data_report.h"

uint8_t ai_planning = 0;
uint8_t unit_turn_scratch[UNIT_MAX][2];
alignas(UnitMovePlan) uint8_t unit_move_plans[UNIT_MOVE_PLANS_BYTES];

UnitMovePlan& unit_move_plan(uint8_t unit) {
    const int i = unit < UNIT_MAX ? unit : 0;
    return reinterpret_cast<UnitMovePlan*>(unit_move_plans)[i];
}

namespace {

constexpr uint16_t CLASS_CANNON = 27;
constexpr int EXTENSIONS_MAX = 10;
constexpr int NO_TARGET_DISTANCE = 512;
constexpr int FOOTPRINT_MAX = 8;

bool plannable(const UnitRecord& u) {
    return unit_standing(u) && (u.flags & (UNIT_F_NO_PLAN | UNIT_F_SLEEP)) == 0;
}

int soldier_hp_sum(const UnitRecord& u) {
    int s = 0;
    const int n = std::min<int>(u.soldier_count, 8);
    for (int m = 1; m <= n; ++m)
        if (u.alive_mask & member_bit_table[m]) s += u.hp[m];
    return s;
}

// A leader footprint of the tables' sizes that lies wholly on the grid; anything else is refused.
bool leader_on_grid(const UnitRecord& u) {
    const int s = u.leader_size;
    return s >= 1 && s <= FOOTPRINT_MAX && u.cell_x[0] + s <= map_grid_width() &&
           u.cell_y[0] + s <= map_grid_height();
}

void refuse(int unit, const char* why) {
    plat::report_problem("unit record " + std::to_string(unit) + ": " + why + ", not planned");
}

uint16_t points_at(int x, int y, int gw, int gh) {
    if (x < 0 || y < 0 || x >= gw || y >= gh) return 0;
    return range_grid[y * gw + x] & RANGE_POINTS;
}

// The move allowance of the turn: movement and extra movement, less the reduction percent.
int allowance(uint8_t unit) {
    const UnitRecord& u = unit_table[unit];
    int a = UNIT_ParamGet(unit, 2) + u.turn_effects[4];
    const int p = u.ai_params[5];
    if (p != 0) a = p >= 100 ? 0 : a * (100 - p) / 100;
    return std::clamp(a, 0, PLAN_STEPS_MAX);
}

void stand_with_spell(uint8_t unit) {
    if (MAG_ThinkSelectRoll(unit, 1) == 0) unit_table[unit].intent = INTENT_NONE;
}

void next_unit(NpcPlanWork& w) {
    ++w.unit;
    w.retry = 0;
}

void stay(NpcPlanWork& w) {
    unit_table[w.unit].intent = INTENT_NONE;
    next_unit(w);
}

int fill(uint8_t unit, const NpcPlanWork& w) {
    const UnitRecord& u = unit_table[unit];
    MAP_CostGridClear(0);
    return MAP_RangeSeed(unit, 0, u.cell_x[0], u.cell_y[0], static_cast<uint16_t>(w.seed_points));
}

// The goal from the unit's AI parameters.
void set_goal(uint8_t unit, NpcPlanWork& w) {
    const UnitRecord& u = unit_table[unit];
    const uint8_t mode = u.ai_params[1];
    const uint16_t value = static_cast<uint16_t>(u.ai_params[2] | u.ai_params[3] << 8);
    w.goal_x = w.goal_y = -1;
    if (mode & AI_GOAL_POINT) {
        const uint8_t p = u.ai_params[2];
        if (point_table.size() >= 2u * p + 2) {
            w.goal_x = point_table[2 * p];
            w.goal_y = point_table[2 * p + 1];
        }
        if (w.goal_x < 0 || w.goal_x >= map_grid_width() || w.goal_y >= map_grid_height()) {
            plat::report_problem("unit record " + std::to_string(unit) + ": goal point " +
                                 std::to_string(p) + " lies off the map, nearest target taken");
            w.goal_x = w.goal_y = -1;
            w.ranged_stop = 1;
        }
        return;
    }
    w.ranged_stop = 1;
    if ((mode & AI_GOAL_UNIT_BITS) == 0) return;
    switch (value) {
    case 0x8002: w.target_side = 1; return;
    case 0x8004: w.target_side = 3; return;
    case 0x8006: w.target_side = 4; return;
    case 0x8008: w.target_side = 8; return;
    default: break;
    }
    const int t = UNIT_IdSearch(value);
    if (t < 0 || t >= UNIT_MAX) return;
    const UnitRecord& g = unit_table[t];
    if (!unit_standing(g) || g.turn_effects[2] != 0) return;
    w.goal_x = g.cell_x[0];
    w.goal_y = g.cell_y[0];
}

// Looks for the next unit to plan from w.unit on; units settled without a path search are
// handled on the way. False when every unit is planned.
bool unit_search(NpcPlanWork& w) {
    for (; w.unit < UNIT_MAX; ++w.unit) {
        const uint8_t i = static_cast<uint8_t>(w.unit);
        UnitRecord& u = unit_table[i];
        if (!plannable(u) || u.intent != INTENT_NONE) continue;
        if (u.side == 1 && !(u.flags & UNIT_F_CONFUSE) && u.turn_effects[3] == 0) continue;
        if (!leader_on_grid(u)) {
            refuse(i, "leader footprint off the map");
            continue;
        }
        const int r = THINK_RetreatCheck(i);
        if (r != 0) {
            MAG_ThinkSelect(i, static_cast<uint8_t>(r));
            continue;
        }
        w.side = u.side;
        w.ranged_stop = 0;
        w.target_side = 0;
        w.ignore_allies = static_cast<int32_t>((u.flags & UNIT_F_CONFUSE) | u.turn_effects[3]);
        set_goal(i, w);
        if (u.class_code == CLASS_CANNON) {
            w.goal_y = u.cell_y[0];
            if (w.goal_x == -1) w.goal_x = THINK_EnemyMeanX(i);
        }
        if (w.ignore_allies != 0) {
            w.goal_x = w.goal_y = -1;
            w.ranged_stop = 1;
        }
        if (w.goal_x == u.cell_x[0] && w.goal_y == u.cell_y[0]) {
            stand_with_spell(i);
            continue;
        }
        const int a = allowance(i);
        if (a == 0) {
            stand_with_spell(i);
            continue;
        }
        w.seed_points = u.leader_size * u.leader_size * a + 1;
        if (fill(i, w) != 0) {
            stand_with_spell(i);
            continue;
        }
        const uint32_t filled = MAP_RangeGridChanges();
        if ((u.class_code == CLASS_CANNON || w.ranged_stop == 1) && MAG_ThinkSelectRoll(i, 0) != 0)
            continue;
        // The spell choice's trial casts use the grid: the fill is made again when they did.
        if (MAP_RangeGridChanges() != filled) fill(i, w);
        return true;
    }
    return false;
}

struct GoalCell {
    int x = -1;
    int y = -1;
    int points = 0;
};

// The reached cell with the most points whose footprint covers a unit the planner may head for;
// ties go to the first cell in row order. Only cells covering such a unit can win, so they are
// found from the units' members instead of scanning the whole map.
GoalCell nearest_target(uint8_t unit, const NpcPlanWork& w) {
    const UnitRecord& me = unit_table[unit];
    const int s = me.leader_size;
    const int gw = map_grid_width(), gh = map_grid_height();
    const int y_last = std::min<int>(map_height - s - 3, gh - s);
    const int x_last = std::min<int>(map_width - s - 3, gw - s);
    GoalCell best;
    auto consider = [&](int x, int y) {
        if (x < 3 || y < 3 || x > x_last || y > y_last) return;
        const int v = points_at(x, y, gw, gh);
        if (v == 0) return;
        if (v > best.points || (v == best.points && (y < best.y || (y == best.y && x < best.x)))) {
            best.points = v;
            best.x = x;
            best.y = y;
        }
    };
    for (int t = 0; t < UNIT_MAX; ++t) {
        const UnitRecord& o = unit_table[t];
        if (!unit_standing(o) || o.turn_effects[2] != 0) continue;
        const uint8_t m_side = o.side;
        const bool wanted = ((m_side & w.side) == 0 && w.target_side == 0) ||
                            m_side == w.target_side || (w.ignore_allies && t != unit);
        if (!wanted) continue;
        if (!w.ignore_allies && unit_spares(me, o)) continue;
        const bool soldiers = (o.flags & (UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY)) == 0;
        for (int m = 0; m <= 8; ++m) {
            if (m > 0 && (!soldiers || !(o.alive_mask & member_bit_table[m]))) continue;
            const int size = m == 0 ? o.leader_size : o.soldier_size;
            for (int cy = o.cell_y[m]; cy < o.cell_y[m] + size && cy < gh; ++cy)
                for (int cx = o.cell_x[m]; cx < o.cell_x[m] + size && cx < gw; ++cx) {
                    if (occupancy_map[cy * gw + cx] != t) continue;
                    if (UNIT_PosSearch(cx, cy) != t) continue;
                    for (int y = cy - s + 1; y <= cy; ++y)
                        for (int x = cx - s + 1; x <= cx; ++x) consider(x, y);
                }
        }
    }
    return best;
}

// The Manhattan distance to the nearest unit the planner may head for (512 when there is none).
int nearest_target_distance(uint8_t unit, const NpcPlanWork& w) {
    const UnitRecord& me = unit_table[unit];
    int d = NO_TARGET_DISTANCE;
    for (int t = 0; t < UNIT_MAX; ++t) {
        const UnitRecord& o = unit_table[t];
        if (t == unit || (o.flags & UNIT_OUT_OF_PLAY) || o.hp[0] == 0 || o.turn_effects[2] != 0)
            continue;
        if (!w.ignore_allies && ((o.side & w.side) != 0 || unit_spares(me, o))) continue;
        d = std::min(d,
                     std::abs(o.cell_x[0] - me.cell_x[0]) + std::abs(o.cell_y[0] - me.cell_y[0]));
    }
    return d;
}

// The goal not reached: one extension of the fill, or the unit gives up and stays.
void extend(uint8_t unit, NpcPlanWork& w) {
    const UnitRecord& u = unit_table[unit];
    ++w.retry;
    int d = 24;
    if (w.retry == 1) {
        const int dist = w.goal_x == -1
                             ? nearest_target_distance(unit, w)
                             : std::abs(w.goal_x - u.cell_x[0]) + std::abs(w.goal_y - u.cell_y[0]);
        d = std::max(dist - UNIT_ParamGet(unit, 2), 16);
    }
    const int points = std::min(u.leader_size * u.leader_size * d, int{RANGE_POINTS});
    int count = 0;
    const int grew = MAP_RangeExtend(unit, 0, static_cast<uint16_t>(points), &count);
    if (grew == 0 || w.retry >= EXTENSIONS_MAX) {
        stay(w);
        return;
    }
    // The queue is a ring: a full one would read as empty.
    MAP_RangeExpand(unit, 0, 0, std::clamp(count, 0, CELL_QUEUE_SIZE - 1));
}

// The goal reached: the stop cell, the path to it and the step plan.
void plan_path(uint8_t unit, NpcPlanWork& w, GoalCell goal) {
    UnitRecord& u = unit_table[unit];
    const uint8_t lx = u.cell_x[0], ly = u.cell_y[0];
    const auto gx = static_cast<uint8_t>(goal.x), gy = static_cast<uint8_t>(goal.y);
    if (MAP_RouteMark(lx, ly, gx, gy, unit) != 0) {
        stay(w);
        return;
    }
    int best = goal.points;
    int a = allowance(unit);
    if (w.retry > 0) {
        // The fill holds more points than the unit may spend: keep only the path and fill again
        // with the real allowance.
        if (MAP_PathWalk(lx, ly, gx, gy, unit) != 0) {
            stay(w);
            return;
        }
        MAP_CostGridClear(0);
        const int gw = map_grid_width();
        for (int k = 1; k < path_length; ++k) {
            const int c = cell_queue[k].y * gw + cell_queue[k].x;
            range_grid[c] = RANGE_MARK;
            MAP_RangeGridTouched(c);
        }
        MAP_RangeSeed(unit, 0, lx, ly, static_cast<uint16_t>(w.seed_points));
        best = RANGE_POINTS;
    }
    if (w.ranged_stop == 1) {
        int k = 0;
        switch (u.category) {
        case 5:
        case 9:
        case 15: k = 9; break;
        case 6:
        case 8: k = 12; break;
        case 7: k = 21; break;
        default: break;
        }
        if (k != 0) {
            const int g = std::abs(lx - goal.x) + std::abs(ly - goal.y) - k;
            if (g < 1) {
                stay(w);
                return;
            }
            a = std::min(a, g);
        }
    }
    int sx = goal.x, sy = goal.y;
    const int gw = map_grid_width();
    const int y_last = std::min<int>(map_height - 3, map_grid_height() - 1);
    const int x_last = std::min<int>(map_width - 3, gw - 1);
    for (int y = std::max(ly - a, 3); y <= std::min(ly + a, y_last); ++y)
        for (int x = std::max(lx - a, 3); x <= std::min(lx + a, x_last); ++x) {
            const uint16_t c = range_grid[y * gw + x];
            const int v = c & RANGE_POINTS;
            if ((c & RANGE_MARK) && v != 0 && v < best) {
                best = v;
                sx = x;
                sy = y;
            }
        }
    const auto tx = static_cast<uint8_t>(sx), ty = static_cast<uint8_t>(sy);
    if (MAP_RouteMark(lx, ly, tx, ty, unit) != 0 || MAP_PathWalk(lx, ly, tx, ty, unit) != 0) {
        stay(w);
        return;
    }
    UnitMovePlan& plan = unit_move_plan(unit);
    // A path holds at most allowance + 1 cells when every step costs its footprint's area; a
    // longer one (a terrain table with free cells) keeps the first steps the plan holds.
    const int codes = std::min<int>(path_length - 1, PLAN_STEPS_MAX);
    const int end = path_length - 1 - codes;  // path index of the last cell kept
    for (int n = 0; n < codes; ++n) {
        const int k = path_length - 2 - n;
        plan.steps[n] = step_code(cell_queue[k + 1], cell_queue[k]);
    }
    for (uint8_t& s : plan.segment_steps) s = static_cast<uint8_t>(codes);
    plan.points[0] = static_cast<int16_t>(best);
    u.intent = INTENT_MOVE;
    u.intent_code = 1;
    u.waypoints[0][0] = cell_queue[end].x;
    u.waypoints[0][1] = cell_queue[end].y;
    next_unit(w);
}

}  // namespace

void THINK_NpcEnemySet() {
    ActionSlot* slot = ACT_Start(THINK_NpcEnemyAct, "THINK_NpcEnemyAct");
    NpcPlanWork* w = action_work<NpcPlanWork>(slot);
    std::memset(w, 0, sizeof *w);
    ai_planning = 1;
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        unit_turn_scratch[i][0] = u.hp[0];
        unit_turn_scratch[i][1] = 0;
        if (u.flags & UNIT_OUT_OF_PLAY) continue;
        u.turn_effects[5] = 0;
        if (u.intent == INTENT_SPECIAL) {
            switch (u.intent_code) {
            case ACT_STRENGTHEN:
                u.intent_args[0] = 0;
                u.turn_effects[0] = 1;
                break;
            case ACT_UNTARGETABLE:
                u.intent = INTENT_NONE;
                u.turn_effects[2] = 1;
                break;
            case ACT_ALONE:
                u.intent = INTENT_NONE;
                u.turn_effects[3] = 1;
                break;
            case ACT_HASTE: {
                // Extra movement up to what keeps the total at 50; none for a faster unit.
                const int m = u.movement;
                const int cap = std::max(PLAN_STEPS_MAX - m, 0);
                u.turn_effects[4] = static_cast<uint8_t>(std::min(u.turn_effects[4] + m / 2, cap));
                break;
            }
            case ACT_STORED_SPELL: u.turn_effects[5] = 1; break;
            default: break;
            }
        }
        unit_turn_scratch[i][1] = static_cast<uint8_t>(std::min(soldier_hp_sum(u), 255));
    }
    if (slot != &action_dummy_slot) return;
    // With every action slot taken the planning runs here to its end, rather than never.
    ActionSlot local{};
    local.active = 1;
    local.function = THINK_NpcEnemyAct;
    // Each call plans a unit or extends its search; at most ten calls a unit.
    for (int guard = 0; local.active && guard < UNIT_MAX * (EXTENSIONS_MAX + 1) + 1; ++guard)
        THINK_NpcEnemyAct(&local);
    ai_planning = 0;
}

void THINK_NpcEnemyAct(ActionSlot* slot) {
    NpcPlanWork& w = *action_work<NpcPlanWork>(slot);
    if (w.unit < 0 || w.unit > UNIT_MAX || w.retry < 0 || w.retry > EXTENSIONS_MAX) {
        w.unit = UNIT_MAX;
        w.retry = 0;
    }
    if (w.retry == 0 && !unit_search(w)) {
        ai_planning = 0;
        slot->active = 0;
        return;
    }
    const uint8_t unit = static_cast<uint8_t>(w.unit);
    GoalCell goal;
    if (w.goal_x == -1) {
        goal = nearest_target(unit, w);
    } else {
        goal.x = w.goal_x;
        goal.y = w.goal_y;
        goal.points = points_at(w.goal_x, w.goal_y, map_grid_width(), map_grid_height());
    }
    if (goal.points == 0)
        extend(unit, w);
    else
        plan_path(unit, w, goal);
}

int THINK_RetreatCheck(uint8_t unit) {
    if (unit >= UNIT_MAX) return 0;
    const UnitRecord& u = unit_table[unit];
    int l = u.hp[0];
    if (ai_planning != 0) l += unit_turn_scratch[unit][0] / 2;
    if (l * 10 < u.max_hp * 7) return 1;
    if (unit_has_soldiers(u) && !(u.flags & UNIT_F_LEADER_ONLY)) {
        int s = soldier_hp_sum(u);
        if (ai_planning != 0) s += unit_turn_scratch[unit][1] / 2;
        if (s * 10 < std::min<int>(u.soldier_count, 8) * 70) return 2;
    }
    return 0;
}

uint8_t THINK_EnemyMeanX(uint8_t unit) {
    if (unit >= UNIT_MAX) return 0;
    const UnitRecord& me = unit_table[unit];
    // The mean column of the hostile leaders in play, kept inside the columns a goal may take.
    int sum = 0;
    int n = 0;
    for (const UnitRecord& o : unit_table) {
        if (!unit_standing(o) || (o.side & me.side) != 0 || o.hp[0] == 0) continue;
        sum += o.cell_x[0];
        ++n;
    }
    if (n == 0) return me.cell_x[0];
    const int last = std::max<int>(map_width - me.leader_size - 3, 3);
    return static_cast<uint8_t>(std::clamp(sum / n, 3, std::min(last, 255)));
}
