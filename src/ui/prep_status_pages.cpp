/*
 * Shows one commander's details as a box of six pages, one page at a time. PREP_StatusPageSet
 * fills an item list for the page and points prep_status_box at it; PREP_StatusMain then draws
 * that box, waits for a button and either goes back to filling, for another page or commander, or
 * closes. The page and step live in status_page_state, while the commander is the shared
 * selected_commander, so a change made here stays after the pages close. PREP_StatusReset has to
 * run before each new visit, because closing leaves the page number where it was.
 */
#include "ui/prep_status_pages.h"

#include <iterator>

#include "combat/item_table.h"
#include "core/data_prepare.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/hero_setup.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/prep_commanders.h"
#include "ui/prep_hiring.h"
#include "ui/preparation.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

StatusPageState status_page_state;

// Indexed by spell id; spell_page reads the first 33 entries. The closing digits are separate
// literals because a hex escape takes in every hex digit that follows it, so a 1 written straight
// after \xc7 would become part of that escape.
const char* const status_spell_texts[STATUS_SPELL_SLOTS] = {
    "\xc8\xad\xc0\xcc\xbe\xee",                          // "화이어"
    "\xc8\xad\xc0\xcc\xbe\xee\xba\xbc",                  // "화이어볼"
    "\xc7\xc1\xb8\xae\xc1\xee",                          // "프리즈"
    "\xba\xed\xb8\xae\xc0\xfa\xb5\xe5",                  // "블리저드"
    "\xbd\xe3\xb4\xf5",                                  // "썬더"
    "\xbd\xe3\xb4\xf5\xbd\xba\xc5\xe8",                  // "썬더스톰"
    "\xc0\xa9\xb5\xe5\xc4\xbf\xc5\xcd",                  // "윈드커터"
    "\xc5\xe4\xb3\xd7\xc0\xcc\xb5\xb5",                  // "토네이도"
    "\xbe\xee\xbd\xba\xc4\xf9\xc0\xcc\xc5\xa9",          // "어스퀘이크"
    "\xb8\xde\xc5\xd7\xbf\xc0",                          // "메테오"
    "\xc8\xa6\xb8\xae\xba\xea\xb7\xb9\xc0\xcc\xc1\xee",  // "홀리브레이즈"
    "\xc5\xcf\xbe\xf0\xb5\xa5\xb5\xe5",                  // "턴언데드"
    "HP\xb5\xe5\xb7\xb9\xc0\xce",                        // "HP드레인"
    "MP\xb5\xe5\xb7\xb9\xc0\xce",                        // "MP드레인"
    "\xba\xed\xb7\xa1\xbd\xba\xc6\xae",                  // "블래스트"
    "\xbd\xbd\xb8\xb3",                                  // "슬립"
    "\xc4\xdc\xc7\xbb\xc1\xee",                          // "콘퓨즈"
    "\xc1\xb8",                                          // "존"
    "\xb9\xc2\xc6\xae",                                  // "뮤트"
    "\xb5\xa5\xc5\xac\xb6\xf3\xc0\xce",                  // "데클라인"
    "\xc7\xc1\xb7\xce\xc5\xd8\xbc\xc7"
    "1",  // "프로텍션1"
    "\xc7\xc1\xb7\xce\xc5\xc3\xbc\xc7"
    "2",  // "프로택션2"
    "\xbe\xee\xc5\xc3"
    "1",  // "어택1"
    "\xbe\xee\xc5\xc3"
    "2",                                 // "어택2"
    "\xc4\xfc",                          // "퀵"
    "\xb7\xb9\xc1\xf6\xbd\xba\xc6\xae",  // "레지스트"
    "\xc8\xfa"
    "1",  // "힐1"
    "\xc8\xfa"
    "2",  // "힐2"
    "\xc8\xfa"
    "3",  // "힐3"
    "\xc6\xf7\xbd\xba\xc8\xfa"
    "1",  // "포스힐1"
    "\xc6\xf7\xbd\xba\xc8\xfa"
    "2",  // "포스힐2"
    "\xc6\xf7\xbd\xba\xc8\xfa"
    "3",                                 // "포스힐3"
    "\xc5\xda\xb7\xb9\xc6\xf7\xc6\xae",  // "텔레포트"
    "\xb7\xa3\xb4\xfd",                  // "랜덤"
};

