/*
 * Runs the screens between stages' set-up and the sortie as nested step machines, each call doing
 * one frame's work. PREP_Main drives PREP_Menu, which either runs a sub-screen itself or closes
 * with a result; PREP_Main turns that result into its own return value or starts the hiring
 * screen. Nearly all progress is kept in prep_state, so a function that returns 0 is simply called
 * again next frame. The chosen commander passes between screens through selected_commander.
 * PREP_Init must run first, as it puts every step back to its start.
 */
#include "ui/preparation.h"

#include "combat/item_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "core/scenario_flow.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/hero_setup.h"
#include "ui/interface_resets.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/prep_class_change.h"
#include "ui/prep_commanders.h"
#include "ui/prep_equipment.h"
#include "ui/prep_hiring.h"
#include "ui/prep_shop.h"
#include "ui/prep_status_pages.h"
#include "ui/save_screens.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

// Set to 1 just before the load screen starts and cleared once that screen has answered;
// PREP_MenuReset clears it too.
uint8_t prep_load_active = 0;
// While this is 1, menu_input goes straight to the equipment screen without reading any button.
// This code only reads it.
uint8_t equip_after_class_change = 0;
PrepState prep_state;
// Runs parallel to prep_deploy_marks: entry i of both belongs to the same commander. PREP_Deploy
// fills the first list_count entries, and the rest hold 255.
uint8_t prep_deploy_units[PREP_LIST_MAX];
uint8_t prep_deploy_marks[PREP_LIST_MAX];

const char* const prep_menu_texts[PREP_MENU_ROWS] = {
    "\xbf\xeb\xba\xb4\xbe\xcb\xbc\xb1\xbc\xd2",   // "용병알선소"
    "\xc0\xfc\xc1\xf7\xbd\xc5\xc0\xfc",           // "전직신전"
    "\xb0\xa1\xb0\xd4",                           // "가게"
    "\xbe\xc6\xc0\xcc\xc5\xdb \xc0\xe5\xba\xf1",  // "아이템 장비"
    "\xbd\xba\xc5\xd7\xc0\xcc\xc5\xcd\xbd\xba",   // "스테이터스"
    "\xb8\xca \xb9\xe8\xc4\xa1",                  // "맵 배치"
    "\xa3\xd3\xa3\xc1\xa3\xd6\xa3\xc5",           // "ＳＡＶＥ"
    "\xa3\xcc\xa3\xcf\xa3\xc1\xa3\xc4",           // "ＬＯＡＤ"
    "\xc3\xe2\xb0\xdd",                           // "출격"
};

