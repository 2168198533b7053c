/*
 * Runs a battle turn as a chain of short steps, one for each call of TURN_FlowStep, chosen by
 * flow_step. A step that is still waiting returns and is called again; one that is done writes the
 * next step. The chain goes from the turn start and its events to the player's orders, then to the
 * operations: computer planning, the move phase and the recovery. After that, decisions are
 * resolved one at a time until none is left, and the next turn starts. battle_pair holds attacker
 * unit, attacker member, target unit and target member, and ai_decision and move_phase_tick link
 * the move phase with the resolution.
 */
#include "core/turn_steps.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "combat/battle_presentation.h"
#include "combat/fight_context.h"
#include "combat/spell_costs.h"
#include "combat/spell_results.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/flow_support.h"
#include "core/input_state.h"
#include "core/map_command_steps.h"
#include "core/map_effects.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/summons.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map/unit_values.h"
#include "media/sound_control.h"
#include "platform/data_report.h"
#include "ui/banners.h"
#include "ui/combat_forecast.h"
#include "ui/faces.h"
#include "ui/interface_resets.h"
#include "ui/map_system_menu.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/result_reports.h"
#include "ui/text_tables.h"
#include "ui/unit_command_menu.h"
#include "ui/unit_panel.h"
#include "ui/window_boxes.h"

// 0 for no decision, 1 for an attack, 2 and 3 for spells, 4 for an item; TURN_DecisionStart
// branches on it.
uint8_t ai_decision = 0;
// Cleared before the move phase and again when it ends. In both places, MOVE_PHASE_DONE is the
// value that means nothing more is to come.
uint16_t move_phase_tick = 0;
// The x and y cell where the route segment now being chosen begins: the leader's cell at first,
// then the latest waypoint.
uint8_t route_start[2] = {};
// Set while the cursor is still on its way to the place of a mouse event; the confirm press is
// delivered on arrival.
int32_t mouse_click_pending = 0;
uint8_t striking_side = 0;

// The first column is the chance in 256 of carrying anything. The other four are rising limits for
// a second roll from 0 to 100, and the last is 100 in every row, so one of them always fits.
const uint8_t drop_chance_rows[DROP_CHANCE_ROWS][5] = {
    {15, 10, 40, 60, 100},  {15, 20, 40, 60, 100},  {17, 30, 70, 85, 100},  {19, 60, 70, 85, 100},
    {0, 30, 70, 85, 100},   {22, 30, 70, 85, 100},  {40, 30, 70, 85, 100},  {200, 30, 70, 85, 100},
    {250, 30, 70, 85, 100}, {22, 45, 55, 80, 100},  {90, 30, 70, 85, 100},  {15, 40, 65, 85, 100},
    {19, 35, 45, 85, 100},  {22, 30, 40, 85, 100},  {150, 30, 70, 85, 100}, {22, 60, 70, 85, 100},
    {25, 60, 70, 85, 100},  {190, 60, 70, 85, 100}, {19, 35, 45, 65, 100},  {25, 25, 35, 85, 100},
    {200, 45, 70, 85, 100}, {19, 65, 75, 85, 100},  {25, 30, 45, 85, 100},  {17, 30, 70, 92, 100},
    {19, 35, 45, 80, 100},  {25, 30, 50, 85, 100},  {19, 35, 50, 85, 100},  {25, 50, 65, 85, 100},
    {19, 35, 50, 80, 100},  {22, 30, 45, 85, 100},  {15, 50, 65, 90, 100},  {17, 20, 70, 92, 100},
    {25, 40, 60, 85, 100},  {19, 35, 55, 80, 100},  {19, 45, 70, 85, 100},  {19, 50, 65, 90, 100},
    {22, 30, 70, 92, 100},  {25, 40, 70, 85, 100},  {170, 30, 70, 85, 100}, {19, 40, 70, 85, 100},
    {25, 30, 70, 85, 100},  {30, 25, 70, 85, 100},  {20, 40, 65, 95, 100},  {25, 30, 70, 92, 100},
    {30, 45, 60, 90, 100},  {35, 30, 70, 90, 100},  {10, 90, 95, 98, 100},  {0, 40, 65, 85, 100},
};

// Column k goes with limit k of the chance row, but the two rows are picked by separate bytes of
// the class, so any pairing of rows is possible.
const uint16_t drop_item_rows[DROP_ITEM_ROWS][4] = {
    {20, 137, 134, 19},
    {90, 137, 82, 19},
    {91, 137, 123, 2},
    {32, 137, 144, 145},
    {3, 164, 143, 144},
    {145, 137, 143, 144},
    {65535, 65535, 65535, 65535},
    {85, 105, 1, 138},
    {5, 6, 7, 138},
    {8, 140, 71, 138},
    {8, 140, 147, 138},
    {17, 164, 71, 138},
    {140, 164, 145, 144},
    {137, 121, 39, 82},
    {121, 137, 80, 102},
    {157, 164, 124, 143},
    {124, 164, 143, 138},
    {126, 117, 89, 138},
    {121, 137, 80, 73},
    {158, 164, 124, 143},
    {127, 164, 140, 138},
    {137, 112, 39, 82},
    {86, 137, 41, 123},
    {159, 164, 119, 143},
    {119, 164, 113, 138},
    {88, 164, 132, 138},
    {160, 164, 126, 143},
    {126, 164, 113, 138},
    {137, 49, 101, 82},
    {50, 137, 80, 52},
    {161, 164, 53, 143},
    {55, 164, 131, 138},
    {162, 164, 53, 143},
    {54, 164, 110, 138},
    {137, 19, 90, 82},
    {14, 137, 80, 141},
    {163, 164, 16, 141},
    {17, 164, 93, 138},
    {137, 73, 90, 143},
    {144, 137, 73, 62},
    {148, 164, 64, 70},
    {66, 164, 70, 138},
    {137, 80, 90, 2},
    {137, 80, 90, 144},
    {149, 164, 64, 70},
    {137, 24, 90, 82},
    {25, 137, 96, 146},
    {150, 164, 28, 27},
    {30, 164, 98, 138},
    {137, 79, 90, 73},
    {144, 137, 108, 62},
    {151, 164, 64, 76},
    {65, 164, 97, 138},
    {93, 137, 80, 57},
    {152, 164, 81, 136},
    {60, 164, 81, 138},
    {129, 64, 70, 138},
    {137, 74, 90, 6},
    {42, 137, 85, 139},
    {154, 130, 17, 175},
    {46, 118, 110, 138},
    {137, 137, 137, 137},
    {137, 39, 123, 82},
    {42, 137, 112, 143},
    {155, 173, 43, 139},
    {46, 139, 119, 138},
    {137, 19, 101, 82},
    {22, 137, 80, 142},
    {142, 139, 140, 122},
    {94, 139, 115, 138},
    {137, 19, 82, 97},
    {174, 137, 76, 65},
    {156, 164, 139, 128},
    {130, 164, 138, 120},
    {144, 117, 35, 84},
};

