// Whole battle turns of the demo campaign's first battle through the real frame loop, with a fixed
// seed and the player's orders given by keys: the cursor is moved to each hero, the command menu's
// move entry, a waypoint confirmed, the route closed and confirmed, and the map menu's start of
// operations; the computer plans, everyone moves, the attacks are fought. A table pins what three
// turns leave on the map; a won battle (by a fight and by a destroyed commander) and a lost one
// end through the flow's fall checks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle_start.h"
#include "combat/fight_context.h"
#include "core/core.h"
#include "core/deployment.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/map_command_steps.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "game_harness.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "platform/window.h"
#include "ui/hero_setup.h"
#include "ui/map_system_menu.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/prep_commanders.h"
#include "ui/preparation.h"
#include "ui/unit_command_menu.h"
#include "ui/yes_no.h"

namespace e2e {
namespace {

constexpr uint32_t BATTLE_SEED = 2718;

// What a unit shows after the turns: its leader cell, leader HP and the soldiers' HP sum.
struct Pinned {
    uint8_t unit;
    uint8_t x, y;
    uint8_t hp;
    int soldiers_hp;
};

// The units of the first battle after three turns of the scripted orders (heroes 0..2, the enemy
// commander 3 and his men 4..6).
constexpr Pinned PINNED_AFTER_THREE_TURNS[] = {
    {0, 8, 17, 25, 0},  {1, 8, 21, 26, 0},  {2, 12, 18, 22, 0}, {3, 46, 19, 10, 0},
    {4, 17, 15, 11, 0}, {5, 15, 18, 15, 0}, {6, 11, 16, 5, 0},
};

// The move orders of each turn: per hero the waypoint, as an offset from its leader cell.
struct Order {
    uint8_t hero;
    int dx, dy;
};
const std::vector<std::vector<Order>> ORDERS = {
    {{0, 2, 0}, {1, 2, -1}, {2, 1, 1}},
    {{0, 0, 2}, {1, 1, 0}, {2, 2, 0}},
    {{0, 1, 0}, {1, 0, -1}, {2, 0, 0}},
};

// Each arrow key of a cursor move held at most this many frames.
constexpr int CURSOR_FRAMES = 400;

class Turns : public BattleStart<TitleGame> {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        // Every step the flow is at between two frames.
        on_pump = [this] {
            if (seen.empty() || seen.back() != flow_step) seen.push_back(flow_step);
        };
        // The mouse off the edges, where it would scroll the map cursor.
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
    }