namespace {

constexpr uint8_t COLOUR_NORMAL = 7;
constexpr uint8_t COLOUR_LIGHT_BLUE = 5;
constexpr uint8_t COLOUR_GREY = 12;
constexpr uint8_t MARK_UNDEPLOYED = 0;
constexpr uint8_t MARK_DEPLOYED = 255;
constexpr int MESSAGE_ROW = 14;
constexpr int TEXT_FORCED_DEPLOYMENT = 103;
constexpr int TEXT_SAVE_FULL = 106;
constexpr int TEXT_UNDEPLOYED = 161;
constexpr int MENU_SAVE_ROW = 6;
constexpr int MENU_SORTIE_ROW = 8;
constexpr uint8_t SAVE_STORAGE_READY = 2;
constexpr int SAVE_KIND_BATTLE = 1;
constexpr WindowAnim MENU_ANIM = {0, 8};
constexpr int SOLDIER_ROW = 22;
constexpr int SOLDIER_FIRST_COLUMN = 19;
constexpr int SOLDIERS_SHOWN = 8;

constexpr char TEXT_SORTIE_QUESTION[] = "\xc3\xe2\xb0\xdd\xc7\xd5\xb4\xcf\xb4\xd9";  // "출격합니다"
constexpr char TEXT_DECIDE[] = "\xb0\xe1\xc1\xa4";                                   // "결정"
constexpr char TEXT_MAP_VIEW[] = "\xb8\xca \xc2\xfc\xc1\xb6";                        // "맵 참조"
constexpr char TEXT_CANCEL[] = "\xc3\xeb\xbc\xd2";                                   // "취소"
constexpr char TEXT_BACK[] = "\xb5\xb9\xbe\xc6\xb0\xa1\xb4\xd9\xa3\xae";  // "돌아가다．"
constexpr char TEXT_LIST_TITLE[] =
    "\xb9\xe8\xc4\xa1\xc7\xcf\xb4\xc2\xba\xce\xb4\xeb";              // "배치하는부대"
constexpr char TEXT_LIST_TITLE_END[] = "\xc0\xc7 \xbc\xb1\xc5\xc3";  // "의 선택"

// One more place than there are rows, for the end marker. The text and colour are filled in each
// time the menu opens.
WindowItem menu_items[PREP_MENU_ROWS + 1];
constexpr MenuCell menu_cells[PREP_MENU_ROWS] = {{1, 1},  {1, 3},  {1, 5},  {1, 7}, {1, 9},
                                                 {1, 11}, {1, 13}, {1, 15}, {1, 17}};
const WindowItem sortie_items[] = {{1, 1, 1, COLOUR_NORMAL, TEXT_SORTIE_QUESTION},
                                   {0, 0, 0, 0, nullptr}};
WindowBox sortie_box = {1, 3, 3, 12, 4, sortie_items, 0, 0};
const WindowItem legend_items[] = {{1, 2, 1, COLOUR_NORMAL, TEXT_DECIDE},
                                   {1, 7, 1, COLOUR_NORMAL, TEXT_MAP_VIEW},
                                   {1, 2, 3, COLOUR_NORMAL, TEXT_CANCEL},
                                   {1, 7, 3, COLOUR_NORMAL, TEXT_BACK},
                                   {0, 0, 0, 0, nullptr}};
WindowBox legend_box = {1, 11, 10, 18, 6, legend_items, 0, 0};
WindowItem title_items[3];
WindowBox title_box = {1, 1, 0, 22, 4, title_items, 0, 0};
WindowItem summary_items[3];
WindowBox summary_box = {1, 21, 16, 18, 6, summary_items, 0, 0};
const WindowItem soldier_frame_items[] = {{0, 0, 0, 0, nullptr}};
WindowBox soldier_frame_box = {1, 18, 21, 22, 6, soldier_frame_items, 0, 0};
constexpr MenuCell list_cells[PREP_LIST_PAGE_ROWS] = {{1, 1}, {1, 3},  {1, 5},  {1, 7},
                                                      {1, 9}, {1, 11}, {1, 13}, {1, 15}};
// Not constant, unlike menu_layout: PREP_DeployList sets its row count for each page, as the last
// page may be shorter.
MenuLayout list_layout = {&prep_commander_window.box, 1, 1, list_cells};

// Affects the colour only. A grey row can still be chosen, and menu_confirm then makes its own
// tests and shows a message where needed.
bool menu_row_greyed(int row) {
    if (row == MENU_SAVE_ROW) return save_storage_state != SAVE_STORAGE_READY;
    if (row == MENU_SORTIE_ROW) return deploy_square_count != 0 && prep_undeployed_count() > 0;
    return false;
}

void menu_fill() {
    for (int r = 0; r < PREP_MENU_ROWS; ++r)
        menu_items[r] = {1, 3, static_cast<int8_t>(1 + 2 * r),
                         menu_row_greyed(r) ? COLOUR_GREY : COLOUR_NORMAL, prep_menu_texts[r]};
    menu_items[PREP_MENU_ROWS] = {0, 0, 0, 0, nullptr};
}

const MenuLayout menu_layout = {&prep_menu_box, 1, PREP_MENU_ROWS, menu_cells};

// The menu's own hold repeat: at once on a press, then after 24 frames, then every 6.
void menu_cursor_step() {
    PrepState& s = prep_state;
    // A fresh press or a mouse movement moves at once and restarts the long delay, so a tap never
    // runs on into the repeat.
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
        s.menu_cursor = static_cast<uint8_t>(MENU_CursorMove(&menu_layout, s.menu_cursor));
        s.cursor_repeat = MENU_REPEAT_DELAY;
    } else if (pad_held & (PAD_UP | PAD_DOWN)) {
        // The counter is tested before it is lowered: a value of N lets N held frames pass and
        // moves on the one after.
        if (s.cursor_repeat == 0) {
            s.menu_cursor = static_cast<uint8_t>(MENU_CursorMove(&menu_layout, s.menu_cursor));
            s.cursor_repeat = MENU_REPEAT_RATE;
        } else {
            --s.cursor_repeat;
        }
    } else {
        s.cursor_repeat = MENU_REPEAT_DELAY;
    }
}

