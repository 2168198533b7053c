// The turn steps of the scenario flow on a small open map: the drop rolls and the turn start,
// the first cursor position and the next-unit button, move orders with their routes, the
// operations' lifting of movers, the planning wait, the looks at attacker and target, the
// decisions of the resolution and the mouse on the map.
#include "core/turn_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "globals_snapshot.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/map_fixture.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "media/sound_control.h"
#include "platform/data_report.h"
#include "range_grid_cells.h"
#include "ui/message_window.h"
#include "ui/options.h"

namespace {

// The class_table row whose drop fields the tests overwrite. A unit rolls with these fields once
// its class_code is set to this value.
constexpr uint16_t CLASS_WITH_DROPS = 5;

// The common fixture. A test writes flow_step and the globals that the step reads, calls
// TURN_FlowStep once per frame it wants to pass, and then checks which step the flow chose. Steps
// that wait or travel also use flow_resume, so tests set or check that as well.
class TurnSteps : public maptest::MapFixture {
protected:
    // The order matters here: the globals are kept before anything overwrites them, the action
    // list is cleared before the cursor action is started in it, and the map gets its size before
    // the occupancy is built.
    void SetUp() override {
        MapFixture::SetUp();
        saved.keep(button_assign);
        saved.keep(turn_number);
        saved.keep(flow_step);
        saved.keep(flow_resume);
        std::memcpy(button_assign, button_assign_defaults, sizeof button_assign);
        ACT_AllClear();
        DLOAD_Reset(0);
        EVT_Reset(1);
        maptest::use_map(60, 40, false);
        map_header = {};  // no plane data: the view needs none
        UNIT_MapOccupyInit(0, 0);
        // The cursor action has to be running for work() to find its data, so a test that clears
        // the action list must start it again before using work().
        CUR_MoveStart();
        MAP_ScrollCenter(0, 0);
        cursor_animation = {};
        view_animation = {};
        pad_pressed = pad_held = 0;
        mouse_event = MOUSE_NONE;
        mouse_click_pending = 0;
        stage_result = 0;
        resume_kind = 0;
        ai_planning = 0;
        move_phase_event = 0;
        plat::reset_reports();
    }
    void TearDown() override {
        ACT_AllClear();
        MapFixture::TearDown();
    }

    // Gives the live work data of the cursor action. Once the actions are cleared, ACT_Search
    // returns action_dummy_slot instead, so the reference means something only while the action is
    // in the list.
    MapCursorWork& work() { return *action_work<MapCursorWork>(ACT_Search(&CUR_MoveAct)); }

    // A commander of the side with the movement stat, its leader of size 1.
    UnitRecord& commander(int i, int x, int y, uint8_t side, int movement = 4) {
        // The returned reference points at the record in unit_table, so later changes through it
        // are what the flow sees. Calling this again for the same index sets the same record up
        // anew.
        UnitRecord& u = unit(i, x, y, 1, side);
        u.movement = static_cast<uint8_t>(movement);
        u.max_hp = 10;
        return u;
    }

    // Puts the cursor on a cell (the view stays at the origin on this map's left part).
    static void cursor_on(int x, int y) {
        // cursor_x and cursor_y count cells from the corner of the view, so the map cell is view
        // plus cursor. With the view at column 7, map column 12 becomes cursor_x 5.
        cursor_x = static_cast<uint16_t>(x - view_x);
        cursor_y = static_cast<uint16_t>(y - view_y);
    }

    // One step of the flow with a button newly pressed this frame.
    static void step_with(uint16_t pressed_bits) {
        // The press lasts for exactly one step. Without the clearing afterwards, the next bare
        // TURN_FlowStep would read the same button again and could pass through two steps at once.
        pad_pressed = pressed_bits;
        TURN_FlowStep();
        pad_pressed = 0;
    }
    // Goes through button_assign, so the tests name a logical button and SetUp's default
    // assignment decides which pad bits are set.
    static void step_with_button(int button) { step_with(button_assign[button]); }

    // A seed after which rand16 gives first % 256 == a (or any when a < 0) and then % 101 == b.
    static uint32_t seed_for(int a, int b) {
        // Tries the seeds in turn until the first two numbers match. The search itself advances
        // the generator, so the caller has to pass the result to rand16_seed again before the code
        // under test draws. If no seed fits, the test is marked as failed and 1 is returned, so
        // the caller can go on.
        for (uint32_t s = 1; s < 20000000; ++s) {
            rand16_seed(s);
            // The two draws are taken in the order of the drop roll: the first decides the chance,
            // the second the choice of the item.
            const int r1 = rand16() % 256;
            const int r2 = rand16() % 101;
            if ((a < 0 || r1 == a) && (b < 0 || r2 == b)) return s;
        }
        ADD_FAILURE() << "no seed for " << a << " " << b;
        return 1;
    }

