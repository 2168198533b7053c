// Saves on the demo campaign through the real frame loop: a battle saved in a slot, the title,
// the LOAD screen and the battle resumed as it was; the same for the save between scenarios.
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "battle_start.h"
#include "combat/item_store.h"
#include "core/core.h"
#include "core/deployment.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "game_harness.h"
#include "map/map_cursor.h"
#include "map/unit_records.h"
#include "platform/files.h"
#include "platform/window.h"
#include "ui/interface_resets.h"
#include "ui/map_system_menu.h"
#include "ui/menu_cursor.h"
#include "ui/preparation.h"
#include "ui/save_records.h"
#include "ui/save_screens.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What a save must bring back: the whole records and tables it copies, taken at the moment the
// save file is created.
struct Snapshot {
    uint8_t scenario = 0, turn = 0, in_battle = 0;
    uint32_t gold = 0;
    std::vector<uint8_t> units, heroes, store, flags, events;
    uint32_t cleared[3] = {};
};

Snapshot snapshot() {
    Snapshot s;
    s.scenario = scenario_number;
    s.turn = turn_number;
    s.in_battle = battle_in_progress;
    s.gold = money;
    auto bytes = [](const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };
    s.units = bytes(unit_table, sizeof unit_table);
    s.heroes = bytes(hero_table, sizeof hero_table);
    s.store = bytes(item_store, sizeof item_store);
    s.flags = bytes(game_flags, sizeof game_flags);
    s.events = bytes(event_flags, sizeof event_flags);
    std::memcpy(s.cleared, cleared_scenarios, sizeof s.cleared);
    return s;
}

class Saves : public BattleStart<TitleGame> {
protected:
    void SetUp() override {
        TitleGame::SetUp();
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
        on_talk_frame = [this] { steps.insert(flow_step); };
        // The records are taken as the save file is about to be written.
        plat::set_write_hook([this](plat::WriteStep s, std::size_t) {
            if (s == plat::WriteStep::CREATE) at_save = snapshot();
            return true;
        });
    }
    void TearDown() override {
        plat::set_write_hook({});
        TitleGame::TearDown();
    }
    // Shift with Esc back to the title, START to open its menu, and LOAD, which the menu offers
    // now that a save exists and points at first.
    void title_to_the_load_screen() {
        key_down(plat::VKEY_SHIFT);
        key_down(plat::VKEY_ESCAPE);
        step();
        key_up(plat::VKEY_ESCAPE);
        key_up(plat::VKEY_SHIFT);
        ASSERT_TRUE(run_to_title_shown());
        step(10);
        press(VK_CODE_RETURN);
        ASSERT_TRUE(run_until([] { return title_menu_step == TITLE_CHOOSING; }, 60));
        EXPECT_EQ(title_menu_short, 0);
        EXPECT_EQ(title_menu_cursor, 1);
        press(VK_CODE_RETURN);
        ASSERT_TRUE(run_until([] { return title_menu_step == TITLE_LOAD; }, 5));
        ASSERT_TRUE(run_until([] { return slot_list_standing(); }, 60));
    }
    // The slot list of a LOAD or SAVE screen stands whole over the title window.
    static bool slot_list_standing() {
        return window_anim_step == 0 && window_save_depth() == 2 && save_slot_box.items &&
               save_slot_box.items[0].kind == 1;
    }
    // Down to the slot, then confirm.
    void choose_slot(int slot) {
        for (int i = 0; i < slot; ++i) press(VK_CODE_DOWN);
        press(VK_CODE_MENU);
    }

    Snapshot at_save;
    std::set<int> steps;
};

