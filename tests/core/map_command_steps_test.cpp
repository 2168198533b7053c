/*
 * Enters the map command flow at a chosen step by writing flow_step, runs it frame by frame and
 * checks where it goes and what it leaves behind. The steps take their input from globals such as
 * cast_spell, ai_decision, battle_pair[0] and the caster's waypoints, so a test fills these before
 * its first frame. When the cursor has to travel first, the flow parks in a waiting step and
 * flow_resume holds the step to go on with, which is why many tests check both. Since the state is
 * global, the fixture snapshots it before changing it and puts it back afterwards.
 */
#include "core/map_command_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "combat/item_store.h"
#include "combat/spell_costs.h"
#include "combat/spell_results.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "globals_snapshot.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/summons.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "rule_table_snapshot.h"
#include "ui/message_window.h"
#include "ui/window_fixture.h"

namespace {

constexpr uint16_t CONFIRM = 0x0200;
constexpr uint16_t CANCEL = 0x0100;
// CASTER and ENEMY are indexes into unit_table, while HERO_ID is a character id. The two must not
// be mixed: defeater holds a character id, but battle_pair and occupancy_map hold indexes.
constexpr int CASTER = 0;
constexpr int ENEMY = 1;
constexpr uint16_t HERO_ID = 3;

// Gives each test a 40 x 28 map with one player unit at (10, 10), one enemy at (16, 12), an empty
// item store and a running cursor action. A global that a new test changes must also be kept in
// saved_, or its value leaks into the tests that run later.
class CommandSteps : public uitest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (!emu_work_ram) {
            ASSERT_EQ(alloc_console_memory(), 0);
        }
        // The rule tables are loaded before tables_ takes its copy, so TearDown brings back loaded
        // tables. The saved_ calls likewise come before the first assignment to the globals they
        // keep.
        ASSERT_TRUE(rule_tables_load());
        tables_.save();
        saved_.keep(unit_table);
        saved_.keep(item_store);
        saved_.keep(battle_pair);
        saved_.keep(battle_units);
        saved_.keep(cast_spell);
        saved_.keep(flow_step);
        saved_.keep(flow_resume);
        saved_.keep(ai_decision);
        saved_.keep(operations_phase);
        saved_.keep(map_width);
        saved_.keep(map_height);
        saved_.keep(terrain_map);
        saved_.keep(map_view_mode);
        saved_.keep(scen_view_flag);
        saved_.keep(pending_item);
        saved_.keep(summon_unit_count);
        saved_.keep(summon_units);
        saved_.keep(view_x);
        saved_.keep(view_y);
        saved_.keep(cursor_x);
        saved_.keep(cursor_y);
        saved_.keep(stage_result);
        saved_.keep(cursor_unit_lookup_off);
        saved_.keep(cursor_enabled);
        saved_.keep(cursor_input_on);
        saved_.keep(cursor_target_x);
        saved_.keep(cursor_target_y);
        saved_.keep(effect_target_unit);
        saved_.keep(message_window_auto_close);
        saved_.keep(mouse_x);
        saved_.keep(mouse_y);
        saved_.keep(cursor_follow_active);
        saved_.keep(cursor_center_request);
        saved_.keep(range_overlay_on);
        // Zeroing alone would not free a record: flags of 0 mean a unit in play, as unit() below
        // relies on. The empty flag has to be set as well.
        for (UnitRecord& u : unit_table) {
            std::memset(&u, 0, sizeof u);
            u.flags = UNIT_F_EMPTY;
        }
        for (ItemStoreEntry& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        EVT_Reset(1);
        map_width = 40;
        map_height = 28;
        terrain_map = {};
        view_x = view_y = 0;
        cursor_x = cursor_y = 0;
        stage_result = 0;
        // Zero stands for a command given by the player; the tests of computer casts and item
        // casts set another value.
        ai_decision = 0;
        // Most tests run in the operations phase; a test of the orders phase sets this to 0
        // itself.
        operations_phase = 1;
        summon_unit_count = 255;
        // The pointer rests mid-screen, away from the edges that scroll.
        mouse_x = 320;
        mouse_y = 240;
        cursor_follow_active = 0;
        // The cursor action is started after the clearing, which would otherwise end it and leave
        // cursor() returning null.
        ACT_AllClear();
        CUR_MoveStart();
        caster_ = unit(CASTER, HERO_ID, 1, 10, 10);
        caster_->mp = 40;
        caster_->max_mp = 40;
        enemy_ = unit(ENEMY, 30, 4, 16, 12);
        // The occupancy map is filled from the unit records, so this follows the placing of both
        // units. A test that adds a unit and reads occupancy_map has to call it again.
        UNIT_MapOccupyInit(2, 0);
        // The flow finds the acting unit through this index. With an index that names no unit the
        // steps end the action, as the last test shows.
        battle_pair[0] = CASTER;
    }
    void TearDown() override {
        ACT_AllClear();
        EVT_Reset(1);
        saved_.restore();
        tables_.restore();
        WindowFixture::TearDown();
    }