    testsupport::GlobalsSnapshot saved;
};

// ---- Drop rolls and the turn start ----

TEST_F(TurnSteps, DropRollsAtEveryBoundOfTheirRows) {
    // The chance holds when the first number is strictly below it, while the item bounds include
    // their own value. In item row 3 the bounds are 30, 70, 85 and 100: a choice of 30 gives item
    // 32, 31 gives 137, 71 gives 144 and 86 gives 145.
    struct Case {
        uint8_t chance_row, item_row;
        int first;   // rand16 % 256 of the chance roll
        int second;  // rand16 % 101 of the choice
        uint16_t item;
    } cases[] = {
        {7, 3, 199, 30, 32},   // chance 200 beaten, the first bound
        {7, 3, 200, 30, 0},    // the chance roll at the chance itself: no item
        {7, 3, 0, 31, 137},    // past the first bound
        {7, 3, 0, 70, 137},    // at the second
        {7, 3, 0, 71, 144},    // past it
        {7, 3, 0, 85, 144},    // at the third
        {7, 3, 0, 86, 145},    // past it
        {7, 3, 0, 100, 145},   // the last
        {8, 0, 249, 0, 20},    // chance 250
        {8, 0, 250, 0, 0},     // chance 250 not beaten
        {4, 0, 0, 0, 0},       // chance 0 is never beaten
        {47, 74, 0, 0, 0},     // the last chance row: chance 0
        {7, 74, 0, 100, 84},   // the last item row
        {7, 6, 0, 10, 65535},  // the row of no items keeps the value
        {0, 1, 14, 10, 90},    // row 0: the first bound is 10
        {0, 1, 14, 11, 137},   // past it
    };
    for (const Case& c : cases) {
        // turn_drop_roll takes its chance row from unread_22[1] and its item row from unread_25,
        // so these two bytes are all a case needs to change in the class.
        class_table[CLASS_WITH_DROPS].unread_22[1] = c.chance_row;
        class_table[CLASS_WITH_DROPS].unread_25 = c.item_row;
        UnitRecord& u = commander(3, 5, 5, 2);
        u.class_code = CLASS_WITH_DROPS;
        // Seeds the generator again after the search, so that the roll's first draw is c.first and
        // its second is c.second.
        rand16_seed(seed_for(c.first, c.second));
        EXPECT_EQ(turn_drop_roll(u), c.item)
            << int{c.chance_row} << "/" << int{c.item_row} << " " << c.first << " " << c.second;
    }
}

TEST_F(TurnSteps, DropRollsUseOneNumberWhenTheChanceFailsAndTwoWhenItHolds) {
    // Chance row 7 holds a chance of 200, so of the two first numbers tried below, 250 fails and
    // 10 succeeds.
    class_table[CLASS_WITH_DROPS].unread_22[1] = 7;
    class_table[CLASS_WITH_DROPS].unread_25 = 3;
    UnitRecord& u = commander(3, 5, 5, 2);
    u.class_code = CLASS_WITH_DROPS;
    for (const int first : {250, 10}) {
        // The -1 leaves the second number free, because this test only counts how many numbers are
        // drawn.
        const uint32_t seed = seed_for(first, -1);
        rand16_seed(seed);
        std::vector<int> sequence;
        // Records the next three numbers of the seed, which is then set again so that the roll
        // starts from the same place.
        for (int i = 0; i < 3; ++i) sequence.push_back(rand16());
        rand16_seed(seed);
        turn_drop_roll(u);
        // The number that follows tells how many the roll took. After 250 only one was used, so
        // sequence[1] comes next; after 10 the choice was drawn as well, so sequence[2] comes
        // next.
        EXPECT_EQ(rand16(), sequence[first < 200 ? 2 : 1]) << first;
    }
}

TEST_F(TurnSteps, DropRowsOutsideTheTablesGiveNoItemAndAreNamedOnce) {
    // Rows 47 and 74 are the last of the two tables, so 48 and 75 are the first values outside.
    // The last case is accepted and still gives item 0, because chance row 47 holds chance 0.
    struct Case {
        uint8_t chance_row, item_row;
        bool refused;
    } cases[] = {{48, 0, true}, {255, 0, true}, {0, 75, true}, {47, 74, false}};
    for (const Case& c : cases) {
        // Each refused case has to write its own message, so the record of earlier reports is
        // cleared before every case.
        plat::reset_reports();
        class_table[CLASS_WITH_DROPS].unread_22[1] = c.chance_row;
        class_table[CLASS_WITH_DROPS].unread_25 = c.item_row;
        UnitRecord& u = commander(3, 5, 5, 2);
        u.class_code = CLASS_WITH_DROPS;
        // A first number of 0 is below every chance except 0, so a missing item comes from the
        // rows themselves and not from an unlucky roll.
        rand16_seed(seed_for(0, 0));
        testing::internal::CaptureStderr();
        const uint16_t item = turn_drop_roll(u);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(item, 0) << int{c.chance_row} << "/" << int{c.item_row};
        if (c.refused) {
            EXPECT_NE(err.find("drop rows"), std::string::npos) << err;
        }
    }
}

TEST_F(TurnSteps, TurnStartClearsOrdersRollsItemsAndCountsTurnsUpTo255) {
    class_table[CLASS_WITH_DROPS].unread_22[1] = 8;  // chance 250
    class_table[CLASS_WITH_DROPS].unread_25 = 3;
    // The turn counter stops at 255 and does not wrap: 254 becomes 255, and 255 stays 255.
    struct Case {
        uint8_t before, after;
    } turns[] = {{0, 1}, {254, 255}, {255, 255}};
    for (const Case& t : turns) {
        // The enemy rolls first, in unit order.
        UnitRecord& enemy = commander(0, 20, 5, 2);
        // The player's unit has index 1, behind the enemy at index 0, so it cannot take the two
        // prepared numbers before the enemy's roll.
        UnitRecord& hero = commander(1, 5, 5, 1);
        enemy.class_code = CLASS_WITH_DROPS;
        UnitRecord& monster = commander(4, 22, 5, 2);
        // A class_code of 0x8000 marks a monster here. Its item 77 has to survive the turn start,
        // as the drop roll is not applied to it.
        monster.class_code = 0x8000;
        monster.carried_item = 77;
        UnitRecord& gone = commander(5, 24, 5, 2);
        gone.class_code = CLASS_WITH_DROPS;
        gone.flags |= UNIT_F_GONE;
        gone.carried_item = 55;
        // Gives every unit leftovers of the last turn. The checks below expect them to be cleared
        // for all four, even for the unit out of play, although that one gets no new item.
        for (UnitRecord* u : {&hero, &enemy, &monster, &gone}) {
            u->flags |= UNIT_F_ACTED;
            u->intent = 1;
            u->intent_code = 3;
            u->intent_args[0] = u->intent_args[1] = 9;
        }
        turn_number = t.before;
        battle_in_progress = 0;
        // The seed serves the enemy's roll: 0 is below chance 250, and the choice 0 lies within
        // the first bound of item row 3, which is 30, so the enemy receives item 32.
        rand16_seed(seed_for(0, 0));
        flow_step = FLOW_TURN_START;
        TURN_FlowStep();
        EXPECT_EQ(turn_number, t.after) << int{t.before};
        EXPECT_EQ(battle_in_progress, 1);
        EXPECT_EQ(flow_step, FLOW_ORDERS_RESUME);
        for (UnitRecord* u : {&hero, &enemy, &monster, &gone}) {
            EXPECT_EQ(u->flags & UNIT_F_ACTED, 0u) << int{u->index};
            EXPECT_EQ(u->intent, 0) << int{u->index};
            EXPECT_EQ(u->intent_code, 0) << int{u->index};
            EXPECT_EQ(u->intent_args[0] | u->intent_args[1], 0) << int{u->index};
        }
        EXPECT_EQ(enemy.carried_item, 32);
        EXPECT_EQ(monster.carried_item, 77) << "a monster keeps its item";
        EXPECT_EQ(gone.carried_item, 55) << "a unit out of play keeps its item";
    }
}

TEST_F(TurnSteps, TheFallEventsTakeTheItemsOfFallenUnits) {
    UnitRecord& standing = commander(3, 20, 5, 2);
    standing.carried_item = 11;
    UnitRecord& fallen = commander(4, 22, 5, 2);
    fallen.carried_item = 12;
    // The leader's hit points decide whether a unit counts as fallen, and they are at index 0 of
    // hp.
    fallen.hp[0] = 0;
    UnitRecord& empty = commander(5, 24, 5, 2);
    // An unused record also has no hit points. It must be passed over because of its flag, so its
    // item 13 stays.
    empty.flags = UNIT_F_EMPTY;
    empty.hp[0] = 0;
    empty.carried_item = 13;
    flow_step = FLOW_TURN_FALLEN;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_TURN_EVENTS_LATE);
    EXPECT_EQ(standing.carried_item, 11);
    EXPECT_EQ(fallen.carried_item, 0);
    EXPECT_EQ(empty.carried_item, 13);
}