// Hiring is run by PREP_Main, so row 0 closes the menu with a result. The other rows keep the menu
// alive and hand over to menu_sub_screen, after resetting the screen that is about to start.
void menu_confirm() {
    PrepState& s = prep_state;
    se_play(SOUND_DECIDE);
    switch (s.menu_cursor) {
    case 0:
        s.menu_result = PREP_RESULT_HIRING;
        s.menu_state = PREP_MENU_CLOSE;
        return;
    case 1:
        CCHG_Init();
        s.menu_sub = PREP_SUB_CLASS_CHANGE;
        break;
    case 2:
        SHOP_Init();
        s.menu_sub = PREP_SUB_SHOP;
        break;
    case 3:
        PREP_EquipReset();
        s.menu_sub = PREP_SUB_EQUIPMENT;
        break;
    case 4:
        PREP_StatusReset();
        s.menu_sub = PREP_SUB_STATUS;
        break;
    case 5: s.menu_sub = PREP_SUB_DEPLOY; break;
    case 6:
        // The row works whatever its colour, so the storage is tested again here; if it is not
        // ready, a message takes the place of the save screen.
        if (save_storage_state == SAVE_STORAGE_READY) {
            YESNO_Reset();
            SYS_MenuStateClear();
            s.menu_sub = PREP_SUB_SAVE;
        } else {
            s.menu_sub = PREP_SUB_SAVE_FULL;
        }
        break;
    case 7:
        prep_load_active = 1;
        SYS_MenuStateClear();
        s.menu_sub = PREP_SUB_LOAD;
        break;
    default:
        // A sortie is asked about only when no commander is left undeployed; otherwise the message
        // about it comes first.
        s.menu_sub = prep_undeployed_count() > 0 ? PREP_SUB_UNDEPLOYED : PREP_SUB_SORTIE;
        break;
    }
    s.menu_state = PREP_MENU_SUB;
}

void menu_input() {
    PrepState& s = prep_state;
    // Comes before the cursor and the buttons, so a class change that asks for equipping cannot be
    // overtaken by input in the same frame.
    if (equip_after_class_change == 1) {
        PREP_EquipReset();
        s.menu_sub = PREP_SUB_EQUIPMENT;
        s.menu_state = PREP_MENU_SUB;
        return;
    }
    menu_cursor_step();
    if (button_pressed(BUTTON_CONFIRM)) {
        menu_confirm();
    } else if (pad_pressed & PAD_ENTER) {
        // A shortcut to the sortie from any row, with the same test as the last menu row. The
        // cursor stays where it was, so refusing the question returns the player to that row.
        s.menu_state = PREP_MENU_SUB;
        if (prep_undeployed_count() > 0) {
            se_play(SOUND_REFUSED);
            s.menu_sub = PREP_SUB_UNDEPLOYED;
        } else {
            se_play(SOUND_DECIDE);
            s.menu_sub = PREP_SUB_SORTIE;
        }
    }
    // The remainder keeps the table index within the nine cells whatever the stored cursor is.
    MENU_HandPutCell(prep_menu_box, menu_cells[s.menu_cursor % PREP_MENU_ROWS]);
}

