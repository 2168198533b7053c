/*
 * Runs the title menu and the option menu as step machines that are called again until they return
 * 1. TITLE_Menu builds its window, opens it, reads input and closes it, or hands over to the load
 * menu, and gives its result through a pointer. OPT_ValueLoad has to turn the settings into choice
 * indexes before OPT_Menu starts, because OPT_Menu edits only those indexes and writes all six
 * settings back when it ends. Both menus keep their step and cursor in globals between calls.
 */
#include "ui/title_menus.h"

#include "core/core.h"
#include "core/input_state.h"
#include "core/shell.h"
#include "media/cd_player.h"
#include "media/sound_control.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/save_screens.h"
#include "ui/window_boxes.h"

uint8_t title_menu_step = TITLE_BUILD;
uint8_t title_menu_result = 0;
int8_t title_menu_cursor = 0;
uint8_t title_menu_short = 0;
// Set to 0 on both ways into TITLE_LOAD, before the load menu first runs.
uint8_t title_menu_sub = 2;

// The chosen index in each option row, counted from the left; the settings themselves stay
// unchanged until option_store.
uint8_t option_choice[OPTION_ROWS];
uint8_t option_menu_step = 0;
int8_t option_menu_row = 0;

namespace {
WindowItem title_items[4];
// Six labels, up to 16 choices, the decide entry and the end.
WindowItem option_items[OPTION_ROWS + 16 + 2];
}  // namespace

WindowBox title_menu_box = {1, 12, 18, 17, 8, title_items, 0, 0};
WindowBox option_menu_box = {1, 1, 1, 38, 26, option_items, 0, 0};

namespace {

const char* const text_start = "\xa3\xd3\xa3\xd4\xa3\xc1\xa3\xd2\xa3\xd4";  // "ＳＴＡＲＴ"
const char* const text_load = "\xa3\xcc\xa3\xcf\xa3\xc1\xa3\xc4";           // "ＬＯＡＤ"
const char* const text_exit = "\xa3\xc5\xa3\xd8\xa3\xc9\xa3\xd4";           // "ＥＸＩＴ"

constexpr WindowAnim title_anim = {1, 5};
constexpr MenuCell title_cells[3] = {{1, 1}, {1, 3}, {1, 5}};
// Not const, because title_build sets the row count to 2 or 3; the short menu uses the first two
// cells.
MenuLayout title_layout = {&title_menu_box, 1, 3, title_cells};

enum TitleEntry { ENTRY_START, ENTRY_LOAD, ENTRY_EXIT };

// The same cursor value means different entries: row 1 is EXIT in the short menu but LOAD in the
// full one.
TitleEntry title_entry(int cursor) {
    if (title_menu_short) return cursor == 0 ? ENTRY_START : ENTRY_EXIT;
    return cursor == 0 ? ENTRY_START : cursor == 1 ? ENTRY_LOAD : ENTRY_EXIT;
}

void title_build() {
    // The LOAD entry appears only when save_check_done is 1 and SAVE_FileExists(4) gives 0; every
    // other case gets the short menu.
    title_menu_short = !(save_check_done == 1 && SAVE_FileExists(4) == 0);
    if (title_menu_short) {
        title_menu_box = {1, 13, 19, 17, 6, title_items, 0, 0};
        title_items[0] = {1, 3, 1, 7, text_start};
        title_items[1] = {1, 3, 3, 7, text_exit};
        title_items[2] = {0, 0, 0, 0, nullptr};
        title_layout.rows = 2;
        title_menu_cursor = 0;
    } else {
        title_menu_box = {1, 12, 18, 17, 8, title_items, 0, 0};
        title_items[0] = {1, 3, 1, 7, text_start};
        title_items[1] = {1, 3, 3, 7, text_load};
        title_items[2] = {1, 3, 5, 7, text_exit};
        title_items[3] = {0, 0, 0, 0, nullptr};
        title_layout.rows = 3;
        // The full menu starts on LOAD, the short one on START.
        title_menu_cursor = 1;
    }
    title_menu_result = 0;
    WIN_LayerClear();
}

// Cursor movement comes first, so a decide press in the same call as a mouse move is not acted on.
void title_choose() {
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
        title_menu_cursor = static_cast<int8_t>(MENU_CursorMove(&title_layout, title_menu_cursor));
    } else if (pad_pressed & (PAD_ENTER | PAD_ALT)) {
        se_play(SOUND_DECIDE, 0);
        switch (title_entry(title_menu_cursor)) {
        case ENTRY_START:
            title_menu_result = 1;
            title_menu_step = TITLE_CLOSING;
            break;
        case ENTRY_LOAD:
            title_menu_sub = 0;
            title_menu_step = TITLE_LOAD;
            break;
        // Returns before the cancel test and the cursor drawing; the step stays at TITLE_CHOOSING
        // and TITLE_Menu keeps returning 0.
        case ENTRY_EXIT: quit_requested = 1; return;
        }
    }
    // Tested apart from the decide keys, so when both are pressed the cancel wins: it replaces the
    // result and the step just set.
    if (pad_pressed & PAD_CTRL) {
        se_play(SOUND_CANCEL, 0);
        title_menu_result = 0;
        title_menu_step = TITLE_CLOSING;
    }
    MENU_HandPutCell(title_menu_box, title_cells[title_menu_cursor % 3]);
}

}  // namespace

