/*
 * Runs the screen where a commander hires soldiers, dismisses them or changes their type, if need
 * be by changing class. MERC_Main is called once a frame with the unit and acts on
 * merc_state.step: three waiting frames, a build, then the main menu, the count screen or the type
 * list. The set functions fill item arrays that point into shown and merc_state, and must run
 * before WIN_Draw shows them. Prices and money on screen are ten times the stored amounts; the
 * count screen works on the shown money and writes it back when it is left.
 */
#include "ui/prep_hiring.h"

#include <algorithm>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/prep_commanders.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"

MercState merc_state;
int16_t merc_type_list[MERC_TYPE_LIST_SIZE];

// Indexed by the category of the commander's class; the row lists the troop categories that class
// can lead, with -1 for no entry. Category 5 leads 5 to 8, while categories 2 and 3 lead none.
// These are categories, not troop codes.
const int8_t category_troop_table[UNIT_CATEGORY_COUNT][4] = {
    {0, -1, -1, -1},  {1, 2, 3, -1},    {-1, -1, -1, -1}, {-1, -1, -1, -1}, {1, 2, 3, -1},
    {5, 6, 7, 8},     {5, 6, 7, 8},     {5, 6, 7, 8},     {5, 6, 7, 8},     {10, 11, 12, 9},
    {10, 11, 12, 9},  {10, 11, 12, 9},  {10, 11, 12, 9},  {13, -1, -1, -1}, {14, -1, -1, -1},
    {15, -1, -1, -1}, {16, -1, -1, -1}, {17, 18, 19, -1}, {17, 18, 19, -1}, {17, 18, 19, -1},
    {20, -1, -1, -1}, {21, -1, -1, -1}, {0, -1, -1, -1},  {0, -1, -1, -1},  {24, -1, -1, -1},
    {25, -1, -1, -1}, {26, -1, -1, -1}, {27, -1, -1, -1}, {28, -1, -1, -1}, {29, -1, -1, -1},
};

const char* const merc_text_class_change =
    "\xb7\xce \xc5\xac\xb7\xa1\xbd\xba \xc3\xbc\xc0\xce\xc1\xf6 \xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae";