// Back to the opening state after a screen that covered the menu; the menu window is drawn anew.
void menu_reopen() {
    WIN_LayerClear();
    prep_state.menu_state = PREP_MENU_OPEN;
}

// Runs the sub-screen for one frame. It returns 1 only when a unit is to be placed; sortie and
// load instead store menu_result and let the menu close first, which delivers the result later.
int menu_sub_screen(int* out) {
    PrepState& s = prep_state;
    int answer = 0;
    switch (s.menu_sub) {
    case PREP_SUB_CLASS_CHANGE:
        if (CCHG_Main()) menu_reopen();
        return 0;
    case PREP_SUB_SHOP:
        if (SHOP_Main()) menu_reopen();
        return 0;
    case PREP_SUB_EQUIPMENT:
        if (PREP_EquipMain()) menu_reopen();
        return 0;
    case PREP_SUB_STATUS:
        // Goes straight back to input: the status pages take back their own box, so the menu need
        // not open again. The full screens use menu_reopen instead.
        if (PREP_StatusMain()) s.menu_state = PREP_MENU_INPUT;
        return 0;
    case PREP_SUB_DEPLOY:
        if (!PREP_Deploy(&answer)) return 0;
        s.menu_state = PREP_MENU_OPEN;
        // Placing leaves the menu without its closing animation. The stored PREP_RESULT_PLACE
        // matters later: it makes the next PREP_MENU_OPEN return to the deployment while
        // commanders remain.
        if (answer == 1) {
            s.menu_result = PREP_RESULT_PLACE;
            *out = PREP_RESULT_PLACE;
            return 1;
        }
        // Without this, a PREP_RESULT_PLACE from an earlier round would send the opening menu
        // right back into the deployment the player has just left.
        s.menu_result = PREP_RESULT_NONE;
        return 0;
    case PREP_SUB_SORTIE:
        if (!PREP_SortieConfirm(&answer)) return 0;
        if (answer == 1) {
            s.menu_result = PREP_RESULT_SORTIE;
            s.menu_state = PREP_MENU_CLOSE;
        } else {
            s.menu_state = PREP_MENU_INPUT;
        }
        return 0;
    case PREP_SUB_LOAD:
        if (!SAVE_LoadMenu(&answer)) return 0;
        prep_load_active = 0;
        if (answer == 1 || answer == 2) {
            // The answer doubles as the kind of save: 1 resumes an interlude and 2 a battle. Any
            // other answer means nothing was loaded and clears resume_kind.
            resume_kind = static_cast<uint8_t>(answer);
            s.menu_result = answer == 1 ? PREP_RESULT_INTERLUDE_LOADED : PREP_RESULT_BATTLE_LOADED;
            s.menu_state = PREP_MENU_CLOSE;
        } else {
            resume_kind = 0;
            menu_reopen();
        }
        return 0;
    case PREP_SUB_SAVE:
        if (SAVE_SaveMenu(SAVE_KIND_BATTLE, &answer)) menu_reopen();
        return 0;
    case PREP_SUB_SAVE_FULL:
        if (PREP_SaveFullMessage()) s.menu_state = PREP_MENU_INPUT;
        return 0;
    case PREP_SUB_UNDEPLOYED:
        if (MSG_ShowTextId(TEXT_UNDEPLOYED, MESSAGE_ROW)) s.menu_state = PREP_MENU_INPUT;
        return 0;
    default: s.menu_state = PREP_MENU_INPUT; return 0;
    }
}