namespace {

constexpr int SCENARIO_MUSIC_BYTE = 64;
constexpr int SCENARIO_NEXT_MUSIC_BYTE = 65;
constexpr uint8_t NO_MUSIC = 255;
constexpr uint8_t OPERATIONS_MUSIC_BASE = 13;
constexpr int TEXT_PROCESSING = 146;
constexpr int TEXT_PLACING = 231;
constexpr uint8_t RECOVERY_SPELL = 26;
constexpr uint8_t NO_UNIT = 255;
constexpr int LOOK_FRAMES = 30;
// Units that stay on the grid through the move phase: out of play, lying, not planned, asleep.
constexpr uint32_t UNIT_STAYS_PUT = UNIT_OUT_OF_PLAY_OR_LYING | UNIT_F_NO_PLAN | UNIT_F_SLEEP;
constexpr uint8_t STANCE_NO_MOVE = 2;

// Cursor modes of the orders.
enum : int32_t { CURSOR_PLAIN = 0, CURSOR_LOOK = 1, CURSOR_MOVE_TARGET = 3, CURSOR_ROUTE_END = 4 };

// System menu answers and unit menu codes.
enum : int {
    MENU_OPERATIONS = 7,
    MENU_INTERLUDE_LOADED = 2,
    MENU_BATTLE_LOADED = 9,
    ORDER_MOVE = 1,
    ORDER_ITEM = 4,
    ORDER_SPELL_NOW = 9,
};

// True while the cursor or the view still has animation frames left. Steps that read the cell
// under the cursor wait for it to turn false.
bool view_scrolling() { return cursor_animation.frames != 0 || view_animation.frames != 0; }

int cursor_cell_x() { return view_x + cursor_x; }
int cursor_cell_y() { return view_y + cursor_y; }

bool in_play(const UnitRecord& u) { return (u.flags & UNIT_OUT_OF_PLAY) == 0; }

// The cell of a member (0 leader, 1..8 soldiers) of a unit; a member byte out of range names
// the leader.
void member_cell(uint8_t unit, uint8_t member, int* x, int* y) {
    // The modulo keeps the index in the table, but it also turns NO_UNIT into a real unit. A
    // caller that can meet NO_UNIT has to test for it first, as step_forecast does.
    const UnitRecord& u = unit_table[unit % UNIT_MAX];
    const int m = member <= 8 ? member : 0;
    *x = u.cell_x[m];
    *y = u.cell_y[m];
}

// Move points of a member for its range or a route: size squared times the movement (at most
// 50) plus one. A damaged size counts as the range fill counts it (1..8).
uint16_t order_points(uint8_t unit, uint8_t member) {
    const UnitRecord& u = unit_table[unit];
    const int size = std::clamp<int>(member == 0 ? u.leader_size : u.soldier_size, 1, 8);
    const int move = std::clamp(UNIT_ParamGet(unit, 2) + u.turn_effects[4], 0, 50);
    // A size of 2 with movement 6 gives 2 * 2 * 6 + 1 = 25 points. The extra one leaves a point
    // even at movement 0, and the largest result, 8 * 8 * 50 + 1 = 3201, fits the 16 bits.
    return static_cast<uint16_t>(size * size * move + 1);
}

uint16_t range_at(int x, int y) {
    // A cell off the grid gives 0, the same answer as an unreachable one, so the waypoint step
    // refuses both by a single test.
    if (x < 0 || y < 0 || x >= map_grid_width() || y >= map_grid_height()) return 0;
    return range_grid[y * map_grid_width() + x];
}

// Falls back to unit 0, so that the result can index unit_table without a further test.
uint8_t selected() { return selected_unit < UNIT_MAX ? selected_unit : 0; }

// ---- Steps after a fight ----

void step_after_fight() {
    cursor_input_on = 0;
    move_phase_wait = 0;
    flow_step = FLOW_FIGHT_DEFEATS;
}

void step_fight_defeats() {
    const uint8_t a = battle_pair[0];
    const uint8_t t = battle_pair[2];
    if (a < UNIT_MAX && t < UNIT_MAX) {
        // Called both ways round, because either unit may have fallen. The range test drops the
        // pair when one of them is NO_UNIT.
        UNIT_DefeatSet(&unit_table[a], &unit_table[t]);
        UNIT_DefeatSet(&unit_table[t], &unit_table[a]);
    }
    UNIT_BtlHpPool();
    flow_step = FLOW_AFTER_TRIGGER4;
}

// ---- Turn start ----

void step_turn_banner() {
    if (INFO_TurnDisp(turn_number) != 1) return;
    cursor_enabled = 1;
    // A resume_kind of 2 goes straight to the orders, past the turn's events and level-ups. It is
    // cleared here so that the following turn runs in full.
    if (resume_kind == 2) {
        resume_kind = 0;
        flow_step = FLOW_ORDERS_START;
    } else {
        flow_step = FLOW_TURN_EVENTS;
    }
}

void step_turn_start() {
    SYS_TerrainDispReset();
    SCEN_FullWinClose();
    battle_in_progress = 1;
    battle_music_on = 0;
    // The count stops at 255 and stays there.
    if (turn_number != 255) ++turn_number;
    for (UnitRecord& u : unit_table) {
        // Last turn's orders are wiped for every record, in play or not. Units in play that are
        // not monsters also roll anew for the item they carry this turn; monsters keep theirs.
        u.flags &= ~UNIT_F_ACTED;
        u.intent = 0;
        u.intent_code = 0;
        u.intent_args[0] = u.intent_args[1] = 0;
        if (in_play(u) && !unit_is_monster(u)) u.carried_item = turn_drop_roll(u);
    }
    MAG_StatusTick();
    // Set before the banner's first call, because the banner takes several calls.
    // FLOW_ORDERS_RESUME repeats only the banner; staying at the turn start would count the turn
    // and tick the states again on each call.
    flow_step = FLOW_ORDERS_RESUME;
    step_turn_banner();
}

void step_turn_events() {
    // A zero means the events are still running, and the step is tried again on the next call. The
    // terrain spread below therefore runs once, after the last event.
    if (!event_step(8)) return;
    EVT_TerrainSpread(0);
    flow_step = FLOW_TURN_FALLEN;
}

void step_turn_fallen() {
    if (EVT_Run(5) == 0) return;
    // A unit whose leader has no hit points left loses its carried item; empty records are passed
    // over.
    for (UnitRecord& u : unit_table)
        if ((u.flags & UNIT_F_EMPTY) == 0 && u.hp[0] == 0) u.carried_item = 0;
    // A nonzero answer stops the chain here, before the summons are cleared and before this step
    // writes flow_step.
    if (SCEN_StageEndSet() != 0) return;
    UNIT_SummonClear();
    flow_step = FLOW_TURN_EVENTS_LATE;
}

void step_turn_events_late() {
    if (!event_step(6)) return;
    flow_step = FLOW_LEVEL_UPS;
}

void step_level_up_report() {
    if (TALK_ResultReport(unit_message_list) != 1) return;
    // Goes back to the level-up step, not onward, so the two alternate until level_up_step itself
    // moves to the orders.
    flow_step = FLOW_LEVEL_UPS;
}

// ---- Orders phase ----

void step_orders_start() {
    cursor_enabled = 1;
    cursor_input_on = 0;
    int found = -1;
    // Picks the unit the cursor opens on: the first side-1 unit in play, unless one with
    // character_id 0 exists, which wins and ends the search.
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if (!in_play(u) || u.side != 1) continue;
        if (found < 0) found = i;
        if (u.character_id == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        flow_step = FLOW_FREE_CURSOR;
        return;
    }
    const UnitRecord& u = unit_table[found];
    // With the cursor already on the leader's cell there is nothing to follow, so the free cursor
    // starts at once.
    if (cursor_cell_x() == u.cell_x[0] && cursor_cell_y() == u.cell_y[0]) {
        flow_step = FLOW_FREE_CURSOR;
        return;
    }
    cursor_follow_cell(u.cell_x[0], u.cell_y[0]);
    to_cursor_follow(FLOW_FREE_CURSOR);
}

void open_system_menu() {
    cursor_enabled = 0;
    cursor_input_on = 0;
    scen_view_flag = 1;
    flow_step = FLOW_SYSTEM_MENU;
    SCEN_FullWinClose();
}

void select_unit(uint8_t unit, uint8_t member) {
    const UnitRecord& u = unit_table[unit];
    selected_member = member;
    selected_unit = unit;
    cursor_size(member == 0 ? u.leader_size : u.soldier_size);
    unit_select_flag = 0;
    cursor_unit_lookup_off = 1;
    cursor_input_on = 0;
    scen_view_flag = 1;
    // The cursor goes onto the member's own top-left cell.
    int mx = 0, my = 0;
    member_cell(unit, member, &mx, &my);
    // The cursor may stand on any cell of a large unit. Two cells to the right of the top-left
    // cell gives dx = -2, and the drawn position moves by the same step, 8 per cell, so -16.
    const int dx = mx - cursor_cell_x();
    const int dy = my - cursor_cell_y();
    cursor_x = static_cast<uint16_t>(cursor_x + dx);
    cursor_y = static_cast<uint16_t>(cursor_y + dy);
    if (MapCursorWork* w = cursor_work()) {
        w->drawn_x = static_cast<int16_t>(w->drawn_x + 8 * dx);
        w->drawn_y = static_cast<int16_t>(w->drawn_y + 8 * dy);
    }
    flow_step = FLOW_SELECTED_UNIT;
    SCEN_FullWinClose();
    // A leader of side 1 gets the order menu in the next step; everyone else gets the information
    // panel.
    if (!(u.side == 1 && member == 0)) PANEL_UnitInfoSet(&unit_table[unit], 0);
}

void show_range(uint8_t unit, uint8_t member) {
    selected_unit = unit;
    selected_member = member;
    unit_select_flag = 1;
    // The grid is cleared before seeding so that the last range shown does not mix with the new
    // one.
    MAP_CostGridClear(0);
    int x = 0, y = 0;
    member_cell(unit, member, &x, &y);
    SCEN_AiMagicParamSet(unit);
    MAP_RangeSeed(unit, member, static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                  order_points(unit, member));
    SCEN_FullWinOpen();
    SCEN_AiMagicParamRestore(unit);
}

void next_own_unit() {
    // With no side-1 unit in play, the loop ends without a sound or a change of step, and only
    // this flag is cleared.
    unit_select_flag = 0;
    const MapCursorWork* w = cursor_work();
    const int last = w ? w->last_own_unit : NO_UNIT;
    // From the one after the last own unit round to that unit itself; from 0 when there is none.
    const int first = last < UNIT_MAX ? last + 1 : 0;
    for (int k = 0; k < UNIT_MAX; ++k) {
        const UnitRecord& u = unit_table[(first + k) % UNIT_MAX];
        if (!in_play(u) || u.side != 1) continue;
        se_play(SOUND_MOVE, 1);
        cursor_follow_cell(u.cell_x[0], u.cell_y[0]);
        cursor_enabled = 1;
        cursor_input_on = 1;
        to_cursor_follow(FLOW_FREE_CURSOR);
        SCEN_FullWinClose();
        return;
    }
}

void step_free_cursor() {
    cursor_enabled = 1;
    cursor_input_on = 1;
    // While something scrolls, the cell under the cursor is not settled, so neither the search nor
    // the buttons are handled.
    if (view_scrolling()) return;
    // Fills pos_unit and pos_member. SCEN_MouseCursor may search again when a clicked cell is
    // reached, which is why both are copied only after that call.
    UNIT_PosSearch(cursor_cell_x(), cursor_cell_y());
    SCEN_MouseCursor();
    const uint8_t unit = pos_unit;
    const uint8_t member = pos_member;
    const bool on_unit = unit < UNIT_MAX;
    if (button_pressed(BUTTON_CONFIRM)) {
        se_play(SOUND_DECIDE, 1);
        if (on_unit)
            select_unit(unit, member);
        else
            open_system_menu();
    } else if (button_pressed(BUTTON_A)) {
        if (!on_unit) {
            unit_select_flag = 0;
            SCEN_FullWinClose();
        } else if (unit_select_flag != 1 || selected_unit != unit || selected_member != member) {
            // Filled again only when the unit or member differs from the range already on show.
            show_range(unit, member);
        }
    } else if ((pad_pressed & PAD_ENTER) || button_pressed(BUTTON_Z)) {
        se_play(SOUND_DECIDE, 1);
        unit_select_flag = 0;
        open_system_menu();
    } else if (button_pressed(BUTTON_Y)) {
        next_own_unit();
    } else if (button_pressed(BUTTON_CANCEL) || button_pressed(BUTTON_L) ||
               button_pressed(BUTTON_R)) {
        unit_select_flag = 0;
        SCEN_FullWinClose();
    }
}

void back_to_free_cursor() {
    flow_step = FLOW_FREE_CURSOR;
    cursor_unit_lookup_off = 0;
    cursor_size(1);
}

// A move order starts at the leader's cell with the leader's full points.
void start_move_order(uint8_t unit) {
    UnitRecord& u = unit_table[unit];
    UnitMovePlan& plan = unit_move_plan(unit);
    // Cleared until the route is confirmed: step_route_confirm is what marks the order as given.
    u.flags &= ~UNIT_F_ACTED;
    u.intent = 1;
    u.intent_code = 0;
    // Entry 0 of points belongs to the leader's cell, so points[k] is what is left at waypoint k
    // and is always one ahead of the waypoints index.
    plan.segment_steps[0] = 0;
    plan.points[0] = static_cast<int16_t>(order_points(unit, 0));
    route_start[0] = u.cell_x[0];
    route_start[1] = u.cell_y[0];
    MAP_CostGridClear(0);
    MAP_RangeSeed(unit, 0, route_start[0], route_start[1], static_cast<uint16_t>(plan.points[0]));
    flow_step = FLOW_ROUTE_WAYPOINTS;
}

void step_selected_unit() {
    cursor_input_on = 0;
    const uint8_t unit = selected();
    UnitRecord& u = unit_table[unit];
    // Only a side-1 leader goes on to the order menu. Units of other sides show a message until it
    // ends, and side-1 soldiers wait for confirm or cancel; both then return to the free cursor.
    if (!(u.side == 1 && selected_member == 0)) {
        if (selected_member == 0) PANEL_FaceDisp(&u);
        bool done = false;
        if (u.side != 1) {
            message_window_auto_close = 0;
            if (MSG_EnemyUnit(&u) == 1) {
                message_window_auto_close = 1;
                done = true;
            }
        } else {
            done = button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL);
        }
        if (done) {
            PANEL_Close();
            scen_view_flag = 0;
            back_to_free_cursor();
        }
        return;
    }
    message_window_auto_close = 0;
    SCEN_AiMagicParamSet(unit);
    int code = 0;
    // The order is carried out on the one call where the menu reports 1; until then the step
    // repeats.
    if (CMD_UnitMenu(&u, &code) == 1) TURN_UnitOrder(unit, code);
    SCEN_AiMagicParamRestore(unit);
}

