/*
 * Runs the class change screen as a step machine held in cchg_state and advanced by one CCHG_Main
 * call a frame. Building works out the candidates, the highlighted class, its growth stars and its
 * troops from selected_commander, page and cursor, and fills the item lists the boxes point at.
 * Drawing shows those boxes; input then asks for a rebuild, leaves or opens the confirmation. A
 * yes leads through the notice to the change itself and out of the screen, while a no goes back to
 * building.
 */
#include "ui/prep_class_change.h"

#include <algorithm>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/prep_commanders.h"
#include "ui/prep_hiring.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

CchgState cchg_state;

namespace {

constexpr uint8_t ITEM_HIDDEN = 3;
constexpr uint8_t COLOR_STARS = 0;
constexpr uint8_t COLOR_NAME = 5;
constexpr uint8_t COLOR_TITLE = 6;
constexpr uint8_t COLOR_NORMAL = 7;
constexpr uint8_t COLOR_OTHER = 14;
constexpr uint8_t CODES = 2;
constexpr uint8_t NUMBER2 = 4;
constexpr uint8_t NUMBER4 = 5;
constexpr int MESSAGE_ROW = 14;
constexpr int YESNO_LAYOUT_ASK = 5;
constexpr uint16_t NO_CLASS = 0xffff;

const char* const text_title =
    "\xc5\xac\xb7\xa1\xbd\xba \xc3\xbc\xc0\xce\xc1\xf6";     // "클래스 체인지"
const char* const text_growth = "\xbc\xba\xc0\xe5\xb5\xb5";  // "성장도"
const char* const text_lv = "\xa3\xcc\xa3\xd6";              // "ＬＶ"
const char* const text_soldiers = "\xc7\xf6\xc0\xe7\xc0\xc7 \xbf\xeb\xba\xb4";  // "현재의 용병"
const char* const text_times = "x";
const char* const text_prev = "<";
const char* const text_next = ">";
const char* const text_mv = "MV";
// Wider than the one-line message window allows, so it has a full-width window of its own.
const char* const text_repick =
    "\xbf\xeb\xba\xb4\xb0\xfa \xbe\xc6\xc0\xcc\xc5\xdb\xc0\xbb \xb4\xd9\xbd\xc3 "
    "\xbc\xb1\xc5\xc3\xc7\xd8 "
    "\xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0\xa3\xae";  // "용병과 아이템을 다시 선택해 주십시오．"
const char* const value_labels[6] = {"HP", "MP", "AT", "DF", "A+", "D+"};
// Attribute codes of the present values, in the label order.
constexpr int value_codes[6] = {1, 21, 13, 14, 19, 20};
// The class row's growth totals in the label order: HP, MP, attack, defence, command AT and DF.
constexpr int growth_columns[6] = {4, 5, 2, 3, 0, 1};

// Closes each item list below; a list refilled with fewer items needs it again right after its
// last one.
constexpr WindowItem END = {0, 0, 0, 0, nullptr};

// The numbers and star strings behind main_items. The items hold pointers into this object, so it
// has to outlive main_texts and cannot be a local there.
struct Shown {
    int32_t level, soldiers, movement;
    int32_t values[6];
    uint8_t stars[6][CCHG_STAR_LIMIT + 1];
};
Shown shown;

WindowItem title_items[2] = {{1, 1, 1, COLOR_TITLE, text_title}, END};
WindowItem main_items[32];
WindowItem troop_items[CCHG_TROOP_ROWS + 1];
WindowItem candidate_items[CCHG_PAGE_ROWS + 2 + 1];
WindowItem confirm_items[4];

WindowItem repick_items[2] = {{1, 1, 1, COLOR_NORMAL, text_repick}, END};

WindowBox title_box = {1, 3, 0, 16, 4, title_items, 0, 0};
WindowBox repick_box = {1, 0, MESSAGE_ROW, 40, 4, repick_items, 0, 0};

constexpr MenuCell candidate_cells[CCHG_PAGE_ROWS] = {{1, 1}, {1, 3}, {1, 5}, {1, 7}};
// build rewrites the row count for the current page, so the cursor moves over the filled rows
// only.
MenuLayout candidate_layout = {&cchg_candidates_box, 1, CCHG_PAGE_ROWS, candidate_cells};

bool confirm_pressed() { return button_pressed(BUTTON_CONFIRM); }
bool cancel_pressed() { return button_pressed(BUTTON_CANCEL); }

// Only the low 13 bits index the table, so 0x2005 and 0x0005 give the same name; a missing text
// becomes an empty one.
const char* class_name(uint16_t class_code) {
    const char* t = class_names[class_code & 0x1fff].text();
    return t ? t : "";
}
// The -1 of an unused troop slot fails the range test and gives an empty text, so callers need not
// check first.
const char* troop_name(int16_t troop) {
    const char* t =
        troop >= 0 && troop < TROOP_TYPE_NAME_COUNT ? troop_type_names[troop].text() : nullptr;
    return t ? t : "";
}

// A selected_commander outside the table falls back to record 0. commander_index applies the same
// rule, so record and index always name the same unit.
UnitRecord& commander() {
    return unit_table[selected_commander < UNIT_MAX ? selected_commander : 0];
}
uint8_t commander_index() { return selected_commander < UNIT_MAX ? selected_commander : 0; }

// Slot 0 is the present class and the choices follow from index 1 up to the first 0xffff. The
// count is therefore at least 1, and a unit with three choices gets 4.
void candidates_make() {
    CchgState& s = cchg_state;
    const uint8_t unit = commander_index();
    std::fill(std::begin(s.candidates), std::end(s.candidates), NO_CLASS);
    s.candidates[0] = static_cast<uint16_t>(commander().class_code & 0x1fff);
    int n = 1;
    for (; n < CCHG_CANDIDATES; ++n) {
        const uint16_t c = PARAM_ClassChoiceGet(unit, n);
        if (c == NO_CLASS) break;
        s.candidates[n] = static_cast<uint16_t>(c & 0x1fff);
    }
    s.candidate_count = static_cast<uint8_t>(n);
}

// Collects the first four different troops of the hero's list that the highlighted class can lead,
// so it depends on s.highlighted being set. The list is indexed by character id and read for
// heroes only; other units keep four empty slots.
void troops_make() {
    CchgState& s = cchg_state;
    const UnitRecord& u = commander();
    std::fill(std::begin(s.troops), std::end(s.troops), int16_t{-1});
    if (!unit_is_hero(u)) return;
    int n = 0;
    for (int i = 0; i < 32 && n < CCHG_TROOP_ROWS; ++i) {
        const int16_t t = hero_troop_lists[u.character_id][i];
        // A troop may stand in the list more than once; only the slots filled so far are searched,
        // which keeps the -1 fillers out of the comparison.
        if (std::find(s.troops, s.troops + n, t) != s.troops + n) continue;
        if (MERC_TroopCheck(u.character_id, s.highlighted, t) == TROOP_LEADABLE) s.troops[n++] = t;
    }
}

// out needs room for CCHG_STAR_LIMIT stars and the closing zero, the size of a row of shown.stars.
// A total of 31 writes five stars and then the zero.
void stars_set(uint8_t* out, int total) {
    const int n = cchg_star_count(total);
    std::fill(out, out + n, static_cast<uint8_t>('*'));
    out[n] = 0;
}

// Puts the commander's present values beside the growth of the highlighted class: the numbers come
// from the unit, the stars from the class row. Moving the cursor thus changes the class name,
// category and stars but not the numbers.
void main_texts() {
    CchgState& s = cchg_state;
    const UnitRecord& u = commander();
    const uint8_t unit = commander_index();
    const ClassRecord& row = class_row(s.highlighted);
    // The present class is the first row of the first page; only there is the class name drawn in
    // the normal colour.
    const bool present = s.page == 0 && s.cursor == 0;
    shown.level = u.level;
    shown.soldiers = u.soldier_count;
    shown.movement = static_cast<int32_t>(PARAM_Get(unit, 15));
    int n = 0;
    WindowItem* it = main_items;
    it[n++] = {1, 26, 1, COLOR_NORMAL, text_growth};
    it[n++] = {1, 3, 3, COLOR_NAME, PARAM_NameGet(u.character_id)};
    it[n++] = {1, 3, 5, uint8_t(present ? COLOR_NORMAL : COLOR_OTHER), class_name(s.highlighted)};
    it[n++] = {1, 6, 8, COLOR_NORMAL, text_lv};
    it[n++] = {NUMBER2, 11, 8, COLOR_NORMAL, &shown.level};
    it[n++] = {1, 6, 10, COLOR_NORMAL,
               s.category < CATEGORY_NAME_COUNT ? category_names[s.category] : ""};
    // With no soldiers the three items of this group stay in the list as hidden ones, so the
    // number of items does not vary.
    const uint8_t soldiers = u.soldier_count ? 1 : ITEM_HIDDEN;
    it[n++] = {soldiers, 1, 13, COLOR_NORMAL, text_soldiers};
    it[n++] = {soldiers, 16, 14, COLOR_NORMAL, text_times};
    it[n++] = {uint8_t(u.soldier_count ? NUMBER2 : ITEM_HIDDEN), 17, 13, COLOR_NORMAL,
               &shown.soldiers};
    // Labels, value codes and growth columns run in parallel. For i = 2 the label is AT, the value
    // comes from code 13, the stars from growth column 2, and the line is at y 7.
    for (int i = 0; i < 6; ++i) {
        const int8_t y = static_cast<int8_t>(3 + 2 * i);
        shown.values[i] = static_cast<int32_t>(PARAM_Get(unit, value_codes[i]));
        stars_set(shown.stars[i], row.growth[growth_columns[i]]);
        it[n++] = {1, 20, y, COLOR_NORMAL, value_labels[i]};
        it[n++] = {NUMBER2, 23, y, COLOR_NORMAL, &shown.values[i]};
        it[n++] = {CODES, 26, y, COLOR_STARS, shown.stars[i]};
    }
    it[n++] = {1, 20, 15, COLOR_NORMAL, text_mv};
    it[n++] = {NUMBER2, 26, 15, COLOR_NORMAL, &shown.movement};
    it[n] = END;
}

// The order matters: the candidates settle the page, the page settles the rows, the rows limit the
// cursor, and only then is the highlighted class known, which main_texts and troops_make both
// read.
void build() {
    CchgState& s = cchg_state;
    s.changed = 0;
    candidates_make();
    // The page outlives a visit and a switch of commander, so a second page is dropped when the
    // new list fits on one.
    if (s.candidate_count <= CCHG_PAGE_ROWS) s.page = 0;
    const int first = s.page * CCHG_PAGE_ROWS;
    // With 6 candidates on page 1, first is 4 and rows is 2; a cursor left at 3 is pulled back to
    // 1, and candidate 5 is highlighted.
    const int rows = std::clamp(s.candidate_count - first, 1, CCHG_PAGE_ROWS);
    for (int r = 0; r < CCHG_PAGE_ROWS; ++r) {
        const bool on = r < rows;
        const uint8_t colour = (s.page == 0 && r == 0) ? COLOR_NORMAL : COLOR_OTHER;
        candidate_items[r] = {uint8_t(on ? 1 : ITEM_HIDDEN), 3, int8_t(1 + 2 * r), colour,
                              on ? class_name(s.candidates[first + r]) : ""};
    }
    const bool paged = s.candidate_count > CCHG_PAGE_ROWS;
    // Both arrows use the same cell, and at most one is visible: back on page 1, forward on page
    // 0.
    candidate_items[CCHG_PAGE_ROWS] = {uint8_t(paged && s.page == 1 ? 1 : ITEM_HIDDEN), 19, 1,
                                       COLOR_NORMAL, text_prev};
    candidate_items[CCHG_PAGE_ROWS + 1] = {uint8_t(paged && s.page == 0 ? 1 : ITEM_HIDDEN), 19, 1,
                                           COLOR_NORMAL, text_next};
    candidate_items[CCHG_PAGE_ROWS + 2] = END;
    candidate_layout.rows = static_cast<int8_t>(rows);
    if (s.cursor >= rows) s.cursor = static_cast<uint8_t>(rows - 1);
    s.highlighted = s.candidates[first + s.cursor];
    s.category = class_row(s.highlighted).category;
    main_texts();
    troops_make();
    for (int r = 0; r < CCHG_TROOP_ROWS; ++r)
        troop_items[r] = {uint8_t(s.troops[r] >= 0 ? 1 : ITEM_HIDDEN), 1, int8_t(1 + 2 * r),
                          COLOR_TITLE, troop_name(s.troops[r])};
    troop_items[CCHG_TROOP_ROWS] = END;
    s.step = CCHG_DRAW;
}

// The soldier is drawn only while the unit has soldiers, matching the hidden soldier texts in
// main_texts.
void sprites() {
    const uint8_t unit = commander_index();
    PREP_UnitSpriteDraw(unit, 0, 3, 9, 1);
    if (commander().soldier_count) PREP_UnitSpriteDraw(unit, 1, 13, 13, 1);
}

void draw() {
    WIN_LayerClear();
    WIN_Draw(&cchg_main_box, 1);
    WIN_Draw(&cchg_troops_box, 1);
    WIN_Draw(&cchg_candidates_box, 1);
    WIN_Draw(&title_box, 1);
    MENU_CursorSet(&candidate_layout);
    cchg_state.step = CCHG_INPUT;
}

void hand() {
    MENU_HandPutCell(cchg_candidates_box, candidate_cells[cchg_state.cursor % CCHG_PAGE_ROWS]);
}

// Input; true when the screen is to be rebuilt in the same frame.
bool input() {
    CchgState& s = cchg_state;
    sprites();
    // The tests run in a fixed order and the first that applies ends the call, so a cursor move
    // wins over a confirm in the same frame.
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
        s.cursor = static_cast<uint8_t>(MENU_CursorMove(&candidate_layout, s.cursor));
        s.step = CCHG_BUILD;
        return true;
    }
    if (confirm_pressed()) {
        // The present class is no change, so confirming it opens nothing.
        if (s.page == 0 && s.cursor == 0) return false;
        se_play(SOUND_DECIDE, 0);
        // Kept apart from highlighted, which build recomputes; apply uses this copy.
        s.chosen = s.highlighted;
        confirm_items[0] = {1, 2, 1, COLOR_TITLE, class_name(s.chosen)};
        confirm_items[1] = {1, 2, 3, COLOR_NORMAL, merc_text_class_change};
        confirm_items[2] = {1, 2, 5, COLOR_NORMAL, system_texts[43]};
        confirm_items[3] = END;
        YESNO_Reset();
        s.step = CCHG_CONFIRM_OPEN;
        return false;
    }
    const bool paged = s.candidate_count > CCHG_PAGE_ROWS;
    if (paged &&
        (((pad_pressed & PAD_LEFT) && s.page == 1) || ((pad_pressed & PAD_RIGHT) && s.page == 0))) {
        se_play(SOUND_MOVE, 0);
        s.page ^= 1;
        s.step = CCHG_BUILD;
        return true;
    }
    if (cancel_pressed()) {
        se_play(SOUND_CANCEL, 0);
        s.step = CCHG_LEAVE;
        return false;
    }
    const bool next = button_pressed(BUTTON_R) || button_pressed(BUTTON_A);
    if (next || button_pressed(BUTTON_L)) {
        se_play(SOUND_MOVE, 0);
        // Page and cursor are carried over to the other commander, and build then fits them to its
        // candidates.
        const uint16_t u = PREP_NextCommander(commander_index(), next ? 2 : 1);
        if (u < UNIT_MAX) selected_commander = static_cast<uint8_t>(u);
        s.step = CCHG_BUILD;
        return true;
    }
    hand();
    return false;
}