    // A unit in play of class 1 with 20 of 30 HP and no level-up due.
    static UnitRecord* unit(int i, uint16_t id, uint8_t side, int x, int y) {
        // The whole record is wiped, so calling this again for the same index gives a fresh unit
        // with no flags, marks, carried item or experience. Table-driven tests use that to start
        // each row clean. The occupancy map is not touched.
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = static_cast<uint8_t>(i);
        u.character_id = id;
        u.side = side;
        u.level = 5;
        u.class_code = 1;
        u.next_level_exp = 100;
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        u.leader_size = 1;
        u.soldier_size = 1;
        u.hp[0] = 20;
        u.max_hp = 30;
        u.troop_class = NO_TROOP;
        u.defeater = -1;
        for (uint8_t& r : u.leader_resist) r = 50;
        return &u;
    }

    // One frame of the flow and the actions; with answer set, confirm is pressed every other
    // frame so that the windows close.
    void frame(bool answer) {
        // The toggle starts false, so the first answering frame presses confirm and the second
        // does not. It keeps its value between calls, so a later run of frames may begin with
        // either kind.
        if (answer) {
            answer_toggle_ = !answer_toggle_;
            press(answer_toggle_ ? CONFIRM : 0);
        }
        WIN_DrawnFlagClear();
        // The flow step runs before the actions, so an action started by a step already gets its
        // first turn in the same frame.
        SCEN_Main();
        ACT_Exec();
        plat::advance_test_clock(17);
        if (answer) release();
    }
    // Frames until the predicate holds; whether it came to hold within the limit.
    bool until(const std::function<bool()>& done, bool answer = false, int limit = 3000) {
        // The predicate is asked before each frame and once more after the last, up to 3001 times
        // with the default limit. A condition that already holds costs no frame, and a predicate
        // that records something sees the state before the first frame too.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame(answer);
        }
        return done();
    }
    // Returns at once when the flow is already at the step, so a test that wants to see a step
    // reached again must first move flow_step elsewhere.
    bool until_step(uint8_t step, bool answer = false, int limit = 3000) {
        return until([step] { return flow_step == step; }, answer, limit);
    }
    // Puts the cursor on a map cell (the view at the origin).
    static void cursor_on(int x, int y) {
        cursor_x = static_cast<uint16_t>(x);
        cursor_y = static_cast<uint16_t>(y);
    }
    // Writes the pad state directly, as a fresh press with nothing held. It suits frame(false),
    // which does not write the pad itself, whereas frame(true) goes through press() and release().
    static void tap(uint16_t button) {
        pad_pressed = button;
        pad_held = 0;
    }
    // ACT_Search answers a failed search with the address of the dummy slot, not with null, so
    // that address is translated here. The pointer leads into the slot's work area; fetch it again
    // after ACT_AllClear.
    static MapCursorWork* cursor() {
        ActionSlot* s = ACT_Search(&CUR_MoveAct);
        return s == &action_dummy_slot ? nullptr : action_work<MapCursorWork>(s);
    }

    UnitRecord* caster_;
    UnitRecord* enemy_;
    bool answer_toggle_ = false;
    testsupport::GlobalsSnapshot saved_;
    testsupport::RuleTableSnapshot tables_;
};

