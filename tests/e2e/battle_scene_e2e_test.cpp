// The 3D battle scene on the real start-up and the demo data: a fight resolved by the combat rules
// is shown from wipe-in to wipe-out, ends within its frame limit with the resolved figure counts,
// and its frames show the field; without the scene directory it still runs to its end.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "battle_scene/battle_field.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_presentation.h"
#include "combat/battle_scene_input.h"
#include "combat/fight_context.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "game_harness.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "platform/display.h"
#include "platform/window.h"
#include "rule_table_snapshot.h"
#include "ui/options.h"

namespace e2e {
namespace {

constexpr uint16_t FOOT_CLASS = 1, TROOP_CLASS = 3;
// The wipe-in, one frame for each of the 650 updates a scene may last, and the wipe-out.
constexpr int MOST_PRESENTS = 15 + 650 + 16;

class BattleSceneGame : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        tables_.save();
    }
    void TearDown() override {
        for (UnitRecord& u : unit_table) {
            u = UnitRecord{};
            u.flags = UNIT_F_EMPTY;
        }
        tables_.restore();
        Game::TearDown();
    }
    // Two units of a commander and eight soldiers of ten hit points each, side A the player's.
    void two_armies() {
        ClassRecord& c = class_table[FOOT_CLASS];
        c = ClassRecord{};
        c.exp_value = 20;
        TroopClassRecord& t = troop_class_table[TROOP_CLASS];
        t = TroopClassRecord{};
        t.combat_kind = 7;
        t.figure_hp = 10;
        t.exp_value = 3;
        for (int i = 0; i < 2; ++i) {
            UnitRecord& u = unit_table[i];
            u = UnitRecord{};
            u.index = static_cast<uint8_t>(i);
            u.side = i == 0 ? 1 : 2;
            u.character_id = static_cast<uint16_t>(100 + i);
            u.class_code = FOOT_CLASS;
            u.category = i == 0 ? 13 : 1;  // a mounted charge against a glow burst
            u.level = static_cast<uint8_t>(10 + 5 * i);
            u.at = 30;
            u.df = 20;
            u.command_at = 25;
            u.command_df = 15;
            u.strike_base = 20;
            u.max_hp = 60;
            u.hp[0] = 60;
            u.troop_class = TROOP_CLASS;
            for (int k = 1; k <= 8; ++k) {
                u.alive_mask |= member_bit_table[k];
                u.hp[k] = 10;
            }
            u.soldier_count = 8;
        }
        battle_pair[0] = 0;
        battle_pair[1] = 0;
        battle_pair[2] = 1;
        battle_pair[3] = 0;
        attack_is_ranged = 0;
        option_battle_scene = 2;
    }
    // Runs the fight through the presentation; counts the presented pictures, and at each turn of
    // the presentation's loop (where it pumps the messages) whether the last picture shows
    // something other than black inside the scene's viewport.
    void run_fight() {
        two_armies();
        rand16_seed(2024);
        lit_frames = 0;
        pumps = 0;
        pump_presents.clear();
        on_pump = [this] {
            ++pumps;
            pump_presents.push_back(presents());
            for (int y = 48; y < 400; y += 16)
                for (int x = 48; x < 600; x += 16)
                    if (presented_pixel(x, y) != 0) {
                        ++lit_frames;
                        return;
                    }
        };
        const int before = presents();
        AT_OFF_Start();
        on_pump = nullptr;
        shown = presents() - before;
    }
    void expect_resolved_counts() {
        const BattleSceneInput& in = battle_input_block;
        EXPECT_EQ(in.finished, 1u);
        ASSERT_NE(battle_scene, nullptr);
        const auto& s = battle_scene->soldiers;
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(s[k].figures, static_cast<int32_t>(in.side_a.soldier_hp_after[k])) << k;
            EXPECT_EQ(s[10 + k].figures, static_cast<int32_t>(in.side_b.soldier_hp_after[k])) << k;
            EXPECT_EQ(in.side_a.soldier_hp_after[k], unit_table[0].hp[1 + k]) << k;
            EXPECT_EQ(in.side_b.soldier_hp_after[k], unit_table[1].hp[1 + k]) << k;
        }
        EXPECT_EQ(s[8].figures, 0);
        EXPECT_EQ(s[19].figures, 0);
        EXPECT_EQ(s[LEADER_A].figures, static_cast<int32_t>(in.side_a.leader_hp_after));
        EXPECT_EQ(s[LEADER_B].figures, static_cast<int32_t>(in.side_b.leader_hp_after));
    }
    int lit_frames = 0;
    int pumps = 0;
    std::vector<int> pump_presents;  // the presents before each pump
    int shown = 0;
    testsupport::RuleTableSnapshot tables_;
};