namespace {

// Put in place of the normal kind for an item that is not to show, so the other items keep their
// fixed places in the array.
constexpr uint8_t ITEM_HIDDEN = 3;
constexpr uint8_t COLOR_NORMAL = 7;
constexpr uint8_t COLOR_TITLE = 6;
constexpr uint8_t COLOR_NAME = 5;
constexpr uint8_t COLOR_OTHER_CLASS = 14;
// The number kinds and the money kind take the address of an int32_t as data, the text kind 1 a
// string.
constexpr uint8_t NUMBER2 = 4;
constexpr uint8_t NUMBER4 = 5;
constexpr uint8_t MONEY = 9;
constexpr int ACCESSORY_SLOT = 4;
constexpr int SOLDIER_ROW = 16;
constexpr int GAUGE_X = 21, GAUGE_Y = 9;
constexpr int FACE_X = 32, FACE_Y = 32;

const char* const text_lv = "LV";
const char* const text_at = "AT";
const char* const text_df = "DF";
const char* const text_hp = "HP";
const char* const text_mp = "MP";
const char* const text_mv = "MV";
const char* const text_times_big = "X";
const char* const text_times = "x";
const char* const text_plus = "+";
const char* const text_p = "P";
const char* const text_slash = "/";
const char* const text_prev = "<";
const char* const text_next = ">";
const char* const text_alt = "ALT";
const char* const text_ctrl = "CTRL";
const char* const text_change_count = "\xc1\xf5\xb0\xa8";                  // "증감"
const char* const text_change_type = "\xc1\xbe\xb7\xf9\xba\xaf\xb0\xe6";   // "종류변경"
const char* const text_back = "\xb5\xb9\xbe\xc6\xb0\xa1\xb4\xd9\xa3\xae";  // "돌아가다．"
const char* const text_more = "\xb4\xc3\xb8\xae\xb4\xd9";                  // "늘리다"
const char* const text_fewer = "\xc1\xd9\xc0\xcc\xb4\xd9";                 // "줄이다"
const char* const text_decide = "\xb0\xe1\xc1\xa4";                        // "결정"

// A null data pointer closes an item array; each array needs room for it.
constexpr WindowItem END = {0, 0, 0, 0, nullptr};

// Values shown by the windows, pointed at by their items.
struct Shown {
    int32_t level, attack, strikes, defence, max_hp, max_mp, movement;
    int32_t count, command_at, command_df, money, limit;
    // One value for each row, because the rows of a page are on screen together and each window
    // points at its own numbers.
    int32_t row_at[MERC_TYPE_ROWS], row_df[MERC_TYPE_ROWS], row_mv[MERC_TYPE_ROWS],
        row_price[MERC_TYPE_ROWS];
};
Shown shown;

WindowItem summary_items[20];
WindowItem menu_items[4];
WindowItem troop_items[14];
WindowItem count_menu_items[4];
WindowItem count_items[16];
WindowItem key_items[5];
WindowItem frame_items[3];
// Nine items for a row and the terminator.
WindowItem row_items[MERC_TYPE_ROWS][10];
WindowItem offer_items[MERC_OFFER_LIMIT + 1];
WindowItem offer_text_items[2] = {{1, 2, 1, COLOR_NORMAL, merc_text_class_change}, END};

WindowBox key_box = {1, 1, 14, 14, 14, key_items, 0, 0};
WindowBox offer_text_box = {1, 14, 17, 26, 4, offer_text_items, 0, 0};
// The boxes stand three cells apart, in step with type_cells inside the frame at y 11: the second
// row's text is at 14 + 1 = 15, and its hand at 11 + 4 = 15. A page redraw calls WIN_RectRestore
// once, for the frame, so the rows need a kind that differs from the frame's.
WindowBox row_boxes[MERC_TYPE_ROWS] = {
    {WINDOW_KIND_UNSAVED, 15, 11, 24, 3, row_items[0], 0, 0},
    {WINDOW_KIND_UNSAVED, 15, 14, 24, 3, row_items[1], 0, 0},
    {WINDOW_KIND_UNSAVED, 15, 17, 24, 3, row_items[2], 0, 0},
    {WINDOW_KIND_UNSAVED, 15, 20, 24, 3, row_items[3], 0, 0},
    {WINDOW_KIND_UNSAVED, 15, 23, 24, 3, row_items[4], 0, 0},
};

constexpr MenuCell menu_cells[3] = {{1, 1}, {1, 3}, {1, 5}};
constexpr MenuCell type_cells[MERC_TYPE_ROWS] = {{1, 1}, {1, 4}, {1, 7}, {1, 10}, {1, 13}};
constexpr MenuCell offer_cells[MERC_OFFER_LIMIT] = {{1, 1}, {1, 3},  {1, 5}, {1, 7},
                                                    {1, 9}, {1, 11}, {1, 13}};
MenuLayout menu_layout = {&merc_menu_box, 1, 3, menu_cells};
MenuLayout count_layout = {&merc_count_menu_box, 1, 3, menu_cells};
// MERC_TypePageSet lowers the row count on a short page.
MenuLayout type_layout = {&merc_type_frame_box, 1, MERC_TYPE_ROWS, type_cells};
// offers_collect sets the row count to the number of offers.
MenuLayout offer_layout = {&merc_offer_box, 1, 1, offer_cells};

bool confirm_pressed() { return button_pressed(BUTTON_CONFIRM); }
bool cancel_pressed() { return button_pressed(BUTTON_CANCEL); }
// The edges of the face belong to it. A click means the next commander in the menus, but the next
// page in the type list.
bool face_clicked() {
    return mouse_event == MOUSE_LEFT && mouse_x >= MERC_FACE_LEFT && mouse_x <= MERC_FACE_RIGHT &&
           mouse_y >= MERC_FACE_TOP && mouse_y <= MERC_FACE_BOTTOM;
}
// Includes Right and the face click, so the type list, where both turn pages, tests the buttons
// itself.
bool next_pressed() {
    return button_pressed(BUTTON_R) || button_pressed(BUTTON_A) || (pad_pressed & PAD_RIGHT) ||
           face_clicked();
}
bool previous_pressed() { return button_pressed(BUTTON_L) || (pad_pressed & PAD_LEFT); }
bool move_pressed() { return (pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved; }

// Codes past the name table and entries without text give an empty string, so the window items get
// no null pointer, which would end the array early.
const char* troop_name(uint16_t troop) {
    const char* t = troop < TROOP_TYPE_NAME_COUNT ? troop_type_names[troop].text() : nullptr;
    return t ? t : "";
}
const char* class_name(uint16_t class_code) {
    // The top three bits of the code are dropped before the lookup.
    const char* t = class_names[class_code & 0x1fff].text();
    return t ? t : "";
}

// An index out of range falls back to unit 0.
UnitRecord& unit_of(uint8_t unit) { return unit_table[unit < UNIT_MAX ? unit : 0]; }

// In stored money; callers multiply by ten for display. No troop costs nothing, so a refund for it
// adds nothing.
int32_t price_of(uint16_t troop) { return troop == NO_TROOP ? 0 : troop_row(troop).hire_cost; }

int32_t param(uint8_t unit, int code) { return static_cast<int32_t>(PARAM_Get(unit, code)); }

// Hands the soldiers' price back and empties the unit.
void refund_soldiers(UnitRecord& u) {
    // Uses the present troop type and count, so it has to run before either is changed. With a
    // price of 12 and 5 soldiers, money grows by 60 and the shown money by 600.
    money += static_cast<uint32_t>(price_of(u.troop_class) * u.soldier_count);
    u.soldier_count = 0;
    merc_state.money_display = static_cast<int32_t>(money * 10);
}

void soldiers_draw(uint8_t unit) {
    MERC_SoldierDraw(unit, unit_of(unit).soldier_count);
    FACE_Put(unit_of(unit).character_id, 0, FACE_X, FACE_Y, 0);
}

// Draws what PREP_UnitSummarySet stored last. The gauge goes on top, so the window comes first.
void summary_draw(uint8_t unit) {
    WIN_Draw(&merc_summary_box, 1);
    const UnitRecord& u = unit_of(unit);
    PARAM_ExpGaugeDisp(GAUGE_X, GAUGE_Y, u.next_level_exp, u.experience);
}

// Switches to another commander: the screen is rebuilt for it.
void commander_to(uint16_t unit) {
    se_play(SOUND_MOVE, 0);
    // An invalid unit leaves the selection as it is, but the screen is still rebuilt.
    if (unit < UNIT_MAX) selected_commander = static_cast<uint8_t>(unit);
    WIN_LayerClear();
    // Going back to the waiting steps leads to build, which reloads the limits, the money and the
    // windows for the new commander.
    merc_state.step = MERC_WAIT_0;
}

// The next player commander after the unit that has no soldiers, or the unit itself.
uint16_t next_without_soldiers(uint8_t unit) {
    uint16_t u = unit;
    // The bound ends the walk when the starting unit is not a player commander itself and so is
    // never met again.
    for (int n = 0; n < UNIT_MAX; ++n) {
        u = PREP_NextCommander(static_cast<uint8_t>(u), 2);
        // The walk wraps around, so meeting the start means that nobody else is left to look at.
        if (u == unit || u >= UNIT_MAX) break;
        if (prep_is_commander(u) && unit_table[u].soldier_count == 0) return u;
    }
    return unit;
}

// The commander switches of the main menu, the count screen and the type list; true when one
// was taken.
bool commander_keys(uint8_t unit) {
    if (button_pressed(BUTTON_Y)) {
        const uint16_t other = next_without_soldiers(unit);
        // Without another commander lacking soldiers the key counts as not taken, and the caller
        // goes on with its frame.
        if (other == unit) return false;
        commander_to(other);
        return true;
    }
    if (next_pressed()) {
        commander_to(PREP_NextCommander(unit, 2));
        return true;
    }
    if (previous_pressed()) {
        commander_to(PREP_NextCommander(unit, 1));
        return true;
    }
    return false;
}

// Turns the shown money back into the stored amount: 1230 becomes 123. Every change on the count
// screen is a multiple of ten, so the division loses nothing.
void money_commit() { money = static_cast<uint32_t>(std::max(merc_state.money_display, 0) / 10); }

void type_rows_draw(uint8_t unit) {
    // Sets the arrows and the row count first, as the frame shows them; the rows are then drawn on
    // top of the frame.
    MERC_TypePageSet(unit, merc_state.type_page);
    WIN_Draw(&merc_type_frame_box, 1);
    MERC_TypeListDraw(unit, merc_state.type_page);
}

// Rounds up: 11 types at five a page make (11 + 4) / 5 = 3 pages. An empty list has 0 pages.
int type_pages() { return (merc_state.type_count + MERC_TYPE_ROWS - 1) / MERC_TYPE_ROWS; }

// The class offers of the chosen type: the hero's choices whose class can lead it.
void offers_collect(uint8_t unit) {
    MercState& s = merc_state;
    const UnitRecord& u = unit_of(unit);
    s.offer_count = 0;
    // Looks at one choice more than there is room for, and stops early once the offers are full.
    for (int n = 1; n <= MERC_OFFER_LIMIT + 1 && s.offer_count < MERC_OFFER_LIMIT; ++n) {
        const uint16_t c = PARAM_ClassChoiceGet(unit, n);
        // 0xffff marks the end of the hero's choices.
        if (c == 0xffff) break;
        if (MERC_TroopCheck(u.character_id, c, s.chosen_type) == TROOP_LEADABLE)
            s.offers[s.offer_count++] = c;
    }
    const int k = s.offer_count;
    // The window grows upwards while its lower edge stays at 17, where the text window begins:
    // three offers give top 9 and height 8.
    merc_offer_box = {1, 14, int8_t(15 - 2 * k), 26, int8_t(2 * k + 2), offer_items, 0, 0};
    for (int i = 0; i < k; ++i)
        offer_items[i] = {1, 3, int8_t(1 + 2 * i), COLOR_NORMAL, class_name(s.offers[i])};
    offer_items[k] = END;
    // At least one row, so the cursor has a place to stand even with no offer.
    offer_layout.rows = static_cast<int8_t>(std::max(k, 1));
    s.offer_cursor = 0;
}

// Two restores for the offer and text windows; the type list beneath was not cleared, so input can
// go on there without a rebuild.
void offers_close() {
    WIN_RectRestore();
    WIN_RectRestore();
    merc_state.step = MERC_TYPE_INPUT;
}

// Carries out the offer the player accepted, from chosen_type and chosen_class, which must both be
// set. The commander keeps no soldiers; the count screen opens afterwards to hire the new type.
void class_change(uint8_t unit) {
    MercState& s = merc_state;
    UnitRecord& u = unit_of(unit);
    WIN_LayerClear();
    // The refund comes before troop_class is overwritten, otherwise the old soldiers would be paid
    // back at the new type's price.
    refund_soldiers(u);
    u.troop_class = static_cast<uint16_t>(s.chosen_type);
    // A hero's class is stored in the hero table as well, and both copies have to agree.
    if (unit_is_hero(u)) hero_table[u.character_id].class_code = s.chosen_class;
    u.class_code = s.chosen_class;
    u.movement = static_cast<uint8_t>(param(unit, 31));
    // With no soldiers left, the unit takes the category of its class; hiring the first soldier
    // changes it to the troop's.
    u.category = class_row(s.chosen_class).category;
    ITEM_UnequipInvalid(unit);
    UNIT_ClassChangeSet(unit);
    UNIT_ClassParamSet();
    PREP_UnitSummarySet(unit);
    ITEM_UnitRecalc(unit);
}

// ---- Screen steps ----

void build(uint8_t unit) {
    MercState& s = merc_state;
    // Resets the step and zeroes the troop limit and shown count, so it has to come before the
    // assignments below.
    MERC_Init();
    WIN_LayerClear();
    s.troop_limit = static_cast<uint8_t>(merc_troop_limit(unit));
    s.shown_count = static_cast<uint8_t>(std::min<int>(unit_of(unit).soldier_count, SOLDIER_LIMIT));
    // Loaded before MERC_TroopWinSet, which copies it into the troop window.
    s.money_display = static_cast<int32_t>(money * 10);
    PREP_UnitSummarySet(unit);
    summary_draw(unit);
    MERC_MenuTextSet();
    MERC_TroopWinSet(unit);
    WIN_Draw(&merc_menu_box, 1);
    // Drawn last, so the first of the two restores in menu_input takes this window back and the
    // second the menu.
    WIN_Draw(&merc_troop_box, 1);
    MENU_CursorSet(&menu_layout);
    s.step = MERC_MENU;
}

void menu_input(uint8_t unit) {
    MercState& s = merc_state;
    soldiers_draw(unit);
    s.menu_cursor = static_cast<uint8_t>(MENU_CursorRepeat(&menu_layout, s.menu_cursor) % 3);
    if (confirm_pressed()) {
        se_play(SOUND_DECIDE, 0);
        WIN_RectRestore();  // current troops
        WIN_RectRestore();  // main menu
        if (s.menu_cursor == 0) {
            // Without soldiers there is nothing to change in number, so the first row leads to the
            // type list too.
            s.step = unit_of(unit).soldier_count ? MERC_COUNT_BUILD : MERC_TYPE_BUILD;
        } else if (s.menu_cursor == 1) {
            s.type_index = 0;
            s.step = MERC_TYPE_BUILD;
        } else {
            s.step = MERC_LEAVE;
        }
        return;
    }
    if (commander_keys(unit)) return;
    if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        s.step = MERC_LEAVE;
        return;
    }
    MENU_HandPutRow(menu_layout, s.menu_cursor);
}

// The count window is drawn last because count_redraw takes back one window and expects it to be
// this one.
void count_build(uint8_t unit) {
    MERC_CountTextSet();
    MERC_CountWinSet(unit);
    WIN_Draw(&merc_count_menu_box, 1);
    WIN_Draw(&merc_count_box, 1);
    MENU_CursorSet(&count_layout);
    merc_state.step = MERC_COUNT_INPUT;
}

// Run after every hire or dismissal so that the count, the money and the command values follow the
// unit.
void count_redraw(uint8_t unit) {
    WIN_RectRestore();
    MERC_CountWinSet(unit);
    WIN_Draw(&merc_count_box, 1);
}

// Soldiers are hired and dismissed in the unit record at once, while the money changes only in
// money_display. Every way out must therefore call money_commit, or the count and the money would
// no longer match.
void count_input(uint8_t unit) {
    MercState& s = merc_state;
    UnitRecord& u = unit_of(unit);
    soldiers_draw(unit);
    if (move_pressed()) {
        s.count_cursor = static_cast<uint8_t>(MENU_CursorMove(&count_layout, s.count_cursor) % 3);
        return;
    }
    if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        // Cancel does not undo anything: the soldiers stay as they are and the money is written
        // back, just as with the decide row.
        money_commit();
        s.step = MERC_COUNT_LEAVE;
        return;
    }
    if (confirm_pressed()) {
        // In shown money, the same scale as money_display: a stored price of 12 counts as 120.
        const int32_t price = price_of(u.troop_class) * 10;
        int row = s.count_cursor;
        // With no soldiers the "fewer" row acts as the decide row, which also keeps the count from
        // going below zero.
        if (row == 1 && u.soldier_count == 0) row = 2;
        if (row == 0) {
            // Hiring needs a troop type, a free place and enough money; if one is lacking, nothing
            // happens and no sound is played.
            if (u.troop_class != NO_TROOP && u.soldier_count < s.troop_limit &&
                s.money_display >= price) {
                se_play(SOUND_DECIDE, 0);
                // With soldiers the unit takes the category of its troops. The movement is asked
                // for after the category and the count have changed.
                u.category = troop_row(u.troop_class).category;
                ++u.soldier_count;
                u.movement = static_cast<uint8_t>(param(unit, 31));
                s.money_display -= price;
                count_redraw(unit);
            }
        } else if (row == 1) {
            se_play(SOUND_DECIDE, 0);
            --u.soldier_count;
            // When the last soldier goes, the unit falls back to the category of its class and
            // gets a new movement value.
            if (u.soldier_count == 0) {
                u.category = class_row(u.class_code).category;
                u.movement = static_cast<uint8_t>(param(unit, 31));
            }
            // A dismissed soldier brings back the full price.
            s.money_display += price;
            count_redraw(unit);
        } else {
            se_play(SOUND_DECIDE, 0);
            money_commit();
            s.step = MERC_COUNT_LEAVE;
        }
        return;
    }
    const bool switching = button_pressed(BUTTON_Y) || next_pressed() || previous_pressed();
    if (switching) {
        // Written back before the switch because build loads money_display from money again, which
        // would undo the payments made here. If no switch follows, the write repeats the same
        // amount and changes nothing.
        money_commit();
        if (commander_keys(unit)) return;
    }
    MENU_HandPutRow(count_layout, s.count_cursor);
}