// Sides 4 and 8 give up their item, sides 1, 2 and 3 keep it. Item ids 1 to 175 are handed over;
// 176 and 0xFFFF are taken from the carrier yet leave pending_item at 0, so the last two columns
// have to be read together.
TEST_F(CommandSteps, ADroppedItemGoesToAPlayerUnitThatDefeatedTheCommander) {
    struct Case {
        const char* what;
        uint8_t side;
        uint8_t hp;
        uint16_t carried;
        int16_t defeater;
        uint32_t flags;
        uint8_t handed;
        uint16_t carried_after;
    };
    // The player unit 2 has character id 7; a guest (side 3) with id 8.
    const Case cases[] = {
        {"beaten commander", 4, 0, 12, 7, 0, 12, 0},
        {"the first item id", 8, 0, 1, 7, 0, 1, 0},
        {"the last item id", 4, 0, 175, 7, 0, 175, 0},
        {"one past the items", 8, 0, 176, 7, 0, 0, 0},
        {"no item in the drop table", 4, 0, 0xFFFF, 7, 0, 0, 0},
        {"still standing", 4, 1, 12, 7, 0, 0, 12},
        {"carries nothing", 4, 0, 0, 7, 0, 0, 0},
        {"beaten by the terrain", 4, 0, 12, -2, 0, 0, 12},
        {"beaten by a guest", 4, 0, 12, 8, 0, 0, 12},
        {"a player unit", 1, 0, 12, 7, 0, 0, 12},
        {"a guest", 3, 0, 12, 7, 0, 0, 12},
        {"a side sharing the player's bits", 2, 0, 12, 7, 0, 0, 12},
        {"an empty record", 4, 0, 12, 7, UNIT_F_EMPTY, 0, 12},
    };
    unit(2, 7, 1, 3, 3);
    unit(3, 8, 3, 4, 4);
    for (const Case& k : cases) {
        // Record 5 is rebuilt for each row and pending_item is zeroed, so an item handed out in
        // one row cannot pass for the result of the next.
        UnitRecord& u = *unit(5, 40, k.side, 20, 20);
        u.hp[0] = k.hp;
        u.carried_item = k.carried;
        // The value is looked up as a character id: 7 leads to record 2 on side 1, 8 to record 3
        // on side 3. The terrain's -2 belongs to no unit.
        u.defeater = k.defeater;
        u.flags = k.flags;
        pending_item = 0;
        SCEN_DropItemCheck();
        EXPECT_EQ(pending_item, k.handed) << k.what;
        EXPECT_EQ(u.carried_item, k.carried_after) << k.what;
    }
    // The player unit that beat it must itself be a record in use.
    UnitRecord& u = *unit(5, 40, 4, 20, 20);
    u.hp[0] = 0;
    u.carried_item = 12;
    u.defeater = 7;
    // Only the flags change; the record still carries id 7 and side 1. A lookup that compared ids
    // without checking for empty records would hand the item out here.
    unit_table[2].flags = UNIT_F_EMPTY;
    pending_item = 0;
    SCEN_DropItemCheck();
    EXPECT_EQ(pending_item, 0);
}

TEST_F(CommandSteps, OneItemIsHandedOutPerCallInUnitOrder) {
    unit(2, 7, 1, 3, 3);
    // Record 9 is filled before record 6, so the expected order, 20 + 6 = 26 and then 20 + 9 = 29,
    // can come only from the order of the table. The second call replaces the 26 still in
    // pending_item.
    for (int i : {9, 6}) {
        UnitRecord& u = *unit(i, static_cast<uint16_t>(40 + i), 4, 20, 4 + i);
        u.hp[0] = 0;
        u.carried_item = static_cast<uint16_t>(20 + i);
        u.defeater = 7;
    }
    SCEN_DropItemCheck();
    EXPECT_EQ(pending_item, 26);
    EXPECT_EQ(unit_table[6].carried_item, 0);
    EXPECT_EQ(unit_table[9].carried_item, 29);
    SCEN_DropItemCheck();
    EXPECT_EQ(pending_item, 29);
}

TEST_F(CommandSteps, TwoBeatenCommandersGiveTwoReportAndStoreRounds) {
    unit(2, 7, 1, 3, 3);
    for (int i : {6, 9}) {
        UnitRecord& u = *unit(i, static_cast<uint16_t>(40 + i), 4, 20, 4 + i);
        u.hp[0] = 0;
        u.carried_item = static_cast<uint16_t>(20 + i);
        u.defeater = 7;
    }
    // One entry is taken beforehand, so the new items must go to the first free places, 1 and 2,
    // and leave the owner of entry 0 alone.
    item_store[0] = {5, 3};
    flow_step = FLOW_AFTER_TRIGGER4;
    int reports = 0;
    bool in_report = false;
    ASSERT_TRUE(until(
        [&] {
            const bool now = flow_step == FLOW_DROP_REPORT;
            // Counts entries into the report step rather than frames spent in it, since the report
            // stays up until confirm closes it. in_report remembers whether the previous check
            // already saw the step.
            if (now && !in_report) {
                ++reports;
                EXPECT_EQ(unit_message_list[0], 15);
                // The second entry carries the item id, so the first round must show 26 from
                // record 6 and the second 29 from record 9.
                EXPECT_EQ(unit_message_list[1], reports == 1 ? 26 : 29);
                EXPECT_EQ(unit_message_list[2], 0xFFFF);
            }
            in_report = now;
            return flow_step == 42;
        },
        true));
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(item_store[0].item_id, 5);
    EXPECT_EQ(item_store[0].owner, 3);
    EXPECT_EQ(item_store[1].item_id, 26);
    EXPECT_EQ(item_store[1].owner, ITEM_NO_OWNER);
    EXPECT_EQ(item_store[2].item_id, 29);
    EXPECT_EQ(item_store[3].item_id, ITEM_STORE_EMPTY);
    EXPECT_EQ(pending_item, 0);
}