TEST_F(TurnSteps, TheFallEventsEndTheStageBeforeAnythingElse) {
    // Both nonzero results have to lead to the end of the stage, ahead of the late turn events
    // that follow when stage_result is 0.
    for (const uint8_t result : {1, 2}) {
        stage_result = result;
        flow_step = FLOW_TURN_FALLEN;
        TURN_FlowStep();
        EXPECT_EQ(flow_step, FLOW_STAGE_END_DECISION) << int{result};
        EXPECT_EQ(battle_in_progress, 0);
    }
}

TEST_F(TurnSteps, WithoutLevelUpsTheOrdersPhaseStarts) {
    // No unit is set up, so no level-up is due and the step passes straight on to the orders.
    flow_step = FLOW_LEVEL_UPS;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_ORDERS_START);
}

// ---- Cursor of the orders phase ----

TEST_F(TurnSteps, TheOrdersStartAtTheMainHeroOrTheFirstPlayerUnit) {
    // The main hero is chosen wherever it stands in the table; without one, the first player unit
    // in play is taken. With units 3, 7 and 9 and the hero at 7, the cursor goes to 7 and not to
    // 3.
    struct Case {
        const char* name;
        std::vector<int> player_units;  // unit indices of side 1 in play
        int main_hero;                  // the one with character id 0, or -1
        int gone;                       // a player unit out of play, or -1
        int want;                       // the unit the cursor goes to, or -1
    } cases[] = {
        {"no player unit", {}, -1, -1, -1},
        {"the first of two", {3, 7}, -1, -1, 3},
        {"the main hero comes later", {3, 7, 9}, 7, -1, 7},
        {"the main hero first", {2, 6}, 2, -1, 2},
        {"a unit out of play is passed", {1, 4}, -1, 1, 4},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        // Character id 0 marks the main hero, so every unit first gets id 1. The cell is derived
        // from the index, which lets the cursor target show which unit was picked: unit 3 stands
        // at (13, 11).
        for (int i : c.player_units) commander(i, 10 + i, 8 + i, 1).character_id = 1;
        if (c.main_hero >= 0) unit_table[c.main_hero].character_id = 0;
        if (c.gone >= 0) unit_table[c.gone].flags |= UNIT_F_GONE;
        // A unit of another side, which must not attract the cursor, least of all when there is no
        // player unit.
        commander(20, 5, 5, 2);
        // Starts away from all the units, since a cursor already on the chosen one skips the
        // travel.
        cursor_on(30, 30);
        flow_step = FLOW_ORDERS_START;
        TURN_FlowStep();
        EXPECT_EQ(cursor_enabled, 1) << c.name;
        if (c.want < 0) {
            EXPECT_EQ(flow_step, FLOW_FREE_CURSOR) << c.name;
            continue;
        }
        EXPECT_EQ(flow_step, FLOW_CURSOR_FOLLOW) << c.name;
        // FLOW_CURSOR_FOLLOW moves the cursor and then continues with the step stored in
        // flow_resume, so both values together describe the path.
        EXPECT_EQ(flow_resume, FLOW_FREE_CURSOR) << c.name;
        EXPECT_EQ(cursor_target_x, unit_table[c.want].cell_x[0]) << c.name;
        EXPECT_EQ(cursor_target_y, unit_table[c.want].cell_y[0]) << c.name;
    }
    // The cursor already on the unit: the free cursor at once.
    UNIT_TableClear();
    commander(0, 12, 9, 1);
    cursor_on(12, 9);
    flow_step = FLOW_ORDERS_START;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_FREE_CURSOR);
}

TEST_F(TurnSteps, TheNextUnitButtonGoesRoundThePlayerUnits) {
    // The search begins one record after last_own_unit and wraps at the end of the table. With
    // player units 2, 5 and 9, the last unit 5 leads to 9, and 9 leads round to 2.
    struct Case {
        uint8_t last_own;
        int want;  // or -1: nothing happens
    } cases[] = {
        {5, 9},    // the next one after the last
        {9, 2},    // round past the end of the table
        {255, 2},  // none yet: from the first
        {51, 2},   // the last record
        {2, 5},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        for (int i : {2, 5, 9}) commander(i, 10 + i, 10, 1);
        commander(7, 30, 10, 2);                               // another side
        // Units 7 and 8 lie between 5 and 9, so the search from 5 must pass over both: one for its
        // side, the other for not being deployed.
        commander(8, 31, 10, 1).flags |= UNIT_F_NOT_DEPLOYED;  // not on the map
        work().last_own_unit = c.last_own;
        // No unit stands here, so the cursor has to travel in every case and the step always
        // changes to FLOW_CURSOR_FOLLOW.
        cursor_on(40, 30);
        flow_step = FLOW_FREE_CURSOR;
        step_with_button(BUTTON_Y);
        EXPECT_EQ(flow_step, FLOW_CURSOR_FOLLOW) << int{c.last_own};
        EXPECT_EQ(flow_resume, FLOW_FREE_CURSOR);
        EXPECT_EQ(cursor_target_x, unit_table[c.want].cell_x[0]) << int{c.last_own};
    }
    // The only player unit is the last one: it is found again.
    UNIT_TableClear();
    // The search has to go all the way round and include the record it started from; otherwise a
    // lone unit would never be found again.
    commander(5, 15, 10, 1);
    work().last_own_unit = 5;
    flow_step = FLOW_FREE_CURSOR;
    step_with_button(BUTTON_Y);
    EXPECT_EQ(flow_step, FLOW_CURSOR_FOLLOW);
    EXPECT_EQ(cursor_target_x, 15);
    // No player unit: the cursor stays free.
    UNIT_TableClear();
    flow_step = FLOW_FREE_CURSOR;
    step_with_button(BUTTON_Y);
    EXPECT_EQ(flow_step, FLOW_FREE_CURSOR);
}

TEST_F(TurnSteps, ConfirmOnAnEmptyCellOrStartOpensTheSystemMenu) {
    // The one unit stands far from the tested cell, so a confirm at (30, 20) finds nobody there
    // and opens the system menu.
    commander(0, 10, 10, 1);
    UNIT_MapOccupyInit(2, 0);
    for (const uint16_t bits :
         {button_assign[BUTTON_CONFIRM], uint16_t{PAD_ENTER}, button_assign[BUTTON_Z]}) {
        cursor_on(30, 20);
        flow_step = FLOW_FREE_CURSOR;
        step_with(bits);
        EXPECT_EQ(flow_step, FLOW_SYSTEM_MENU) << bits;
        EXPECT_EQ(cursor_enabled, 0);
        EXPECT_EQ(scen_view_flag, 1);
    }
    // While the view scrolls nothing is read.
    cursor_on(30, 20);
    // A nonzero frame count means that the view is still moving. The press is then ignored and the
    // step stays, although the same press opened the menu above.
    view_animation.frames = 1;
    flow_step = FLOW_FREE_CURSOR;
    step_with_button(BUTTON_CONFIRM);
    EXPECT_EQ(flow_step, FLOW_FREE_CURSOR);
}