namespace {

constexpr uint8_t COLOUR_SPELL = 1;
constexpr uint8_t COLOUR_LIGHT_BLUE = 5;
constexpr uint8_t COLOUR_LIGHT_YELLOW = 6;
constexpr uint8_t COLOUR_NORMAL = 7;
constexpr uint8_t COLOUR_OTHER_TROOP = 14;
constexpr int LAST_PAGE = STATUS_PAGE_COUNT - 1;
constexpr uint16_t ARROW_CELL = 36 | (24 << 8);
constexpr int TEXT_SPELLS = 1, TEXT_SKILLS = 4, TEXT_SUMMONS = 5, TEXT_TROOPS = 148;
constexpr int TEXT_ELEMENT_FIRST = 162, TEXT_RESISTANCE = 169, TEXT_TROOP_RESISTANCE = 170;
constexpr int TROOP_SLOTS = 22, SPELL_SLOTS_SHOWN = 33, SUMMON_SLOTS = 21, SKILL_SLOTS = 18;
constexpr int ELEMENTS = 7;
constexpr int LEADER_RESIST_CODE = 2, SOLDIER_RESIST_CODE = 22;
constexpr int FIRST_SUMMON_BIT = 2;
// The most items a page holds: the spell page's 33 slots, name, title and the end.
constexpr int PAGE_ITEM_COUNT = 40;

// One buffer serves pages 1 to 5 and is overwritten by each fill, so a page must be drawn before
// the next one is built.
WindowItem page_items[PAGE_ITEM_COUNT];
WindowItem setup_sheet_items[ENTRY_SHEET_ITEM_COUNT];
// Window items hold the address of a number, not a copy, so the values need storage that outlives
// the fill. Entries 0 to 6 are the leader's, 7 to 13 the soldiers'.
int32_t resist_values[2 * ELEMENTS];

// Adds items in order and ends the list after the last; items past the room are left out.
struct PageBuilder {
    int n = 0;
    bool shown = false;  // a slot has been shown
    // Writes the end marker after every item, so the list is properly ended at each moment. The
    // last of the 40 places is kept for that marker: with n at 39 the call does nothing.
    void put(uint8_t kind, int x, int y, uint8_t colour, const void* data) {
        if (n + 1 >= PAGE_ITEM_COUNT) return;
        page_items[n++] = {kind, static_cast<int8_t>(x), static_cast<int8_t>(y), colour, data};
        page_items[n] = {0, 0, 0, 0, nullptr};
    }
    // For entries of the commander's own list. Unlike put it sets shown, which PREP_StatusPageSet
    // uses to decide whether the page needs its line for an empty list.
    void slot(int x, int y, uint8_t colour, const char* text) {
        put(1, x, y, colour, text ? text : "");
        shown = true;
    }
};

// Ids 0 and 48 take the name held in hero_name instead of the table's. An id past the table or an
// entry without text gives an empty string, never null.
const char* page_name(const UnitRecord& u) {
    const uint16_t id = u.character_id;
    if (id == 0 || id == 48) return hero_name;
    const char* t = id < CHARACTER_NAME_COUNT ? character_names[id].text() : nullptr;
    return t ? t : "";
}

// Slot i of a list laid out in columns of eleven from row 3, two rows apart.
void column_cell(int i, const int* columns, int* x, int* y) {
    *x = columns[i / 11];
    *y = 3 + 2 * (i % 11);
}

// Clears merc_type_list before having it made for this unit, so that no types of the previous
// commander remain. A skipped entry leaves its cell blank, since the cell follows from the slot
// number: slot 13 is column 19, row 3 + 2 * 2 = 7.
void troop_page(PageBuilder& b, uint8_t unit) {
    const UnitRecord& u = unit_table[unit];
    for (int16_t& t : merc_type_list) t = MERC_TYPE_NONE;
    MERC_TypeListMake(unit);
    static constexpr int columns[] = {2, 19};
    for (int i = 0; i < TROOP_SLOTS; ++i) {
        const int16_t code = merc_type_list[i];
        if (code == MERC_TYPE_NONE || code < 0 || code >= TROOP_TYPE_NAME_COUNT) continue;
        // The low 13 bits of class_code are the class number; the bits above must be masked off
        // before the comparison.
        const uint8_t colour = MERC_TroopCheck(u.character_id, u.class_code & 0x1fff, code) == 1
                                   ? COLOUR_OTHER_TROOP
                                   : COLOUR_NORMAL;
        int x = 0, y = 0;
        column_cell(i, columns, &x, &y);
        b.slot(x, y, colour, troop_type_names[code].text());
    }
}

void spell_page(PageBuilder& b, const UnitRecord& u) {
    static constexpr int columns[] = {2, 15, 28};
    for (int id = 0; id < SPELL_SLOTS_SHOWN; ++id) {
        // Ids 0 to 31 are bits of the first word; id 32, the last one shown, is bit 0 of the
        // second word. The split also keeps the shift below the word's 32 bits.
        const bool known = id < 32 ? (u.spells[0] >> id) & 1u : u.spells[1] & 1u;
        if (!known) continue;
        int x = 0, y = 0;
        // The cell depends on the id, so each spell has a fixed place and unknown ones leave gaps.
        // Id 25 falls in the third column at row 3 + 2 * 3 = 9.
        column_cell(id, columns, &x, &y);
        b.slot(x, y, COLOUR_SPELL, status_spell_texts[id]);
    }
}

void summon_page(PageBuilder& b, const UnitRecord& u) {
    static constexpr int columns[] = {2, 20};
    for (int i = 0; i < SUMMON_SLOTS; ++i) {
        // Summons share the second spell word with spell 32 and start at bit 2, so slot 0 tests
        // bit 2 and slot 20 tests bit 22.
        if (!((u.spells[1] >> (FIRST_SUMMON_BIT + i)) & 1u)) continue;
        int x = 0, y = 0;
        column_cell(i, columns, &x, &y);
        b.slot(x, y, COLOUR_NORMAL, summon_spell_names[i]);
    }
}

void skill_page(PageBuilder& b, const UnitRecord& u) {
    static constexpr int columns[] = {2, 20};
    for (int i = 0; i < SKILL_SLOTS; ++i) {
        if (!((u.abilities >> i) & 1u)) continue;
        int x = 0, y = 0;
        column_cell(i, columns, &x, &y);
        b.slot(x, y, COLOUR_NORMAL, skill_names[i]);
    }
}

// The soldiers' column, heading included, appears only when the unit has soldiers. Rows run from 5
// to 17, one for each of the seven elements.
void resistance_page(PageBuilder& b, uint8_t unit) {
    const bool soldiers = unit_has_soldiers(unit_table[unit]);
    b.put(1, 5, 3, COLOUR_NORMAL, system_texts[TEXT_RESISTANCE]);
    if (soldiers) b.put(1, 14, 3, COLOUR_NORMAL, system_texts[TEXT_TROOP_RESISTANCE]);
    for (int e = 0; e < ELEMENTS; ++e) {
        const int y = 5 + 2 * e;
        b.put(1, 2, y, COLOUR_NORMAL, system_texts[TEXT_ELEMENT_FIRST + e]);
        // Codes run in step with the elements: element 3 reads code 5 for the leader and code 25
        // for the soldiers.
        resist_values[e] = static_cast<int32_t>(PARAM_Get(unit, LEADER_RESIST_CODE + e));
        b.put(5, 5, y, COLOUR_NORMAL, &resist_values[e]);
        if (!soldiers) continue;
        resist_values[ELEMENTS + e] =
            static_cast<int32_t>(PARAM_Get(unit, SOLDIER_RESIST_CODE + e));
        b.put(5, 18, y, COLOUR_NORMAL, &resist_values[ELEMENTS + e]);
    }
    // The rows are added with put, which does not set the flag; without this line the page would
    // also get the line meant for an empty list.
    b.shown = true;
}

struct PageTitle {
    int text;
    int x;
};
// Indexed by page number. Entry 0 is only a filler, because page 0 is a sheet with its own layout
// and returns before the titles are used.
constexpr PageTitle page_titles[STATUS_PAGE_COUNT] = {{0, 0},
                                                      {TEXT_TROOPS, 33},
                                                      {TEXT_SPELLS, 33},
                                                      {TEXT_SUMMONS, 33},
                                                      {TEXT_SKILLS, 31},
                                                      {TEXT_RESISTANCE, 29}};

// Another commander on the same page.
void step_commander(int direction) {
    // Keeps the page number, so the player can compare the same page across commanders. The drawn
    // box is taken back first, since the fill step leads to another draw.
    se_play(SOUND_MOVE);
    selected_commander = static_cast<uint8_t>(PREP_NextCommander(selected_commander, direction));
    WIN_RectRestore();
    status_page_state.step = STATUS_FILL;
}

}  // namespace