TEST_F(CommandSteps, AFullStoreLeadsToTheDiscardPromptInsteadOfStoring) {
    unit(2, 7, 1, 3, 3);
    UnitRecord& u = *unit(6, 46, 4, 20, 10);
    u.hp[0] = 0;
    u.carried_item = 33;
    u.defeater = 7;
    // The ids run from 1 to 170 and then start over: i = 169 gives 170 and i = 170 gives 1.
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        item_store[i] = {static_cast<uint8_t>(1 + i % 170), 255};
    // The last free entry is enough.
    item_store[ITEM_STORE_SIZE - 1] = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
    flow_step = FLOW_DROP_CHECK;
    ASSERT_TRUE(until_step(42, true));
    EXPECT_EQ(item_store[ITEM_STORE_SIZE - 1].item_id, 33);
    // Without it the prompt takes over with the item in pending_item.
    u.carried_item = 34;
    // Unit 6 still has 0 HP and its defeater, so giving it a new item and entering the check again
    // is enough for a second drop. The item of the first round was already taken from it.
    flow_step = FLOW_DROP_CHECK;
    ASSERT_TRUE(until_step(FLOW_DROP_DISCARD, true));
    EXPECT_EQ(pending_item, 34);
    EXPECT_EQ(item_store[ITEM_STORE_SIZE - 1].item_id, 33);
}

TEST_F(CommandSteps, TheAfterActionChainEndsAtTheNextActionWithoutWork) {
    // A destroyed summon is cleared by the step of trigger 5.
    UnitRecord& s = *unit(7, SUMMON_ID_BIT | HERO_ID, 1, 30, 20);
    s.flags = UNIT_F_DESTROYED;
    cursor_unit_lookup_off = 1;
    flow_step = FLOW_AFTER_TRIGGER4;
    std::string steps;
    // One entry is added per check, so the string also proves that each step lasts a single frame:
    // a step that took two would appear twice. The leading 51 is the starting step, noted before
    // any frame has run.
    ASSERT_TRUE(until([&] {
        steps += std::to_string(flow_step) + " ";
        return flow_step == 42;
    }));
    EXPECT_EQ(steps, "51 52 53 54 58 55 42 ");
    EXPECT_EQ(s.flags, UNIT_F_EMPTY);
    EXPECT_EQ(cursor_unit_lookup_off, 0);
}

TEST_F(CommandSteps, ALevelUpSendsTheCursorToTheUnitAndReportsIt) {
    // unit() sets next_level_exp to 100, so 100 points just reach the threshold and level 5
    // becomes 6.
    caster_->experience = 100;
    flow_step = FLOW_AFTER_LEVEL_UPS;
    frame(false);
    EXPECT_EQ(flow_step, 25);
    EXPECT_EQ(flow_resume, FLOW_LEVEL_UP_REPORT);
    EXPECT_EQ(cursor_target_x, 10);
    EXPECT_EQ(cursor_target_y, 10);
    EXPECT_EQ(caster_->level, 6);
    EXPECT_EQ(cursor_enabled, 1);
    // Jumps over the cursor's travel and goes straight to the step that flow_resume promised.
    flow_step = FLOW_LEVEL_UP_REPORT;
    ASSERT_TRUE(until_step(FLOW_AFTER_LEVEL_UPS, true));
    // On this second visit nobody is due for a level, so the flow moves on. With several units
    // due, the same loop would report them one after another.
    frame(false);
    EXPECT_EQ(flow_step, FLOW_AFTER_TRIGGER1);
}

TEST_F(CommandSteps, TheAnnouncementNamesTheSpellTheItemOrTheSelfDestruction) {
    struct Case {
        uint8_t spell;
        uint8_t decision;
        std::string text;
        uint8_t next;
    };
    const std::string name4 = "\xbd\xe3\xb4\xf5";
    const Case cases[] = {
        {4, 0, name4 + ", \xc1\xd6\xb9\xae\xc0\xbb \xb3\xa1\xb3\xc2\xb4\xd9!", FLOW_SPELL_RANGE},
        {4, 4, name4 + "\xc0\xc7\xc8\xbf\xb0\xfa", FLOW_SPELL_RANGE},
        {58, 0, "\xc0\xda\xc6\xf8\xa3\xa1", FLOW_SPELL_RANGE},
        {40, 0, "", FLOW_SUMMON_CONFIRM},
    };
    for (const Case& k : cases) {
        // Clears the message of the previous row, so the text compared below comes from this row's
        // step.
        MSG_Reset();
        cast_spell = k.spell;
        ai_decision = k.decision;
        flow_step = FLOW_SPELL_ANNOUNCE;
        frame(false);
        // Automatic closing is off from the first frame of the step, even for spell 40, which has
        // no text to compare. It must be on again once the next step is reached, or later messages
        // would stay open.
        EXPECT_EQ(message_window_auto_close, 0u) << int{k.spell};
        if (!k.text.empty()) {
            EXPECT_EQ(std::string(msg_text_buffer), k.text) << int{k.spell};
        }
        ASSERT_TRUE(until_step(k.next, true)) << int{k.spell};
        EXPECT_EQ(message_window_auto_close, 1u) << int{k.spell};
    }
    // Checked after the loop, so it describes the last row, the summon.
    EXPECT_EQ(cursor()->mode, 6);
}