void type_build(uint8_t unit) {
    MercState& s = merc_state;
    MERC_KeyTextSet();
    MERC_TypeListMake(unit);
    // The page comes from type_index and the cursor goes to its first row: index 7 opens page 1
    // with index 5 highlighted.
    s.type_page = static_cast<uint8_t>(s.type_index / MERC_TYPE_ROWS);
    WIN_Draw(&key_box, 1);
    type_rows_draw(unit);
    s.type_cursor = 0;
    s.type_index = static_cast<uint8_t>(s.type_page * MERC_TYPE_ROWS);
    MENU_CursorSet(&type_layout);
    s.step = MERC_TYPE_INPUT;
}

void type_page_redraw(uint8_t unit) {
    WIN_RectRestore();
    type_rows_draw(unit);
}

// Confirm has three outcomes: the present type goes straight to the count screen, a type the class
// can lead replaces it, and a type of another class leads to the class offers. The page and the
// cursor are the source; type_index is worked out from them each frame.
void type_input(uint8_t unit) {
    MercState& s = merc_state;
    UnitRecord& u = unit_of(unit);
    soldiers_draw(unit);
    s.type_cursor = static_cast<uint8_t>(MENU_CursorRepeat(&type_layout, s.type_cursor));
    s.type_index = static_cast<uint8_t>(s.type_page * MERC_TYPE_ROWS + s.type_cursor);
    // The commander switches; Left and Right turn the pages here.
    if (button_pressed(BUTTON_Y)) {
        const uint16_t other = next_without_soldiers(unit);
        if (other != unit) {
            commander_to(other);
            return;
        }
    } else if (button_pressed(BUTTON_R) || button_pressed(BUTTON_A) || button_pressed(BUTTON_L)) {
        commander_to(PREP_NextCommander(unit, button_pressed(BUTTON_L) ? 1 : 2));
        return;
    }
    if ((pad_pressed & PAD_LEFT) && s.type_index >= MERC_TYPE_ROWS) {
        se_play(SOUND_MOVE, 0);
        --s.type_page;
        // Going back keeps the cursor on the same row, since a page before the last is full.
        s.type_index = static_cast<uint8_t>(s.type_index - MERC_TYPE_ROWS);
        type_page_redraw(unit);
        return;
    }
    if (((pad_pressed & PAD_RIGHT) || face_clicked()) && s.type_page + 1 < type_pages()) {
        se_play(SOUND_MOVE, 0);
        ++s.type_page;
        // Stops at the last type: from index 9 of 12 types the sum 14 becomes 11, which is row 1
        // of page 2.
        s.type_index = static_cast<uint8_t>(
            std::min(s.type_index + MERC_TYPE_ROWS, static_cast<int>(s.type_count) - 1));
        s.type_cursor = static_cast<uint8_t>(s.type_index % MERC_TYPE_ROWS);
        type_page_redraw(unit);
        return;
    }
    // The index test matters for an empty list, where the layout still has one row to point at.
    if (confirm_pressed() && s.type_index < s.type_count) {
        const int16_t t = merc_type_list[s.type_index];
        const int16_t check = MERC_TroopCheck(u.character_id, u.class_code, t);
        // Comes before the other tests, so choosing the type already held keeps its soldiers and
        // refunds nothing.
        if (static_cast<uint16_t>(t) == u.troop_class && check != TROOP_LOCKED) {
            se_play(SOUND_DECIDE, 0);
            WIN_LayerClear();
            summary_draw(unit);
            s.step = MERC_COUNT_BUILD;
            return;
        }
        if (check == TROOP_OTHER_CLASS) {
            // Set first because offers_collect tests the classes against it; class_change reads it
            // later as well.
            s.chosen_type = t;
            offers_collect(unit);
            // With no class that could lead the type there is nothing to offer.
            if (s.offer_count == 0) {
                se_play(SOUND_REFUSED, 0);
                return;
            }
            se_play(512, 0);
            s.step = MERC_OFFERS;
            return;
        }
        if (check == TROOP_LEADABLE) {
            // Paid back at the old type's price, so it has to precede the new troop_class.
            refund_soldiers(u);
            u.troop_class = static_cast<uint16_t>(t);
            UNIT_ClassParamSet();
            se_play(SOUND_DECIDE, 0);
            WIN_LayerClear();
            // The layer was just cleared and count_build draws no summary, so it is drawn again
            // here.
            summary_draw(unit);
            s.step = MERC_COUNT_BUILD;
            return;
        }
        return;
    }
    if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        WIN_LayerClear();
        s.step = MERC_WAIT_0;
        return;
    }
    MENU_HandPutRow(type_layout, s.type_cursor);
}

}  // namespace