// One waypoint back: the route starts again at the previous waypoint (or the leader's cell)
// with the points left there.
void route_back(uint8_t unit) {
    UnitRecord& u = unit_table[unit];
    if (u.intent_code > 0) --u.intent_code;
    // With three waypoints set, going back leaves intent_code at 2: the route resumes from
    // waypoints[1] with points[2]. At 0 it resumes from the leader's cell with points[0].
    const int k = std::min<int>(u.intent_code, 4);
    if (k > 0) {
        route_start[0] = u.waypoints[k - 1][0];
        route_start[1] = u.waypoints[k - 1][1];
    } else {
        route_start[0] = u.cell_x[0];
        route_start[1] = u.cell_y[0];
    }
    MAP_CostGridClear(0);
    MAP_RangeSeed(unit, 0, route_start[0], route_start[1],
                  static_cast<uint16_t>(unit_move_plan(unit).points[k]));
}

void end_route() {
    cursor_input_on = 0;
    cursor_mode(CURSOR_ROUTE_END);
    flow_step = FLOW_ROUTE_CONFIRM;
    SCEN_FullWinClose();
}

// Waypoint k (1..4) at (x, y): the path from the route start becomes the segment's step codes;
// the plan never holds more than its 50 codes.
void add_route_segment(uint8_t unit, int k, uint8_t x, uint8_t y) {
    UnitMovePlan& plan = unit_move_plan(unit);
    // segment_steps holds running ends, not lengths. If segment 1 ended at 7, segment 2 writes its
    // codes from steps[7] on.
    int pos = k == 1 ? 0 : std::min<int>(plan.segment_steps[k - 2], PLAN_STEPS_MAX);
    // The points left in the chosen cell, without the other bits of the grid value, become the
    // budget of the next segment.
    plan.points[k] = static_cast<int16_t>(range_at(x, y) & RANGE_POINTS);
    if (MAP_RouteMark(route_start[0], route_start[1], x, y, unit) == 0 &&
        MAP_PathWalk(route_start[0], route_start[1], x, y, unit) == 0) {
        const int n = std::clamp<int>(path_length, 0, CELL_QUEUE_SIZE);
        // The queue is read from its last cell down to its first. Four cells give three codes, for
        // the pairs 3 to 2, 2 to 1 and 1 to 0. If the marking or the walk fails, the segment ends
        // where it began, with no codes.
        for (int i = n - 2; i >= 0 && pos < PLAN_STEPS_MAX; --i)
            plan.steps[pos++] = step_code(cell_queue[i + 1], cell_queue[i]);
    }
    plan.segment_steps[k - 1] = static_cast<uint8_t>(pos);
}

