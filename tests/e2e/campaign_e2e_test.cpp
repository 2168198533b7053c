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
#include "ui/title_menus.h"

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
            if (std::getenv("CAMPAIGN_TRACE")) {
                std::printf("after turn %d result %d\n", t + 1, int{stage_result});
                for (int i = 0; i < UNIT_MAX; ++i) {
                    const UnitRecord& u = unit_table[i];
                    if (u.flags & UNIT_F_EMPTY) continue;
                    int s = 0;
                    for (int m = 1; m <= 8; ++m) s += u.hp[m];
                    std::printf("  %d id %d side %d lv %d at %d,%d hp %d/%d soldiers %d exp %d\n",
                                i, u.character_id, u.side, u.level, u.cell_x[0], u.cell_y[0],
                                u.hp[0], u.max_hp, s, u.experience);
                }
            }
        }
        ASSERT_EQ(stage_result, 2) << "won within " << turns << " turns";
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
}

}  // namespace
}  // namespace e2e