WindowBox merc_summary_box = {1, 15, 1, 24, 10, summary_items, 0, 0};
WindowBox merc_menu_box = {1, 1, 14, 14, 10, menu_items, 0, 0};
// The troop, count and type frame windows share the place at (15, 11), right below the summary,
// which ends at 1 + 10 = 11. One is taken down before another is drawn, while the summary may
// stay.
WindowBox merc_troop_box = {1, 15, 11, 24, 13, troop_items, 0, 0};
WindowBox merc_count_menu_box = {1, 1, 14, 14, 14, count_menu_items, 0, 0};
WindowBox merc_count_box = {1, 15, 11, 24, 17, count_items, 0, 0};
WindowBox merc_type_frame_box = {1, 15, 11, 24, 17, frame_items, 0, 0};
// Position and height are start values; offers_collect replaces the whole box before it is drawn.
WindowBox merc_offer_box = {1, 14, 13, 26, 4, offer_items, 0, 0};

// Puts the cursors, the type list, the offers and the limits back to their empty values, with -1
// and 0xffff for none. It leaves money_display alone; build loads that right after.
void MERC_Init() {
    MercState& s = merc_state;
    s.step = MERC_WAIT_0;
    s.menu_cursor = s.count_cursor = s.type_cursor = 0;
    std::fill(std::begin(merc_type_list), std::end(merc_type_list), static_cast<int16_t>(-1));
    s.type_count = s.type_page = s.type_index = 0;
    std::fill(std::begin(s.offers), std::end(s.offers), uint16_t{0xffff});
    s.offer_count = s.offer_cursor = 0;
    s.chosen_class = 0xffff;
    s.chosen_type = -1;
    s.shown_count = s.troop_limit = 0;
    s.troop_at = s.troop_df = 0;
    menu_key_repeat = 0;
}