    // The new game to its first orders phase with the three heroes deployed, the generator
    // seeded as the battle's events start.
    void to_first_orders() {
        // Nothing of an earlier run's talk is left: no event running, the name entry closed.
        EVT_Reset(1);
        hero_setup_state = HeroSetupState{};
        start_new_game();
        ASSERT_TRUE(talk_until([] { return flow_step == FLOW_TALK_EVENTS; }));
        ASSERT_TRUE(talk_until([] {
            return event_phase == EVP_NAME_ENTRY && hero_setup_state.name_step == NAME_GRID;
        }));
        press(VK_CODE_RETURN);
        ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }));
        ASSERT_TRUE(deploy_heroes(3));
        ASSERT_TRUE(sortie_from_menu());
        ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }));
        // From here on every frame is scripted: the same rolls at every run. Fights show their
        // result panels over the map.
        rand16_seed(BATTLE_SEED);
        option_battle_scene = 0;
        ASSERT_EQ(turn_number, 1);
    }

    // One move order by keys: the hero, the command menu, one waypoint, the route closed on the
    // same cell and confirmed.
    void order(const Order& o) {
        const UnitRecord& u = unit_table[o.hero];
        const int x = u.cell_x[0], y = u.cell_y[0];
        ASSERT_EQ(flow_step, FLOW_FREE_CURSOR);
        ASSERT_TRUE(cursor_to(x, y, CURSOR_FRAMES)) << int{o.hero};
        press(VK_CODE_MENU);
        // The command menu, its cursor on the move entry.
        ASSERT_TRUE(run_until([] { return cmd_menu_step == CMD_STEP_CHOOSE; }, 60))
            << int{o.hero} << " step " << int{flow_step};
        step(2);
        ASSERT_EQ(menu_index, CMD_ENTRY_MOVE);
        press(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return flow_step == FLOW_ROUTE_WAYPOINTS; }, 60))
            << int{o.hero} << " step " << int{flow_step};
        step();
        ASSERT_TRUE(cursor_to(x + o.dx, y + o.dy, CURSOR_FRAMES)) << int{o.hero};
        press(VK_CODE_MENU);
        ASSERT_EQ(u.intent_code, 1) << int{o.hero};
        if (flow_step == FLOW_ROUTE_WAYPOINTS) press(VK_CODE_MENU);  // the same cell: route closed
        ASSERT_EQ(flow_step, FLOW_ROUTE_CONFIRM) << int{o.hero};
        press(VK_CODE_MENU);
        ASSERT_EQ(flow_step, FLOW_FREE_CURSOR) << int{o.hero};
        EXPECT_EQ(u.intent, 1) << int{o.hero};
        EXPECT_EQ(u.intent_code, 1) << int{o.hero};
        EXPECT_EQ(u.waypoints[0][0], x + o.dx) << int{o.hero};
        EXPECT_EQ(u.waypoints[0][1], y + o.dy) << int{o.hero};
        EXPECT_NE(u.flags & UNIT_F_ACTED, 0u) << int{o.hero};
        // The plan walks from the leader to the waypoint.
        const UnitMovePlan& plan = unit_move_plan(o.hero);
        int px = x, py = y;
        for (int i = 0; i < plan.segment_steps[0]; ++i) {
            px += step_deltas[plan.steps[i]][0];
            py += step_deltas[plan.steps[i]][1];
        }
        EXPECT_EQ(px, x + o.dx) << int{o.hero};
        EXPECT_EQ(py, y + o.dy) << int{o.hero};
        EXPECT_EQ(plan.segment_steps[0], std::abs(o.dx) + std::abs(o.dy)) << int{o.hero};
    }

    // Confirm on an empty cell opens the map menu; its last entry and yes to its question start
    // the operations.
    void start_operations() {
        ASSERT_EQ(flow_step, FLOW_FREE_CURSOR);
        ASSERT_TRUE(cursor_to(20, 8, CURSOR_FRAMES));
        press(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return sys_menu_step == SYS_MENU_CHOOSE; }, 60));
        step(2);
        for (int i = 0; i < SYS_ENTRY_COUNT && menu_index != SYS_ENTRY_OPERATIONS; ++i)
            press(VK_CODE_DOWN);
        ASSERT_EQ(menu_index, SYS_ENTRY_OPERATIONS);
        press(VK_CODE_MENU);
        ASSERT_TRUE(run_until([] { return yesno_step == YESNO_CHOOSING; }, 60));
        step(2);
        press(VK_CODE_MENU);
    }
    // The operations started; the turn runs to the next turn's orders phase (or the stage end).
    void operations() {
        const uint8_t turn = turn_number;
        seen.clear();
        start_operations();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(talk_until(
            [&] {
                return stage_result != 0 ||
                       (turn_number == turn + 1 && flow_step == FLOW_FREE_CURSOR);
            },
            3000))
            << int{flow_step};
    }
    bool passed(int s) const { return std::find(seen.begin(), seen.end(), s) != seen.end(); }

    std::vector<int> seen;
};

