// The map's menus on the demo battle: a new game played to the first turn with the deployed
// heroes, then the unit command menu, its spell page and the map system menu run in the real frame
// loop with keys posted to the window; the presented frames are checked for the windows they
// show and the scenario's condition texts.
#include <cstring>
#include <string>

#include "battle_start.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "core/turn_steps.h"
#include "game_harness.h"
#include "map/map_cursor.h"
#include "map/unit_records.h"
#include "media/window_layer.h"
#include "platform/window.h"
#include "ui/map_system_menu.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/unit_command_menu.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace e2e {
namespace {

// A step of the flow no part of it uses: the flow idles while the test runs the menus.
constexpr uint8_t FLOW_IDLE_FOR_TEST = 0xF0;

// The menu an action runs once a frame, and what it answered.
struct MenuRun {
    int which = 0;  // 0 the unit command menu, 1 the map system menu
    int out = -1;
    bool done = false;
};
MenuRun menu_run;

void menu_act(ActionSlot* slot) {
    if (menu_run.done) return;
    const int r = menu_run.which == 0 ? CMD_UnitMenu(&unit_table[0], &menu_run.out)
                                      : SYS_MapMenu(&menu_run.out);
    if (r) {
        menu_run.done = true;
        slot->active = 0;
    }
}

class MapMenus : public BattleStart<TitleGame> {
protected:
    void SetUp() override {
        BattleStart<TitleGame>::SetUp();
        post(plat::MSG_MOUSEMOVE, 0, position(320, 240));
        step();
    }
    void TearDown() override {
        ACT_Delete(&menu_act);
        BattleStart<TitleGame>::TearDown();
    }
    // A new game to the first turn start with the three heroes deployed.
    void to_first_turn() {
        ASSERT_TRUE(new_game_to_first_turn(3));
        flow_step = FLOW_IDLE_FOR_TEST;
        step(5);
        cursor_enabled = 0;
        cursor_input_on = 0;
    }
    void start_menu(int which) {
        menu_run = MenuRun{};
        menu_run.which = which;
        ACT_Start(&menu_act, "menu_act");
    }
    // The presented pixels of a cell rectangle equal the window layer's where it is opaque.
    static bool presented_layer(int cx, int cy, int cw, int ch) {
        int opaque = 0;
        for (int y = cy * 16; y < (cy + ch) * 16; ++y)
            for (int x = cx * 16; x < (cx + cw) * 16; ++x) {
                const uint16_t v = window_layer.pixels[y * WINDOW_LAYER_WIDTH + x];
                if (v == 0) continue;
                ++opaque;
                if (presented_pixel(x, y) != v) return false;
            }
        return opaque > 0;
    }
    // White text pixels presented in the cells.
    static int text_pixels(int cx, int cy, int cw) {
        int n = 0;
        for (int y = cy * 16; y < cy * 16 + 16; ++y)
            for (int x = cx * 16; x < (cx + cw) * 16; ++x) n += presented_pixel(x, y) == 0xFFFF;
        return n;
    }
};

TEST_F(MapMenus, AHeroPlansASpellAndTheSystemMenuShowsTheConditionsAndStartsOperations) {
    to_first_turn();
    UnitRecord& hero = unit_table[0];
    ASSERT_EQ(hero.side, 1);
    hero.spells[0] = 1u << 15;  // Sleep: MP 10, a range to show
    hero.mp = hero.max_mp = 30;
    hero.intent = 0;
    hero.flags &= ~(UNIT_F_ACTED | UNIT_F_CONFUSE | UNIT_F_SLEEP);
    hero.turn_effects[3] = 0;
    const uint16_t map_pixel = presented_pixel(3 * 16 + 2, 3 * 16 + 2);

    // The command menu opens over the map: its frame and its eight entries are presented.
    start_menu(0);
    ASSERT_TRUE(run_until([] { return cmd_menu_step == CMD_STEP_CHOOSE; }, 60));
    step();
    EXPECT_TRUE(presented_layer(3, 3, 19, 10));
    EXPECT_GT(text_pixels(3 + 3, 3 + 1, 4), 10);  // "이동"
    EXPECT_GT(text_pixels(3 + 3, 3 + 3, 4), 10);  // "치료"
    // Right to "마법", confirm: the spell page; confirm Sleep; yes to showing its range.
    press(VK_CODE_RIGHT);
    EXPECT_EQ(menu_index, CMD_ENTRY_MAGIC);
    press(VK_CODE_MENU);
    ASSERT_TRUE(
        run_until([] { return window_save_depth() == 5; }, 60));  // panel, menu, prompt, list, MP
    step(2);
    EXPECT_TRUE(presented_layer(4, 6, 21, 14) || presented_layer(24, 16, 12, 3));
    EXPECT_GT(text_pixels(4 + 3, 6 + 1, 4), 10);  // "슬립"
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return yesno_step == YESNO_CHOOSING; }, 60));
    step(2);
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return menu_run.done; }, 120));
    EXPECT_EQ(menu_run.out, CMD_OUT_AIM_SPELL);
    EXPECT_EQ(hero.intent, 2);
    EXPECT_EQ(hero.intent_code, 15);
    EXPECT_TRUE(hero.flags & UNIT_F_ACTED);
    step(2);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(presented_pixel(3 * 16 + 2, 3 * 16 + 2), map_pixel);

    // The system menu: the title window with scenario 1 and the first turn, then the conditions.
    start_menu(1);
    ASSERT_TRUE(run_until([] { return sys_menu_step == SYS_MENU_CHOOSE; }, 60));
    step();
    EXPECT_EQ(sys_scenario_value, 1);
    EXPECT_EQ(sys_turn_value, 1);
    EXPECT_TRUE(presented_layer(2, 2, 19, 12));
    EXPECT_TRUE(presented_layer(14, 20, 25, 6));
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return window_save_depth() == 3 && window_anim_step == 0; }, 60));
    step(2);
    // "적장을 쓰러뜨려라" and "주인공이 쓰러지면 패배", each with its English line.
    EXPECT_EQ(std::string(condition_texts[0]),
              "\xc0\xfb\xc0\xe5\xc0\xbb \xbe\xb2\xb7\xaf\xb6\xdf\xb7\xc1\xb6\xf3\n"
              "Defeat the commander");
    EXPECT_EQ(std::string(condition_texts[1]),
              "\xc1\xd6\xc0\xce\xb0\xf8\xc0\xcc \xbe\xb2\xb7\xaf\xc1\xf6\xb8\xe9 "
              "\xc6\xd0\xb9\xe8\nLost if the hero falls");
    EXPECT_TRUE(presented_layer(1, 3, 38, 22));
    EXPECT_GT(text_pixels(1 + 3, 3 + 3, 16), 20);   // the victory text
    EXPECT_GT(text_pixels(1 + 3, 3 + 5, 16), 20);   // its second line
    EXPECT_GT(text_pixels(1 + 3, 3 + 13, 16), 20);  // the defeat text
    press(VK_CODE_CONTROL);
    ASSERT_TRUE(run_until([] { return sys_menu_step == SYS_MENU_CHOOSE; }, 60));
    EXPECT_EQ(window_save_depth(), 2);
    // Down four times to "작전개시", confirm, yes: the start of operations.
    for (int i = 0; i < 4; ++i) press(VK_CODE_DOWN);
    EXPECT_EQ(menu_index, SYS_ENTRY_OPERATIONS);
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return yesno_step == YESNO_CHOOSING; }, 60));
    step(2);
    press(VK_CODE_MENU);
    ASSERT_TRUE(run_until([] { return menu_run.done; }, 120));
    EXPECT_EQ(menu_run.out, SYS_OUT_OPERATIONS);
    step(2);
    EXPECT_EQ(window_save_depth(), 0);
}

}  // namespace
}  // namespace e2e