// Returns 1 on the frame the player leaves the screen and 0 otherwise. The step is then back at
// MERC_WAIT_0, so the next call starts the screen afresh.
int MERC_Main(uint8_t unit) {
    MercState& s = merc_state;
    if (unit >= UNIT_MAX) unit = 0;
    // A second pass happens only for MERC_CLASS_CHANGE, so an accepted offer is carried out in the
    // frame it is confirmed. The bound is a stop, not a count of needed passes.
    for (int guard = 0; guard < 8; ++guard) {
        switch (s.step) {
        case MERC_WAIT_0:
        case MERC_WAIT_1:
        // Relies on the three waiting steps and MERC_BUILD following one another in the
        // enumeration.
        case MERC_WAIT_2: ++s.step; return 0;
        case MERC_BUILD: build(unit); return 0;
        case MERC_MENU: menu_input(unit); break;
        case MERC_LEAVE:
            WIN_LayerClear();
            s.step = MERC_WAIT_0;
            return 1;
        case MERC_COUNT_BUILD: count_build(unit); return 0;
        case MERC_COUNT_INPUT: count_input(unit); break;
        case MERC_COUNT_LEAVE:
            soldiers_draw(unit);
            WIN_LayerClear();
            // The count screen returns to the main menu by a full rebuild, not to the step it came
            // from.
            s.step = MERC_WAIT_0;
            return 0;
        case MERC_TYPE_BUILD: type_build(unit); return 0;
        case MERC_TYPE_INPUT: type_input(unit); break;
        case MERC_OFFERS:
            WIN_Draw(&merc_offer_box, 1);
            WIN_Draw(&offer_text_box, 1);
            MENU_CursorSet(&offer_layout);
            // A single offer needs only a yes or no, so the cursor does not move there.
            s.step = s.offer_count > 1 ? MERC_OFFER_CHOICE : MERC_OFFER_SINGLE;
            return 0;
        case MERC_OFFER_SINGLE:
        case MERC_OFFER_CHOICE: {
            soldiers_draw(unit);
            const bool choice = s.step == MERC_OFFER_CHOICE;
            if (choice && move_pressed())
                s.offer_cursor =
                    static_cast<uint8_t>(MENU_CursorMove(&offer_layout, s.offer_cursor));
            // With several offers a left click confirms too, wherever it falls.
            if (confirm_pressed() || (choice && mouse_event == MOUSE_LEFT)) {
                se_play(choice ? 512 : SOUND_DECIDE, 0);
                // offer_count is at least 1 here, as type_input refuses a type without offers, so
                // the index cannot become -1.
                s.chosen_class = s.offers[std::min<int>(s.offer_cursor, s.offer_count - 1)];
                s.step = MERC_CLASS_CHANGE;
                break;
            }
            if (cancel_pressed()) {
                se_play(SOUND_CANCEL, 0);
                offers_close();
                return 0;
            }
            MENU_HandPutRow(offer_layout, s.offer_cursor);
            return 0;
        }
        case MERC_CLASS_CHANGE:
            class_change(unit);
            s.step = MERC_CLASS_CHANGED;
            return 0;
        case MERC_CLASS_CHANGED:
            // Shows the summary that class_change has filled, on the frame after the layer was
            // cleared, and then hands over to the count screen.
            summary_draw(unit);
            s.step = MERC_COUNT_BUILD;
            return 0;
        default: s.step = MERC_WAIT_0; return 0;
        }
        // An input step that chose another step goes on with it in the same frame only when
        // it is a rebuild of the screen; otherwise the frame ends here.
        if (s.step != MERC_CLASS_CHANGE) return 0;
    }
    return 0;
}