TEST_F(TurnSteps, TheAButtonShowsTheRangeOfTheUnitOnce) {
    // The unit belongs to side 2: the range display is not limited to the player's own units.
    UnitRecord& u = commander(0, 10, 10, 2, 3);
    UNIT_MapOccupyInit(2, 0);
    cursor_on(10, 10);
    flow_step = FLOW_FREE_CURSOR;
    step_with_button(BUTTON_A);
    EXPECT_EQ(unit_select_flag, 1);
    EXPECT_EQ(selected_unit, 0);
    // The expected value is built on UNIT_ParamGet and not on the movement given above, because
    // the range uses the unit's resulting parameter.
    const int move = UNIT_ParamGet(0, 2);
    ASSERT_GT(move, 0);
    EXPECT_EQ(pts(10, 10), 1 * move + 1) << "size 1 squared times the movement, plus one";
    EXPECT_EQ(range_overlay_on, 1);
    // The same unit again: the shown range is kept as it is.
    testsupport::set_range(5 * map_width + 5, 77);
    // The 77 was written into cell (5, 5) as a marker. A second fill of the range would replace
    // it, so finding it afterwards shows that the press did not fill the grid again.
    step_with_button(BUTTON_A);
    EXPECT_EQ(range_grid[5 * map_width + 5], 77);
    // On an empty cell the range goes away.
    cursor_on(30, 20);
    step_with_button(BUTTON_A);
    EXPECT_EQ(unit_select_flag, 0);
    EXPECT_EQ(range_overlay_on, 0);
    (void)u;
}

TEST_F(TurnSteps, RangePointsTakeTheExtraMovementUpToFiftyAndTheSizeSquared) {
    // The limit of 50 applies to the sum before the size is squared in. If the parameter equals
    // the movement, size 3 with 4 + 2 gives 9 * 6 + 1 = 55, and size 2 with 60 gives 4 * 50 + 1 =
    // 201.
    struct Case {
        uint8_t size, movement, extra;
    } cases[] = {{1, 4, 0}, {2, 4, 0}, {3, 4, 2}, {1, 45, 5}, {1, 45, 6}, {2, 60, 0}};
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = commander(0, 10, 10, 1, c.movement);
        u.leader_size = c.size;
        // turn_effects[4] holds extra movement for the turn, which is added to the parameter
        // before the limit.
        u.turn_effects[4] = c.extra;
        UNIT_MapOccupyInit(2, 0);
        MAP_CostGridClear(0);
        cursor_on(10, 10);
        // Without this, the press would count as a second one on the unit already shown, and the
        // range of the previous case would stay.
        unit_select_flag = 0;
        flow_step = FLOW_FREE_CURSOR;
        step_with_button(BUTTON_A);
        const int move = std::min(UNIT_ParamGet(0, 2) + c.extra, 50);
        EXPECT_EQ(pts(10, 10), c.size * c.size * move + 1)
            << int{c.size} << " " << int{c.movement} << " " << int{c.extra};
    }
}

// ---- Move orders ----

class MoveOrder : public TurnSteps {
protected:
    // Each test of this fixture starts with unit 0 at (10, 10), its move order just opened and the
    // flow waiting for the first waypoint.
    void SetUp() override {
        TurnSteps::SetUp();
        commander(0, 10, 10, 1, 4);
        UNIT_MapOccupyInit(2, 0);
        // The start cell holds the movement points plus one, so a cell reached with the very last
        // point still has 1 and stands apart from an unreachable one.
        seed = static_cast<uint16_t>(UNIT_ParamGet(0, 2) + 1);
        selected_unit = 0;
        selected_member = 0;
        TURN_UnitOrder(0, 1);  // the command menu's move order
    }
    // Confirms the cell in the waypoint step.
    void waypoint(int x, int y) {
        // A failing ASSERT leaves only this helper and not the calling test, so the test's later
        // checks still run and may fail as a consequence.
        ASSERT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
        cursor_on(x, y);
        step_with_button(BUTTON_CONFIRM);
    }
    const UnitRecord& u() const { return unit_table[0]; }
    UnitMovePlan& plan() { return unit_move_plan(0); }
    // Copies the step codes from the first index up to, but not including, the second, so that a
    // whole segment can be compared at once.
    std::vector<int> steps(int from, int to) {
        std::vector<int> v;
        for (int i = from; i < to; ++i) v.push_back(plan().steps[i]);
        return v;
    }
    // The range value at the leader's cell when the route begins.
    uint16_t seed = 0;
};

TEST_F(MoveOrder, TheMenuStartsTheRouteAtTheLeaderWithItsPoints) {
    EXPECT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
    EXPECT_EQ(u().intent, 1);
    EXPECT_EQ(u().intent_code, 0);
    EXPECT_EQ(u().flags & UNIT_F_ACTED, 0u);
    EXPECT_EQ(plan().segment_steps[0], 0);
    EXPECT_EQ(plan().points[0], seed);
    EXPECT_EQ(route_start[0], 10);
    EXPECT_EQ(route_start[1], 10);
    EXPECT_EQ(pts(10, 10), seed);
    // A step on this open map costs one point, so the neighbouring cell holds one less than the
    // start.
    EXPECT_EQ(pts(11, 10), seed - 1);
}

TEST_F(MoveOrder, WaypointsBecomeStepCodesSegmentEndsAndPoints) {
    // The literal numbers below depend on this value. If the movement in SetUp changes, they have
    // to be worked out again.
    ASSERT_EQ(seed, 5);
    waypoint(12, 10);  // two steps east
    // The cursor's mode follows the route: 3 while waypoints are being chosen, 4 in the
    // confirmation and 0 once the order is finished or removed.
    EXPECT_EQ(work().mode, 3);
    EXPECT_EQ(u().intent_code, 1);
    EXPECT_EQ(u().waypoints[0][0], 12);
    EXPECT_EQ(u().waypoints[0][1], 10);
    // segment_steps holds the running total of codes at the end of each segment, not the segment's
    // own length. The three segments of 2, 1 and 1 steps therefore give 2, 3 and 4.
    EXPECT_EQ(plan().segment_steps[0], 2);
    // The step codes are 1 for east, 2 for west, 3 for north and 4 for south.
    EXPECT_EQ(steps(0, 2), (std::vector<int>{1, 1}));
    EXPECT_EQ(plan().points[1], 3);
    EXPECT_EQ(route_start[0], 12);
    EXPECT_EQ(pts(12, 10), 3) << "the range is filled again from the waypoint";
    waypoint(12, 9);  // one step north
    EXPECT_EQ(plan().segment_steps[1], 3);
    EXPECT_EQ(steps(2, 3), (std::vector<int>{3}));
    EXPECT_EQ(plan().points[2], 2);
    // Of the five points, 2 + 1 + 1 are now spent. The remaining 1 cannot pay for another step and
    // still leave a value above zero.
    waypoint(11, 9);  // one step west: one point left, no cell around can be reached
    EXPECT_EQ(plan().segment_steps[2], 4);
    EXPECT_EQ(steps(3, 4), (std::vector<int>{2}));
    EXPECT_EQ(plan().points[3], 1);
    EXPECT_EQ(u().intent_code, 3);
    EXPECT_EQ(flow_step, FLOW_ROUTE_CONFIRM) << "no further cell: the route ends at once";
    EXPECT_EQ(work().mode, 4);
    step_with_button(BUTTON_CONFIRM);
    EXPECT_EQ(flow_step, FLOW_FREE_CURSOR);
    // The unit is marked as having acted only by this last confirm; choosing waypoints leaves the
    // flag clear.
    EXPECT_NE(u().flags & UNIT_F_ACTED, 0u);
    EXPECT_EQ(work().mode, 0);
    EXPECT_EQ(work().size, 1);
    EXPECT_EQ(u().intent, 1);
}