// The unit under the list cursor; unit 0 for an empty list.
uint8_t highlighted_unit() {
    // With eight rows to a page, row 2 of page 1 is entry 1 * 8 + 2 = 10.
    const int e = prep_list_page * PREP_LIST_PAGE_ROWS + prep_state.list_row;
    if (e >= prep_state.list_count || prep_deploy_units[e] >= UNIT_MAX) return 0;
    return prep_deploy_units[e];
}

void summary_fill() {
    const UnitRecord& u = unit_table[highlighted_unit()];
    const char* class_name = class_names[u.class_code & 0x1fffu].text();
    const char* troop = item_names[0];
    // A troop is named only if the unit has a troop class, still has soldiers and the class lies
    // within the name table; otherwise the first item name stands in its place.
    if (u.troop_class != NO_TROOP && u.soldier_count > 0 && u.troop_class < TROOP_TYPE_NAME_COUNT)
        troop = troop_type_names[u.troop_class].text();
    summary_items[0] = {1, 1, 1, COLOUR_NORMAL, class_name ? class_name : ""};
    summary_items[1] = {1, 1, 3, COLOUR_NORMAL, troop ? troop : ""};
    summary_items[2] = {0, 0, 0, 0, nullptr};
}

// Each call takes back one drawn window, the latest first. With 2 the soldier frame and the
// summary go and the commander list stays; with 3 the list goes as well.
void list_windows_restore(int n) {
    for (int i = 0; i < n; ++i) WIN_RectRestore();
}

}  // namespace

WindowBox prep_menu_box = {1, 2, 2, 17, 20, menu_items, 0, 0};

// Counts afresh over all units at each call, so it can be asked right after a placement without
// anything having to be kept up to date.
int prep_undeployed_count() {
    int n = 0;
    for (int i = 0; i < UNIT_MAX; ++i)
        n += prep_is_commander(i) && (unit_table[i].flags & UNIT_F_NOT_DEPLOYED) != 0;
    return n;
}

// Clearing menu_result is essential, since a leftover PREP_RESULT_PLACE would make the opening
// step skip the menu.
void PREP_MenuReset() {
    PrepState& s = prep_state;
    s.menu_state = PREP_MENU_OPEN;
    s.menu_cursor = 0;
    s.cursor_repeat = 0;
    s.menu_result = PREP_RESULT_NONE;
    s.menu_sub = PREP_SUB_RESET;
    s.sortie_step = YESNO_BOX_OPENING;
    prep_load_active = 0;
}

// Resets the sub-screens as well as the menu, and starts from commander 0 and the first list page.
void PREP_Init() {
    prep_state.runner_step = PREP_RUN_BEGIN;
    PREP_MenuReset();
    PREP_EquipReset();
    PREP_StatusReset();
    MERC_Init();
    selected_commander = 0;
    prep_state.deploy_step = 0;
    prep_state.list_step = 0;
    ENTRY_Init();
    prep_list_page = 0;
}

// Writes the result only in the frame it returns 1; until then the caller's variable is untouched.
int PREP_Menu(int* out) {
    PrepState& s = prep_state;
    switch (s.menu_state) {
    case PREP_MENU_OPEN:
        s.undeployed = static_cast<uint8_t>(prep_undeployed_count());
        // After a unit has been placed, the deployment list comes up again by itself until nobody
        // is left; then the menu opens as usual.
        if (s.undeployed > 0 && s.menu_result == PREP_RESULT_PLACE) {
            s.menu_state = PREP_MENU_SUB;
            s.menu_sub = PREP_SUB_DEPLOY;
            return 0;
        }
        menu_fill();
        if (WIN_Open(&prep_menu_box, MENU_ANIM)) {
            s.menu_state = PREP_MENU_INPUT;
            // A direction already held while the window was opening therefore moves the cursor in
            // the first input frame.
            s.cursor_repeat = 0;
        }
        return 0;
    case PREP_MENU_INPUT: menu_input(); return 0;
    case PREP_MENU_CLOSE:
        if (!WIN_Close(&prep_menu_box, MENU_ANIM)) return 0;
        MENU_PointerHitClear();
        // Prepared for the next round: after hiring, PREP_Main calls again and the menu opens
        // anew. The cursor is not reset, so it still stands on the row last chosen.
        s.menu_state = PREP_MENU_OPEN;
        *out = s.menu_result;
        return 1;
    case PREP_MENU_SUB: return menu_sub_screen(out);
    default: return 0;
    }
}