TEST_F(Turns, ThreeTurnsOfScriptedOrdersLeaveThePinnedUnits) {
    to_first_orders();
    for (int t = 0; t < 3; ++t) {
        for (const Order& o : ORDERS[t]) order(o);
        if (HasFatalFailure()) return;
        operations();
        if (HasFatalFailure()) return;
        EXPECT_EQ(stage_result, 0);
        // The whole turn cycle passed: operations, planning, move phase, recovery, resolution,
        // the next turn's start and its events.
        for (int s : std::initializer_list<int>{
                 FLOW_SYSTEM_MENU, FLOW_OPERATIONS_EVENTS, FLOW_LIFT_MOVERS, FLOW_PLANNING_WAIT,
                 FLOW_MOVE_PHASE, FLOW_RECOVERY, FLOW_NEXT_ACTION, FLOW_ORDERS_RESUME,
                 FLOW_TURN_EVENTS, FLOW_LEVEL_UPS})
            EXPECT_TRUE(passed(s)) << "turn " << t + 1 << " step " << s;
        EXPECT_EQ(turn_number, t + 2);
        for (const UnitRecord& u : unit_table) {
            EXPECT_EQ(u.intent, 0) << int{u.index};
            EXPECT_EQ(u.flags & (UNIT_F_ACTED | UNIT_F_OFF_MAP), 0u) << int{u.index};
        }
    }
    std::string actual;
    for (const Pinned& p : PINNED_AFTER_THREE_TURNS) {
        const UnitRecord& u = unit_table[p.unit];
        int soldiers = 0;
        for (int m = 1; m <= 8; ++m) soldiers += u.hp[m];
        char line[64];
        std::snprintf(line, sizeof line, "{%d, %d, %d, %d, %d}, ", p.unit, u.cell_x[0], u.cell_y[0],
                      u.hp[0], soldiers);
        actual += line;
        EXPECT_EQ(u.cell_x[0], p.x) << int{p.unit};
        EXPECT_EQ(u.cell_y[0], p.y) << int{p.unit};
        EXPECT_EQ(u.hp[0], p.hp) << int{p.unit};
        EXPECT_EQ(soldiers, p.soldiers_hp) << int{p.unit};
    }
    RecordProperty("pinned", actual);
    if (HasFailure()) ADD_FAILURE() << "after three turns: " << actual;
}

TEST_F(Turns, TheEnemyCommanderDestroyedWinsTheBattleAtTheNextFallCheck) {
    to_first_orders();
    for (const Order& o : ORDERS[0]) order(o);
    if (HasFatalFailure()) return;
    // The commander is destroyed in this turn's orders (as a fight's destruction leaves him);
    // the next fall events, after an action or at the next turn start, win the battle.
    UnitRecord& commander = unit_table[3];
    ASSERT_EQ(commander.character_id, 20);
    commander.hp[0] = 0;
    commander.alive_mask = 0;
    commander.flags |= UNIT_F_DESTROYED;
    for (int m = 1; m <= 8; ++m) commander.hp[m] = 0;
    operations();
    if (HasFatalFailure()) return;
    EXPECT_EQ(stage_result, 2);
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_STAGE_END; }, 300));
    EXPECT_EQ(turn_number, 0) << "a won battle counts no more turns";
    EXPECT_EQ(battle_in_progress, 0);
    EXPECT_NE(cleared_scenarios[0] & 2u, 0u);
    EXPECT_TRUE(passed(FLOW_TURN_FALLEN) || passed(FLOW_AFTER_TRIGGER5));
    // The stage end leads to the epilogue.
    ASSERT_TRUE(talk_until([] { return scenario_part == 2 && flow_step == FLOW_TALK_EVENTS; }));
    EXPECT_EQ(map_number, scenario_part_of(1, 2).map);
}

TEST_F(Turns, TheHeroFallingInTheSecondTurnLosesTheBattle) {
    to_first_orders();
    for (const Order& o : ORDERS[0]) order(o);
    if (HasFatalFailure()) return;
    operations();
    if (HasFatalFailure()) return;
    ASSERT_EQ(turn_number, 2);
    unit_table[0].hp[0] = 0;
    unit_table[0].alive_mask = 0;
    operations();
    if (HasFatalFailure()) return;
    EXPECT_EQ(stage_result, 1);
    EXPECT_EQ(battle_in_progress, 0);
    ASSERT_TRUE(talk_until([] { return top_state != TOP_SCENARIO; }, 200));
    EXPECT_EQ(top_state, TOP_FULL_RESET);
    EXPECT_EQ(cleared_scenarios[0] & 2u, 0u);
}