TEST_F(MoveOrder, AStepSouthAndTheRouteStartAgainEndTheRoute) {
    waypoint(10, 12);
    EXPECT_EQ(steps(0, 2), (std::vector<int>{4, 4}));
    waypoint(10, 12);  // the route start again: the repeated waypoint is dropped
    EXPECT_EQ(flow_step, FLOW_ROUTE_CONFIRM);
    EXPECT_EQ(u().intent_code, 1);
}

TEST_F(MoveOrder, TheUnitsOwnCellStaysAsAOneWaypointOrder) {
    // With no waypoint yet, confirming the route start is kept as a waypoint of zero steps, so the
    // order still has one entry. After a real waypoint, the same action adds nothing and only ends
    // the route.
    waypoint(10, 10);
    EXPECT_EQ(flow_step, FLOW_ROUTE_CONFIRM);
    EXPECT_EQ(u().intent_code, 1);
    EXPECT_EQ(plan().segment_steps[0], 0);
}

TEST_F(MoveOrder, ACellOutsideTheRangeIsRefused) {
    waypoint(20, 20);
    EXPECT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
    EXPECT_EQ(u().intent_code, 0);
    // Exactly at the range's edge it is taken: four steps with one point left.
    waypoint(14, 10);
    EXPECT_EQ(u().intent_code, 1);
    // Four steps from a start value of 5 leave 1, the lowest value that still counts as reachable.
    EXPECT_EQ(plan().points[1], 1);
}

TEST_F(MoveOrder, CancelGoesBackOneWaypointAndPastTheFirstRemovesTheOrder) {
    waypoint(12, 10);
    waypoint(12, 12);
    ASSERT_EQ(u().intent_code, 2);
    // Taking a waypoint back moves route_start to the one before it and fills the range again with
    // the points stored there, so the player can go on from that place.
    step_with_button(BUTTON_CANCEL);
    EXPECT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
    EXPECT_EQ(u().intent_code, 1);
    EXPECT_EQ(route_start[0], 12);
    EXPECT_EQ(route_start[1], 10);
    EXPECT_EQ(pts(12, 10), 3) << "filled from the first waypoint with its points";
    step_with_button(BUTTON_CANCEL);
    EXPECT_EQ(u().intent_code, 0);
    EXPECT_EQ(route_start[0], 10);
    EXPECT_EQ(pts(10, 10), seed);
    // No waypoint is left to take back, so this cancel removes the order itself: intent returns to
    // 0 and the cursor is free again.
    step_with_button(BUTTON_CANCEL);
    EXPECT_EQ(flow_step, FLOW_FREE_CURSOR);
    EXPECT_EQ(u().intent, 0);
    EXPECT_EQ(work().mode, 0);
}

TEST_F(MoveOrder, CancelInTheConfirmationReopensTheLastWaypoint) {
    waypoint(12, 10);
    // Repeating the route start is the way into the confirmation while points remain.
    waypoint(12, 10);
    ASSERT_EQ(flow_step, FLOW_ROUTE_CONFIRM);
    ASSERT_EQ(u().intent_code, 1);
    // Leaving the confirmation also takes back the last waypoint, so the count drops from 1 to 0
    // and the range starts at the leader's cell again.
    step_with_button(BUTTON_CANCEL);
    EXPECT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
    EXPECT_EQ(u().intent_code, 0);
    EXPECT_EQ(work().mode, 3);
    EXPECT_EQ(cursor_input_on, 1);
    EXPECT_EQ(pts(10, 10), seed);
}

TEST_F(MoveOrder, TheFourthWaypointEndsTheRouteAndTheCodesStopAtFifty) {
    // A fast unit: 51 points, routes of 48 and more steps.
    UnitRecord& fast = unit_table[0];
    // The movement is changed after SetUp has opened an order, so the order is opened a second
    // time to obtain the new points.
    fast.movement = 50;
    fast.intent_code = 0;
    TURN_UnitOrder(0, 1);
    ASSERT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
    ASSERT_EQ(plan().points[0], 51);
    // The value 9 is none of the four step codes, so entries that the route has not written can be
    // told apart.
    std::memset(plan().steps, 9, sizeof plan().steps);
    waypoint(40, 10);  // 30 steps east, 21 points left
    EXPECT_EQ(plan().segment_steps[0], 30);
    // The 21 points left pay for 20 steps and leave 1. The total of 30 + 20 fills all fifty codes,
    // the last at index 49.
    waypoint(40, 30);  // 20 steps south: 50 steps in all
    EXPECT_EQ(plan().segment_steps[1], 50);
    EXPECT_EQ(plan().points[2], 1);
    ASSERT_EQ(flow_step, FLOW_ROUTE_CONFIRM);
    EXPECT_EQ(plan().steps[49], 4);
    EXPECT_EQ(plan().points[0], 51) << "the codes end before the points";
    // Once more from the start with a fourth waypoint.
    step_with_button(BUTTON_CANCEL);
    // The first cancel leaves the confirmation and drops the second waypoint; this one drops the
    // first, so the route is empty again.
    step_with_button(BUTTON_CANCEL);
    ASSERT_EQ(u().intent_code, 0);
    // The segments are now 20, 10, 5 and 15 steps long, so their running totals are 20, 30, 35 and
    // 50.
    waypoint(30, 10);
    waypoint(30, 20);
    waypoint(25, 20);
    EXPECT_EQ(plan().segment_steps[2], 35);
    waypoint(25, 35);  // 15 more: the fiftieth code
    EXPECT_EQ(u().intent_code, 4);
    EXPECT_EQ(flow_step, FLOW_ROUTE_CONFIRM) << "the fourth waypoint ends the route";
    EXPECT_EQ(plan().segment_steps[3], 50);
    EXPECT_EQ(plan().points[4], 51 - 50);
}