// Returns PREP_RUNNING until the player is done, then one of the closing codes exactly once, after
// which the runner stands at its beginning again.
int32_t PREP_Main() {
    PrepState& s = prep_state;
    mouse_cursor_request = 1;
    int result = 0;
    switch (s.runner_step) {
    case PREP_RUN_BEGIN:
        turn_number = 0;
        if (interlude_loaded == 1) interlude_loaded = 0;
        s.runner_result = 0;
        s.runner_step = PREP_RUN_MENU;
        return PREP_RUNNING;
    case PREP_RUN_MENU:
        if (!PREP_Menu(&result)) return PREP_RUNNING;
        switch (result) {
        case PREP_RESULT_SORTIE:
            s.runner_result = PREP_SORTIE;
            // Runs before the sortie is handed back, so the battle starts from figures that take
            // in the changes made in the preparation.
            PREP_AllUnitRecalc();
            s.runner_step = PREP_RUN_HAND_BACK;
            break;
        case PREP_RESULT_HIRING:
            MERC_Init();
            s.runner_step = PREP_RUN_HIRING;
            break;
        case PREP_RESULT_PLACE:
            s.runner_result = PREP_PLACE;
            // The code is kept in runner_result and returned by the next call, which clears the
            // window layer first.
            s.runner_step = PREP_RUN_HAND_BACK;
            break;
        case PREP_RESULT_INTERLUDE_LOADED:
            s.runner_result = PREP_INTERLUDE_LOADED;
            s.runner_step = PREP_RUN_HAND_BACK;
            break;
        case PREP_RESULT_BATTLE_LOADED:
            s.runner_result = PREP_BATTLE_LOADED;
            s.runner_step = PREP_RUN_HAND_BACK;
            break;
        default: break;
        }
        return PREP_RUNNING;
    case PREP_RUN_HIRING:
        if (MERC_Main(selected_commander)) {
            WIN_LayerClear();
            s.runner_step = PREP_RUN_MENU;
        }
        return PREP_RUNNING;
    case PREP_RUN_HAND_BACK:
        WIN_LayerClear();
        s.runner_step = PREP_RUN_BEGIN;
        return s.runner_result;
    default: return PREP_RUNNING;
    }
}

int PREP_SortieConfirm(int* out) {
    PrepState& s = prep_state;
    // The progress of the question is kept in sortie_step, which PREP_MenuReset sets to the
    // opening step. Only an answer of 1 counts as yes.
    if (!YESNO_BoxAsk(&sortie_box, MENU_ANIM, 0, s.sortie_step, s.sortie_answer)) return 0;
    *out = s.sortie_answer == 1 ? 1 : 0;
    return 1;
}

int PREP_SaveFullMessage() { return MSG_ShowTextId(TEXT_SAVE_FULL, MESSAGE_ROW); }

