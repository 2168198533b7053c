// The demo campaign played headless from the maker's logo to the ending picture and back to the
// title, by keys through the window's message queue and a fixed seed: the prologue, the name
// entry, the preparation's deployment, every battle won by a simple policy (each hero moves
// toward the enemy commander, the attacks follow by themselves), a save in a slot in the middle
// of the second battle, Shift+Esc to the title and the save loaded back, the state checked at
// each scenario's end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "campaign_player.h"
#include "combat/item_store.h"
#include "core/core.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "game_harness.h"
#include "map/unit_records.h"
#include "media/picture16.h"
#include "platform/window.h"
#include "ui/hero_setup.h"
#include "ui/save_screens.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"

namespace e2e {
namespace {

constexpr uint32_t CAMPAIGN_SEED = 3141;

// What a won battle leaves as its scenario ends: the scenario, the stage result (2 won), the
// next scenario, the money, the turns the policy took, the four heroes' levels and experience,
// and the first items of the party's store (0 past its end).
struct ScenarioEnd {
    int scenario, result, branch;
    uint32_t money;
    int turns;
    int levels[4];
    int experience[4];
    int items[6];
};

constexpr ScenarioEnd FORD_END = {
    1, 2, 2, 356, 9, {9, 10, 10, 4}, {8, 12, 20, 0}, {2, 3, 141, 0, 0, 0}};
constexpr ScenarioEnd FORT_END = {
    2, 2, 4, 883, 14, {16, 17, 18, 13}, {44, 43, 26, 26}, {2, 3, 141, 19, 0, 0}};
constexpr ScenarioEnd PASS_END = {
    4, 2, 253, 1492, 6, {23, 24, 24, 21}, {34, 26, 67, 44}, {2, 3, 141, 19, 0, 0}};

class Campaign : public CampaignPlayer<Game> {
protected:
    void SetUp() override {
        CampaignPlayer<Game>::SetUp();
        ASSERT_TRUE(start());
        rand16_seed(CAMPAIGN_SEED);
        on_talk_frame = [this] {
            scenarios.insert(scenario_number);
            steps.insert(flow_step);
        };
    }

    // The index of the unit of a character on the map.
    static int unit_of(uint16_t character) {
        for (int i = 0; i < UNIT_MAX; ++i)
            if (unit_table[i].character_id == character && !(unit_table[i].flags & UNIT_F_EMPTY))
                return i;
        return -1;
    }

    // Turns of the policy toward the target until the battle is won, at most `limit`; the next
    // target is chosen each turn. Returns the turns played.
    int win_battle(const std::function<uint16_t()>& target, int heroes, int limit) {
        int turns = 0;
        for (; turns < limit && stage_result == 0; ++turns) {
            const int unit = unit_of(target());
            EXPECT_GE(unit, 0) << target();
            if (unit < 0) return turns;
            if (!play_turn(static_cast<uint8_t>(unit), heroes)) {
                ADD_FAILURE() << "turn " << int{turn_number} << " step " << int{flow_step};
                return turns;
            }
        }
        EXPECT_EQ(stage_result, 2) << "won within " << limit << " turns";
        return turns;
    }
    int win_battle(uint16_t commander, int heroes, int limit) {
        return win_battle([=] { return commander; }, heroes, limit);
    }