WindowBox prep_status_box = {1, 1, 1, 38, 26, page_items, 0, 0};

// Only chooses and fills the item list; drawing is left to the caller. A page out of range sets
// the stored page to 0 and leaves the box's items as they were, and a unit out of range is read as
// unit 0.
void PREP_StatusPageSet(int page, uint8_t unit, int setup) {
    if (page < 0 || page > LAST_PAGE) {
        status_page_state.page = 0;
        return;
    }
    if (unit >= UNIT_MAX) unit = 0;
    if (page == 0) {
        if (setup == 1) {
            ENTRY_SheetSet(setup_sheet_items);
            prep_status_box.items = setup_sheet_items;
        } else {
            PARAM_SheetSet(unit, status_page_sheet_items, 0);
            prep_status_box.items = status_page_sheet_items;
        }
        return;
    }
    const UnitRecord& u = unit_table[unit];
    PageBuilder b;
    // Ends the list at its start, so nothing of the page built before can show through.
    page_items[0] = {0, 0, 0, 0, nullptr};
    b.put(1, 2, 1, COLOUR_LIGHT_BLUE, page_name(u));
    b.put(1, page_titles[page].x, 1, COLOUR_LIGHT_YELLOW, system_texts[page_titles[page].text]);
    switch (page) {
    case 1: troop_page(b, unit); break;
    case 2: spell_page(b, u); break;
    case 3: summon_page(b, u); break;
    case 4: skill_page(b, u); break;
    default: resistance_page(b, unit); break;
    }
    // A page without any entry shows the first item name in the first cell instead of staying
    // blank.
    if (!b.shown) b.put(1, 2, 3, COLOUR_NORMAL, item_names[0]);
    prep_status_box.items = page_items;
}