TEST_F(MoveOrder, AWaypointWhoseRouteCannotBeWalkedAddsNoCodes) {
    // Ground that costs nothing (damaged data) gives a range without cheapest routes.
    maptest::use_map(60, 40, true);
    std::memset(terrain_map.data(), 5, terrain_map.size());
    // All the ground is of type 5, and it now costs this unit nothing. Every cell keeps the same
    // number of points, so no falling values lead from the target back to the start.
    move_cost_table[category_move_type_of(0)][5] = 0;
    TURN_UnitOrder(0, 1);
    ASSERT_EQ(flow_step, FLOW_ROUTE_WAYPOINTS);
    std::memset(plan().steps, 9, sizeof plan().steps);
    // This cell is 35 columns and 20 rows away, far beyond four paid steps. It is accepted only
    // because the ground costs nothing.
    waypoint(45, 30);
    ASSERT_EQ(u().intent_code, 1);
    EXPECT_EQ(plan().segment_steps[0], 0) << "the segment ends where it began";
    EXPECT_EQ(plan().steps[0], 9);
    // The waypoint is stored although no codes were written, and the points stay the same from one
    // end to the other.
    EXPECT_EQ(plan().points[0], seed);
    EXPECT_EQ(plan().points[1], seed);
}

// ---- System menu and operations ----

TEST_F(TurnSteps, StartingTheOperationsClearsTheOrdersMarksAndPicksTheMusic) {
    // Only 255 means that no music was chosen; then the track is 13 plus the power ratio. The
    // value 0 is a real choice and has to be requested as it is.
    struct Case {
        uint8_t next_music;
        int want;  // -1: 13 + the power ratio
    } cases[] = {{255, -1}, {9, 9}, {0, 0}};
    for (const Case& c : cases) {
        commander(0, 10, 10, 1).flags |= UNIT_F_ACTED;
        commander(3, 20, 10, 2).flags |= UNIT_F_ACTED;
        scenario_block[65] = c.next_music;
        // A leftover tick from an earlier phase, which must be back at 0 before the units move.
        move_phase_tick = 0xFFFF;
        // Answer 7 is the one that starts the operations; the other answers are covered by the
        // next test.
        TURN_SystemMenuAnswer(7);
        EXPECT_EQ(flow_step, FLOW_OPERATIONS_EVENTS);
        EXPECT_EQ(unit_table[0].flags & UNIT_F_ACTED, 0u);
        EXPECT_EQ(unit_table[3].flags & UNIT_F_ACTED, 0u);
        EXPECT_EQ(move_phase_tick, 0);
        EXPECT_EQ(battle_music_on, 1);
        EXPECT_EQ(bgm_request_state, 1);
        EXPECT_EQ(music_request, c.want < 0 ? 13 + UNIT_PowerRatioGet() : c.want)
            << int{c.next_music};
    }
}

TEST_F(TurnSteps, EveryOtherMenuAnswerLeadsBackOrAway) {
    struct Case {
        int code;
        uint8_t step;
    } answers[] = {
        {0, FLOW_FREE_CURSOR}, {6, FLOW_FREE_CURSOR}, {8, FLOW_FREE_CURSOR}, {9, 0}, {2, 0}};
    for (const Case& c : answers) {
        // Answers 9 and 2 clear the whole action list, so each case needs a fresh list with the
        // cursor action in it.
        ACT_AllClear();
        CUR_MoveStart();
        scen_view_flag = 1;
        battle_in_progress = 1;
        scenario_number = 1;
        flow_step = FLOW_SYSTEM_MENU;
        TURN_SystemMenuAnswer(c.code);
        EXPECT_EQ(flow_step, c.step) << c.code;
        EXPECT_EQ(scen_view_flag, 0) << c.code;
        EXPECT_EQ(battle_in_progress, c.code == 2 ? 0 : 1) << c.code;
        // Step 0 leaves the turn flow. Both 9 and 2 do this, but only 2 also ends the battle in
        // progress.
        if (c.step == 0) {
            EXPECT_EQ(bgm_request_state, 6) << c.code;
            EXPECT_EQ(ACT_Search(&CUR_MoveAct), &action_dummy_slot) << "every action cleared";
        }
    }
}

TEST_F(TurnSteps, UnitOrdersByTheCommandMenusCode) {
    struct Case {
        int code;
        uint8_t step;
        uint8_t intent;
        bool acted;
    } orders[] = {{1, FLOW_ROUTE_WAYPOINTS, 1, false},
                  {4, FLOW_FREE_CURSOR, 4, true},
                  {9, 62, 0, false},
                  {0, FLOW_FREE_CURSOR, 0, false},
                  {2, FLOW_FREE_CURSOR, 0, false}};
    for (const Case& c : orders) {
        UnitRecord& u = commander(0, 10, 10, 1);
        // The flag is set beforehand to show what each code does with it: 1 clears it, 4 sets it,
        // and the remaining codes leave it alone.
        u.flags |= UNIT_F_ACTED;
        // The menu hands its spell over in intent_code. Code 9 moves it to cast_spell before the
        // intent is cleared, so the order of those two steps matters.
        u.intent_code = 7;  // the spell the menu chose
        work().size = 2;
        cursor_unit_lookup_off = 1;
        // A leftover unit number. Code 9 has to replace it with 0, the unit that casts.
        battle_pair[0] = 40;
        TURN_UnitOrder(0, c.code);
        EXPECT_EQ(flow_step, c.step) << c.code;
        EXPECT_EQ(u.intent, c.intent) << c.code;
        // For codes other than 1 and 4 the flag simply stays set, so the condition expects it
        // whatever the table's last column says.
        EXPECT_EQ((u.flags & UNIT_F_ACTED) != 0, c.acted || (c.code != 1 && c.code != 4)) << c.code;
        EXPECT_EQ(message_window_auto_close, 1u);
        EXPECT_EQ(scen_view_flag, 0);
        if (c.code == 9) {
            EXPECT_EQ(cast_spell, 7);
            EXPECT_EQ(battle_pair[0], 0);
        }
        // The move order still needs the cursor's size and its switched-off unit lookup while the
        // route is laid, so they are reset only for the other codes.
        if (c.code != 1) {
            EXPECT_EQ(work().size, 1) << c.code;
            EXPECT_EQ(cursor_unit_lookup_off, 0) << c.code;
        }
    }
}