    static std::vector<uint8_t> bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    }
    static bool slot_list_standing() {
        return window_anim_step == 0 && window_save_depth() == 2 && save_slot_box.items &&
               save_slot_box.items[0].kind == 1;
    }
    // The SAVE screen between scenarios: its first line, and yes to going on without a save.
    bool go_on_without_saving() {
        if (!run_until([] { return slot_list_standing(); }, 60)) return false;
        tap(VK_CODE_MENU);
        if (run_until([] { return yesno_step == YESNO_CHOOSING; }, 60)) {
            step(2);
            tap(VK_CODE_MENU);
        }
        return run_until([] { return flow_step != FLOW_INTERLUDE_SAVE; }, 60);
    }
    // The state a won battle leaves, compared with its row; the actual row is reported.
    static void check_end(const ScenarioEnd& want, int turns) {
        ScenarioEnd got{scenario_number, stage_result, branch_code, money, turns, {}, {}, {}};
        for (int h = 0; h < 4; ++h) {
            got.levels[h] = hero_table[h].level;
            got.experience[h] = hero_table[h].experience;
        }
        int n = 0;
        for (const ItemStoreEntry& e : item_store)
            if (e.item_id != ITEM_STORE_EMPTY && n < 6) got.items[n++] = e.item_id;
        EXPECT_EQ(got.scenario, want.scenario);
        EXPECT_EQ(got.result, want.result) << int{want.scenario};
        EXPECT_EQ(got.branch, want.branch) << int{want.scenario};
        EXPECT_EQ(got.money, want.money) << int{want.scenario};
        EXPECT_EQ(got.turns, want.turns) << int{want.scenario};
        for (int h = 0; h < 4; ++h) {
            EXPECT_EQ(got.levels[h], want.levels[h]) << int{want.scenario} << " hero " << h;
            EXPECT_EQ(got.experience[h], want.experience[h]) << int{want.scenario} << " hero " << h;
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got.items[i], want.items[i]) << int{want.scenario} << " item " << i;
        for (const ItemStoreEntry& e : item_store) {
            if (e.item_id != ITEM_STORE_EMPTY) {
                EXPECT_EQ(e.owner, ITEM_NO_OWNER)
                    << int{want.scenario} << " item " << int{e.item_id};
            }
        }
        EXPECT_NE(cleared_scenarios[0] & (1u << want.scenario), 0u) << int{want.scenario};
        if (::testing::Test::HasFailure()) {
            char row[200];
            std::snprintf(row, sizeof row,
                          "{%d, %d, %d, %u, %d, {%d, %d, %d, %d}, {%d, %d, %d, %d}, {%d, %d, %d, "
                          "%d, %d, %d}}",
                          got.scenario, got.result, got.branch, unsigned{got.money}, got.turns,
                          got.levels[0], got.levels[1], got.levels[2], got.levels[3],
                          got.experience[0], got.experience[1], got.experience[2],
                          got.experience[3], got.items[0], got.items[1], got.items[2], got.items[3],
                          got.items[4], got.items[5]);
            ADD_FAILURE() << "at the end of scenario " << int{want.scenario} << ": " << row;
        }
    }

