/*
 * Drives the title menu and the option screen one frame at a time and checks the global state they
 * leave behind. Each call of TITLE_Menu or OPT_Menu stands for one frame, so the helpers press,
 * call and release, and a nonzero return means the screen has ended. Since the screens keep their
 * state in globals, the fixtures and the looping tests reset the windows and the screen's own
 * variables before a case begins. What is on screen is read from the window's item list, and for
 * the title menu from layer pixels too.
 */
#include "ui/title_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/input_state.h"
#include "core/shell.h"
#include "ui/interface_resets.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/save_screens.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;

const std::string START = "\xa3\xd3\xa3\xd4\xa3\xc1\xa3\xd2\xa3\xd4";
const std::string EXIT = "\xa3\xc5\xa3\xd8\xa3\xc9\xa3\xd4";

class TitleMenu : public WindowFixture {
protected:
    // The base fixture is set up first and torn down last, so the flags written here are changed
    // only while its own state stands. Both request flags are cleared again in TearDown because
    // they are globals that would carry into the next test.
    void SetUp() override {
        WindowFixture::SetUp();
        soft_reset_flag = 0;
        quit_requested = 0;
        save_check_done = 1;
        SYS_MenuStateClear();
    }
    void TearDown() override {
        quit_requested = 0;
        soft_reset_flag = 0;
        WindowFixture::TearDown();
    }
    // Frames until the menu is choosing; -1 past 50.
    int open(int* out) {
        // Releasing before each call keeps a button from an earlier step out of the opening
        // frames. The count includes the call that reaches TITLE_CHOOSING, so arriving on the
        // eighth call returns 8.
        for (int n = 1; n <= 50; ++n) {
            release();
            EXPECT_EQ(TITLE_Menu(out), 0);
            if (title_menu_step == TITLE_CHOOSING) return n;
        }
        return -1;
    }
    // The menu's answer once it has finished after one frame of input; 99 if still open 20
    // frames later.
    int answer(uint16_t pressed) {
        int out = 77;
        EXPECT_GT(open(&out), 0);
        press(pressed);
        for (int n = 0; n < 20; ++n) {
            if (TITLE_Menu(&out)) return out;
            release();
        }
        return 99;
    }
};

TEST_F(TitleMenu, WithoutASaveFileTwoEntriesAndTheCursorOnStart) {
    int out = 0;
    // The build frame, the window growing in five steps and the frame it stands whole.
    EXPECT_EQ(open(&out), 8);
    EXPECT_EQ(title_menu_short, 1);
    EXPECT_EQ(title_menu_cursor, 0);
    const WindowBox& b = title_menu_box;
    EXPECT_EQ((std::vector<int>{b.kind, b.x, b.y, b.w, b.h}), (std::vector<int>{1, 13, 19, 17, 6}));
    ASSERT_NE(b.items, nullptr);
    const WindowItem* it = b.items;
    EXPECT_EQ((std::vector<int>{it[0].kind, it[0].dx, it[0].dy, it[0].attribute}),
              (std::vector<int>{1, 3, 1, 7}));
    // The cast pointer is compared with a std::string, so this checks the characters and not the
    // address.
    EXPECT_EQ(static_cast<const char*>(it[0].data), START);
    EXPECT_EQ((std::vector<int>{it[1].kind, it[1].dx, it[1].dy, it[1].attribute}),
              (std::vector<int>{1, 3, 3, 7}));
    EXPECT_EQ(static_cast<const char*>(it[1].data), EXIT);
    // Kind 0 ends an item list; OptionMenu::attribute stops its walk on the same mark.
    EXPECT_EQ(it[2].kind, 0);
    // The window and its two texts are on the layer: the entries' rows carry glyph pixels.
    EXPECT_EQ(window_save_depth(), 1);
    // Item offsets count 16-pixel cells from the window's corner: x is (13 + 3) * 16 = 256, and
    // the rows lie at (19 + 1) * 16 = 320 and (19 + 3) * 16 = 352.
    const int px = (b.x + 3) * 16, py1 = (b.y + 1) * 16, py3 = (b.y + 3) * 16;
    // layer_values gives the distinct values in a rectangle, so a blank strip would have size 1
    // and drawn glyphs give more.
    EXPECT_NE(layer_values(px, py1, 80, 16).size(), 1u);
    EXPECT_NE(layer_values(px, py3, 64, 16).size(), 1u);
}

