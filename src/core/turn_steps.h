#pragma once
// The turn steps of the scenario flow: turn start, orders phase, operations and the resolution
// of attacks.
#include <cstdint>

struct UnitRecord;

// Decision of the action choice: 0 none, 1 attack, 2 spell still to be aimed, 3 spell with its
// target, 4 item use.
extern uint8_t ai_decision;
// Tick of the move phase; 0xFFFF once the phase (or the actions after it) has ended.
extern uint16_t move_phase_tick;
// Map cell (x, y) where the next segment of the route being ordered starts.
extern uint8_t route_start[2];
// A map click waits for the cursor to reach its cell.
extern int32_t mouse_click_pending;

constexpr int DROP_CHANCE_ROWS = 48;
constexpr int DROP_ITEM_ROWS = 75;
constexpr uint16_t DROP_NO_ITEM = 65535;
// Per drop row: the chance out of 256 that a commander carries an item this turn, then the
// cumulative percent bounds of the four choices.
extern const uint8_t drop_chance_rows[DROP_CHANCE_ROWS][5];
// Per item row the four item choices.
extern const uint16_t drop_item_rows[DROP_ITEM_ROWS][4];

// The turn steps of the flow.
enum : uint8_t {
    FLOW_AFTER_FIGHT = 1,
    FLOW_FIGHT_DEFEATS = 2,
    FLOW_TURN_EVENTS = 19,
    FLOW_TURN_FALLEN = 20,
    FLOW_TURN_EVENTS_LATE = 21,
    FLOW_LEVEL_UPS = 22,
    FLOW_TURN_LEVEL_UP_REPORT = 23,
    FLOW_ORDERS_START = 24,
    FLOW_CURSOR_FOLLOW = 25,
    FLOW_FREE_CURSOR = 26,
    FLOW_SELECTED_UNIT = 27,
    FLOW_ROUTE_WAYPOINTS = 29,
    FLOW_ROUTE_CONFIRM = 30,
    FLOW_SYSTEM_MENU = 31,
    FLOW_OPERATIONS_EVENTS = 32,
    FLOW_OPERATIONS_EVENTS_LATE = 33,
    FLOW_LIFT_MOVERS = 34,
    FLOW_OPERATIONS_PAUSE = 35,
    FLOW_PLANNING_START = 36,
    FLOW_PLANNING_WAIT = 37,
    FLOW_MOVE_PHASE = 38,
    FLOW_MOVE_PHASE_SKIP = 39,
    FLOW_RECOVERY = 40,
    FLOW_RECOVERY_SHOWN = 41,
    FLOW_NEXT_ACTION = 42,
    FLOW_LOOK_ATTACKER = 43,
    FLOW_LOOK_TARGET = 44,
    FLOW_FIGHT_EVENTS = 45,
    FLOW_FORECAST = 46,
    FLOW_FIGHT_EVENTS_LATE = 48,
    FLOW_FIGHT = 49,
    FLOW_FIGHT_SHOWN = 50,
    FLOW_MOVE_EVENTS = 87,
};

// Runs the flow step in flow_step when it is a turn step.
void TURN_FlowStep();
// The orders given with the unit command menu's answer for the selected commander: 1 a move
// order (the route follows), 4 an item use at the resolution, 9 a spell aimed now, other codes
// back to the free cursor.
void TURN_UnitOrder(uint8_t unit, int code);
// The map system menu's answer: 7 starts the operations, 2 and 9 leave for a loaded save, other
// codes back to the free cursor.
void TURN_SystemMenuAnswer(int code);
// Leads the resolution into the action decided in ai_decision and battle_pair: the view goes
// to the acting unit, then the attack, spell or item steps follow.
void TURN_DecisionStart();
// Turns mouse clicks on the map into cursor moves and the confirm button.
void SCEN_MouseCursor();
// Around a spell range display or the computer's spell choice; they change nothing in play.
void SCEN_AiMagicParamSet(uint8_t unit);
void SCEN_AiMagicParamRestore(uint8_t unit);
// The item a computer commander carries this turn, rolled on its class row's drop rows; 0 for
// none or a class row whose drop rows lie outside the tables.
uint16_t turn_drop_roll(const UnitRecord& unit);