TEST_F(TurnSteps, OnlyUnitsThatMayMoveTakeTheirSoldiersOffTheGrid) {
    // Each case changes one condition of an otherwise movable unit. Stance 2 alone keeps a unit in
    // place; stance 1 does not.
    struct Case {
        const char* name;
        uint32_t flags;
        uint8_t stance;
        uint8_t hp;
        bool lifted;
    } cases[] = {
        {"a plain unit", 0, 0, 10, true},
        {"the stance without movement", 0, 2, 10, false},
        {"the other stance", 0, 1, 10, true},
        {"asleep", UNIT_F_SLEEP, 0, 10, false},
        {"not planned by the computer", UNIT_F_NO_PLAN, 0, 10, false},
        {"leader only", UNIT_F_LEADER_ONLY, 0, 10, false},
        {"lying", UNIT_F_LYING, 0, 10, false},
        {"fallen leader", 0, 0, 0, false},
        {"gone", UNIT_F_GONE, 0, 10, false},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = commander(2, 10, 10, 2);
        u.troop_class = 0;
        u.soldier_count = 2;
        // Two set bits, one for each of the two soldiers.
        u.alive_mask = 0x03;
        for (int m = 1; m <= 2; ++m) {
            u.hp[m] = 10;
            // Soldier 1 stands at (13, 14) and soldier 2 at (16, 14), which are the two cells
            // checked below.
            u.cell_x[m] = static_cast<uint8_t>(10 + 3 * m);
            u.cell_y[m] = 14;
        }
        // The grid is filled before the case's flags and hit points are applied. Otherwise a gone
        // or fallen unit might not be entered at all, and there would be nothing to stay or be
        // lifted.
        UNIT_MapOccupyInit(2, 0);
        // An occupied cell holds the index of its unit, here 2. This makes sure that the soldiers
        // are on the grid before the step runs.
        ASSERT_EQ(occupancy_map[14 * map_width + 13], 2) << c.name;
        u.flags |= c.flags;
        u.stance = c.stance;
        u.hp[0] = c.hp;
        flow_step = FLOW_LIFT_MOVERS;
        TURN_FlowStep();
        EXPECT_EQ(flow_step, FLOW_OPERATIONS_PAUSE);
        EXPECT_EQ((u.flags & UNIT_F_OFF_MAP) != 0, c.lifted) << c.name;
        EXPECT_EQ(occupancy_map[14 * map_width + 13] != 2, c.lifted) << c.name;
        EXPECT_EQ(occupancy_map[14 * map_width + 16] != 2, c.lifted) << c.name;
    }
}

TEST_F(TurnSteps, APlanningThatNeverGotItsActionIsNotWaitedForForever) {
    // The flow waits while this flag is set, and it also looks for the planning action that would
    // clear it.
    ai_planning = 1;
    ACT_Start(&THINK_NpcEnemyAct, "THINK_NpcEnemyAct");
    flow_step = FLOW_PLANNING_WAIT;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_PLANNING_WAIT) << "the planning runs: the flow waits";
    // The action disappears while the flag is still set. The next step has to notice this, report
    // it, clear the flag and start the move phase, or the turn would never continue.
    ACT_Delete(&THINK_NpcEnemyAct);
    testing::internal::CaptureStderr();
    TURN_FlowStep();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(flow_step, FLOW_MOVE_PHASE);
    EXPECT_EQ(ai_planning, 0);
    EXPECT_NE(err.find("planning"), std::string::npos) << err;
    EXPECT_EQ(move_phase_tick, 0);
    EXPECT_EQ(cursor_input_on, 1);
}

TEST_F(TurnSteps, MoveEventsPauseThePhaseUntilTheyEnd) {
    move_phase_tick = 5;
    // Asks for the move events. The first step below hands over to them with the cursor input
    // switched off.
    move_phase_event = 1;
    flow_step = FLOW_MOVE_PHASE;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_MOVE_EVENTS);
    EXPECT_EQ(cursor_enabled, 1);
    EXPECT_EQ(cursor_input_on, 0);
    // The test starts no event, so the events are already over: the request is cleared, the input
    // comes back and the phase continues.
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_MOVE_PHASE);
    EXPECT_EQ(move_phase_event, 0);
    EXPECT_EQ(cursor_input_on, 1);
}

// ---- Resolution ----

TEST_F(TurnSteps, TheLooksWaitThirtyOneFramesUnlessConfirmed) {
    commander(0, 10, 10, 1);
    commander(3, 12, 10, 2);
    // battle_pair holds the acting unit, its member, the target unit and its member, in that
    // order. Unit 3 acts here and unit 0 is the target.
    battle_pair[0] = 3;
    battle_pair[1] = 0;
    battle_pair[2] = 0;
    battle_pair[3] = 0;
    for (const uint8_t look : {FLOW_LOOK_ATTACKER, FLOW_LOOK_TARGET}) {
        flow_step = look;
        flow_resume = 0;
        // During a look, flow_resume serves as the frame counter. It reaches 31 while the step
        // stays, and the following call moves on.
        for (int i = 0; i < 31; ++i) TURN_FlowStep();
        EXPECT_EQ(flow_step, look);
        EXPECT_EQ(flow_resume, 31);
        TURN_FlowStep();
        EXPECT_NE(flow_step, look);
        flow_step = look;
        flow_resume = 0;
        step_with_button(BUTTON_CONFIRM);
        EXPECT_NE(flow_step, look) << "confirm at once";
    }
    flow_step = FLOW_LOOK_ATTACKER;
    // Sets the counter to its end so that one call leaves the look. After that, flow_resume holds
    // a step number again, here the look at the target.
    flow_resume = 31;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_CURSOR_WAIT);
    EXPECT_EQ(flow_resume, FLOW_LOOK_TARGET);
    EXPECT_EQ(cursor_target_x, 10) << "the view goes to the target";
}