// Answers in two stages. The type must first be unlocked for the hero, or it is locked; then the
// class decides whether the hero can lead it now or would need another class.
int16_t MERC_TroopCheck(int character_id, int class_code, int troop_code) {
    if (character_id == -1 || class_code == -1 || troop_code == -1) return TROOP_LOCKED;
    // The unit record's none values (0xffff) and codes past the tables lock as well.
    if (character_id < 0 || character_id >= HERO_MAX || class_code < 0 || class_code > 0xfffe ||
        troop_code < 0 || troop_code >= TROOP_ROWS)
        return TROOP_LOCKED;
    const uint32_t kinds = hero_table[character_id].troop_kinds;
    bool unlocked = false;
    // Bit i of troop_kinds unlocks entry i of the hero's list: with only bit 5 set, the code must
    // equal entry 5.
    for (int i = 0; i < 32 && !unlocked; ++i)
        unlocked = ((kinds >> i) & 1u) && hero_troop_lists[character_id][i] == troop_code;
    if (!unlocked) return TROOP_LOCKED;
    const uint8_t category = class_row(static_cast<uint16_t>(class_code)).category;
    // The type is unlocked but the class has no row in the table, so this counts as another class
    // and not as locked.
    if (category >= UNIT_CATEGORY_COUNT) return TROOP_OTHER_CLASS;
    const uint8_t troop_category = troop_row(static_cast<uint16_t>(troop_code)).category;
    // A class of category 1 leads troop categories 1, 2 and 3; a troop of category 5 gives
    // TROOP_OTHER_CLASS. The -1 entries are passed over.
    for (int8_t c : category_troop_table[category])
        if (c >= 0 && c == troop_category) return TROOP_LEADABLE;
    return TROOP_OTHER_CLASS;
}

// Collects the types in two rounds, those the class can lead first and those needing another class
// after them. Locked types are left out, and whatever finds no room in the list is dropped.
int MERC_TypeListMake(uint8_t unit) {
    MercState& s = merc_state;
    const UnitRecord& u = unit_of(unit);
    std::fill(std::begin(merc_type_list), std::end(merc_type_list), MERC_TYPE_NONE);
    int n = 0;
    auto attack = [](int16_t t) { return troop_row(static_cast<uint16_t>(t)).command_at_bonus; };
    for (int wanted : {TROOP_LEADABLE, TROOP_OTHER_CLASS}) {
        // Codes past the troop table are tried as well, but MERC_TroopCheck reports them as
        // locked.
        for (int code = 0; code < 256 && n < MERC_TYPE_LIST_SIZE; ++code)
            if (MERC_TroopCheck(u.character_id, u.class_code, code) == wanted)
                merc_type_list[n++] = static_cast<int16_t>(code);
        // Leadable types stand by falling attack; equal attacks keep their code order.
        if (wanted == TROOP_LEADABLE)
            std::stable_sort(merc_type_list, merc_type_list + n,
                             [&](int16_t a, int16_t b) { return attack(a) > attack(b); });
    }
    s.type_count = static_cast<uint8_t>(n);
    return n;
}

// Needs type_count from MERC_TypeListMake. It prepares the frame and the cursor limits; drawing is
// left to the caller.
void MERC_TypePageSet(uint8_t, int page) {
    MercState& s = merc_state;
    const int pages = type_pages();
    frame_items[0] = {uint8_t(page > 0 ? 1 : ITEM_HIDDEN), 21, 1, COLOR_NORMAL, text_prev};
    frame_items[1] = {uint8_t(page + 1 < pages ? 1 : ITEM_HIDDEN), 22, 1, COLOR_NORMAL, text_next};
    frame_items[2] = END;
    const int rest = s.type_count - page * MERC_TYPE_ROWS;
    // With 12 types, page 2 has 12 - 10 = 2 rows. An empty list still gets one row, which keeps
    // the cursor clamp below from reaching -1.
    type_layout.rows = static_cast<int8_t>(std::clamp(rest, 1, MERC_TYPE_ROWS));
    if (s.type_cursor >= type_layout.rows)
        s.type_cursor = static_cast<uint8_t>(type_layout.rows - 1);
}