void step_route_waypoints() {
    const uint8_t unit = selected();
    UnitRecord& u = unit_table[unit];
    // Cursor input still being off marks the first call of the step, when the range window and the
    // cursor picture are set up once.
    if (cursor_input_on == 0) {
        SCEN_FullWinOpen();
        cursor_mode(CURSOR_MOVE_TARGET);
    }
    cursor_input_on = 1;
    if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 1);
        // Cancel takes back one waypoint at a time; with none left, it drops the whole order and
        // returns to the free cursor.
        if (u.intent_code > 0) {
            route_back(unit);
            MAP_RangeOutlineBuild(-2, -2, 44, 32);
        } else {
            u.intent = 0;
            cursor_unit_lookup_off = 0;
            SCEN_FullWinClose();
            cursor_size(1);
            flow_step = FLOW_FREE_CURSOR;
            cursor_mode(CURSOR_PLAIN);
        }
        return;
    }
    if (view_scrolling()) return;
    SCEN_MouseCursor();
    if (!button_pressed(BUTTON_CONFIRM)) return;
    const int cx = cursor_cell_x();
    const int cy = cursor_cell_y();
    if (range_at(cx, cy) == 0) {
        se_play(SOUND_REFUSED, 2);
        return;
    }
    se_play(SOUND_DECIDE, 1);
    // Four waypoints are the limit, so a further confirm only closes the route.
    if (u.intent_code >= 4) {
        end_route();
        return;
    }
    const uint8_t x = static_cast<uint8_t>(cx);
    const uint8_t y = static_cast<uint8_t>(cy);
    u.waypoints[u.intent_code][0] = x;
    u.waypoints[u.intent_code][1] = y;
    const int k = ++u.intent_code;
    add_route_segment(unit, k, x, y);
    // Confirming the cell the segment starts from means the route is finished.
    const bool same = x == route_start[0] && y == route_start[1];
    if (!same && u.intent_code < 4) {
        route_start[0] = x;
        route_start[1] = y;
        // The next range starts at the new waypoint with only the points left there. A result of 1
        // from the seeding closes the route at once.
        MAP_CostGridClear(0);
        const int r =
            MAP_RangeSeed(unit, 0, x, y, static_cast<uint16_t>(unit_move_plan(unit).points[k]));
        MAP_RangeOutlineBuild(-2, -2, 44, 32);
        if (r == 1) end_route();
        return;
    }
    // The repeated cell is dropped: a third waypoint on top of the second brings the count back to
    // 2. A first waypoint on the leader's own cell is kept, so the order still has one entry.
    if (same && u.intent_code != 1) --u.intent_code;
    end_route();
}