    std::set<int> scenarios;
    std::set<int> steps;
};

TEST_F(Campaign, FromTheLogoThroughEveryBattleToTheEndingAndBackToTheTitle) {
    // The logo, the movie, the title; its menu's START.
    ASSERT_TRUE(run_to_title_shown());
    step(10);
    tap(VK_CODE_RETURN);
    ASSERT_TRUE(run_until([] { return title_menu_step == TITLE_CHOOSING; }, 60));
    ASSERT_EQ(title_menu_cursor, 0);
    tap(VK_CODE_RETURN);
    ASSERT_TRUE(run_until([] { return top_state == TOP_SCENARIO; }, 120))
        << int{top_state} << " " << int{title_menu_step} << " " << int{title_menu_cursor};
    EXPECT_EQ(scenario_number, 0);

    // The prologue, then the ford's talk asks for the name: Start to the end cell, confirmed.
    ASSERT_TRUE(talk_until([] { return hero_setup_state.name_step == NAME_GRID; }));
    EXPECT_EQ(scenario_number, 1);
    type('K');
    step();
    tap(VK_CODE_RETURN);
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }));
    EXPECT_EQ(hero_name_entered, 1);
    ASSERT_TRUE(deploy_heroes(3));
    ASSERT_TRUE(sortie_from_menu());
    // The mouse off the edges, where it would scroll the map cursor.
    post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }));
    EXPECT_EQ(turn_number, 1);
    EXPECT_EQ(battle_in_progress, 1);
    EXPECT_EQ(unit_table[unit_of(20)].side, 4);

    // The ford: won when its commander falls.
    const int ford_turns = win_battle(20, 3, 12);
    if (HasFailure()) return;
    check_end(FORD_END, ford_turns);

    // Its epilogue and the crossroads, then the SAVE screen between scenarios: its first line goes
    // on without saving.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_INTERLUDE_SAVE; }, 3000));
    EXPECT_EQ(scenario_number, 2);
    ASSERT_TRUE(go_on_without_saving());

    // The hill fort's talk, preparation and deployment, two turns; then saved in slot 1 through
    // the map system menu.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }, 3000));
    EXPECT_EQ(scenario_number, 2);
    ASSERT_TRUE(deploy_heroes(4));
    ASSERT_TRUE(sortie_from_menu());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }));
    EXPECT_EQ(turn_number, 1);
    // The commander while he stands, then his second.
    auto fort_target = [] { return unit_table[unit_of(21)].hp[0] ? uint16_t{21} : uint16_t{22}; };
    for (int t = 0; t < 2; ++t)
        ASSERT_TRUE(play_turn(static_cast<uint8_t>(unit_of(fort_target())), 4)) << int{flow_step};
    ASSERT_EQ(stage_result, 0);
    ASSERT_EQ(turn_number, 3);
    ASSERT_TRUE(system_menu_entry(SYS_ENTRY_SAVE));
    tap(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return slot_list_standing(); }, 60));
    tap(VK_CODE_DOWN);
    tap(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return sys_menu_step == SYS_MENU_CHOOSE; }, 400));
    const std::vector<uint8_t> units_saved = bytes(unit_table, sizeof unit_table);
    const std::vector<uint8_t> heroes_saved = bytes(hero_table, sizeof hero_table);
    const uint8_t turn_saved = turn_number;
    const uint32_t money_saved = money;

    // Shift+Esc to the title; its menu's LOAD, slot 1: the battle as it was.
    key_down(plat::VKEY_SHIFT);
    key_down(plat::VKEY_ESCAPE);
    step();
    key_up(plat::VKEY_ESCAPE);
    key_up(plat::VKEY_SHIFT);
    ASSERT_TRUE(run_to_title_shown());
    // What the load must bring back is spoilt here.
    for (UnitRecord& u : unit_table) u.hp[0] = 77;
    turn_number = 0;
    step(10);
    tap(VK_CODE_RETURN);
    ASSERT_TRUE(run_until([] { return title_menu_step == TITLE_CHOOSING; }, 60));
    EXPECT_EQ(title_menu_cursor, 1) << "LOAD, now that a save exists";
    tap(VK_CODE_RETURN);
    ASSERT_TRUE(run_until([] { return slot_list_standing(); }, 60));
    tap(VK_CODE_DOWN);
    tap(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return top_state != TOP_TITLE; }, 300));
    steps.clear();
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }, 900));
    EXPECT_FALSE(steps.count(FLOW_PREPARATION)) << "the battle resumes without its preparation";
    EXPECT_EQ(scenario_number, 2);
    EXPECT_EQ(turn_number, turn_saved);
    EXPECT_EQ(money, money_saved);
    EXPECT_EQ(bytes(hero_table, sizeof hero_table), heroes_saved);
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord was;
        std::memcpy(&was, units_saved.data() + i * sizeof(UnitRecord), sizeof was);
        const UnitRecord& u = unit_table[i];
        EXPECT_EQ(u.character_id, was.character_id) << i;
        EXPECT_EQ(u.level, was.level) << i;
        EXPECT_EQ(u.experience, was.experience) << i;
        EXPECT_EQ(std::memcmp(u.hp, was.hp, sizeof u.hp), 0) << i;
        EXPECT_EQ(u.cell_x[0], was.cell_x[0]) << i;
        EXPECT_EQ(u.cell_y[0], was.cell_y[0]) << i;
    }

    // The hill fort won when the commander and his second fall.
    const int fort_turns = 2 + win_battle(fort_target, 4, 14);
    if (HasFailure()) return;
    check_end(FORT_END, fort_turns);
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_INTERLUDE_SAVE; }, 3000));
    EXPECT_EQ(scenario_number, 4);
    ASSERT_TRUE(go_on_without_saving());

    // The pass: won when its captain falls; the route's end, scene 43, the ending picture.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }, 3000));
    EXPECT_EQ(scenario_number, 4);
    ASSERT_TRUE(deploy_heroes(4));
    ASSERT_TRUE(sortie_from_menu());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }));
    const int pass_turns = win_battle(29, 4, 14);
    if (HasFailure()) return;
    check_end(PASS_END, pass_turns);
    // The ending's last picture is presented whole, then the game goes back to the title.
    Picture16 last;
    pic_load_pack(&last, "19.pcx", "oped\\oped.qk");
    ASSERT_FALSE(last.empty());
    bool last_shown = false;
    on_pump = [&] {
        if (presented_equals(last)) last_shown = true;
    };
    std::set<int> tops;
    ASSERT_TRUE(talk_until(
        [&] {
            tops.insert(top_state);
            return top_state == TOP_TITLE;
        },
        6000));
    on_pump = {};
    EXPECT_TRUE(scenarios.count(43)) << "the route's end";
    EXPECT_TRUE(tops.count(TOP_ENDING));
    EXPECT_TRUE(last_shown);
    EXPECT_EQ(play_mode, 0);
    ASSERT_TRUE(run_to_title_shown());
}

}  // namespace
}  // namespace e2e
