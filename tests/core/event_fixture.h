#pragma once
// A scenario with an assembled event script in the emulated memory, a point table (point p is
// the cell (p % 16, p / 16)), an empty unit table and stand-ins for the player's answers in the
// conversation windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_actions_items.h"
#include "core/event_actions_messages.h"
#include "core/event_actions_units.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "datakit/console_data_writer.h"
#include "datakit/event_assembler.h"
#include "globals_snapshot.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/map_view.h"
#include "map/summons.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "ui/conversation.h"
#include "ui/hero_setup.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"

namespace evtest {

// Place of the point table in emu_work_ram. load() copies the script into the same memory at
// SCENARIO_ENTRY_OFFSET, so the two ranges must stay apart.
constexpr uint32_t POINTS_OFFSET = 0x30000;

// What the stand-in windows were asked and will answer.
struct Windows {
    std::vector<int> talk_modes;         // modes handed to TALK_Main
    std::vector<uint16_t> talk_results;  // results given in turn; then 1
    std::vector<uint8_t> answers;        // answers of TALK_Select in turn; then 0
    int select_calls = 0;
    // Goes down by one with each unanswered call: a value of 2 gives 0, 0 and then the answer on
    // the third call.
    int select_wait = 0;  // calls of TALK_Select before it answers
    uint8_t confirm_answer = 1;
    int banner_calls = 0;
    // Pointers, not copies: the text behind them must still be in place when a test reads it.
    std::vector<const uint8_t*> texts;  // texts of the shown records (mode 1)
};
inline Windows windows;

// Prepared results go out front first. With {0, 1} the first call returns 0 and later ones 1,
// because an empty list also gives 1.
inline uint16_t talk_main(TalkRecord* r, uint8_t mode) {
    windows.talk_modes.push_back(mode);
    if (mode == 1) windows.texts.push_back(r->text);
    if (windows.talk_results.empty()) return 1;
    const uint16_t v = windows.talk_results.front();
    windows.talk_results.erase(windows.talk_results.begin());
    return v;
}
// Writes the answer only on a call that returns 1; during the wait *answer stays as the caller had
// it.
inline int talk_select(TalkRecord*, uint8_t* answer) {
    ++windows.select_calls;
    if (windows.select_wait > 0) {
        --windows.select_wait;
        return 0;
    }
    *answer = 0;
    if (!windows.answers.empty()) {
        *answer = windows.answers.front();
        windows.answers.erase(windows.answers.begin());
    }
    return 1;
}
// Returns 0 on the first call and 1 from the second on, so the caller sees one unfinished call.
// The count runs on until windows is replaced.
inline int banner(const char*) { return ++windows.banner_calls >= 2 ? 1 : 0; }
inline int scenario_banner(uint8_t) { return 1; }
inline int name_input() { return 1; }
inline int confirm(uint8_t* answer) {
    *answer = windows.confirm_answer;
    return 1;
}

class EventTest : public ::testing::Test {
public:
    void SetUp() override {
        // Comes first because the point table below is written into this memory. A failed ASSERT
        // leaves SetUp here.
        ASSERT_EQ(alloc_console_memory(), 0);
        // A global must be kept before its first write below, or the change leaks into the next
        // test. The unit table is not kept but emptied, here and in TearDown.
        saved_.keep(hero_table);
        saved_.keep(game_flags);
        saved_.keep(item_store);
        saved_.keep(money);
        saved_.keep(main_hero_class_path);
        saved_.keep(hero_class_paths);
        saved_.keep(hero_class_lists);
        saved_.keep(hero_troop_lists);
        saved_.keep(event_window_ops);
        saved_.keep(scenario_part);
        saved_.keep(play_mode);
        saved_.keep(map_width);
        saved_.keep(map_height);
        saved_.keep(view_x);
        saved_.keep(view_y);
        saved_.keep(turn_number);
        saved_.keep(battle_units);
        saved_.keep(battle_pair);
        saved_.keep(cast_spell);
        saved_.keep(battle_music_on);
        saved_.keep(unit_event_state);
        saved_.keep(map_obj_scripts);
        saved_.keep(summon_unit_count);
        saved_.keep(hero_name_entered);
        saved_.keep(hero_story_name_on);
        saved_.keep(stage_result);
        saved_.keep(branch_code);
        saved_.keep(pending_item);
        saved_.keep(message_text);
        saved_.keep(map_number);
        saved_.keep(talk_wide_text);
        saved_.keep(status_sheet_hero);
        saved_.keep(cursor_enabled);
        saved_.keep(cursor_follow_animate);
        for (auto& u : unit_table) {
            std::memset(&u, 0, sizeof(u));
            // Flags of 0 mean a unit in play, which unit() relies on, so the empty mark has to be
            // set after the memset.
            u.flags = UNIT_F_EMPTY;
        }
        for (auto& e : item_store) e = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
        std::memset(game_flags, 0, sizeof(game_flags));
        money = 0;
        scenario_part = 1;
        play_mode = 1;
        map_width = 40;
        map_height = 28;
        view_x = view_y = 0;
        turn_number = 1;
        summon_unit_count = 255;
        UNIT_MapOccupyInit(0, 0);
        point_table = {emu_work_ram + POINTS_OFFSET, POINT_TABLE_SIZE};
        // A point takes two bytes, x then y: point 35 puts 3 and 2 into bytes 70 and 71. The last
        // write is byte 511, so the table needs at least 512 bytes.
        for (int p = 0; p < 256; ++p) {
            point_table[2 * p] = static_cast<uint8_t>(p % 16);
            point_table[2 * p + 1] = static_cast<uint8_t>(p / 16);
        }
        windows = Windows{};
        // Filled by position, so the order must match the members of event_window_ops.
        event_window_ops = {talk_main, talk_select, banner, scenario_banner, name_input, confirm};
        EVT_Reset(1);
        event_actor = 0;
    }
    void TearDown() override {
        EVT_Reset(1);
        // These views point into the emulated memory, so they are emptied before it is freed; a
        // later test without load() then finds no tables.
        event_table = message_table = cond_text_ids = scenario_face_table = {};
        scenario_face_count = 0;
        point_table = {};
        for (auto& u : unit_table) {
            std::memset(&u, 0, sizeof(u));
            u.flags = UNIT_F_EMPTY;
        }
        free_console_memory();
        saved_.restore();
    }