// Takes one of two ways. Without deployment squares, steps 1 to 4 show a message and then a key
// legend that waits for confirm or cancel; with squares, steps 5 to 8 let the player pick a
// commander. On both ways an answer of 1 means going on to the map.
int PREP_Deploy(int* out) {
    PrepState& s = prep_state;
    int answer = 0;
    switch (s.deploy_step) {
    case 0:
        WIN_LayerClear();
        s.deploy_step = deploy_square_count == 0 ? 1 : 5;
        return 0;
    case 1:
        if (MSG_ShowTextId(TEXT_FORCED_DEPLOYMENT, MESSAGE_ROW)) s.deploy_step = 2;
        return 0;
    case 2:
        if (WIN_Open(&legend_box, window_anim_default)) {
            s.deploy_answer = 0;
            s.deploy_step = 3;
        }
        return 0;
    case 3:
        if (button_pressed(BUTTON_CONFIRM)) {
            se_play(SOUND_DECIDE);
            s.deploy_answer = 1;
            s.deploy_step = 4;
        } else if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL);
            // The caller tests only for 1, so 2 here and 0 from the list both mean leaving without
            // placing.
            s.deploy_answer = 2;
            s.deploy_step = 4;
        }
        return 0;
    case 4:
        if (!WIN_Close(&legend_box, window_anim_default)) return 0;
        s.deploy_step = 0;
        *out = s.deploy_answer;
        return 1;
    case 5: {
        // Wipes both arrays before the list is made, so entries past the new count cannot keep
        // units of an earlier visit.
        for (int i = 0; i < PREP_LIST_MAX; ++i) prep_deploy_units[i] = prep_deploy_marks[i] = 255;
        const int n = prep_commander_list(prep_deploy_units);
        for (int i = 0; i < n; ++i)
            prep_deploy_marks[i] = (unit_table[prep_deploy_units[i]].flags & UNIT_F_NOT_DEPLOYED)
                                       ? MARK_UNDEPLOYED
                                       : MARK_DEPLOYED;
        s.list_count = static_cast<uint8_t>(n);
        title_items[0] = {1, 2, 1, COLOUR_NORMAL, TEXT_LIST_TITLE};
        title_items[1] = {1, 14, 1, COLOUR_NORMAL, TEXT_LIST_TITLE_END};
        title_items[2] = {0, 0, 0, 0, nullptr};
        // The list is made once, in step 5; the title window may need several frames to open, and
        // those repeat step 6 alone.
        s.deploy_step = 6;
    }
        [[fallthrough]];
    case 6:
        if (WIN_Open(&title_box, window_anim_default)) {
            // Has to follow the making of the list and precede the first PREP_DeployList call,
            // which starts at the step set here.
            PREP_DeployRowFind();
            s.deploy_answer = 0;
            s.deploy_step = 7;
        }
        return 0;
    case 7:
        if (PREP_DeployList(&answer)) {
            s.deploy_answer = static_cast<uint8_t>(answer);
            s.deploy_step = 8;
        }
        return 0;
    default:
        if (!WIN_Close(&title_box, window_anim_default)) return 0;
        s.deploy_step = 0;
        *out = s.deploy_answer;
        return 1;
    }
}

// Puts the cursor on the selected commander. At position 10 with eight rows to a page, that is
// page 1, row 2.
void PREP_DeployRowFind() {
    const int p = prep_commander_position(selected_commander);
    prep_list_page = static_cast<uint8_t>(p / PREP_LIST_PAGE_ROWS);
    prep_state.list_row = static_cast<uint8_t>(p % PREP_LIST_PAGE_ROWS);
    prep_state.list_step = 0;
}