void step_route_confirm() {
    const uint8_t unit = selected();
    cursor_input_on = 0;
    SCEN_MouseCursor();
    if (button_pressed(BUTTON_CONFIRM)) {
        se_play(SOUND_DECIDE, 1);
        unit_table[unit].flags |= UNIT_F_ACTED;
        cursor_mode(CURSOR_PLAIN);
        cursor_follow_cell(cursor_cell_x(), cursor_cell_y());
        SCEN_FullWinClose();
        back_to_free_cursor();
    } else if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 1);
        // Takes the last waypoint back and returns to choosing. Input is switched on here so that
        // step_route_waypoints does not treat its next call as the first one.
        route_back(unit);
        SCEN_FullWinOpen();
        cursor_mode(CURSOR_MOVE_TARGET);
        cursor_input_on = 1;
        cursor_unit_lookup_off = 1;
        flow_step = FLOW_ROUTE_WAYPOINTS;
    }
}

void start_operations() {
    // The mark set while orders were given is cleared for all units before the operations begin.
    for (UnitRecord& u : unit_table) u.flags &= ~UNIT_F_ACTED;
    cursor_enabled = 1;
    move_phase_tick = 0;
    move_phase_wait = 0;
    cursor_input_on = 0;
    battle_music_on = 1;
    flow_step = FLOW_OPERATIONS_EVENTS;
    // The track follows the power ratio unless the scenario block names one; 255 there means that
    // it names none. end_of_turn puts the byte back to 255, so a named track serves a single turn.
    uint8_t track = static_cast<uint8_t>(OPERATIONS_MUSIC_BASE + UNIT_PowerRatioGet());
    if (scenario_block[SCENARIO_NEXT_MUSIC_BYTE] != NO_MUSIC)
        track = scenario_block[SCENARIO_NEXT_MUSIC_BYTE];
    change_music(track);
}

void step_system_menu() {
    cursor_input_on = 0;
    snd_driver_control();
    int code = 0;
    if (SYS_MapMenu(&code) == 1) TURN_SystemMenuAnswer(code);
}

}  // namespace

// Turns the menu's answer into the next step. An item order is only recorded, with its intent and
// the acted flag, while the immediate spell goes straight to its range step and takes the spell
// from intent_code. A move starts the waypoint choice, and any other code returns to the free
// cursor.
void TURN_UnitOrder(uint8_t unit, int code) {
    unit = unit % UNIT_MAX;
    UnitRecord& u = unit_table[unit];
    switch (code) {
    case ORDER_MOVE: start_move_order(unit); break;
    case ORDER_ITEM:
        u.flags |= UNIT_F_ACTED;
        u.intent = 4;
        back_to_free_cursor();
        break;
    case ORDER_SPELL_NOW:
        cast_spell = u.intent_code;
        battle_pair[0] = unit;
        flow_step = FLOW_SPELL_RANGE;
        cursor_unit_lookup_off = 0;
        cursor_size(1);
        break;
    default: back_to_free_cursor(); break;
    }
    scen_view_flag = 0;
    message_window_auto_close = 1;
}

void TURN_SystemMenuAnswer(int code) {
    cursor_unit_lookup_off = 0;
    switch (code) {
    case MENU_OPERATIONS: start_operations(); break;
    case MENU_INTERLUDE_LOADED:
        // From scenario 3, unless resume_kind is 2, the flow is sent to scenario 42 as a special
        // scene. The values are changed before flow_start_over is called.
        if (scenario_number == 3 && resume_kind != 2) {
            scenario_number = 42;
            play_mode = 2;
            special_scene_flag = 1;
        }
        battle_in_progress = 0;
        flow_start_over();
        break;
    case MENU_BATTLE_LOADED: flow_start_over(); break;
    default:
        flow_step = FLOW_FREE_CURSOR;
        cursor_input_on = 1;
        cursor_size(1);
        break;
    }
    scen_view_flag = 0;
}