TEST_F(Saves, ABattleSavedInASlotResumesAsItWasAfterTheTitle) {
    ASSERT_TRUE(new_game_to_first_turn(3));
    // The turn start marks the battle begun; where the turn steps do not run yet the test marks
    // it as they would.
    if (!run_until([] { return battle_in_progress == 1; }, 30)) {
        battle_in_progress = 1;
        turn_number = 1;
    }
    // The battle as the player leaves it: a later turn, a wounded enemy, an event flag.
    turn_number = 3;
    unit_table[4].hp[0] = 1;
    // Experience just short of a level-up, which the turn's level-up step would take.
    const uint16_t experience = static_cast<uint16_t>(unit_table[0].next_level_exp - 1);
    unit_table[0].experience = experience;
    event_flags[7] = 0x5A;

    // The map system menu, called once a frame as the turn steps call it: down twice to SAVE,
    // confirm, down to slot 1, confirm; the menu is built again after the save, and cancel
    // closes it.
    SYS_MapMenuInit();
    int out = -1;
    auto menu_frame = [&](uint32_t vk) {
        if (vk) key_down(vk);
        step();
        if (vk) key_up(vk);
        return SYS_MapMenu(&out);
    };
    int n = 0;
    while (sys_menu_step != SYS_MENU_CHOOSE && n++ < 60) ASSERT_EQ(menu_frame(0), 0);
    ASSERT_EQ(sys_menu_step, SYS_MENU_CHOOSE);
    EXPECT_EQ(save_storage_state, 2) << "SAVE is offered";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(menu_frame(VK_CODE_DOWN), 0);
        EXPECT_EQ(menu_frame(0), 0);
    }
    ASSERT_EQ(menu_index, SYS_ENTRY_SAVE);
    EXPECT_EQ(menu_frame(VK_CODE_MENU), 0);
    EXPECT_EQ(sys_menu_step, SYS_MENU_SAVE);
    n = 0;
    while (!slot_list_standing() && n++ < 60) ASSERT_EQ(menu_frame(0), 0);
    ASSERT_TRUE(slot_list_standing());
    EXPECT_EQ(menu_frame(VK_CODE_DOWN), 0);
    EXPECT_EQ(menu_frame(0), 0);
    EXPECT_EQ(menu_frame(VK_CODE_MENU), 0);
    for (n = 0; n < 300 && sys_menu_step != SYS_MENU_CHOOSE; ++n) ASSERT_EQ(menu_frame(0), 0);
    ASSERT_EQ(sys_menu_step, SYS_MENU_CHOOSE) << "the menu stands again after the save";
    EXPECT_TRUE(fs::exists(save_file_names[1]));
    EXPECT_EQ(menu_frame(VK_CODE_CONTROL), 0);
    for (n = 0; n < 60 && menu_frame(0) == 0; ++n) {}
    ASSERT_LT(n, 60);
    EXPECT_EQ(out, SYS_OUT_CANCELLED);
    const Snapshot saved = at_save;
    ASSERT_EQ(saved.turn, 3);
    const auto file = plat::read_file(save_file_names[1]);
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->size(), 13105u);
    EXPECT_EQ((*file)[0], 1);
    EXPECT_EQ((*file)[1], 1);

    // Back to the title: the reset empties the game; the LOAD screen shows the slot.
    title_to_the_load_screen();
    EXPECT_NE(snapshot().flags, saved.flags);
    unit_table[4].hp[0] = 99;
    turn_number = 0;
    event_flags[7] = 0;
    EXPECT_EQ(static_cast<const char*>(save_slot_box.items[2].data),
              std::string("\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf"
                          "\xb0\xd4\xc0\xd3\xc1\xdf"));
    choose_slot(1);
    ASSERT_TRUE(run_until([] { return top_state != TOP_TITLE; }, 300));
    EXPECT_EQ(resume_kind, 2);
    EXPECT_EQ(play_mode, 1);

    // The flow resumes the saved turn: the battle's loads, the resumed start and its banner.
    steps.clear();
    ASSERT_TRUE(talk_until(
        [] { return flow_step >= FLOW_ORDERS_RESUME && flow_step < FLOW_STAGE_END; }, 900));
    EXPECT_TRUE(steps.count(FLOW_BATTLE_SAVE_LOADS));
    EXPECT_TRUE(steps.count(FLOW_RESUMED_BATTLE));
    EXPECT_FALSE(steps.count(FLOW_TALK_EVENTS)) << "the talk part is not played again";
    EXPECT_FALSE(steps.count(FLOW_PREPARATION));
    const Snapshot now = snapshot();
    EXPECT_EQ(now.scenario, 1);
    EXPECT_EQ(now.turn, 3);
    EXPECT_EQ(now.in_battle, 1);
    EXPECT_EQ(now.events, saved.events);
    EXPECT_EQ(now.heroes, saved.heroes);
    EXPECT_EQ(now.flags, saved.flags);
    EXPECT_EQ(now.gold, saved.gold);
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        UnitRecord was;
        std::memcpy(&was, saved.units.data() + i * sizeof(UnitRecord), sizeof was);
        EXPECT_EQ(u.character_id, was.character_id) << i;
        EXPECT_EQ(u.class_code, was.class_code) << i;
        EXPECT_EQ(u.side, was.side) << i;
        EXPECT_EQ(u.experience, was.experience) << i;
        EXPECT_EQ(u.alive_mask, was.alive_mask) << i;
        EXPECT_EQ(u.flags, was.flags) << i;
        EXPECT_EQ(std::memcmp(u.hp, was.hp, sizeof u.hp), 0) << i;
        EXPECT_EQ(std::memcmp(u.cell_x, was.cell_x, sizeof u.cell_x), 0) << i;
        EXPECT_EQ(std::memcmp(u.cell_y, was.cell_y, sizeof u.cell_y), 0) << i;
    }
    EXPECT_EQ(unit_table[4].hp[0], 1);
    EXPECT_EQ(unit_table[0].experience, experience);
    EXPECT_EQ(top_state, TOP_SCENARIO);
}

