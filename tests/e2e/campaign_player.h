#pragma once
// A scripted player for the demo campaign, through the keys of the real frame loop: the talk's
// messages confirmed, the map cursor moved by the arrows, move orders given with the unit command
// menu and the route, the map system menu's start of operations and its SAVE screen.
#include <cstdint>
#include <cstdlib>

#include "battle_start.h"
#include "core/core.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "ui/map_system_menu.h"
#include "ui/menu_cursor.h"
#include "ui/unit_command_menu.h"
#include "ui/yes_no.h"

namespace e2e {

template <typename Base>
class CampaignPlayer : public BattleStart<Base> {
protected:
    using BattleStart<Base>::tap;
    using BattleStart<Base>::cell_x;
    using BattleStart<Base>::cell_y;
    using BattleStart<Base>::cursor_to;

    // The reached cell of the last range fill nearest to (tx, ty), that no other unit covers;
    // the unit's own cell when none is nearer.
    static bool nearest_reached(uint8_t unit, int tx, int ty, int* bx, int* by) {
        const UnitRecord& u = unit_table[unit];
        *bx = u.cell_x[0];
        *by = u.cell_y[0];
        int best = std::abs(tx - *bx) + std::abs(ty - *by);
        const int w = map_grid_width(), h = map_grid_height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if ((range_grid[y * w + x] & RANGE_POINTS) == 0) continue;
                const uint8_t at = UNIT_PosSearch(x, y);
                if (at < UNIT_MAX && at != unit) continue;
                const int d = std::abs(tx - x) + std::abs(ty - y);
                if (d < best) {
                    best = d;
                    *bx = x;
                    *by = y;
                }
            }
        return *bx != u.cell_x[0] || *by != u.cell_y[0];
    }

    // A move order by keys for a hero toward (tx, ty): the hero under the cursor, the command
    // menu's move, one waypoint on the nearest reached cell, the route closed and confirmed.
    // False when a step did not come.
    bool order_toward(uint8_t hero, int tx, int ty) {
        const UnitRecord& u = unit_table[hero];
        if (flow_step != FLOW_FREE_CURSOR) return false;
        if (!cursor_to(u.cell_x[0], u.cell_y[0])) return false;
        tap(VK_CODE_MENU);
        if (!this->run_until([] { return cmd_menu_step == CMD_STEP_CHOOSE; }, 60)) return false;
        this->step();
        while (menu_index != CMD_ENTRY_MOVE) tap(VK_CODE_LEFT);
        tap(VK_CODE_MENU);
        if (!this->run_until([] { return flow_step == FLOW_ROUTE_WAYPOINTS; }, 60)) return false;
        this->step();
        int x = 0, y = 0;
        if (!nearest_reached(hero, tx, ty, &x, &y)) {
            // Nothing nearer: cancel back to the free cursor.
            tap(VK_CODE_CONTROL);
            return this->run_until([] { return flow_step == FLOW_FREE_CURSOR; }, 30);
        }
        if (!cursor_to(x, y)) return false;
        tap(VK_CODE_MENU);
        if (flow_step == FLOW_ROUTE_WAYPOINTS) tap(VK_CODE_MENU);  // the same cell closes it
        if (flow_step != FLOW_ROUTE_CONFIRM) return false;
        tap(VK_CODE_MENU);
        return flow_step == FLOW_FREE_CURSOR;
    }

    // Confirm on an empty cell opens the map system menu; the cursor goes to the entry.
    bool system_menu_entry(int entry) {
        if (flow_step != FLOW_FREE_CURSOR) return false;
        bool empty = false;
        for (int x = cell_x(), y = cell_y(), tries = 0; tries < 8 && !empty; ++tries, x += 2) {
            if (UNIT_PosSearch(x, y) >= UNIT_MAX && cursor_to(x, y)) empty = true;
        }
        if (!empty) return false;
        tap(VK_CODE_MENU);
        if (!this->run_until([] { return sys_menu_step == SYS_MENU_CHOOSE; }, 60)) return false;
        this->step();
        for (int i = 0; i < entry && menu_index != entry; ++i) tap(VK_CODE_DOWN);
        return menu_index == entry;
    }

    // The system menu's start of operations and yes; the turn runs until the next orders phase
    // or the battle's end.
    bool start_operations() {
        if (!system_menu_entry(SYS_ENTRY_OPERATIONS)) return false;
        tap(VK_CODE_MENU);
        if (!this->run_until([] { return yesno_step == YESNO_CHOOSING; }, 60)) return false;
        this->step(2);
        tap(VK_CODE_MENU);
        const uint8_t turn = turn_number;
        return this->talk_until(
            [&] {
                return stage_result != 0 ||
                       (turn_number == turn + 1 && flow_step == FLOW_FREE_CURSOR);
            },
            6000);
    }

    // One turn of the simple policy: every hero on the map moves toward the target unit's
    // leader, attacks follow by themselves in the operations.
    bool play_turn(uint8_t target, int heroes) {
        const UnitRecord& t = unit_table[target];
        for (uint8_t h = 0; h < heroes; ++h) {
            const UnitRecord& u = unit_table[h];
            if (u.hp[0] == 0 || (u.flags & (UNIT_F_NOT_DEPLOYED | UNIT_F_GONE))) continue;
            if (!order_toward(h, t.cell_x[0], t.cell_y[0])) return false;
        }
        return start_operations();
    }
};

}  // namespace e2e