// The notice before the change: opens, waits for confirm or cancel, closes; 1 once closed.
int repick_notice() {
    CchgState& s = cchg_state;
    switch (s.notice_step) {
    case 0:
        if (WIN_Open(&repick_box, window_anim_default)) s.notice_step = 1;
        return 0;
    case 1:
        if (button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_MOVE, 0);
            s.notice_step = 2;
        }
        return 0;
    default:
        if (!WIN_Close(&repick_box, window_anim_default)) return 0;
        s.notice_step = 0;
        return 1;
    }
}

// Pays back the soldiers, writes the new class and rebuilds what depends on it. The refund comes
// first because it needs the old troop class and soldier count: 4 soldiers at a hire cost of 50
// add 200 to money.
void apply() {
    CchgState& s = cchg_state;
    UnitRecord& u = commander();
    const uint8_t unit = commander_index();
    // Without a troop class there is no row to read, so the price is 0.
    const int price = u.troop_class == NO_TROOP ? 0 : troop_row(u.troop_class).hire_cost;
    money += static_cast<uint32_t>(price * u.soldier_count);
    u.soldier_count = 0;
    // A hero's class is held in both hero_table and the unit record, and the two must stay equal.
    if (unit_is_hero(u)) hero_table[u.character_id].class_code = s.chosen;
    u.class_code = s.chosen;
    u.category = class_row(s.chosen).category;
    // Each match overwrites the one before, so the highest leadable code remains; with no match
    // the old troop class stays.
    for (int code = 0; code < 256; ++code)
        if (MERC_TroopCheck(u.character_id, s.chosen, code) == TROOP_LEADABLE)
            u.troop_class = static_cast<uint16_t>(code);
    // Read after class_code is written, so that the lookup runs on the new class.
    u.movement = static_cast<uint8_t>(PARAM_Get(unit, 31));
    UNIT_ClassChangeSet(unit);
    UNIT_ClassParamSet();
    ITEM_UnequipInvalid(unit);
    s.cursor = 0;
    s.page = 0;
    // Tells CCHG_CONFIRM_CLOSE to leave the screen instead of building it again; build clears it.
    s.changed = 1;
}

}  // namespace