// Returns 1 once, with out set to 0 for cancel, 1 for START, or 2 or 3 after a load; out is not
// written while it returns 0.
int TITLE_Menu(int* out) {
    switch (title_menu_step) {
    case TITLE_BUILD:
        title_build();
        // After a soft reset the load menu comes up directly, without opening the title window.
        if (soft_reset_flag) {
            title_menu_sub = 0;
            title_menu_step = TITLE_LOAD;
        } else {
            title_menu_step = TITLE_OPENING;
        }
        return 0;
    case TITLE_OPENING:
        if (WIN_Open(&title_menu_box, title_anim)) {
            MENU_CursorSet(&title_layout);
            title_menu_step = TITLE_CHOOSING;
        }
        return 0;
    case TITLE_CHOOSING: title_choose(); return 0;
    case TITLE_CLOSING:
        if (!WIN_Close(&title_menu_box, title_anim)) return 0;
        MENU_PointerHitClear();
        title_menu_step = TITLE_BUILD;
        *out = title_menu_result;
        return 1;
    case TITLE_LOAD: {
        int loaded = 0;
        if (!SAVE_LoadMenu(&loaded)) return 0;
        // Cleared however the load menu ends; otherwise the next build would go straight back to
        // loading instead of opening the title.
        soft_reset_flag = 0;
        // Load results 1 and 2 become 2 and 3, since 1 already stands for START. Any other result
        // rebuilds the title menu on the next call.
        if (loaded == 1 || loaded == 2) {
            title_menu_step = TITLE_BUILD;
            *out = loaded + 1;
            return 1;
        }
        title_menu_step = TITLE_BUILD;
        return 0;
    }
    default: title_menu_step = TITLE_BUILD; return 0;
    }
}

void TITLE_Init() {
    title_menu_step = TITLE_BUILD;
    title_menu_sub = 2;
    title_menu_result = 0;
    title_menu_cursor = 0;
}