namespace {

// ---- Operations ----

void step_operations_events() {
    if (event_step(7)) flow_step = FLOW_OPERATIONS_EVENTS_LATE;
}

void step_operations_events_late() {
    if (!event_step(6)) return;
    cursor_enabled = 0;
    cursor_input_on = 0;
    flow_step = FLOW_LIFT_MOVERS;
}

// Every unit that may move this turn takes its soldiers off the grid; the recovery after the
// move phase puts them back.
void step_lift_movers() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        // Units that stay put, have only a leader, have lost the leader or hold a no-move stance
        // remain on the grid.
        if ((u.flags & (UNIT_STAYS_PUT | UNIT_F_LEADER_ONLY)) != 0 || u.hp[0] == 0 ||
            u.stance == STANCE_NO_MOVE)
            continue;
        u.flags |= UNIT_F_OFF_MAP;
        // Starts at 1: the leader keeps its cells and only living soldiers are taken off.
        for (uint8_t m = 1; m <= 8; ++m)
            if (u.alive_mask & member_bit_table[m])
                UNIT_MemberMapSet(static_cast<uint8_t>(i), m, 0);
    }
    flow_step = FLOW_OPERATIONS_PAUSE;
}

void step_planning_start() {
    operations_phase = 1;
    // The text goes up without waiting, and the planning started next is then polled by
    // step_planning_wait.
    MSG_ShowNoWait(system_texts[TEXT_PROCESSING]);
    THINK_NpcEnemySet();
    flow_step = FLOW_PLANNING_WAIT;
}

void step_planning_wait() {
    if (ai_planning != 0) {
        // A planning whose action never got a slot would be waited for forever: it is given up
        // and the units without a plan stay where they are.
        if (ACT_Search(&THINK_NpcEnemyAct) != &action_dummy_slot) return;
        plat::report_problem("computer planning had no action slot; its units hold");
        ai_planning = 0;
    }
    // Takes the processing text down before the units start to move.
    WIN_LayerClear();
    WIN_Update();
    move_phase_tick = 0;
    ai_decision = 0;
    move_phase_event = 0;
    move_phase_wait = 0;
    cursor_input_on = 1;
    cursor_hover_on = 0;
    UNIT_SpColRefresh();
    flow_step = FLOW_MOVE_PHASE;
}

void step_move_phase() {
    operations_phase = 1;
    cursor_enabled = 0;
    if (move_phase_tick <= MOVE_PHASE_TICKS) cursor_input_on = 1;
    THINK_AllUnitMoveExec();
    // Tested before the end of the phase, so an event raised on the last tick is still played; the
    // phase's end is noticed after the return from it.
    if (move_phase_event) {
        cursor_enabled = 1;
        cursor_input_on = 0;
        flow_step = FLOW_MOVE_EVENTS;
    } else if (move_phase_tick == MOVE_PHASE_DONE) {
        move_phase_tick = 0;
        flow_step = FLOW_RECOVERY;
        MSG_ShowNoWait(system_texts[TEXT_PLACING]);
    } else {
        // FLOW_MOVE_PHASE_SKIP only leads back here, so the units move on every second call.
        flow_step = FLOW_MOVE_PHASE_SKIP;
    }
}

void step_move_events() {
    if (!event_step(1)) return;
    cursor_enabled = 0;
    cursor_input_on = 1;
    // Cleared before going back; a flag left standing would send the next move step straight into
    // the events again.
    move_phase_event = 0;
    flow_step = FLOW_MOVE_PHASE;
}

void step_recovery() {
    // A zero means that the recovery is not finished, and the placing text stays up until it is.
    if (THINK_TurnStartRecover() == 0) return;
    WIN_LayerClear();
    WIN_Update();
    // The result display takes its spell from cast_spell, so the recovery is shown as the result
    // of this one.
    cast_spell = RECOVERY_SPELL;
    MAG_ResultDispStart();
    flow_step = FLOW_RECOVERY_SHOWN;
}

void step_recovery_shown() {
    // Getting the dummy slot back means that the action is no longer running; step_fight_shown
    // waits in the same way.
    if (ACT_Search(&MAG_ResultDispAct) != &action_dummy_slot) return;
    scen_view_flag = 0;
    FACE_Init();
    flow_step = FLOW_NEXT_ACTION;
}

void face_caster(uint8_t unit) {
    UnitRecord& u = unit_table[unit];
    cursor_follow_cell(u.cell_x[0], u.cell_y[0]);
    u.facing[0] = 2;
    UNIT_SpModeSet(unit, 0, 2);
}

void end_of_turn() {
    operations_phase = 0;
    cursor_enabled = 1;
    cursor_input_on = 0;
    cursor_hover_on = 1;
    hovered_unit = NO_UNIT;
    UNIT_SpColRefresh();
    scenario_block[SCENARIO_NEXT_MUSIC_BYTE] = NO_MUSIC;
    change_music(scenario_block[SCENARIO_MUSIC_BYTE]);
    flow_step = FLOW_TURN_START;
}

}  // namespace

// Points the cursor at the unit that acts and names the step that follows. Each case but the item
// sets flow_resume as the place to go once FLOW_CURSOR_WAIT is over; the item case hands its next
// step to to_cursor_follow. An unknown decision leads back to FLOW_NEXT_ACTION.
void TURN_DecisionStart() {
    cursor_input_on = 0;
    cursor_x = 19;
    cursor_y = 13;
    cursor_enabled = 1;
    UNIT_SpColRefresh();
    cursor_unit_lookup_off = 0;
    cursor_center_request = 1;
    flow_step = FLOW_CURSOR_WAIT;
    const uint8_t actor = battle_pair[0] % UNIT_MAX;
    switch (ai_decision) {
    case 1: {
        int x = 0, y = 0;
        member_cell(actor, battle_pair[1], &x, &y);
        cursor_follow_cell(x, y);
        flow_resume = FLOW_LOOK_ATTACKER;
        // Only a ranged attack asks for this load; the spell cases below ask for it every time.
        if (attack_is_ranged == 1) {
            SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
            DLOAD_main();
        }
        break;
    }
    case 2:
    case 3:
        face_caster(actor);
        SCEN_AiMagicParamSet(actor);
        flow_resume = FLOW_SPELL_ANNOUNCE;
        SCEN_ScenDataCheck(LOAD_BANK2_HALF2);
        DLOAD_main();
        break;
    case 4:
        face_caster(actor);
        to_cursor_follow(FLOW_ITEM_USE);
        break;
    default:
        // A decision the resolution does not know: the next one is asked for.
        flow_resume = FLOW_NEXT_ACTION;
        break;
    }
}