TEST_F(CommandSteps, TheCannonAimedByTheComputerLooksAtTheRowThreeAboveTheBottom) {
    cast_spell = SPELL_CANNON;
    ai_decision = 3;
    caster_->waypoints[0][0] = 16;
    caster_->waypoints[0][1] = 12;
    // The buffer and both cursor flags are zeroed first, so the checks after the frame show what
    // this step wrote and not what was left over.
    msg_text_buffer[0] = 0;
    cursor_follow_animate = 0;
    cursor_center_request = 0;
    flow_step = FLOW_SPELL_ANNOUNCE;
    frame(false);
    EXPECT_EQ(msg_text_buffer[0], 0);  // no announcement
    EXPECT_EQ(cursor_follow_animate, 1);
    EXPECT_EQ(cursor_center_request, 0);
    EXPECT_EQ(flow_resume, FLOW_CANNON_AIMED);
    EXPECT_EQ(cursor_target_x, 16);
    // Only the column of the target (16, 12) is used. The row comes from the map height, 28 - 3 =
    // 25.
    EXPECT_EQ(cursor_target_y, map_height - 3);
    EXPECT_EQ(map_view_mode, 0);
    EXPECT_EQ(cursor()->mode, 2);
}

TEST_F(CommandSteps, AComputersSpellWithItsTargetSkipsTheAiming) {
    cast_spell = 4;
    ai_decision = 3;
    caster_->waypoints[0][0] = 16;
    caster_->waypoints[0][1] = 12;
    cursor_center_request = 0;
    flow_step = FLOW_SPELL_ANNOUNCE;
    // The walk starts at the announcement, so confirm presses are needed to close its window. The
    // target is already in waypoints[0] and needs no cursor input.
    ASSERT_TRUE(until_step(FLOW_CURSOR_WAIT, true, 400));
    EXPECT_EQ(cursor_center_request, 1);
    EXPECT_EQ(flow_resume, FLOW_SPELL_BEFORE_CAST);
    EXPECT_EQ(map_view_mode, 2);
    EXPECT_EQ(cursor_target_x, 16);
    EXPECT_EQ(cursor_target_y, 12);
    // The area around the target is marked by the flow itself here; in the player's case the first
    // confirm does it.
    EXPECT_EQ(enemy_->leader_hit, 1);
    EXPECT_EQ(cursor()->mode, 6);
}

TEST_F(CommandSteps, AimingRefusesCellsOutOfReachAndConfirmsTheArea) {
    cast_spell = 4;
    flow_step = FLOW_SPELL_RANGE;
    frame(false);
    ASSERT_EQ(flow_step, FLOW_SPELL_AIM);
    EXPECT_EQ(cursor()->mode, 2);
    EXPECT_EQ(cursor_input_on, 1);
    // A cell with nobody on it is no target of a unit spell.
    cursor_on(12, 10);
    tap(CONFIRM);
    frame(false);
    EXPECT_EQ(flow_step, FLOW_SPELL_AIM);
    cursor_on(16, 12);
    tap(CONFIRM);
    frame(false);
    ASSERT_EQ(flow_step, FLOW_SPELL_AREA_CONFIRM);
    // The first confirm already stores the target in waypoints[0] and marks the units in the area.
    // The second confirm only accepts what is shown.
    EXPECT_EQ(caster_->waypoints[0][0], 16);
    EXPECT_EQ(caster_->waypoints[0][1], 12);
    EXPECT_EQ(map_view_mode, 1);
    EXPECT_EQ(enemy_->leader_hit, 1);
    EXPECT_EQ(range_overlay_on, 1);
    // Cancelling the area goes back to the range; confirming it waits for the view.
    tap(CANCEL);
    frame(false);
    EXPECT_EQ(flow_step, FLOW_SPELL_RANGE);
    // After the cancel the range step needs a frame of its own to lead back to aiming. The cursor
    // still rests on (16, 12), so one confirm picks the cell again and the next accepts the area.
    frame(false);
    tap(CONFIRM);
    frame(false);
    tap(CONFIRM);
    frame(false);
    EXPECT_EQ(flow_step, FLOW_CURSOR_WAIT);
    EXPECT_EQ(flow_resume, FLOW_SPELL_BEFORE_CAST);
    EXPECT_EQ(map_view_mode, 2);
    EXPECT_EQ(cursor()->mode, 0);
    // The range window is closed and the view centres on the target.
    EXPECT_EQ(range_overlay_on, 0);
    EXPECT_EQ(cursor_target_x, 16);
    EXPECT_EQ(cursor_target_y, 12);
    EXPECT_EQ(cursor_center_request, 1);
}