TEST_F(BattleSceneGame, AResolvedFightIsShownToItsEndWithTheResolvedCounts) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    ASSERT_FALSE(sprite_slots.empty());
    run_fight();
    // The fight was resolved: the defender lost soldiers.
    int lost = 0;
    for (int k = 0; k < 8; ++k)
        lost += 10 - static_cast<int>(battle_input_block.side_b.soldier_hp_after[k]);
    EXPECT_GT(lost, 0);
    expect_resolved_counts();
    // Sixteen pictures with the first call, then one a call, and the sixteen of the wipe-out.
    EXPECT_GE(shown, 16 + 1 + 16);
    EXPECT_LE(shown, MOST_PRESENTS);
    EXPECT_LE(battle_scene->tick, 65);
    // Every turn shows the field but the last, after the wipe-out.
    EXPECT_GT(pumps, 1);
    EXPECT_GE(lit_frames, pumps - 1);
    // The last picture of the wipe-out is black.
    for (int y = 0; y < 448; y += 7)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(presented_pixel(x, y), 0) << x << "," << y;
}

TEST_F(BattleSceneGame, WithoutTheSceneDirectoryTheFightStillRunsToItsEnd) {
    std::filesystem::remove_all("BTSRC");
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    run_fight();
    expect_resolved_counts();
    EXPECT_GE(shown, 16 + 1 + 16);
    EXPECT_LE(shown, MOST_PRESENTS);
}

// The skip: Ctrl or a right click ends the scene in the turn of its loop that receives it; no
// other key or click does.
TEST_F(BattleSceneGame, CtrlOrARightClickSkipsTheSceneAndNothingElseDoes) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    struct Case {
        const char* name;
        uint32_t message;
        uintptr_t wparam;
        bool skips;
    };
    const Case cases[] = {
        {"Ctrl", plat::MSG_KEYDOWN, plat::VKEY_CONTROL, true},
        {"right click", plat::MSG_RBUTTONDOWN, 0, true},
        {"Shift", plat::MSG_KEYDOWN, plat::VKEY_SHIFT, false},
        {"Alt", plat::MSG_SYSKEYDOWN, plat::VKEY_MENU, false},
        {"Enter", plat::MSG_KEYDOWN, plat::VKEY_RETURN, false},
        {"Space", plat::MSG_KEYDOWN, plat::VKEY_SPACE, false},
        {"Tab", plat::MSG_KEYDOWN, plat::VKEY_TAB, false},
        {"Up", plat::MSG_KEYDOWN, plat::VKEY_UP, false},
        {"left click", plat::MSG_LBUTTONDOWN, 0, false},
        {"left double click", plat::MSG_LBUTTONDBLCLK, 0, false},
        {"right double click", plat::MSG_RBUTTONDBLCLK, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Posted once the wipe-in and twelve frames of the scene have been shown.
        const int at = presents() + 16 + 12;
        cue({at, c.message, c.wparam, position(320, 200)});
        run_fight();
        if (c.message == plat::MSG_KEYDOWN || c.message == plat::MSG_SYSKEYDOWN)
            key_up(static_cast<uint32_t>(c.wparam));
        expect_resolved_counts();
        // The pump that delivers the input, and the turns of the loop after it.
        const auto delivered = std::find_if(pump_presents.begin(), pump_presents.end(),
                                            [&](int p) { return p >= at; });
        ASSERT_NE(delivered, pump_presents.end());
        const auto after = pump_presents.end() - delivered - 1;
        if (c.skips) {
            EXPECT_EQ(after, 1);  // only the pump that finds the queue empty
        } else {
            EXPECT_GE(after, 3);
        }
        step();
    }
}

// A right click of the frame that starts the fight, before the scene shows, does not skip it.
TEST_F(BattleSceneGame, ARightClickBeforeTheSceneDoesNotSkipIt) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    run_fight();
    const int whole = pumps;
    step();
    mouse_event = MOUSE_RIGHT;
    run_fight();
    expect_resolved_counts();
    EXPECT_EQ(pumps, whole);
}

TEST_F(BattleSceneGame, CtrlHeldFromTheStartSkipsOnlyAfterElevenFrames) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(run_to_title_shown());
    key_down(plat::VKEY_CONTROL);
    run_fight();
    const int held = pumps;
    key_up(plat::VKEY_CONTROL);
    step();
    run_fight();
    EXPECT_EQ(battle_input_block.finished, 1u);
    // Twelve turns of the loop (frames 0 to 11), the first of which also delivered the key.
    EXPECT_EQ(held, 12 + 1);
    EXPECT_GT(pumps, held);
}

}  // namespace
}  // namespace e2e