void MERC_TypeListDraw(uint8_t unit, int page) {
    MercState& s = merc_state;
    const UnitRecord& u = unit_of(unit);
    for (int r = 0; r < MERC_TYPE_ROWS; ++r) {
        const int i = page * MERC_TYPE_ROWS + r;
        // Rows past the end get no window, so the empty frame shows there.
        if (i < 0 || i >= s.type_count) continue;
        const uint16_t t = static_cast<uint16_t>(merc_type_list[i]);
        const TroopClassRecord& row = troop_row(t);
        // The list holds no locked types, so the second colour means that a class change is
        // needed.
        const uint8_t colour = MERC_TroopCheck(u.character_id, u.class_code, t) == TROOP_LEADABLE
                                   ? COLOR_NORMAL
                                   : COLOR_OTHER_CLASS;
        shown.row_at[r] = row.command_at_bonus;
        shown.row_df[r] = row.command_df_bonus;
        shown.row_mv[r] = row.movement;
        // Shown at ten times the stored price, the same scale as the money.
        shown.row_price[r] = price_of(t) * 10;
        WindowItem* it = row_items[r];
        it[0] = {1, 3, 1, colour, troop_name(t)};
        it[1] = {1, 3, 3, colour, text_at};
        it[2] = {NUMBER2, 5, 3, colour, &shown.row_at[r]};
        it[3] = {1, 8, 3, colour, text_df};
        it[4] = {NUMBER2, 10, 3, colour, &shown.row_df[r]};
        it[5] = {1, 13, 3, colour, text_mv};
        it[6] = {NUMBER2, 15, 3, colour, &shown.row_mv[r]};
        it[7] = {NUMBER4, 17, 3, colour, &shown.row_price[r]};
        it[8] = {1, 21, 3, colour, text_p};
        it[9] = END;
        WIN_Draw(&row_boxes[r], 1);
    }
}

void MERC_TroopWinSet(uint8_t unit) {
    const UnitRecord& u = unit_of(unit);
    // Without soldiers the troop's name and numbers are hidden, while the money item keeps its
    // kind and stays visible.
    const uint8_t k = u.soldier_count ? 1 : ITEM_HIDDEN;
    const TroopClassRecord& t = troop_row(u.troop_class);
    merc_state.troop_at = t.command_at_bonus;
    merc_state.troop_df = t.command_df_bonus;
    shown.count = u.soldier_count;
    // Shown after the plus sign, beside the troop's own attack; code 20 does the same for defence.
    shown.command_at = param(unit, 19);
    shown.command_df = param(unit, 20);
    shown.money = merc_state.money_display;
    troop_items[0] = {k, 3, 1, COLOR_NORMAL, troop_name(u.troop_class)};
    troop_items[1] = {k, 19, 2, COLOR_NORMAL, text_times};
    troop_items[2] = {uint8_t(k == 1 ? NUMBER2 : k), 20, 1, COLOR_NORMAL, &shown.count};
    troop_items[3] = {k, 3, 3, COLOR_NORMAL, text_at};
    troop_items[4] = {uint8_t(k == 1 ? NUMBER2 : k), 5, 3, COLOR_NORMAL, &merc_state.troop_at};
    troop_items[5] = {k, 7, 3, COLOR_NORMAL, text_plus};
    troop_items[6] = {uint8_t(k == 1 ? NUMBER2 : k), 8, 3, COLOR_NORMAL, &shown.command_at};
    troop_items[7] = {k, 10, 3, COLOR_NORMAL, text_df};
    troop_items[8] = {uint8_t(k == 1 ? NUMBER2 : k), 12, 3, COLOR_NORMAL, &merc_state.troop_df};
    troop_items[9] = {k, 14, 3, COLOR_NORMAL, text_plus};
    troop_items[10] = {uint8_t(k == 1 ? NUMBER2 : k), 15, 3, COLOR_NORMAL, &shown.command_df};
    troop_items[11] = {MONEY, 14, 10, COLOR_NORMAL, &shown.money};
    troop_items[12] = END;
}

// Reads the unit, the troop limit set by build and money_display, so it has to be called after all
// three are up to date.
void MERC_CountWinSet(uint8_t unit) {
    MercState& s = merc_state;
    const UnitRecord& u = unit_of(unit);
    const TroopClassRecord& t = troop_row(u.troop_class);
    s.troop_at = t.command_at_bonus;
    s.troop_df = t.command_df_bonus;
    s.soldier_price = price_of(u.troop_class) * 10;
    // Held to SOLDIER_LIMIT for display; the count in the record is left as it is.
    s.shown_count = static_cast<uint8_t>(std::min<int>(u.soldier_count, SOLDIER_LIMIT));
    shown.count = s.shown_count;
    shown.limit = s.troop_limit;
    shown.command_at = param(unit, 19);
    shown.command_df = param(unit, 20);
    shown.money = s.money_display;
    count_items[0] = {1, 3, 1, COLOR_NORMAL, troop_name(u.troop_class)};
    count_items[1] = {1, 3, 3, COLOR_NORMAL, text_at};
    count_items[2] = {NUMBER2, 5, 3, COLOR_NORMAL, &s.troop_at};
    count_items[3] = {1, 7, 3, COLOR_NORMAL, text_plus};
    count_items[4] = {NUMBER2, 8, 3, COLOR_NORMAL, &shown.command_at};
    count_items[5] = {1, 10, 3, COLOR_NORMAL, text_df};
    count_items[6] = {NUMBER2, 12, 3, COLOR_NORMAL, &s.troop_df};
    count_items[7] = {1, 14, 3, COLOR_NORMAL, text_plus};
    count_items[8] = {NUMBER2, 15, 3, COLOR_NORMAL, &shown.command_df};
    count_items[9] = {NUMBER4, 17, 3, COLOR_NORMAL, &s.soldier_price};
    count_items[10] = {1, 21, 3, COLOR_NORMAL, text_p};
    // The soldiers and the limit stand on either side of the slash, such as 4 / 6.
    count_items[11] = {NUMBER2, 17, 10, COLOR_TITLE, &shown.count};
    count_items[12] = {1, 19, 11, COLOR_TITLE, text_slash};
    count_items[13] = {NUMBER2, 20, 10, COLOR_TITLE, &shown.limit};
    count_items[14] = {MONEY, 14, 14, COLOR_NORMAL, &shown.money};
    count_items[15] = END;
}