TEST_F(TitleMenu, AnswersByEntryAndButton) {
    struct Case {
        const char* what;
        int downs;  // Down presses before the choice
        uint16_t pressed;
        int out;  // 99: still open
        int quit;
    };
    const Case cases[] = {
        {"enter on start", 0, PAD_ENTER, 1, 0},
        {"alt on start", 0, PAD_ALT, 1, 0},
        {"ctrl cancels", 0, PAD_CTRL, 0, 0},
        {"ctrl overrides start in the same frame", 0, PAD_ENTER | PAD_CTRL, 0, 0},
        {"space does nothing", 0, PAD_SPACE, 99, 0},
        {"exit asks to quit and stays", 1, PAD_ENTER, 99, 1},
        {"exit leaves the frame before a cancel", 1, PAD_ENTER | PAD_CTRL, 99, 1},
        {"down twice wraps to start", 2, PAD_ENTER, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Some cases end with the menu still open, so windows and menu state are both reset or the
        // next case would start halfway through.
        WIN_SystemReset();
        TITLE_Init();
        quit_requested = 0;
        int out = 77;
        ASSERT_GT(open(&out), 0);
        // Each Down gets a pressed frame and a released one, so two Downs are two separate
        // presses: the cursor goes 0, 1 and back to 0.
        for (int d = 0; d < k.downs; ++d) {
            press(PAD_DOWN);
            TITLE_Menu(&out);
            release();
            TITLE_Menu(&out);
        }
        press(k.pressed);
        int r = 99;
        // The choice is held for one frame only. If the menu ended without writing its answer, r
        // would become 77 and match no case.
        for (int n = 0; n < 20 && r == 99; ++n) {
            if (TITLE_Menu(&out)) r = out;
            release();
        }
        EXPECT_EQ(r, k.out);
        EXPECT_EQ(quit_requested, k.quit);
        // Only a menu that ended must be back at its build step with no window left; after Space
        // or the exit entry it still stands.
        if (r != 99) {
            EXPECT_EQ(title_menu_step, TITLE_BUILD);
            EXPECT_EQ(window_save_depth(), 0);
        }
    }
}

TEST_F(TitleMenu, SoftResetOpensTheLoadScreenAndNothingLoadedRebuildsTheMenu) {
    soft_reset_flag = 1;
    int out = 77;
    EXPECT_EQ(TITLE_Menu(&out), 0);
    EXPECT_EQ(title_menu_step, TITLE_LOAD);
    EXPECT_EQ(title_menu_sub, 0);
    // The LOAD screen opens its slot list; cancel closes it with nothing loaded.
    for (int n = 0; n < 20; ++n) {
        // Without input the load screen must stay open, and the reset flag stays up until that
        // screen closes.
        release();
        EXPECT_EQ(TITLE_Menu(&out), 0);
    }
    EXPECT_EQ(title_menu_step, TITLE_LOAD);
    EXPECT_EQ(soft_reset_flag, 1);
    press(button_assign[BUTTON_CANCEL]);
    // The lambda also stops on a nonzero return, so a menu that ended by mistake is caught by the
    // step check below and by out, which must still hold 77.
    EXPECT_EQ(calls_until([&] {
                  const int r = TITLE_Menu(&out);
                  release();
                  return r != 0 || title_menu_step != TITLE_LOAD;
              }),
              4);
    EXPECT_EQ(soft_reset_flag, 0);
    EXPECT_EQ(title_menu_step, TITLE_BUILD);
    EXPECT_EQ(out, 77);
    // The rebuilt menu opens as usual.
    EXPECT_EQ(open(&out), 8);
}

TEST_F(TitleMenu, InitPutsTheMenuBack) {
    // Each variable gets a value other than its initial one, so a field that TITLE_Init forgot
    // would show; the sub-step starts at 2, which is why 0 serves here.
    title_menu_step = TITLE_CLOSING;
    title_menu_sub = 0;
    title_menu_result = 1;
    title_menu_cursor = 1;
    TITLE_Init();
    EXPECT_EQ(title_menu_step, TITLE_BUILD);
    EXPECT_EQ(title_menu_sub, 2);
    EXPECT_EQ(title_menu_result, 0);
    EXPECT_EQ(title_menu_cursor, 0);
}

class OptionMenu : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        option_message_speed = 1;
        option_turn_time = 2;
        option_effects = 1;
        option_voice = 0;
        option_battle_scene = 1;
        option_bgm_off = 0;
        // Has to follow the assignments, because it derives the row choices from the settings and
        // returns step and row to 0.
        OPT_ValueLoad();
    }
    // One frame with the input; the screen's result.
    int frame(uint16_t pressed) {
        press(pressed);
        const int r = OPT_Menu();
        release();
        return r;
    }
    // Moves down only, and expects the window to have been opened by a frame before. The empty
    // frame after each Down separates the presses.
    void to_row(int row) {
        while (option_menu_row < row) {
            frame(PAD_DOWN);
            frame(0);
        }
    }
    // Attribute of choice i of a row as the window holds it.
    static int attribute(int row, int i) {
        // A row's items share dy = 2 + 3 * row, so row 5 lies at 17. The item at dx 3 is passed
        // over, and n advances only on the remaining items of that row, so i counts choices alone.
        int n = 0;
        const int8_t y = static_cast<int8_t>(2 + 3 * row);
        for (const WindowItem* it = option_menu_box.items; it->kind; ++it)
            if (it->dy == y && it->dx != 3 && n++ == i) return it->attribute;
        return -1;
    }
};