int PREP_DeployList(int* out) {
    PrepState& s = prep_state;
    const int count = s.list_count;
    const int pages = prep_page_count(count);
    // A page change or a cursor move redraws in the same frame; the input is read once a frame.
    bool input_read = false;
    // Four passes are just enough for a page change: step 4 reads the button, 0 draws the list, 2
    // the two lower windows, and 4 again places sprites and hand. A cursor move needs three.
    for (int pass = 0; pass < 4; ++pass) {
        switch (s.list_step) {
        case 0: {
            if (prep_list_page >= pages) prep_list_page = static_cast<uint8_t>(pages - 1);
            uint8_t colours[PREP_LIST_MAX];
            // The mark only picks the colour: light blue for those still to be placed, grey for
            // the others. Confirm accepts either.
            for (int i = 0; i < count; ++i)
                colours[i] =
                    prep_deploy_marks[i] == MARK_UNDEPLOYED ? COLOUR_LIGHT_BLUE : COLOUR_GREY;
            const int rows =
                prep_commander_page_fill(prep_deploy_units, colours, count, prep_list_page);
            // At least one row is kept even for an empty page, so the cursor row can be limited to
            // rows - 1. Going from row 6 to a page of three rows puts the cursor on row 2.
            list_layout.rows = static_cast<int8_t>(rows > 0 ? rows : 1);
            if (s.list_row >= list_layout.rows)
                s.list_row = static_cast<uint8_t>(list_layout.rows - 1);
            WIN_Draw(&prep_commander_window.box, 1);
            s.list_step = 2;
            break;
        }
        case 2:
            summary_fill();
            WIN_Draw(&summary_box, 1);
            WIN_Draw(&soldier_frame_box, 1);
            s.list_step = 4;
            break;
        case 4: {
            const uint8_t unit = highlighted_unit();
            const int soldiers = unit_table[unit].soldier_count;
            // At most eight soldiers are drawn, two columns apart, so they stand at columns 19 to
            // 33 within the frame.
            const int shown = soldiers < SOLDIERS_SHOWN ? soldiers : SOLDIERS_SHOWN;
            for (int i = 0; i < shown; ++i)
                PREP_UnitSpriteDraw(unit, 1, SOLDIER_FIRST_COLUMN + 2 * i, SOLDIER_ROW, 1);
            // Second arrival in the same frame, after a redraw. Reading the buttons again would
            // let one press act twice, so only the hand is placed.
            if (input_read) {
                prep_commander_hand(s.list_row);
                return 0;
            }
            input_read = true;
            if (count == 0) {
                // Nothing to choose: only leaving works.
                if (button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL)) {
                    se_play(SOUND_CANCEL);
                    s.list_answer = 0;
                    s.list_step = 5;
                    // Leaves the switch but not the loop, so step 5 closes the windows in this
                    // same frame.
                    break;
                }
                return 0;
            }
            if (button_pressed(BUTTON_CONFIRM)) {
                se_play(SOUND_DECIDE);
                // This is how the chosen unit reaches the caller; the answer itself says only that
                // a choice was made.
                selected_commander = unit;
                s.list_answer = 1;
                s.list_step = 5;
                return 0;
            }
            if (button_pressed(BUTTON_CANCEL)) {
                se_play(SOUND_CANCEL);
                s.list_answer = 0;
                s.list_step = 5;
                return 0;
            }
            if ((button_pressed(BUTTON_L) || (pad_pressed & PAD_LEFT)) && prep_list_page > 0) {
                se_play(SOUND_MOVE);
                --prep_list_page;
                // All three windows are taken back because the names change along with the summary
                // and the soldiers.
                list_windows_restore(3);
                s.list_step = 0;
                break;
            }
            if ((button_pressed(BUTTON_R) || (pad_pressed & PAD_RIGHT)) &&
                prep_list_page + 1 < pages) {
                se_play(SOUND_MOVE);
                ++prep_list_page;
                list_windows_restore(3);
                s.list_step = 0;
                break;
            }
            if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
                s.list_row = static_cast<uint8_t>(MENU_CursorMove(&list_layout, s.list_row));
                // The commander list stays on screen; only the summary and the soldier frame
                // depend on the row.
                list_windows_restore(2);
                s.list_step = 2;
                break;
            }
            prep_commander_hand(s.list_row);
            return 0;
        }
        default:
            // Removes the three windows drawn in steps 0 and 2 and sets the step back to 0, so
            // that the next visit draws them again.
            list_windows_restore(3);
            s.list_step = 0;
            *out = s.list_answer;
            return 1;
        }
    }
    // Reached when the passes run out, for instance if a page is turned in the very frame the list
    // first appears; the stored step lets the next frame carry on.
    return 0;
}
