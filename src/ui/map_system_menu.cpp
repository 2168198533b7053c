/*
 * Drives the map's system menu as a step machine called once a frame: SYS_MapMenu builds and opens
 * two windows, lets the cursor choose, runs the chosen sub-screen until it finishes and reports a
 * result through out. Sub-screens that leave the menu on show return to the choosing step, while
 * LOAD and SAVE lead back to the build step, which draws the menu anew. Cancel and operations
 * close the menu window first and the title window second, and sys_result keeps the result until
 * then.
 */
#include "ui/map_system_menu.h"

#include <cstring>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/event_actions_messages.h"
#include "core/event_interpreter.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "media/sound_control.h"
#include "platform/byte_reader.h"
#include "ui/interface_resets.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/save_screens.h"
#include "ui/text_tables.h"
#include "ui/title_menus.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

constexpr WindowAnim sys_anim = {0, 8};
constexpr int NOTICE_ROW = 14;
constexpr int TEXT_NO_SPACE = 106;
// The one value of save_storage_state that lets SAVE run; with another the entry is drawn in
// colour 12 and leads to the notice.
constexpr uint8_t SAVE_STORAGE_READY = 2;
constexpr int VICTORY_TEXT_BYTE = 80;
constexpr int DEFEAT_TEXT_BYTE = 81;

const char text_scenario[] = "\xa3\xd3\xa3\xc3\xa3\xc5\xa3\xce\xa3\xc1\xa3\xd2\xa3\xc9\xa3\xcf";
const char text_turn[] = "\xa3\xd4\xa3\xd5\xa3\xd2\xa3\xce";                    // "ＴＵＲＮ"
const char text_conditions[] = "\xbd\xc2\xb8\xae\xc1\xb6\xb0\xc7";              // "승리조건"
const char text_load[] = "\xa3\xcc\xa3\xcf\xa3\xc1\xa3\xc4";                    // "ＬＯＡＤ"
const char text_save[] = "\xa3\xd3\xa3\xc1\xa3\xd6\xa3\xc5";                    // "ＳＡＶＥ"
const char text_option[] = "\xa3\xcf\xa3\xd0\xa3\xd4\xa3\xc9\xa3\xcf\xa3\xce";  // "ＯＰＴＩＯＮ"
const char text_operations[] = "\xc0\xdb\xc0\xfc\xb0\xb3\xbd\xc3";              // "작전개시"
const char text_victory[] = "\xa3\xaa\xbd\xc2\xb8\xae\xc1\xb6\xb0\xc7";         // "＊승리조건"
const char text_defeat[] = "\xa3\xaa\xc6\xd0\xb9\xe8\xc1\xb6\xb0\xc7";          // "＊패배조건"
// "작전을 개시합니다"
const char text_operations_ask[] =
    "\xc0\xdb\xc0\xfc\xc0\xbb \xb0\xb3\xbd\xc3\xc7\xd5\xb4\xcf\xb4\xd9";

WindowItem title_items[5];
WindowItem menu_items[SYS_ENTRY_COUNT + 1];
WindowItem condition_items[5];
// The rows match the 1 + 2 * e of menu_build, and column 1 leaves the hand room before the texts
// at column 3; change them together.
constexpr MenuCell menu_cells[SYS_ENTRY_COUNT] = {{1, 1}, {1, 3}, {1, 5}, {1, 7}, {1, 9}};

uint8_t sys_result = SYS_OUT_CANCELLED;

enum : uint8_t { COND_OPEN, COND_WAIT, COND_CLOSE };
uint8_t condition_step = COND_OPEN;

uint8_t operation_step = YESNO_BOX_OPENING;
uint8_t operation_answer = 0;
const WindowItem operation_items[] = {{1, 2, 1, 7, text_operations_ask}, {0, 0, 0, 0, nullptr}};
WindowBox operation_box = {1, 3, 3, 23, 4, operation_items, 0, 0};

}  // namespace