void PREP_StatusReset() {
    status_page_state = {0, STATUS_FILL};
    PARAM_MarkReset();
}

int PREP_StatusMain() {
    StatusPageState& s = status_page_state;
    PARAM_ColorPulse();
    switch (s.step) {
    case STATUS_FILL:
        // The commander is read again at every fill, which is how step_commander's new choice
        // takes effect.
        PREP_StatusPageSet(s.page, selected_commander, 0);
        s.step = STATUS_DRAW;
        return 0;
    case STATUS_DRAW:
        WIN_Draw(&prep_status_box, 1);
        s.step = STATUS_WAIT;
        return 0;
    case STATUS_WAIT:
        MENU_ArrowPut(ARROW_CELL);
        PARAM_MarkPut(1, 2, 0);
        PARAM_MarkPut(20, 2, 1);
        PARAM_ColorPulse();
        // The buttons form one chain, so a frame handles at most one of them. Confirm walks
        // forward and closes after page 5; cancel walks back and closes from page 0.
        if (button_pressed(BUTTON_CONFIRM)) {
            se_play(SOUND_DECIDE);
            if (s.page >= LAST_PAGE) {
                s.step = STATUS_CLOSE;
            } else {
                WIN_RectRestore();
                ++s.page;
                s.step = STATUS_FILL;
            }
        } else if (button_pressed(BUTTON_R) || button_pressed(BUTTON_A)) {
            step_commander(PREP_STEP_NEXT);
        } else if (button_pressed(BUTTON_L)) {
            step_commander(PREP_STEP_PREVIOUS);
        } else if (button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_CANCEL);
            if (s.page == 0) {
                s.step = STATUS_CLOSE;
            } else {
                WIN_RectRestore();
                --s.page;
                s.step = STATUS_FILL;
            }
        }
        return 0;
    default:
        // Takes back the one box that is still drawn: page turns restore theirs themselves, but
        // the branches that choose STATUS_CLOSE do not.
        WIN_RectRestore();
        s.step = STATUS_FILL;
        return 1;
    }
}