TEST_F(OptionMenu, ValueLoadTakesEveryRowFromItsSetting) {
    // A choice is a position on its row and need not equal the setting: turn time 2 loads as
    // choice 0.
    EXPECT_EQ((std::vector<int>(option_choice, option_choice + OPTION_ROWS)),
              (std::vector<int>{1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(option_menu_step, 0);
    EXPECT_EQ(option_menu_row, 0);
    // A setting out of its range still gives a choice of the row.
    option_battle_scene = 9;
    option_bgm_off = 5;
    OPT_ValueLoad();
    EXPECT_EQ(option_choice[4], 0);
    EXPECT_EQ(option_choice[5], 1);
}

TEST_F(OptionMenu, WindowShowsTheCurrentChoiceHighlighted) {
    EXPECT_EQ(frame(0), 0);
    const WindowBox& b = option_menu_box;
    EXPECT_EQ((std::vector<int>{b.kind, b.x, b.y, b.w, b.h}), (std::vector<int>{1, 1, 1, 38, 26}));
    EXPECT_EQ(window_save_depth(), 1);
    const int counts[OPTION_ROWS] = {3, 3, 2, 2, 3, 2};
    for (int row = 0; row < OPTION_ROWS; ++row)
        for (int i = 0; i < counts[row]; ++i)
            EXPECT_EQ(attribute(row, i), i == option_choice[row] ? 6 : 12)
                << "row " << row << " choice " << i;
    // One past the end: row 0 has choices 0 to 2 and row 2 has 0 and 1, so these indexes find no
    // item.
    EXPECT_EQ(attribute(0, 3), -1);
    EXPECT_EQ(attribute(2, 2), -1);
}

TEST_F(OptionMenu, RightWrapsLeftStopsAtTheFirstChoice) {
    struct Case {
        int row;
        uint16_t pad;
        int before, after;
    };
    const Case cases[] = {
        {0, PAD_RIGHT, 1, 2}, {0, PAD_RIGHT, 2, 0}, {0, PAD_LEFT, 0, 0}, {0, PAD_LEFT, 2, 1},
        {5, PAD_RIGHT, 0, 1}, {5, PAD_RIGHT, 1, 0}, {5, PAD_LEFT, 0, 0}, {4, PAD_RIGHT, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << " from " << k.before);
        WIN_SystemReset();
        // The choice is overwritten after the load, which would replace it, and before the first
        // frame, so the window is built showing it.
        OPT_ValueLoad();
        option_choice[k.row] = static_cast<uint8_t>(k.before);
        frame(0);
        to_row(k.row);
        ASSERT_EQ(option_menu_row, k.row);
        EXPECT_EQ(frame(k.pad), 0);
        EXPECT_EQ(option_choice[k.row], k.after);
        EXPECT_EQ(attribute(k.row, k.after), 6);
        // Rebuilt in place: still one window on the layer.
        EXPECT_EQ(window_save_depth(), 1);
    }
}

TEST_F(OptionMenu, CancelStoresTheChangesAndBgmOffTakesEffectAtTheEnd) {
    frame(0);
    // The choice goes from 1 to 2, which is stored as setting 0 when the screen closes; until then
    // the setting keeps its old 1.
    frame(PAD_RIGHT);  // message speed: normal -> fast
    to_row(5);
    frame(PAD_RIGHT);  // BGM off
    EXPECT_EQ(option_bgm_off, 0);
    EXPECT_EQ(option_message_speed, 1);
    EXPECT_EQ(frame(PAD_CTRL), 1);
    EXPECT_EQ(option_message_speed, 0);
    // Untouched rows must survive the way from setting to choice and back unchanged.
    EXPECT_EQ(option_turn_time, 2);
    EXPECT_EQ(option_effects, 1);
    EXPECT_EQ(option_voice, 0);
    EXPECT_EQ(option_battle_scene, 1);
    EXPECT_EQ(option_bgm_off, 1);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(option_menu_step, 0);
}

TEST_F(OptionMenu, DecideEndsOnlyOnItsRow) {
    frame(0);
    EXPECT_EQ(frame(PAD_ALT), 0);
    // Row 6 lies below the six setting rows 0 to 5. Right does nothing there, and Alt, ignored on
    // row 0, ends the screen.
    to_row(6);
    EXPECT_EQ(frame(PAD_RIGHT), 0);
    EXPECT_EQ(frame(PAD_ALT), 1);
    EXPECT_EQ(option_turn_time, 2);
}

}  // namespace