namespace {

const char* const option_labels[OPTION_ROWS] = {
    "\xb8\xde\xbc\xbc\xc1\xf6",                          // "메세지"
    "\xa3\xb1\xc5\xcf\xc0\xc7\x20\xbd\xc3\xb0\xa3",      // "１턴의 시간"
    "\xb0\xed\xb1\xde\xc8\xbf\xb0\xfa\xc7\xa5\xbd\xc3",  // "고급효과표시"
    "\xc0\xbd\xbc\xba",                                  // "음성"
    "\xc0\xfc\xc5\xf5\xbe\xc0",                          // "전투씬"
    "\xa3\xc2\xa3\xc7\xa3\xcd",                          // "ＢＧＭ"
};
const char* const text_slow = "\xc0\xfa\xbc\xd3";         // "저속"
const char* const text_normal = "\xba\xb8\xc5\xeb";       // "보통"
const char* const text_fast = "\xb0\xed\xbc\xd3";         // "고속"
const char* const text_on = "\xa3\xcf\xa3\xce";           // "ＯＮ"
const char* const text_off = "\xa3\xcf\xa3\xc6\xa3\xc6";  // "ＯＦＦ"
const char* const text_real = "\xb8\xae\xbe\xf3";         // "리얼"
const char* const text_decide = "\xb0\xe1\xc1\xa4";       // "결정"

struct OptionRow {
    uint8_t count;
    const char* texts[3];
    int8_t x[3];
};
// One entry for each label, in the same order; the order also fixes which setting option_store
// writes from each row.
const OptionRow option_rows[OPTION_ROWS] = {
    {3, {text_slow, text_normal, text_fast}, {19, 25, 31}},
    {3, {text_slow, text_normal, text_fast}, {19, 25, 31}},
    {2, {text_on, text_off, nullptr}, {19, 27, 0}},
    {2, {text_on, text_off, nullptr}, {19, 27, 0}},
    {3, {text_on, text_real, text_off}, {18, 23, 30}},
    {2, {text_on, text_off, nullptr}, {19, 27, 0}},
};
constexpr int OPTION_DECIDE_ROW = 6;
// The first six y values must equal 2 + 3 * row, as used in option_items_set, and the last must
// match the decide entry at 21, or the hand points beside the text.
constexpr MenuCell option_cells[7] = {{1, 2}, {1, 5}, {1, 8}, {1, 11}, {1, 14}, {1, 17}, {14, 21}};
const MenuLayout option_layout = {&option_menu_box, 1, 7, option_cells};

enum : uint8_t { OPTION_BUILD = 0, OPTION_CHOOSING = 1, OPTION_APPLY = 2 };

// Rebuilds the whole list from option_choice, giving the current choice of each row 6 and the
// others 12, so it has to run again after every change.
void option_items_set() {
    int n = 0;
    for (int row = 0; row < OPTION_ROWS; ++row) {
        const int8_t y = static_cast<int8_t>(2 + 3 * row);
        option_items[n++] = {1, 3, y, 7, option_labels[row]};
        const OptionRow& r = option_rows[row];
        for (int i = 0; i < r.count; ++i)
            option_items[n++] = {1, r.x[i], y, uint8_t(i == option_choice[row] ? 6 : 12),
                                 r.texts[i]};
    }
    option_items[n++] = {1, 16, 21, 7, text_decide};
    option_items[n] = {0, 0, 0, 0, nullptr};
}

void option_show() {
    option_items_set();
    WIN_Draw(&option_menu_box, 1);
}

// Most rows list the highest setting first, so the index is subtracted: slow is index 0 and stores
// 2, fast is index 2 and stores 0. The last row is stored as it is, because its index 1, OFF,
// already means bgm_off.
void option_store() {
    option_message_speed = static_cast<uint8_t>(2 - option_choice[0]);
    option_turn_time = static_cast<uint8_t>(2 - option_choice[1]);
    option_effects = static_cast<uint8_t>(1 - option_choice[2]);
    option_voice = static_cast<uint8_t>(1 - option_choice[3]);
    option_battle_scene = static_cast<uint8_t>(2 - option_choice[4]);
    option_bgm_off = option_choice[5];
}

// An index from a setting, kept inside the row's choices whatever the setting holds.
uint8_t choice_of(int row, int value) {
    // A setting of 5 in a two-choice row arrives as 1 - 5 = -4 and becomes 0; a value of 7 in the
    // last row becomes 1.
    const int count = option_rows[row].count;
    return static_cast<uint8_t>(value < 0 ? 0 : value >= count ? count - 1 : value);
}

void option_choose() {
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
        option_menu_row = static_cast<int8_t>(MENU_CursorMove(&option_layout, option_menu_row));
    } else if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL, 0);
        // Cancel leads to the same step as the decide entry, so changes already made are stored,
        // not dropped.
        option_menu_step = OPTION_APPLY;
    } else if (option_menu_row < OPTION_ROWS) {
        uint8_t& choice = option_choice[option_menu_row];
        bool changed = false;
        if ((pad_pressed & PAD_RIGHT) || mouse_event == MOUSE_LEFT) {
            se_play(SOUND_MOVE, 0);
            // Right and a left click wrap around: in a three-choice row index 2 goes to (2 + 1) %
            // 3 = 0. The left key stops at 0 instead.
            choice = static_cast<uint8_t>((choice + 1) % option_rows[option_menu_row].count);
            changed = true;
        } else if (pad_pressed & PAD_LEFT) {
            if (choice == 0) return;
            se_play(SOUND_MOVE, 0);
            --choice;
            changed = true;
        }
        if (changed) {
            // Each draw of the option window is matched by one WIN_RectRestore, here before the
            // redraw and in OPT_Menu at the end.
            WIN_RectRestore();
            option_show();
            // The key press has been used up by this change, so it is cleared for whatever reads
            // pad_pressed next.
            pad_pressed = 0;
        }
    } else if (button_pressed(BUTTON_CONFIRM)) {
        se_play(SOUND_DECIDE, 0);
        option_menu_step = OPTION_APPLY;
    }
    MENU_HandPutCell(option_menu_box, option_cells[option_menu_row % 7]);
}

}  // namespace

// Inverts the mapping of option_store and clamps each index to its row. Without this call the menu
// would show whatever option_choice holds and store that over the settings.
void OPT_ValueLoad() {
    option_choice[0] = choice_of(0, 2 - option_message_speed);
    option_choice[1] = choice_of(1, 2 - option_turn_time);
    option_choice[2] = choice_of(2, 1 - option_effects);
    option_choice[3] = choice_of(3, 1 - option_voice);
    option_choice[4] = choice_of(4, 2 - option_battle_scene);
    option_choice[5] = choice_of(5, option_bgm_off);
    option_menu_step = OPTION_BUILD;
    option_menu_row = 0;
}

// The steps are tested one after another, not in a switch, so the first call both draws and reads
// input, and a decide or cancel is applied in the same call.
int OPT_Menu() {
    if (option_menu_step == OPTION_BUILD) {
        option_show();
        MENU_CursorSet(&option_layout);
        option_menu_step = OPTION_CHOOSING;
    }
    if (option_menu_step == OPTION_CHOOSING) option_choose();
    if (option_menu_step != OPTION_APPLY) return 0;
    WIN_RectRestore();
    option_store();
    // Runs after option_store, because it tests the setting just written; choosing ON starts no
    // music here.
    if (option_bgm_off != 0) cd_stop();
    option_menu_step = OPTION_BUILD;
    return 1;
}