TEST_F(Turns, AHeroStrikingDownTheEnemyCommanderWinsTheBattleAfterTheFight) {
    to_first_orders();
    option_battle_scene = 0;  // the result panels over the map
    UnitRecord& commander = unit_table[3];
    ASSERT_EQ(commander.character_id, 20);
    start_operations();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_NEXT_ACTION; }, 600));
    // The commander, worn down to one hit point without his men.
    commander.hp[0] = 1;
    commander.alive_mask = 0;
    commander.flags |= UNIT_F_LEADER_ONLY;
    for (int m = 1; m <= 8; ++m) commander.hp[m] = 0;
    // The first action of the resolution, as the action choice hands it over: hero 0 attacks the
    // commander next to him.
    battle_pair[0] = 0;
    battle_pair[1] = 0;
    battle_pair[2] = 3;
    battle_pair[3] = 0;
    battle_units[0] = 0;
    battle_units[1] = 3;
    candidate_attacker = 0;
    attack_candidates[0] = AttackCandidate{0, 0, 0, 0, 3, 0, 0, 0};
    attack_candidate_count = 1;
    attack_is_ranged = 0;
    ai_decision = 1;
    TURN_DecisionStart();
    seen.clear();
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_STAGE_END; }, 1500)) << int{flow_step};
    // The looks, the forecast, the fight's events, the fight and its panels, the defeats and the
    // fall events after the action, which end the stage.
    for (int s :
         std::initializer_list<int>{FLOW_LOOK_ATTACKER, FLOW_LOOK_TARGET, FLOW_FORECAST,
                                    FLOW_FIGHT_EVENTS, FLOW_FIGHT_EVENTS_LATE, FLOW_FIGHT_SHOWN,
                                    FLOW_AFTER_FIGHT, FLOW_FIGHT_DEFEATS, FLOW_STAGE_END_DECISION})
        EXPECT_TRUE(passed(s)) << "step " << s;
    EXPECT_FALSE(passed(FLOW_TURN_START)) << "the stage ends before the turn does";
    EXPECT_EQ(commander.hp[0], 0);
    EXPECT_EQ(commander.defeater, unit_table[0].character_id);
    EXPECT_EQ(stage_result, 2);
    EXPECT_NE(cleared_scenarios[0] & 2u, 0u);
    EXPECT_EQ(striking_side, 0);
}

// A left click on a hero's cell in the orders phase takes the cursor there and confirms on
// arrival: the hero's command menu opens, as the confirm key would open it.
TEST_F(Turns, AClickOnAHeroTakesTheCursorThereAndOpensItsCommandMenu) {
    to_first_orders();
    ASSERT_TRUE(run_until(at_rest, 30));
    const UnitRecord& hero = unit_table[1];
    const int x = hero.cell_x[0], y = hero.cell_y[0];
    ASSERT_FALSE(cell_x() == x && cell_y() == y) << "the cursor starts elsewhere";
    const intptr_t at = position((x - view_x) * 16 + 8, (y - view_y) * 16 + 8);
    post(plat::MSG_MOUSEMOVE, 0, at);
    post(plat::MSG_LBUTTONDOWN, 0, at);
    ASSERT_TRUE(run_until([] { return cmd_menu_step == CMD_STEP_CHOOSE; }, 120))
        << "step " << int{flow_step};
    EXPECT_EQ(cell_x(), x);
    EXPECT_EQ(cell_y(), y);
    EXPECT_EQ(selected_unit, 1);
}

}  // namespace
}  // namespace e2e