TEST_F(CommandSteps, AnOrderOfTheOrdersPhaseKeepsItsTargetForTheResolution) {
    // In this phase the second confirm ends at the free cursor, not at the cast: the order stays
    // in waypoints[0] and the unit is not marked as having acted.
    operations_phase = 0;
    cast_spell = 4;
    flow_step = FLOW_SPELL_RANGE;
    frame(false);
    cursor_on(16, 12);
    tap(CONFIRM);
    frame(false);
    tap(CONFIRM);
    frame(false);
    EXPECT_EQ(flow_step, 26);
    EXPECT_EQ(map_view_mode, 0);
    EXPECT_EQ(caster_->waypoints[0][0], 16);
    EXPECT_EQ(caster_->flags & UNIT_F_ACTED, 0u);
    // A cancelled aim in the orders phase goes straight back to the free cursor.
    flow_step = FLOW_SPELL_RANGE;
    frame(false);
    tap(CANCEL);
    frame(false);
    EXPECT_EQ(flow_step, 26);
}

TEST_F(CommandSteps, CancellingTheAimInTheOperationsAsksFirst) {
    cast_spell = 4;
    flow_step = FLOW_SPELL_RANGE;
    frame(false);
    tap(CANCEL);
    frame(false);
    EXPECT_EQ(flow_step, FLOW_CURSOR_WAIT);
    EXPECT_EQ(flow_resume, FLOW_SPELL_CANCEL_ASK);
    // The cursor is sent back to the caster's own cell, (10, 10), and the question comes up
    // through flow_resume once it has arrived.
    EXPECT_EQ(cursor_target_x, 10);
    EXPECT_EQ(cursor_target_y, 10);
    EXPECT_EQ(range_overlay_on, 0);
}

TEST_F(CommandSteps, OnlyTheSpellsOnOneUnitTakeTheirTargetBeforeTheCast) {
    for (uint8_t s : {0, 2, 4, 6, 14, 1, 3, 26, 32}) {
        const bool single = s == 0 || s == 2 || s == 4 || s == 6 || s == 14;
        cast_spell = s;
        caster_->waypoints[0][0] = 16;
        caster_->waypoints[0][1] = 12;
        // 77 is a marker no unit here uses, so a spell that leaves the pair alone is told apart
        // from one that writes index 0.
        battle_pair[2] = battle_pair[3] = 77;
        flow_step = FLOW_SPELL_BEFORE_CAST;
        // Waits for the step to be left, whichever way it goes, so that a wrong branch fails in
        // the next check with the spell number and not as a timeout.
        ASSERT_TRUE(until([] { return flow_step != FLOW_SPELL_BEFORE_CAST; }, false, 50));
        EXPECT_EQ(flow_step, single ? FLOW_SPELL_TRIGGER2 : FLOW_SPELL_CAST_EVENTS) << int{s};
        // The target index is found from the cell in waypoints[0]: the enemy stands at (16, 12),
        // so its index appears, followed by 0 for the leader.
        EXPECT_EQ(battle_pair[2], single ? ENEMY : 77) << int{s};
        EXPECT_EQ(battle_pair[3], single ? 0 : 77) << int{s};
        if (single) {
            EXPECT_EQ(battle_units[1], ENEMY) << int{s};
            EXPECT_EQ(effect_target_unit, ENEMY) << int{s};
        }
        EXPECT_EQ(cursor_enabled, 0) << int{s};
    }
}