uint8_t sys_menu_step = SYS_MENU_BUILD;
uint8_t sys_menu_sub = SYS_SUB_NONE;
WindowBox sys_menu_box = {1, 2, 2, 19, 12, menu_items, 0, 0};
WindowBox sys_title_box = {1, 14, 20, 25, 6, title_items, 0, 0};
WindowBox sys_condition_box = {1, 1, 3, 38, 22, condition_items, 0, 0};
char condition_texts[2][CONDITION_TEXT_SIZE];
// The title items hold the addresses of these two, so they need static storage rather than being
// locals of menu_build.
int32_t sys_scenario_value = 0;
int32_t sys_turn_value = 0;

namespace {

const MenuLayout menu_layout = {&sys_menu_box, 1, SYS_ENTRY_COUNT, menu_cells};

// Clears the layer before drawing, so it also serves as the way back from LOAD and SAVE. The title
// window is drawn complete here, while the menu window opens in the next step. SAVE, entry 2,
// lands on row 5.
void menu_build() {
    WIN_LayerClear();
    const char* const texts[SYS_ENTRY_COUNT] = {text_conditions, text_load, text_save, text_option,
                                                text_operations};
    for (int e = 0; e < SYS_ENTRY_COUNT; ++e) {
        const bool grey = e == SYS_ENTRY_SAVE && save_storage_state != SAVE_STORAGE_READY;
        menu_items[e] = {1, 3, static_cast<int8_t>(1 + 2 * e), uint8_t(grey ? 12 : 7), texts[e]};
    }
    menu_items[SYS_ENTRY_COUNT] = {0, 0, 0, 0, nullptr};
    sys_scenario_value = scenario_number;
    sys_turn_value = turn_number;
    title_items[0] = {1, 2, 1, 5, text_scenario};
    title_items[1] = {1, 2, 3, 5, text_turn};
    title_items[2] = {15, 19, 1, 7, &sys_scenario_value};
    title_items[3] = {8, 19, 3, 7, &sys_turn_value};
    title_items[4] = {0, 0, 0, 0, nullptr};
    WIN_Draw(&sys_title_box, 1);
}

// The switch must read menu_index before SYS_MenuStateClear sets it to 0; sys_menu_sub still holds
// the choice after that. The clear also puts LOAD and SAVE at their first step, so neither resumes
// an earlier run halfway.
void menu_confirm() {
    se_play(SOUND_DECIDE, 0);
    switch (menu_index) {
    case SYS_ENTRY_CONDITIONS: sys_menu_step = SYS_MENU_CONDITIONS; return;
    case SYS_ENTRY_LOAD:
        SYS_MenuStateClear();
        sys_menu_step = SYS_MENU_LOAD;
        return;
    case SYS_ENTRY_SAVE:
        if (save_storage_state == SAVE_STORAGE_READY) {
            YESNO_Reset();
            SYS_MenuStateClear();
            sys_menu_step = SYS_MENU_SAVE;
        } else {
            sys_menu_step = SYS_MENU_NO_SPACE;
        }
        return;
    case SYS_ENTRY_OPTION:
        OPT_ValueLoad();
        sys_menu_step = SYS_MENU_OPTION;
        return;
    default: sys_menu_step = SYS_MENU_OPERATIONS; return;
    }
}

// Confirm and cancel count only in a frame where the cursor stayed put, so a press that arrives
// together with a move is not applied to the entry just reached.
void menu_choose() {
    const int before = menu_index;
    // menu_index is shared with other menus, so the remainder keeps it inside the five entries: 7
    // becomes 2.
    menu_index =
        static_cast<uint8_t>(MENU_CursorRepeat(&menu_layout, menu_index) % SYS_ENTRY_COUNT);
    if (menu_index == before) {
        if (button_pressed(BUTTON_CONFIRM)) {
            sys_menu_sub = menu_index;
            menu_confirm();
            return;
        }
        if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL, 0);
            sys_menu_step = SYS_MENU_CLOSE;
            return;
        }
    }
    MENU_HandPutCell(sys_menu_box, menu_cells[menu_index % SYS_ENTRY_COUNT]);
}