namespace {

void step_next_action() {
    THINK_NpcActSelect();
    // A decision is resolved first, even when the tick already says done. With neither, flow_step
    // stays as it is and the next call asks again. The tick was cleared after the move phase, so a
    // done value here has been set since.
    if (ai_decision != 0)
        TURN_DecisionStart();
    else if (move_phase_tick == MOVE_PHASE_DONE)
        end_of_turn();
}

void step_look_attacker() {
    cursor_mode(CURSOR_LOOK);
    // flow_resume is a frame counter during this step, not a step number. The look ends once it
    // passes 30, or earlier on confirm.
    if (flow_resume > LOOK_FRAMES || button_pressed(BUTTON_CONFIRM)) {
        cursor_enabled = 1;
        cursor_unit_lookup_off = 0;
        int x = 0, y = 0;
        member_cell(battle_pair[2], battle_pair[3], &x, &y);
        cursor_follow_cell(x, y);
        to_cursor_wait(FLOW_LOOK_TARGET);
    } else {
        ++flow_resume;
    }
}

bool under_player_control(const UnitRecord& u) {
    // Needs one of the two low side bits set, no confusion, and a zero in the fourth turn effect.
    return (u.side & 3) != 0 && (u.flags & UNIT_F_CONFUSE) == 0 && u.turn_effects[3] == 0;
}

void step_look_target() {
    if (flow_resume > LOOK_FRAMES || button_pressed(BUTTON_CONFIRM)) {
        const UnitRecord& actor = unit_table[battle_pair[0] % UNIT_MAX];
        const UnitRecord& target = unit_table[battle_pair[2] % UNIT_MAX];
        // When the attacker is not under the player's control but the target's side has one of the
        // low bits, both change places, unit and member together. The forecast then opens with the
        // player's unit first, and step_fight works out who strikes.
        if (!under_player_control(actor) && (target.side & 3) != 0) {
            std::swap(battle_pair[0], battle_pair[2]);
            std::swap(battle_pair[1], battle_pair[3]);
        }
        flow_step = FLOW_FORECAST;
        scen_view_flag = 1;
        FORECAST_PairFind();
    } else {
        ++flow_resume;
    }
}

bool player_attacks() {
    // Asks the first attack candidate and not battle_pair, whose order may have been swapped in
    // step_look_target.
    const uint8_t a = attack_candidates[0].attacker;
    return a < UNIT_MAX && unit_table[a].side == 1;
}

void step_forecast() {
    // Kept because FORECAST_Main may change the target; the cursor is sent after a new target only
    // when the number differs.
    const uint8_t target_before = battle_pair[2];
    int out = 0;
    if (FORECAST_Main(&out) == 1) {
        scen_view_flag = 0;
        ai_decision = 0;
        cursor_unit_lookup_off = 0;
        cursor_size(1);
        cursor_mode(CURSOR_PLAIN);
        // An out of 0 gives the attack up, and the next decision is asked for.
        if (out == 0) {
            CUR_InitScroll();
            UNIT_SpColRefresh();
            flow_step = FLOW_NEXT_ACTION;
        } else if (player_attacks()) {
            to_cursor_wait(FLOW_FIGHT_EVENTS);
        } else {
            flow_step = FLOW_FIGHT_EVENTS;
        }
    }
    if (!player_attacks()) return;
    // Has to come before member_cell, whose modulo would turn NO_UNIT into the cell of some real
    // unit.
    if (battle_pair[2] == NO_UNIT) {
        cursor_follow_active = 0;
        return;
    }
    if (battle_pair[2] != target_before) {
        int x = 0, y = 0;
        member_cell(battle_pair[2], battle_pair[3], &x, &y);
        cursor_follow_cell(x, y);
    }
    CUR_FollowTarget();
}

void step_fight_events() {
    if (event_step(2)) flow_step = FLOW_FIGHT_EVENTS_LATE;
}

void step_fight_events_late() {
    if (!event_step(3)) return;
    // Packing and saving the hit points wait until both event steps are done, so they work on the
    // units as the events left them.
    UNIT_MemberPack();
    UNIT_BtlHpSave();
    cursor_enabled = 0;
    flow_step = FLOW_FIGHT;
}

void step_fight() {
    // Comes in as a unit number and goes out as a side: 0 if that unit is first in battle_pair, 1
    // if it is second. If attacker 40 was swapped behind unit 3, the result is 1. It must run once
    // per fight, since a second pass would compare the side with a unit number.
    candidate_attacker = candidate_attacker == battle_pair[0] ? 0 : 1;
    striking_side = candidate_attacker;
    AT_OFF_Start();
    UNIT_MapOccupyInit(2, 0);
    cursor_follow_pad = 0;
    cursor_center_request = 0;
    cursor_animation = {};
    CUR_ScrollStop();
    CUR_InitScroll();
    move_phase_wait = 0;
    scen_view_flag = 1;
    flow_step = FLOW_FIGHT_SHOWN;
    flow_resume = 0;
}

void step_fight_shown() {
    if (ACT_Search(&AT_OFF_Act) != &action_dummy_slot) return;
    scen_view_flag = 0;
    UNIT_BtlHpPool();
    UNIT_MapOccupyInit(2, 0);
    cursor_enabled = 1;
    flow_step = FLOW_AFTER_FIGHT;
}

}  // namespace