TEST_F(CommandSteps, ASpellInTheOperationsRunsFromTheCastToTheEventsAfterIt) {
    cast_spell = 4;
    caster_->waypoints[0][0] = 16;
    caster_->waypoints[0][1] = 12;
    const int hp = enemy_->hp[0];
    // The area as the aiming left it.
    MAP_CostGridClear(0);
    // This test starts behind the aiming steps, so it has to make their marks itself. Without them
    // no unit would be hit by spell 4.
    MAG_AreaMark(CASTER, 4, 16, 12);
    flow_step = FLOW_SPELL_BEFORE_CAST;
    std::string steps;
    bool numbers = false;
    ASSERT_TRUE(until([&] {
        // Adds a step only when it differs from the last entry. With "68 69 " the search from
        // index 4 finds the blank at 2, so "69 " is compared; with "68 " alone it finds none, and
        // npos + 1 wraps to 0, which takes the whole string.
        if (steps.empty() ||
            steps.substr(steps.rfind(' ', steps.size() - 2) + 1) != std::to_string(flow_step) + " ")
            steps += std::to_string(flow_step) + " ";
        // The action with the numbers is gone before the flow arrives, so its appearance is
        // latched while the frames run.
        numbers |= ACT_Search(&MAG_ResultDispAct) != &action_dummy_slot;
        return flow_step == FLOW_AFTER_TRIGGER6;
    }));
    EXPECT_EQ(steps, "68 69 70 71 72 73 74 77 52 53 ");
    EXPECT_LT(enemy_->hp[0], hp);
    EXPECT_EQ(caster_->mp, 40 - MAG_SpellCost(CASTER, 4));
    EXPECT_EQ(caster_->flags & UNIT_F_ACTED, UNIT_F_ACTED);
    EXPECT_TRUE(numbers);
    EXPECT_EQ(scen_view_flag, 0);
    EXPECT_EQ(map_view_mode, 0);
    // The marks must not outlive the cast, or the next spell would also hit the units left over
    // from this one.
    for (const UnitRecord& u : unit_table) EXPECT_EQ(u.leader_hit | u.soldier_hit, 0);
}

// turn_effects[5] decides whether the unit is done. At 0 or 2 the cast marks it as acted; at 1 it
// becomes 2 and the unit stays free, which gives it exactly one more action. Decision 4 is the
// item cast and leaves the MP at 40.
TEST_F(CommandSteps, ApplyingPaysTheMpUnlessAnItemCastAndMarksTheUnitDone) {
    struct Case {
        uint8_t spell;
        uint8_t decision;
        uint8_t second_act;
        bool pays;
        bool acted;
        uint8_t second_after;
        bool numbers;
    };
    const Case cases[] = {
        {4, 0, 0, true, true, 0, true},  {4, 4, 0, false, true, 0, true},
        {4, 0, 1, true, false, 2, true}, {4, 0, 2, true, true, 2, true},
        {31, 0, 0, true, true, 0, true}, {32, 0, 0, true, true, 0, false},
        {58, 0, 0, true, true, 0, true}, {56, 0, 0, true, true, 0, false},
    };
    for (const Case& k : cases) {
        ACT_AllClear();
        // ACT_AllClear has just ended the cursor action along with any number display of the
        // previous row, so the cursor is started anew.
        CUR_MoveStart();
        caster_->mp = 40;
        caster_->flags = 0;
        caster_->turn_effects[5] = k.second_act;
        caster_->waypoints[0][0] = 16;
        caster_->waypoints[0][1] = 12;
        // The mark is set by hand, since the row enters at the applying step without any aiming.
        // Applying has to clear it again.
        enemy_->leader_hit = 1;
        enemy_->hp[0] = 20;
        cast_spell = k.spell;
        ai_decision = k.decision;
        scen_view_flag = 0;
        flow_step = FLOW_SPELL_APPLY;
        frame(false);
        const int spell = k.spell;
        EXPECT_EQ(caster_->mp, k.pays ? 40 - MAG_SpellCost(CASTER, k.spell) : 40) << spell;
        EXPECT_EQ((caster_->flags & UNIT_F_ACTED) != 0, k.acted) << spell;
        EXPECT_EQ(caster_->turn_effects[5], k.second_after) << spell;
        EXPECT_EQ(ai_decision, 0) << spell;
        EXPECT_EQ(enemy_->leader_hit, 0) << spell;
        EXPECT_EQ(scen_view_flag, k.numbers ? 1 : 0) << spell;
        EXPECT_EQ(flow_step, FLOW_SPELL_RESULTS) << spell;
    }
}

TEST_F(CommandSteps, ASummonRemovesTheEarlierOneAndWaitsForTheView) {
    UnitRecord& earlier = *unit(8, SUMMON_ID_BIT | HERO_ID, 1, 20, 20);
    // Run again so that the earlier summon is on the occupancy map. Without it the check for 255
    // on its cell would hold whether or not the summon was removed.
    UNIT_MapOccupyInit(2, 0);
    cast_spell = 40;
    flow_step = FLOW_SUMMON_CONFIRM;
    tap(CONFIRM);
    frame(false);
    EXPECT_EQ(flow_step, FLOW_CURSOR_WAIT);
    EXPECT_EQ(flow_resume, FLOW_SPELL_BEFORE_CAST);
    // intent_args[0] carries the index of the new summon's record. It is checked against UNIT_MAX
    // before it is used as an index.
    const uint8_t s = caster_->intent_args[0];
    ASSERT_LT(s, UNIT_MAX);
    EXPECT_EQ(unit_table[s].character_id, SUMMON_ID_BIT | HERO_ID);
    EXPECT_EQ(unit_table[s].flags & UNIT_F_NOT_DEPLOYED, UNIT_F_NOT_DEPLOYED);
    // The earlier summon's record was freed first and reused.
    EXPECT_EQ(earlier.flags & UNIT_F_EMPTY, s == 8 ? 0u : UNIT_F_EMPTY);
    // Cells are stored row by row: (20, 20) on a map 40 wide is entry 820, and 255 means that
    // nobody stands there.
    EXPECT_EQ(occupancy_map[20 * map_width + 20], 255);
    EXPECT_EQ(map_view_mode, 2);
}