// The cp949 text of condition index i of the scenario's list, or null.
const char* condition_text(int8_t i) {
    // Several lookups lead to the text: index 3 takes the big-endian number at byte 6 of
    // cond_text_ids, EVT_MessageText turns it into a link, the link is searched for its row, and
    // the row gives the text. A failure on the way gives null, which condition_text_copy turns
    // into an empty text.
    if (i < 0) return nullptr;
    plat::ByteReader list(cond_text_ids, 2 * static_cast<std::size_t>(i));
    const uint16_t v = list.be16();
    if (!list.ok()) return nullptr;
    uint16_t link = 0;
    if (!EVT_MessageText(v, &link)) return nullptr;
    const int row = find_text_link(link);
    if (row < 0) return nullptr;
    return text_link_text(row);
}

void condition_items_set() {
    condition_items[0] = {1, 1, 1, 7, text_victory};
    condition_items[1] = {1, 3, 3, 7, condition_texts[0]};
    condition_items[2] = {1, 1, 11, 7, text_defeat};
    condition_items[3] = {1, 3, 13, 7, condition_texts[1]};
    condition_items[4] = {0, 0, 0, 0, nullptr};
}

}  // namespace

void condition_text_copy(const char* text, char* out, std::size_t size, int max_lines) {
    if (!out || size == 0) return;
    out[0] = 0;
    if (!text) return;
    std::size_t n = 0;
    int lines = 1;
    for (std::size_t i = 0; text[i] != 0;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The newline that would begin a line too many is not copied: with max_lines 4, three
        // newlines are kept and the fourth ends the text.
        if (c == '\n' && ++lines > max_lines) break;
        // A lone high byte right before the terminator counts as one byte, so the copy does not
        // step over the end of the text.
        const std::size_t w = (c >= 0x80 && text[i + 1] != 0) ? 2 : 1;
        // With size 160 and n = 158 a two-byte character stops the copy, while a single byte still
        // fits and leaves place 159 for the terminator.
        if (n + w >= size) break;
        for (std::size_t k = 0; k < w; ++k) out[n++] = text[i + k];
        i += w;
    }
    out[n] = 0;
}

int SYS_ConditionWin(int* out) {
    switch (condition_step) {
    case COND_OPEN:
        // The texts stay empty while the window opens, and this step repeats until WIN_Open is
        // finished. Only then are they filled and put in by WIN_ItemsDraw.
        condition_texts[0][0] = condition_texts[1][0] = 0;
        condition_items_set();
        if (!WIN_Open(&sys_condition_box, sys_anim)) return 0;
        // The cast makes a byte such as 0xFF the index -1, which means no text.
        condition_text_copy(condition_text(static_cast<int8_t>(scenario_block[VICTORY_TEXT_BYTE])),
                            condition_texts[0], CONDITION_TEXT_SIZE, CONDITION_TEXT_LINES);
        condition_text_copy(condition_text(static_cast<int8_t>(scenario_block[DEFEAT_TEXT_BYTE])),
                            condition_texts[1], CONDITION_TEXT_SIZE, CONDITION_TEXT_LINES);
        WIN_ItemsDraw(&sys_condition_box);
        condition_step = COND_WAIT;
        return 0;
    case COND_WAIT:
        if (button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL, 0);
            condition_step = COND_CLOSE;
        }
        return 0;
    case COND_CLOSE:
        if (!WIN_Close(&sys_condition_box, sys_anim)) return 0;
        condition_step = COND_OPEN;
        if (out) *out = 0;
        return 1;
    default: condition_step = COND_OPEN; return 0;
    }
}

// Step and answer are kept outside the function so that the question can span many calls. out is
// written on the final call only, and an answer other than 1 becomes 0.
int SYS_OperationAsk(int* out) {
    if (!YESNO_BoxAsk(&operation_box, sys_anim, 0, operation_step, operation_answer)) return 0;
    if (out) *out = operation_answer == 1 ? 1 : 0;
    return 1;
}