// The order of the rows gives the cursor values tested in menu_input: 0 count, 1 type, 2 back.
// Their y values match menu_cells.
void MERC_MenuTextSet() {
    menu_items[0] = {1, 3, 1, COLOR_NORMAL, text_change_count};
    menu_items[1] = {1, 3, 3, COLOR_NORMAL, text_change_type};
    menu_items[2] = {1, 3, 5, COLOR_NORMAL, text_back};
    menu_items[3] = END;
}

// Here too the order carries meaning: count_input reads 0 as more, 1 as fewer and 2 as decide.
void MERC_CountTextSet() {
    count_menu_items[0] = {1, 3, 1, COLOR_NORMAL, text_more};
    count_menu_items[1] = {1, 3, 3, COLOR_NORMAL, text_fewer};
    count_menu_items[2] = {1, 3, 5, COLOR_NORMAL, text_decide};
    count_menu_items[3] = END;
}

void MERC_KeyTextSet() {
    key_items[0] = {1, 1, 1, COLOR_NORMAL, text_alt};
    key_items[1] = {1, 1, 3, COLOR_NORMAL, text_decide};
    key_items[2] = {1, 1, 5, COLOR_NORMAL, text_ctrl};
    key_items[3] = {1, 1, 7, COLOR_NORMAL, text_back};
    key_items[4] = END;
}

// The sprites stand two cells apart from x 16, so the third is at 16 + 2 * 2 = 20. A count above
// SOLDIER_LIMIT adds no more, and 0 draws none.
void MERC_SoldierDraw(uint8_t unit, int count) {
    for (int i = 0; i < std::min(count, SOLDIER_LIMIT); ++i)
        PREP_UnitSpriteDraw(unit, 1, 16 + 2 * i, SOLDIER_ROW, 1);
}

bool MERC_TroopLimitItemCheck(uint8_t unit) {
    // 255 is the answer for an item without this property, so any other value counts as having it.
    // Only the accessory slot is looked at.
    return ITEM_StatGet(unit_of(unit).equipment[ACCESSORY_SLOT], ISTAT_TROOP_LIMIT_8) != 255;
}

// The accessory lifts the limit to SOLDIER_LIMIT for any unit. Otherwise a hero uses the limit of
// the hero table and other units get the floor. The clamp also holds hero values between the two
// bounds.
int merc_troop_limit(uint8_t unit) {
    const UnitRecord& u = unit_of(unit);
    int limit = SOLDIER_LIMIT;
    if (!MERC_TroopLimitItemCheck(unit))
        limit = unit_is_hero(u) ? hero_table[u.character_id].troop_limit : TROOP_LIMIT_FLOOR;
    return std::clamp(limit, TROOP_LIMIT_FLOOR, SOLDIER_LIMIT);
}

// Copies the unit's values into shown and lays out the items, but draws nothing. Callers run
// summary_draw afterwards, and have to call this again once the class or the values change.
void PREP_UnitSummarySet(uint8_t unit) {
    const UnitRecord& u = unit_of(unit);
    shown.level = u.level;
    shown.attack = param(unit, 13);
    shown.strikes = param(unit, 0);
    shown.defence = param(unit, 14);
    shown.max_hp = param(unit, 1);
    shown.max_mp = param(unit, 21);
    // Taken from code 15, whereas the movement stored in the record on hiring comes from code 31.
    shown.movement = param(unit, 15);
    WindowItem* it = summary_items;
    int n = 0;
    it[n++] = {1, 1, 1, COLOR_NAME, PARAM_NameGet(u.character_id)};
    it[n++] = {1, 1, 3, COLOR_NORMAL, class_name(u.class_code)};
    it[n++] = {1, 2, 6, COLOR_NORMAL, text_lv};
    it[n++] = {NUMBER2, 4, 6, COLOR_NORMAL, &shown.level};
    it[n++] = {1, 7, 6, COLOR_NORMAL, text_at};
    it[n++] = {NUMBER2, 9, 6, COLOR_NORMAL, &shown.attack};
    // The second number before the "X" is the strikes, so attack 12 with 3 strikes reads as 12, 3
    // X.
    it[n++] = {NUMBER2, 12, 6, COLOR_NORMAL, &shown.strikes};
    it[n++] = {1, 14, 6, COLOR_NORMAL, text_times_big};
    it[n++] = {1, 16, 6, COLOR_NORMAL, text_df};
    it[n++] = {NUMBER2, 18, 6, COLOR_NORMAL, &shown.defence};
    it[n++] = {1, 2, 7, COLOR_NORMAL, text_hp};
    it[n++] = {NUMBER2, 4, 7, COLOR_NORMAL, &shown.max_hp};
    it[n++] = {1, 7, 7, COLOR_NORMAL, text_mp};
    it[n++] = {NUMBER2, 9, 7, COLOR_NORMAL, &shown.max_mp};
    it[n++] = {1, 17, 7, COLOR_NORMAL, text_mv};
    it[n++] = {NUMBER2, 19, 7, COLOR_NORMAL, &shown.movement};
    it[n] = END;
}