TEST_F(CommandSteps, ASummonWithoutAFreeRecordEndsTheAction) {
    // Records 0 and 1 are in use already, so filling the rest leaves none free. None of them is a
    // summon of the hero, so no record is released first either.
    for (int i = 2; i < UNIT_MAX; ++i) unit(i, static_cast<uint16_t>(40 + i), 2, 30, 3 + i / 3);
    cast_spell = 40;
    flow_step = FLOW_SUMMON_CONFIRM;
    tap(CONFIRM);
    frame(false);
    EXPECT_EQ(flow_step, 42);
    EXPECT_EQ(caster_->flags & UNIT_F_ACTED, UNIT_F_ACTED);
    EXPECT_EQ(ai_decision, 0);
    EXPECT_EQ(cursor()->mode, 0);
}

TEST_F(CommandSteps, TeleportPicksUpTheFirstMarkedUnitOrEndsTheAction) {
    cast_spell = 32;
    flow_step = FLOW_TELEPORT_PICK_UP;
    ai_decision = 1;
    // Nobody is marked yet, so there is no unit to pick up and the caster's action is used up.
    frame(false);
    EXPECT_EQ(flow_step, 42);
    EXPECT_EQ(ai_decision, 0);
    EXPECT_EQ(caster_->flags & UNIT_F_ACTED, UNIT_F_ACTED);
    UnitRecord& off = *unit(4, 44, 1, 5, 5);
    off.flags = UNIT_F_NOT_DEPLOYED;
    off.leader_hit = 1;
    enemy_->leader_hit = 1;
    flow_step = FLOW_TELEPORT_PICK_UP;
    frame(false);
    EXPECT_EQ(flow_step, FLOW_TELEPORT_CARRIED);
    // The index of the carried unit is kept in waypoints[1][0]; the steps that put it down or
    // cancel read it there. waypoints[0] stays free for the target cell.
    EXPECT_EQ(caster_->waypoints[1][0], ENEMY);
    EXPECT_EQ(cursor()->deploy_square, ENEMY);
    EXPECT_EQ(enemy_->flags & UNIT_F_NOT_DEPLOYED, UNIT_F_NOT_DEPLOYED);
    EXPECT_EQ(occupancy_map[12 * map_width + 16], 255);
}

TEST_F(CommandSteps, PuttingTheCarriedUnitDownOrCancellingPlacesItAgain) {
    caster_->waypoints[1][0] = ENEMY;
    // Called while the record still holds its old cell, (16, 12); only then is the unit moved to
    // (20, 20), as if carried there.
    UNIT_MapOccupySet(ENEMY, 1, 0);
    enemy_->flags = UNIT_F_NOT_DEPLOYED;
    enemy_->cell_x[0] = 20;
    enemy_->cell_y[0] = 20;
    flow_step = FLOW_TELEPORT_PUT_CANCEL;
    cast_spell = 56;
    frame(false);
    // Cancelling turns spell 56, the putting down, back into 32, the picking up, so that the range
    // step starts the first half again.
    EXPECT_EQ(cast_spell, 32);
    EXPECT_EQ(flow_step, FLOW_SPELL_RANGE);
    EXPECT_EQ(enemy_->flags & UNIT_F_NOT_DEPLOYED, 0u);
    EXPECT_EQ(occupancy_map[20 * map_width + 20], ENEMY);
}

TEST_F(CommandSteps, AStepWithoutAnActingUnitEndsTheAction) {
    battle_pair[0] = 200;
    for (uint8_t step : {FLOW_SPELL_ANNOUNCE, FLOW_SPELL_APPLY, FLOW_ITEM_USE}) {
        flow_step = step;
        // Set anew for each step and not 0, so the check below shows that each of them clears it.
        ai_decision = 3;
        frame(false);
        EXPECT_EQ(flow_step, 42) << int{step};
        EXPECT_EQ(ai_decision, 0) << int{step};
    }
}

}  // namespace