// Two rolls decide what a unit carries: whether it has an item at all, then which of four. Both
// row numbers come from the class and are checked against the table sizes; a bad one is reported
// and gives 0, which stands for no item.
uint16_t turn_drop_roll(const UnitRecord& unit) {
    const ClassRecord& row = class_row(unit.class_code);
    const uint8_t chance_row = row.unread_22[1];
    const uint8_t item_row = row.unread_25;
    if (chance_row >= DROP_CHANCE_ROWS || item_row >= DROP_ITEM_ROWS) {
        plat::report_problem("class row with drop rows outside the tables: no item carried");
        return 0;
    }
    const uint8_t* chance = drop_chance_rows[chance_row];
    // A chance of 15 succeeds for the values 0 to 14, which is 15 in 256; a chance of 0 never
    // succeeds.
    if (chance[0] <= rand16() % 256) return 0;
    const int roll = rand16() % 101;
    // With limits 10, 40, 60 and 100, a roll of 10 still takes the first item, 11 takes the second
    // and 61 the fourth.
    for (int k = 1; k <= 4; ++k)
        if (roll <= chance[k]) return drop_item_rows[item_row][k - 1];
    return 0;
}

// Makes the mouse act as cursor and confirm button. Steps call it before they test their buttons,
// because it adds the confirm bit to pad_pressed, where button_pressed can find it in the same
// call.
void SCEN_MouseCursor() {
    const uint16_t confirm = button_assign[BUTTON_CONFIRM];
    if (mouse_event != MOUSE_NONE) {
        // Cells are 16 pixels wide and high: mouse x 200 with the view at column 5 gives cell 5 +
        // 12 = 17.
        cursor_follow_cell(view_x + mouse_x / 16, view_y + mouse_y / 16);
        cursor_follow_animate_once = mouse_event == MOUSE_LEFT ? 1 : 0;
        // A zero means that the cursor has not arrived, so the click is kept pending. If it is
        // already there, a left click confirms at once, and other mouse events only place the
        // cursor.
        if (CUR_FollowTarget() == 0) {
            mouse_click_pending = 1;
            cursor_follow_animate_once = 1;
        } else if (mouse_event == MOUSE_LEFT) {
            pad_pressed = static_cast<uint16_t>(pad_pressed | confirm);
        }
        mouse_event = MOUSE_NONE;
    } else if (mouse_click_pending) {
        if (CUR_FollowTarget() == 1) {
            mouse_click_pending = 0;
            // The cursor has moved since the caller's search, so the unit under it is looked up
            // again before the press is delivered.
            UNIT_PosSearch(cursor_cell_x(), cursor_cell_y());
            pad_pressed = static_cast<uint16_t>(pad_pressed | confirm);
        } else {
            cursor_follow_animate_once = 1;
        }
    }
    const uint16_t a = button_assign[BUTTON_A];
    // The zero test matters: an unassigned button has an empty mask, which would otherwise match
    // whatever is held.
    if (a != 0 && (pad_held & a) == a) mouse_pad_inject = 1;
}

// Both this and SCEN_AiMagicParamRestore are empty, so the pairs of calls around menus and range
// fills leave the unit's values as they are.
void SCEN_AiMagicParamSet(uint8_t) {}

void SCEN_AiMagicParamRestore(uint8_t) {}

void TURN_FlowStep() {
    switch (flow_step) {
    case FLOW_AFTER_FIGHT: step_after_fight(); break;
    case FLOW_FIGHT_DEFEATS: step_fight_defeats(); break;
    case FLOW_TURN_START: step_turn_start(); break;
    case FLOW_ORDERS_RESUME: step_turn_banner(); break;
    case FLOW_TURN_EVENTS: step_turn_events(); break;
    case FLOW_TURN_FALLEN: step_turn_fallen(); break;
    case FLOW_TURN_EVENTS_LATE: step_turn_events_late(); break;
    // The two arguments are the steps level_up_step may lead to: the report, which comes back
    // here, and the orders when it is finished.
    case FLOW_LEVEL_UPS: level_up_step(FLOW_TURN_LEVEL_UP_REPORT, FLOW_ORDERS_START); break;
    case FLOW_TURN_LEVEL_UP_REPORT: step_level_up_report(); break;
    case FLOW_ORDERS_START: step_orders_start(); break;
    case FLOW_CURSOR_FOLLOW: resume_after_cursor(); break;
    case FLOW_FREE_CURSOR: step_free_cursor(); break;
    case FLOW_SELECTED_UNIT: step_selected_unit(); break;
    case FLOW_ROUTE_WAYPOINTS: step_route_waypoints(); break;
    case FLOW_ROUTE_CONFIRM: step_route_confirm(); break;
    case FLOW_SYSTEM_MENU: step_system_menu(); break;
    case FLOW_OPERATIONS_EVENTS: step_operations_events(); break;
    case FLOW_OPERATIONS_EVENTS_LATE: step_operations_events_late(); break;
    case FLOW_LIFT_MOVERS: step_lift_movers(); break;
    // Does no work of its own; it lets one call pass between lifting the soldiers and starting the
    // planning.
    case FLOW_OPERATIONS_PAUSE: flow_step = FLOW_PLANNING_START; break;
    case FLOW_PLANNING_START: step_planning_start(); break;
    case FLOW_PLANNING_WAIT: step_planning_wait(); break;
    case FLOW_MOVE_PHASE: step_move_phase(); break;
    case FLOW_MOVE_PHASE_SKIP: flow_step = FLOW_MOVE_PHASE; break;
    case FLOW_MOVE_EVENTS: step_move_events(); break;
    case FLOW_RECOVERY: step_recovery(); break;
    case FLOW_RECOVERY_SHOWN: step_recovery_shown(); break;
    case FLOW_NEXT_ACTION: step_next_action(); break;
    case FLOW_LOOK_ATTACKER: step_look_attacker(); break;
    case FLOW_LOOK_TARGET: step_look_target(); break;
    case FLOW_FORECAST: step_forecast(); break;
    case FLOW_FIGHT_EVENTS: step_fight_events(); break;
    case FLOW_FIGHT_EVENTS_LATE: step_fight_events_late(); break;
    case FLOW_FIGHT: step_fight(); break;
    case FLOW_FIGHT_SHOWN: step_fight_shown(); break;
    default: {
        char text[64];
        // An unknown step is reported and flow_step is left alone, so the message comes again on
        // each call until something else changes it.
        std::snprintf(text, sizeof text, "scenario flow: no step %u", unsigned{flow_step});
        plat::report_problem(text);
        break;
    }
    }
}