int SYS_NoSpaceNotice() { return MSG_ShowTextId(TEXT_NO_SPACE, NOTICE_ROW); }

int SYS_MapMenu(int* out) {
    switch (sys_menu_step) {
    case SYS_MENU_BUILD:
        menu_build();
        sys_menu_step = SYS_MENU_OPEN;
        return 0;
    case SYS_MENU_OPEN:
        if (!WIN_Open(&sys_menu_box, sys_anim)) return 0;
        MENU_CursorSet(&menu_layout);
        menu_index = 0;
        menu_key_repeat = 0;
        sys_result = SYS_OUT_CANCELLED;
        sys_menu_step = SYS_MENU_CHOOSE;
        return 0;
    case SYS_MENU_CHOOSE: menu_choose(); return 0;
    case SYS_MENU_CONDITIONS: {
        int unused = 0;
        if (SYS_ConditionWin(&unused)) sys_menu_step = SYS_MENU_CHOOSE;
        return 0;
    }
    case SYS_MENU_LOAD: {
        int loaded = 0;
        if (!SAVE_LoadMenu(&loaded)) return 0;
        sys_menu_sub = SYS_SUB_NONE;
        // A 2 means a battle save and a 1 an interlude save. The step goes back to build before
        // returning, so the next call starts a fresh menu.
        if (loaded == 2 || loaded == 1) {
            // The LOAD screen has cleared the layer: nothing is left to close.
            resume_kind = static_cast<uint8_t>(loaded == 2 ? 2 : 1);
            sys_menu_step = SYS_MENU_BUILD;
            if (out) *out = loaded == 2 ? SYS_OUT_BATTLE_LOADED : SYS_OUT_INTERLUDE_LOADED;
            return 1;
        }
        sys_menu_step = SYS_MENU_BUILD;
        return 0;
    }
    case SYS_MENU_SAVE: {
        int saved = 0;
        if (!SAVE_SaveMenu(1, &saved)) return 0;
        sys_menu_sub = SYS_SUB_NONE;
        sys_menu_step = SYS_MENU_BUILD;
        return 0;
    }
    case SYS_MENU_NO_SPACE:
        if (SYS_NoSpaceNotice()) sys_menu_step = SYS_MENU_CHOOSE;
        return 0;
    case SYS_MENU_OPTION:
        if (OPT_Menu()) sys_menu_step = SYS_MENU_CHOOSE;
        return 0;
    case SYS_MENU_OPERATIONS: {
        int yes = 0;
        if (!SYS_OperationAsk(&yes)) return 0;
        if (yes == 1) {
            // The result waits here while the two closing steps run; cancelling leaves the value
            // set when the menu opened.
            sys_result = SYS_OUT_OPERATIONS;
            sys_menu_step = SYS_MENU_CLOSE;
        } else {
            sys_menu_step = SYS_MENU_CHOOSE;
        }
        return 0;
    }
    case SYS_MENU_CLOSE:
        if (!WIN_Close(&sys_menu_box, sys_anim)) return 0;
        MENU_PointerHitClear();
        sys_menu_step = SYS_MENU_CLOSE_TITLE;
        return 0;
    case SYS_MENU_CLOSE_TITLE:
        if (!WIN_Close(&sys_title_box, sys_anim)) return 0;
        sys_menu_step = SYS_MENU_BUILD;
        sys_menu_sub = SYS_SUB_NONE;
        if (out) *out = sys_result;
        return 1;
    default: sys_menu_step = SYS_MENU_BUILD; return 0;
    }
}

// Sets steps and cursor values but closes no window, so what is drawn stays on the layer. The
// condition window and the question are included because they would otherwise resume halfway.
void SYS_MapMenuInit() {
    sys_menu_step = SYS_MENU_BUILD;
    sys_menu_sub = SYS_SUB_NONE;
    sys_result = SYS_OUT_CANCELLED;
    menu_index = 0;
    menu_key_repeat = 0;
    condition_step = COND_OPEN;
    operation_step = YESNO_BOX_OPENING;
}
