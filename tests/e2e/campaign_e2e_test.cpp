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
#include "platform/window.h"
#include "ui/hero_setup.h"
#include "ui/save_screens.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"

namespace e2e {
namespace {

constexpr uint32_t CAMPAIGN_SEED = 3141;

class Campaign : public CampaignPlayer<Game> {
protected:
    void SetUp() override {
        CampaignPlayer<Game>::SetUp();
        ASSERT_TRUE(start());
        rand16_seed(CAMPAIGN_SEED);
        seen = [this] {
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

    // Turns of the policy toward the commander until the battle ends, at most `turns`.
    void win_battle(uint16_t commander, int heroes, int turns) {
        for (int t = 0; t < turns && stage_result == 0; ++t) {
            int target = unit_of(commander);
            ASSERT_GE(target, 0) << commander;
            ASSERT_TRUE(play_turn(static_cast<uint8_t>(target), heroes))
                << "turn " << int{turn_number} << " step " << int{flow_step};
            trace_units();
        }
        ASSERT_EQ(stage_result, 2) << "won within " << turns << " turns";
    }
    void trace_units() {
        if (std::getenv("CAMPAIGN_TRACE")) {
            std::printf("after turn %d result %d\n", int{turn_number}, int{stage_result});
            for (int i = 0; i < UNIT_MAX; ++i) {
                const UnitRecord& u = unit_table[i];
                if (u.flags & UNIT_F_EMPTY) continue;
                int s = 0;
                for (int m = 1; m <= 8; ++m) s += u.hp[m];
                std::printf("  %d id %d side %d lv %d at %d,%d hp %d/%d soldiers %d exp %d\n", i,
                            u.character_id, u.side, u.level, u.cell_x[0], u.cell_y[0], u.hp[0],
                            u.max_hp, s, u.experience);
            }
        }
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
    void trace_end(const char* name) {
        if (!std::getenv("CAMPAIGN_TRACE")) return;
        std::printf("%s end: result %d branch %d money %u scenario %d turn %d\n", name,
                    int{stage_result}, int{branch_code}, unsigned{money}, int{scenario_number},
                    int{turn_number});
        for (int h = 0; h < 4; ++h)
            std::printf("  hero %d lv %d exp %d\n", h, hero_table[h].level,
                        hero_table[h].experience);
        for (int i = 0; i < ITEM_STORE_SIZE; ++i)
            if (item_store[i].item_id != ITEM_STORE_EMPTY)
                std::printf("  item %d owner %d\n", item_store[i].item_id, item_store[i].owner);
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
    win_battle(20, 3, 12);
    if (HasFatalFailure()) return;
    trace_end("ford");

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
    for (int t = 0; t < 2 && stage_result == 0; ++t)
        ASSERT_TRUE(play_turn(static_cast<uint8_t>(unit_of(21)), 4)) << int{flow_step};
    trace_units();
    ASSERT_EQ(stage_result, 0);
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
    for (int t = 0; t < 14 && stage_result == 0; ++t) {
        const int target = unit_table[unit_of(21)].hp[0] ? unit_of(21) : unit_of(22);
        ASSERT_TRUE(play_turn(static_cast<uint8_t>(target), 4)) << int{flow_step};
    }
    trace_units();
    ASSERT_EQ(stage_result, 2);
    trace_end("fort");
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_INTERLUDE_SAVE; }, 3000));
    EXPECT_EQ(scenario_number, 4);
    ASSERT_TRUE(go_on_without_saving());

    // The pass: won when its captain falls; the route's end, scene 43, the ending picture.
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_PREPARATION; }, 3000));
    EXPECT_EQ(scenario_number, 4);
    ASSERT_TRUE(deploy_heroes(4));
    ASSERT_TRUE(sortie_from_menu());
    ASSERT_TRUE(talk_until([] { return flow_step == FLOW_FREE_CURSOR; }));
    win_battle(29, 4, 14);
    if (HasFatalFailure()) return;
    trace_end("pass");
    std::set<int> tops;
    ASSERT_TRUE(talk_until(
        [&] {
            tops.insert(top_state);
            return top_state == TOP_TITLE;
        },
        6000));
    EXPECT_TRUE(scenarios.count(43));
    EXPECT_TRUE(tops.count(TOP_ENDING));
}

}  // namespace
}  // namespace e2e