TEST_F(Saves, TheSaveBetweenScenariosStartsTheNextScenarioFromItsTalk) {
    ASSERT_TRUE(new_game_to_first_turn(3));
    // The enemy commander falls: the victory event leads to the epilogue and the SAVE screen
    // between scenarios, which the flow itself calls.
    int commander = -1;
    for (int i = 0; i < UNIT_MAX; ++i)
        if (unit_table[i].character_id == 20) commander = i;
    ASSERT_GE(commander, 0);
    unit_table[commander].hp[0] = 0;
    unit_table[commander].alive_mask = 0;
    // The fall trigger runs after each frame, as the turn steps run it, its words confirmed.
    for (int i = 0; i < 600 && stage_result == 0; ++i) {
        if (i % 12 == 11) key_down(VK_CODE_MENU);
        step();
        EVT_Run(5);
        if (i % 12 == 11) key_up(VK_CODE_MENU);
    }
    ASSERT_EQ(stage_result, 2);
    if (flow_step != FLOW_STAGE_END_DECISION) SCEN_StageEndSet();
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_INTERLUDE_SAVE; }, 2000));
    EXPECT_EQ(scenario_number, 2) << "the victory's next scenario";
    ASSERT_TRUE(run_until([] { return slot_list_standing(); }, 60));
    EXPECT_EQ(static_cast<const char*>(save_slot_box.items[0].data),
              std::string("\xb4\xd9\xc0\xbd\x20\xbd\xc3\xb3\xaa\xb8\xae\xbf\xc0\xb7\xce"));
    // Slot 2, then slot 0 goes on without a question since something was saved.
    choose_slot(2);
    ASSERT_TRUE(run_until([] { return fs::exists("kvsave02.dat"); }, 200));
    // The saved line stands for its second, then the list is built again from the files.
    ASSERT_TRUE(run_until([] { return slot_list_standing(); }, 120));
    EXPECT_EQ(static_cast<const char*>(save_slot_box.items[4].data),
              std::string("\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf"));
    step(3);
    const Snapshot saved = at_save;
    EXPECT_EQ(saved.scenario, 2);
    EXPECT_NE(saved.cleared[0] & 2u, 0u) << "scenario 1 cleared";
    const auto file = plat::read_file(save_file_names[2]);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 3022u);
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return flow_step != FLOW_INTERLUDE_SAVE; }, 30));
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_TALK_EVENTS; }, 600));
    EXPECT_EQ(scenario_number, 2);

    // Back to the title and the interlude save loaded: scenario 2 starts from its talk part.
    title_to_the_load_screen();
    EXPECT_EQ(money, 50u) << "the reset's new-game money";
    choose_slot(2);
    ASSERT_TRUE(run_until([] { return top_state != TOP_TITLE; }, 300));
    EXPECT_EQ(resume_kind, 1);
    EXPECT_EQ(interlude_loaded, 1);
    steps.clear();
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_TALK_EVENTS; }, 900));
    EXPECT_FALSE(steps.count(FLOW_BATTLE_SAVE_LOADS));
    const Snapshot now = snapshot();
    EXPECT_EQ(now.scenario, 2);
    EXPECT_EQ(scenario_part, 0);
    EXPECT_EQ(now.gold, saved.gold);
    EXPECT_EQ(now.heroes, saved.heroes);
    EXPECT_EQ(now.store, saved.store);
    EXPECT_EQ(now.flags, saved.flags);
    EXPECT_EQ(std::memcmp(now.cleared, saved.cleared, sizeof now.cleared), 0);
}

}  // namespace
}  // namespace e2e