    // Assembles the script and puts the scenario entry in place as the loader would.
    void load(const std::string& script, std::vector<std::vector<uint16_t>> messages = {},
              std::vector<datakit::FaceEntryDesc> faces = {}) {
        datakit::ScenarioEntryDesc s;
        std::string error;
        // If the script does not assemble, ASSERT leaves load() but not the test, which goes on
        // with the tables it had.
        ASSERT_TRUE(datakit::assemble_events(script, &s.events, &error)) << error;
        s.messages = std::move(messages);
        s.faces = std::move(faces);
        datakit::ScenarioEntryLayout l;
        entry_ = datakit::scenario_entry(s, &l);
        layout_ = l;
        uint8_t* base = emu_work_ram + SCENARIO_ENTRY_OFFSET;
        // The tables below are views into this copy: a test that patches event_table changes the
        // emulated memory and leaves entry_ as it was.
        std::memcpy(base, entry_.data(), entry_.size());
        const std::span<uint8_t> entry(base, entry_.size());
        // Runs to the end of the whole entry, so event_table.size() marks the end of everything
        // loaded. Layout offsets count from the start of the entry and need event_table subtracted
        // to index this view.
        event_table = entry.subspan(l.event_table);
        message_base = static_cast<uint16_t>(s.events.message_base);
        message_table = entry.subspan(l.message_table, l.end - l.message_table);
        cond_text_ids = entry.subspan(l.cond_text_ids);
        scenario_face_table = entry.subspan(l.faces, 4 * s.faces.size());
        scenario_face_count = static_cast<uint8_t>(s.faces.size());
    }

    // Calls EVT_Run(trigger) until it returns 1; the number of calls, or -1 past the limit.
    int run(int trigger, int limit = 200) {
        // A script that ends without waiting gives 1, one that waits a single frame gives 2.
        for (int calls = 1; calls <= limit; ++calls)
            if (EVT_Run(trigger) == 1) return calls;
        return -1;
    }

    // A unit in play at a cell: leader of size 1, HP 20.
    UnitRecord& unit(int i, uint16_t id, uint8_t side, int x = 0, int y = 0) {
        UnitRecord& u = unit_table[i];
        // Wipes whatever stood in slot i. An alive_mask of 0 means that no soldier is dead.
        std::memset(&u, 0, sizeof(u));
        u.index = static_cast<uint8_t>(i);
        u.character_id = id;
        u.side = side;
        u.cell_x[0] = static_cast<uint8_t>(x);
        u.cell_y[0] = static_cast<uint8_t>(y);
        u.leader_size = 1;
        u.soldier_size = 1;
        u.hp[0] = 20;
        u.max_hp = 30;
        u.troop_class = NO_TROOP;
        return u;
    }

    // The script's event fired bit.
    static bool fired(uint16_t n) { return evt_flag_get(event_flags, EVENT_FLAG_COUNT, n); }

    datakit::Bytes entry_;
    datakit::ScenarioEntryLayout layout_;
    testsupport::GlobalsSnapshot saved_;
};

}  // namespace evtest