WindowBox cchg_main_box = {1, 2, 1, 37, 24, main_items, 0, 0};
WindowBox cchg_troops_box = {1, 21, 17, 18, 10, troop_items, 0, 0};
WindowBox cchg_candidates_box = {1, 0, 17, 21, 10, candidate_items, 0, 0};
WindowBox cchg_confirm_box = {1, 6, 11, 27, 8, confirm_items, 0, 0};

// Whole division drops the remainder: 5 gives 0, 6 gives 1, and 60 gives 9 through the upper
// limit. The lower limit turns a negative total into 0, so stars_set never gets a negative length.
int cchg_star_count(int total) { return std::clamp(total / 6, 0, CCHG_STAR_LIMIT); }

// Leaves the page alone; the first build fits it to the candidates.
void CCHG_Init() {
    CchgState& s = cchg_state;
    s.step = CCHG_BUILD;
    s.cursor = 0;
    s.notice_step = 0;
    s.highlighted = static_cast<uint16_t>(commander().class_code & 0x1fff);
    s.category = class_row(s.highlighted).category;
}

int CCHG_Main() {
    CchgState& s = cchg_state;
    // Steps that end without waiting continue here in the same frame, such as a cancel going on to
    // CCHG_LEAVE or a closed confirmation going back to CCHG_BUILD. The limit keeps one call from
    // looping endlessly.
    for (int guard = 0; guard < 4; ++guard) {
        switch (s.step) {
        case CCHG_BUILD: build(); [[fallthrough]];
        case CCHG_DRAW: draw(); [[fallthrough]];
        case CCHG_INPUT:
            if (input()) {
                // The rebuild shows the screen again in this frame; its input waits for the next.
                build();
                draw();
                sprites();
                hand();
                return 0;
            }
            if (s.step == CCHG_LEAVE) continue;
            return 0;
        case CCHG_LEAVE:
            WIN_LayerClear();
            s.step = CCHG_BUILD;
            return 1;
        case CCHG_CONFIRM_OPEN:
            if (WIN_Open(&cchg_confirm_box, window_anim_default)) s.step = CCHG_CONFIRM_ASK;
            return 0;
        case CCHG_CONFIRM_ASK: {
            // The yes/no window plays 512 for yes and 258 for no.
            uint8_t answer = 0;
            if (!YESNO_WinYesSound(YESNO_LAYOUT_ASK, 512, &answer)) return 0;
            // Any answer other than 1 skips apply, so changed stays 0 and the closed window leads
            // back to the list.
            s.step = answer == 1 ? CCHG_APPLY : CCHG_CONFIRM_CLOSE;
            return 0;
        }
        case CCHG_APPLY:
            if (!repick_notice()) return 0;
            apply();
            s.step = CCHG_CONFIRM_CLOSE;
            return 0;
        case CCHG_CONFIRM_CLOSE:
            if (!WIN_Close(&cchg_confirm_box, window_anim_default)) return 0;
            if (s.changed) {
                s.step = CCHG_CHANGED;
                return 0;
            }
            s.step = CCHG_BUILD;
            continue;
        case CCHG_CHANGED:
            // Set only after a change was applied, never on a plain cancel; the next call then
            // leaves and returns 1.
            equip_after_class_change = 1;
            s.step = CCHG_LEAVE;
            return 0;
        default: s.step = CCHG_BUILD; return 0;
        }
    }
    return 0;
}