TEST_F(TurnSteps, ThePairIsSwappedSoThatThePlayersUnitComesFirst) {
    // The pair is swapped when a computer army acts against the player's sides, or when the acting
    // unit is confused or acts alone. Two computer armies keep their order.
    struct Case {
        const char* name;
        uint8_t actor_side, target_side;
        uint32_t actor_flags;
        uint8_t acts_alone;
        bool swapped;
    } cases[] = {
        {"a computer army attacks the player", 4, 1, 0, 0, true},
        {"a computer army attacks a guest", 8, 3, 0, 0, true},
        {"the player attacks", 1, 4, 0, 0, false},
        {"two computer armies", 4, 8, 0, 0, false},
        {"a confused player unit", 1, 3, UNIT_F_CONFUSE, 0, true},
        {"a player unit acting alone", 1, 1, 0, 1, true},
        {"side 2 shares a bit with the player's mask", 2, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        commander(5, 10, 10, c.actor_side).flags |= c.actor_flags;
        // A nonzero turn_effects[3] marks a unit that acts on its own, which swaps the pair even
        // within side 1.
        unit_table[5].turn_effects[3] = c.acts_alone;
        commander(6, 11, 10, c.target_side);
        // The members 0 and 2 differ on purpose: a swap has to move each member along with its
        // unit, turning {5, 0, 6, 2} into {6, 2, 5, 0}.
        battle_pair[0] = 5;
        battle_pair[1] = 0;
        battle_pair[2] = 6;
        battle_pair[3] = 2;
        flow_step = FLOW_LOOK_TARGET;
        flow_resume = 31;
        TURN_FlowStep();
        EXPECT_EQ(flow_step, FLOW_FORECAST) << c.name;
        EXPECT_EQ(scen_view_flag, 1);
        const uint8_t want[4] = {6, 2, 5, 0};
        const uint8_t kept[4] = {5, 0, 6, 2};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(battle_pair[i], c.swapped ? want[i] : kept[i]) << c.name << " " << i;
    }
}

TEST_F(TurnSteps, EachDecisionLeadsToItsSteps) {
    commander(3, 20, 12, 2);
    // Gives member 2 a cell away from its leader at (20, 12), so that the target shows whose cell
    // was used.
    unit_table[3].cell_x[2] = 24;
    unit_table[3].cell_y[2] = 15;
    struct Case {
        uint8_t decision;
        uint8_t member;
        uint8_t step, resume;
        int target_x, target_y;
    } cases[] = {
        {1, 2, FLOW_CURSOR_WAIT, FLOW_LOOK_ATTACKER, 24, 15},  // the acting member's cell
        {2, 2, FLOW_CURSOR_WAIT, 61, 20, 12},                  // the caster's leader cell
        {3, 0, FLOW_CURSOR_WAIT, 61, 20, 12},
        {4, 0, FLOW_CURSOR_FOLLOW, 83, 20, 12},
    };
    for (const Case& c : cases) {
        // Cleared for each case, because decisions 2 to 4 turn the leader to facing 2 and decision
        // 1 leaves it alone.
        unit_table[3].facing[0] = 0;
        battle_pair[0] = 3;
        battle_pair[1] = c.member;
        ai_decision = c.decision;
        TURN_DecisionStart();
        EXPECT_EQ(flow_step, c.step) << int{c.decision};
        EXPECT_EQ(flow_resume, c.resume) << int{c.decision};
        EXPECT_EQ(cursor_target_x, c.target_x) << int{c.decision};
        EXPECT_EQ(cursor_target_y, c.target_y) << int{c.decision};
        // The cursor gets the same place within the view for every decision, whatever the target,
        // together with a request to centre.
        EXPECT_EQ(cursor_x, 19);
        EXPECT_EQ(cursor_y, 13);
        EXPECT_EQ(cursor_center_request, 1);
        EXPECT_EQ(unit_table[3].facing[0], c.decision == 1 ? 0 : 2) << int{c.decision};
    }
}

TEST_F(TurnSteps, WithNoUnitLeftTheTurnEndsWithTheStageMusic) {
    // Entry 64 is the stage's own music and entry 65 the track chosen for the next operations. At
    // the end of the turn the first is requested and the second goes back to 255, so an old choice
    // is not used again.
    scenario_block[64] = 6;
    scenario_block[65] = 12;
    operations_phase = 1;
    flow_step = FLOW_NEXT_ACTION;
    // The unit table has nobody to act, so the search for the next action closes the operations
    // and goes to the next turn start.
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_TURN_START);
    EXPECT_EQ(operations_phase, 0);
    EXPECT_EQ(music_request, 6);
    EXPECT_EQ(scenario_block[65], 255);
    EXPECT_EQ(hovered_unit, 255);
    EXPECT_EQ(cursor_hover_on, 1);
}

TEST_F(TurnSteps, AfterAFightTheDefeatsAreSetAndTheAfterStepsFollow) {
    commander(0, 10, 10, 1);
    // Only the target has lost its leader, so only its record should receive a defeater; the other
    // one keeps -1.
    commander(3, 11, 10, 2).hp[0] = 0;
    battle_pair[0] = 0;
    battle_pair[2] = 3;
    flow_step = FLOW_AFTER_FIGHT;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, FLOW_FIGHT_DEFEATS);
    TURN_FlowStep();
    EXPECT_EQ(flow_step, 51);
    // The defeater is stored as the character id of the other unit in the pair, not as its index
    // in the table.
    EXPECT_EQ(unit_table[3].defeater, unit_table[0].character_id);
    EXPECT_EQ(unit_table[0].defeater, -1);
    // A pair byte out of the table sets no defeat.
    battle_pair[2] = 200;
    // The value 200 lies beyond the last record, 51. The step has to go on to the same next step
    // without using it as an index.
    flow_step = FLOW_FIGHT_DEFEATS;
    TURN_FlowStep();
    EXPECT_EQ(flow_step, 51);
}

// ---- The mouse on the map ----

TEST_F(TurnSteps, ARightClickMovesTheViewAtOnceAndALeftClickConfirmsAfterTheTravel) {
    // Right click: the view is put there at once; no confirm.
    mouse_event = MOUSE_RIGHT;
    // A cell is 16 pixels wide, so 16 * 30 + 5 falls inside column 30. The 5 extra pixels show
    // that the position is rounded down to the cell.
    mouse_x = 16 * 30 + 5;
    mouse_y = 16 * 20 + 5;
    SCEN_MouseCursor();
    EXPECT_EQ(cursor_target_x, 30);
    EXPECT_EQ(cursor_target_y, 20);
    EXPECT_EQ(mouse_event, MOUSE_NONE);
    EXPECT_EQ(mouse_click_pending, 0);
    EXPECT_EQ(pad_pressed & button_assign[BUTTON_CONFIRM], 0);
    EXPECT_EQ(view_x + cursor_x, 30);
    EXPECT_EQ(view_y + cursor_y, 20);
    // Left click on another cell: the cursor travels first.
    MAP_ScrollCenter(10, 10);
    // The mouse position counts from the corner of the view, so the expected targets need the
    // corner as it is now: pixel column 80 is map column vx + 5.
    const int vx = view_x, vy = view_y;
    mouse_event = MOUSE_LEFT;
    mouse_x = 16 * 5;
    mouse_y = 16 * 6;
    SCEN_MouseCursor();
    EXPECT_EQ(cursor_target_x, vx + 5);
    EXPECT_EQ(cursor_target_y, vy + 6);
    EXPECT_EQ(mouse_click_pending, 1);
    EXPECT_EQ(pad_pressed & button_assign[BUTTON_CONFIRM], 0);
    // The cursor has not moved since the click, so this call must keep the click waiting and not
    // confirm on the wrong cell.
    SCEN_MouseCursor();
    EXPECT_EQ(mouse_click_pending, 1) << "not there yet";
    EXPECT_EQ(cursor_follow_animate_once, 1);
    // Puts the cursor where the travel would have ended; the next call sees that it has arrived
    // and turns the waiting click into a confirm press.
    cursor_on(vx + 5, vy + 6);
    SCEN_MouseCursor();
    EXPECT_EQ(mouse_click_pending, 0);
    EXPECT_NE(pad_pressed & button_assign[BUTTON_CONFIRM], 0);
    // A left click on the cursor's own cell confirms at once.
    pad_pressed = 0;
    // The mouse and the view have not changed since the last click, so the clicked cell is the one
    // under the cursor and no travel is needed.
    mouse_event = MOUSE_LEFT;
    SCEN_MouseCursor();
    EXPECT_EQ(mouse_click_pending, 0);
    EXPECT_NE(pad_pressed & button_assign[BUTTON_CONFIRM], 0);
}

TEST_F(TurnSteps, HoldingTheAButtonInjectsThePadForTheCursor) {
    mouse_pad_inject = 0;
    // The held state counts here, not a new press. The second half repeats the call with nothing
    // held, and the flag has to stay 0.
    pad_held = button_assign[BUTTON_A];
    SCEN_MouseCursor();
    EXPECT_EQ(mouse_pad_inject, 1);
    mouse_pad_inject = 0;
    pad_held = 0;
    SCEN_MouseCursor();
    EXPECT_EQ(mouse_pad_inject, 0);
}

}  // namespace
