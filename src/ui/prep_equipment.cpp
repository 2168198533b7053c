/*
 * Runs the equipment screen as a step machine: PREP_EquipMain is called once a frame and
 * equip_state carries the step, cursors and lists between frames. The commander choice leads to a
 * small mode menu and then to an item list, which is built, filled, drawn and read, and which
 * hands back to the choice when it ends. The chosen unit travels in selected_commander. While
 * equip_after_class_change is 1, both menus pass by themselves and the equip list opens for that
 * commander. Ownership lives in item_store and must agree with the equipment slots of the unit and
 * hero records.
 */
#include "ui/prep_equipment.h"

#include <span>

#include "combat/item_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/item_use.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/result_reports.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

// Zeroed at program start, which reads as step EQUIP_LIST_BUILD with slot 0, so PREP_EquipReset
// has to run before the first PREP_EquipMain for the screen to begin at the commander choice.
EquipState equip_state;

namespace {

constexpr uint16_t SOUND_EQUIP = 516;
constexpr uint16_t SOUND_UNEQUIP = 517;
constexpr uint8_t COLOUR_LIGHT_BLUE = 5;
constexpr uint8_t COLOUR_WORN_HERE = 6;
constexpr uint8_t COLOUR_NORMAL = 7;
constexpr uint8_t COLOUR_GREY = 12;
constexpr int MESSAGE_ROW = 14;
constexpr int ITEM_ACTION_USE = 1;
constexpr int FACE_X = 32, FACE_Y = 32;
constexpr int LIST_ROWS = 8;
// Goes with item 255 in ITEM_UnitStatTotal to ask for the totals without a candidate item.
constexpr uint8_t NO_SLOT = 255;

constexpr char TEXT_TITLE[] =
    "\xc0\xe5\xba\xf1 \xc1\xf6\xc8\xd6\xb0\xfc \xbc\xb1\xc5\xc3";  // "장비 지휘관 선택"
constexpr char TEXT_EQUIP[] = "\xc0\xe5\xba\xf1";                  // "장비"
constexpr char TEXT_USE[] = "\xbb\xe7\xbf\xeb";                    // "사용"
constexpr char TEXT_BACK[] = "\xb5\xb9\xbe\xc6\xb0\xa1\xb4\xd9\xa3\xae";  // "돌아가다．"
constexpr char TEXT_NO_SLOT[] = "\xa3\xad\xa3\xad";                       // "－－"
constexpr const char* SLOT_NAMES[EQUIP_SLOTS] = {
    "\xb9\xab\xb1\xe2",  // "무기"
    "\xb0\xa9\xbf\xca",  // "갑옷"
    "\xb9\xe6\xc6\xd0",  // "방패"
    "\xc5\xf5\xb1\xb8",  // "투구"
    "\xb1\xe2\xc5\xb8",  // "기타"
};

const WindowItem title_items[] = {{1, 1, 1, COLOUR_NORMAL, TEXT_TITLE}, {0, 0, 0, 0, nullptr}};
WindowBox title_box = {1, 1, 0, 22, 4, title_items, 0, 0};
// One row per slot and a terminator whose data is null; every item array here ends that way.
WindowItem worn_items[EQUIP_SLOTS + 1];
WindowBox worn_box = {1, 22, 14, 18, 12, worn_items, 0, 0};
const WindowItem mode_items[] = {{1, 3, 1, COLOUR_NORMAL, TEXT_EQUIP},
                                 {1, 3, 3, COLOUR_NORMAL, TEXT_USE},
                                 {0, 0, 0, 0, nullptr}};
WindowBox mode_box = {1, 4, 4, 9, 6, mode_items, 0, 0};
constexpr MenuCell mode_cells[2] = {{1, 1}, {1, 3}};
const MenuLayout mode_layout = {&mode_box, 1, 2, mode_cells};
WindowItem legend_items[5];
WindowBox legend_box = {1, 1, 14, 14, 13, legend_items, 0, 0};
// Sized for the fullest page: the commander's name, both page marks, eight rows and the terminator
// make 12.
WindowItem list_items[LIST_ROWS + 4];
WindowItem value_items[12];
constexpr MenuCell list_cells[LIST_ROWS] = {{1, 9},  {1, 11}, {1, 13}, {1, 15},
                                            {1, 17}, {1, 19}, {1, 21}, {1, 23}};
// The row count of 1 is a start value; list_fill sets it to the rows of the open page before the
// cursor is moved.
MenuLayout list_layout = {&equip_list_box, 1, 1, list_cells};
constexpr MenuCell choose_cells[PREP_LIST_PAGE_ROWS] = {{1, 1}, {1, 3},  {1, 5},  {1, 7},
                                                        {1, 9}, {1, 11}, {1, 13}, {1, 15}};
// choose_list_draw sets the row count here in the same way.
MenuLayout choose_layout = {&prep_commander_window.box, 1, 1, choose_cells};
// Attack and defence now (0, 1) and with the candidate (2, 3).
int32_t shown_values[4];

constexpr char TEXT_AT[] = "AT";
constexpr char TEXT_DF[] = "DF";
constexpr char TEXT_TO[] = ">";
constexpr char TEXT_ALT[] = "ALT";
constexpr char TEXT_CTRL[] = "CTRL";
constexpr char TEXT_PAGE_BACK[] = "<";
constexpr char TEXT_PAGE_ON[] = ">";

// Falls back to unit 0 when selected_commander is out of range, so the result can index unit_table
// directly.
uint8_t commander() { return selected_commander < UNIT_MAX ? selected_commander : 0; }

// The store entry of the item a list position shows; ITEM_STORE_SIZE for the "none" row.
int entry_at(int position) {
    EquipState& s = equip_state;
    // Position 0 and positions past the list give the same answer, one past the last store index,
    // so callers test one value before they touch item_store.
    if (position <= 0 || position >= s.count) return ITEM_STORE_SIZE;
    return s.list[position];
}

// Position in the whole list, not on the page: page 2, row 3 is position 2 * 8 + 3 = 19.
int highlighted_position() { return equip_state.page * LIST_ROWS + equip_state.row; }

// The store entry of the item the commander wears in the slot; -1 when none is held for it.
int worn_entry(uint8_t unit, int slot) {
    const UnitRecord& u = unit_table[unit];
    const uint8_t item = u.equipment[slot];
    // Both 0 and ITEM_STORE_EMPTY stand for an empty slot.
    if (item == 0 || item == ITEM_STORE_EMPTY) return -1;
    // The item id alone is not enough, since several entries may hold the same item; the owner
    // picks out this commander's one.
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        if (item_store[i].item_id == item && item_store[i].owner == u.character_id) return i;
    return -1;
}

// Writes the slot only. The owner in item_store is the caller's job, and worn_entry has to be
// asked before this call because it reads the old item from the slot.
void slot_set(uint8_t unit, int slot, uint8_t item) {
    UnitRecord& u = unit_table[unit];
    u.equipment[slot] = item;
    // A hero's equipment is kept twice, so both copies change together.
    if (unit_is_hero(u)) hero_table[u.character_id].equipment[slot] = item;
}

// ---- Commander choice ----

int choose_pages() { return prep_page_count(equip_state.commander_count); }

// Page 1, row 2 is entry 10. An entry past the list gives unit 0.
uint8_t highlighted_commander() {
    EquipState& s = equip_state;
    const int e = prep_list_page * PREP_LIST_PAGE_ROWS + s.commander_row;
    return e < s.commander_count ? s.commanders[e] : 0;
}

void choose_build() {
    EquipState& s = equip_state;
    s.commander_count = static_cast<uint8_t>(prep_commander_list(s.commanders));
    // After a class change the cursor is put on the commander who changed: position 10 opens page
    // 1 at row 2.
    if (equip_after_class_change == 1) {
        const int p = prep_commander_position(selected_commander);
        prep_list_page = static_cast<uint8_t>(p / PREP_LIST_PAGE_ROWS);
        s.commander_row = static_cast<uint8_t>(p % PREP_LIST_PAGE_ROWS);
    }
    // Clears the layer, so the list and worn windows must be drawn again after every call; both
    // callers do that.
    WIN_LayerClear();
    WIN_Draw(&title_box, 1);
}

void choose_list_draw() {
    EquipState& s = equip_state;
    // The list was just rebuilt and may be shorter than when the page was last chosen, so the page
    // is pulled back to the last one.
    if (prep_list_page >= choose_pages()) prep_list_page = static_cast<uint8_t>(choose_pages() - 1);
    uint8_t colours[PREP_LIST_MAX];
    for (uint8_t& c : colours) c = COLOUR_LIGHT_BLUE;
    const int rows =
        prep_commander_page_fill(s.commanders, colours, s.commander_count, prep_list_page);
    // At least one row, so that the clamp below cannot give row -1 for an empty list.
    choose_layout.rows = static_cast<int8_t>(rows > 0 ? rows : 1);
    // With 10 commanders page 1 has two rows, and a cursor left at row 5 moves to row 1. worn_draw
    // reads this row and therefore has to follow this function.
    if (s.commander_row >= choose_layout.rows)
        s.commander_row = static_cast<uint8_t>(choose_layout.rows - 1);
    WIN_Draw(&prep_commander_window.box, 1);
}

// Shows the equipment of the highlighted commander, not of selected_commander, which changes only
// on confirm. Item 0 and ids outside the name table leave the row blank.
void worn_draw() {
    const UnitRecord& u = unit_table[highlighted_commander()];
    for (int j = 0; j < EQUIP_SLOTS; ++j) {
        const uint8_t item = u.equipment[j];
        worn_items[j] = {1, 1, static_cast<int8_t>(1 + 2 * j), COLOUR_WORN_HERE,
                         item != 0 && item < ITEM_COUNT ? item_names[item] : ""};
    }
    worn_items[EQUIP_SLOTS] = {0, 0, 0, 0, nullptr};
    WIN_Draw(&worn_box, 1);
}

// One restore for each window of the choice: title, list and worn equipment. Cursor moves restore
// the worn window before drawing it again, so the number stays three.
void choose_restore() {
    for (int i = 0; i < 3; ++i) WIN_RectRestore();
}

// The commander choice's input; 1 when the player leaves the screen.
int choose_input() {
    EquipState& s = equip_state;
    // The commander is already known after a class change, so no button is read and the flag stays
    // set for the steps that follow.
    if (equip_after_class_change == 1) {
        s.step = EQUIP_MODE_OPEN;
        return 0;
    }
    if (button_pressed(BUTTON_CONFIRM) && s.commander_count > 0) {
        se_play(SOUND_DECIDE);
        selected_commander = highlighted_commander();
        s.step = EQUIP_MODE_OPEN;
        return 0;
    }
    if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL);
        choose_restore();
        // Leaves the step ready for the next visit, which then draws the windows anew.
        s.step = EQUIP_CHOOSE_BUILD;
        return 1;
    }
    const bool back = button_pressed(BUTTON_L) || (pad_pressed & PAD_LEFT);
    const bool on = button_pressed(BUTTON_R) || (pad_pressed & PAD_RIGHT);
    if ((back && prep_list_page > 0) || (on && prep_list_page + 1 < choose_pages())) {
        se_play(SOUND_MOVE);
        prep_list_page = static_cast<uint8_t>(back ? prep_list_page - 1 : prep_list_page + 1);
        // A page change redraws all three windows here and stays in the input step.
        choose_build();
        choose_list_draw();
        worn_draw();
        return 0;
    }
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
        s.commander_row = static_cast<uint8_t>(MENU_CursorMove(&choose_layout, s.commander_row));
        // Only the worn window depends on the row, so it alone is taken back and redrawn.
        WIN_RectRestore();
        worn_draw();
        return 0;
    }
    prep_commander_hand(s.commander_row);
    return 0;
}

void mode_input() {
    EquipState& s = equip_state;
    if (equip_after_class_change == 1) {
        s.mode = EQUIP_MODE_EQUIP;
        // The flag is cleared here, at the last step that needs it; clearing it earlier would stop
        // the run through the choice and the mode menu. No window is restored because
        // EQUIP_MODE_OPEN drew none in this case.
        equip_after_class_change = 0;
        s.step = EQUIP_LIST_BUILD;
        return;
    }
    if (button_pressed(BUTTON_CONFIRM)) {
        se_play(SOUND_DECIDE);
        // Cursor row 0 equips, row 1 uses.
        s.mode = s.mode_cursor ? EQUIP_MODE_USE : EQUIP_MODE_EQUIP;
        WIN_RectRestore();
        s.step = EQUIP_LIST_BUILD;
        return;
    }
    if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL);
        WIN_RectRestore();
        s.step = EQUIP_CHOOSE_BUILD;
        return;
    }
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved)
        s.mode_cursor = static_cast<uint8_t>(MENU_CursorMove(&mode_layout, s.mode_cursor));
    MENU_HandPutCell(mode_box, mode_cells[s.mode_cursor & 1]);
}

// ---- Item lists ----

void list_build() {
    EquipState& s = equip_state;
    const uint8_t unit = commander();
    // In equip mode the slot number serves as the item category, so the order of SLOT_NAMES has to
    // match the category numbers.
    const int mode = s.mode == EQUIP_MODE_EQUIP ? s.slot : int{ITEM_CAT_USABLE};
    s.list[0] = 0;
    // Items are written from position 1 because position 0 is the "none" row, which count
    // includes: 12 items give count 13 and (13 + 7) / 8 = 2 pages.
    s.count = static_cast<uint16_t>(ITEM_ListMake(mode, unit, s.list + 1) + 1);
    s.page = 0;
    s.row = 0;
    s.pages = static_cast<uint8_t>((s.count + LIST_ROWS - 1) / LIST_ROWS);
    if (s.mode == EQUIP_MODE_EQUIP) {
        const int worn = worn_entry(unit, s.slot);
        // Puts the cursor on the worn item if it stands on the first page; otherwise it stays on
        // the "none" row. A worn value of -1 matches nothing, as list holds unsigned bytes.
        for (int p = 1; p < s.count && p < LIST_ROWS; ++p)
            if (s.list[p] == worn) s.row = static_cast<uint8_t>(p);
    }
}

uint8_t row_colour(int position) {
    EquipState& s = equip_state;
    const UnitRecord& u = unit_table[commander()];
    const int e = entry_at(position);
    if (e == ITEM_STORE_SIZE) {
        // The "none" row takes the worn colour when the slot is empty, so equip mode marks the
        // present state in either case.
        const bool empty = u.equipment[s.slot] == 0 || u.equipment[s.slot] == ITEM_STORE_EMPTY;
        return s.mode == EQUIP_MODE_EQUIP && empty ? COLOUR_WORN_HERE : COLOUR_NORMAL;
    }
    const ItemStoreEntry& entry = item_store[e];
    // The order of the tests matters: the commander's own item keeps the worn colour even where
    // the use check below would grey it.
    if (entry.owner == u.character_id) return COLOUR_WORN_HERE;
    if (entry.owner != ITEM_NO_OWNER) return COLOUR_GREY;
    if (s.mode == EQUIP_MODE_USE && !ITEM_UseCheck(commander(), entry.item_id)) return COLOUR_GREY;
    return COLOUR_NORMAL;
}

void list_fill() {
    EquipState& s = equip_state;
    const uint8_t unit = commander();
    // With count 13, page 1 has 13 - 8 = 5 rows.
    int rows = s.count - s.page * LIST_ROWS;
    if (rows > LIST_ROWS) rows = LIST_ROWS;
    if (rows < 1) rows = 1;
    list_layout.rows = static_cast<int8_t>(rows);
    if (s.row >= rows) s.row = static_cast<uint8_t>(rows - 1);

    shown_values[0] = ITEM_UnitStatTotal(unit, 255, NO_SLOT, 0);
    shown_values[1] = ITEM_UnitStatTotal(unit, 255, NO_SLOT, 1);
    // The candidate values start equal to the present ones, which is what use mode shows on both
    // sides of the mark.
    shown_values[2] = shown_values[0];
    shown_values[3] = shown_values[1];
    const int e = entry_at(highlighted_position());
    if (s.mode == EQUIP_MODE_EQUIP) {
        // The "none" row becomes item 0 in the open slot, so the preview shows the totals with
        // that slot emptied.
        const uint8_t item = e == ITEM_STORE_SIZE ? 0 : item_store[e].item_id;
        const uint8_t slot = item == 0 ? s.slot : ITEM_Category(item);
        shown_values[2] = ITEM_UnitStatTotal(unit, item, slot, 0);
        shown_values[3] = ITEM_UnitStatTotal(unit, item, slot, 1);
    }
    int n = 0;
    // Appends one item and advances the index it is given. Kind 1 takes text as data, kind 4 the
    // address of a value in shown_values, which must stay in place while the window uses it.
    auto put = [&](WindowItem* items, int& k, uint8_t kind, int x, int y, uint8_t colour,
                   const void* data) {
        items[k++] = {kind, static_cast<int8_t>(x), static_cast<int8_t>(y), colour, data};
    };
    put(value_items, n, 1, 3, 1, COLOUR_WORN_HERE,
        s.mode == EQUIP_MODE_EQUIP ? SLOT_NAMES[s.slot % EQUIP_SLOTS] : TEXT_NO_SLOT);
    put(value_items, n, 1, 9, 1, COLOUR_NORMAL, TEXT_AT);
    put(value_items, n, 4, 12, 1, COLOUR_NORMAL, &shown_values[0]);
    put(value_items, n, 1, 15, 1, COLOUR_NORMAL, TEXT_TO);
    put(value_items, n, 4, 17, 1, COLOUR_NORMAL, &shown_values[2]);
    put(value_items, n, 1, 9, 2, COLOUR_NORMAL, TEXT_DF);
    put(value_items, n, 4, 12, 2, COLOUR_NORMAL, &shown_values[1]);
    put(value_items, n, 1, 15, 2, COLOUR_NORMAL, TEXT_TO);
    put(value_items, n, 4, 17, 2, COLOUR_NORMAL, &shown_values[3]);
    value_items[n] = {0, 0, 0, 0, nullptr};

    // The index starts again for each array, after the terminator of the one before has been
    // written.
    n = 0;
    put(legend_items, n, 1, 1, 1, COLOUR_NORMAL, TEXT_ALT);
    put(legend_items, n, 1, 1, 3, COLOUR_NORMAL,
        s.mode == EQUIP_MODE_EQUIP ? TEXT_EQUIP : TEXT_USE);
    put(legend_items, n, 1, 1, 5, COLOUR_NORMAL, TEXT_CTRL);
    put(legend_items, n, 1, 1, 7, COLOUR_NORMAL, TEXT_BACK);
    legend_items[n] = {0, 0, 0, 0, nullptr};

    n = 0;
    put(list_items, n, 1, 3, 1, COLOUR_LIGHT_BLUE, PARAM_NameGet(unit_table[unit].character_id));
    // The page marks are present only where a page exists, so the rows begin at a varying index,
    // and the terminator goes wherever the index ends.
    if (s.page > 0) put(list_items, n, 1, 21, 8, COLOUR_NORMAL, TEXT_PAGE_BACK);
    if (s.page + 1 < s.pages) put(list_items, n, 1, 22, 8, COLOUR_NORMAL, TEXT_PAGE_ON);
    for (int r = 0; r < rows; ++r) {
        const int position = s.page * LIST_ROWS + r;
        const int entry = entry_at(position);
        const uint8_t item = entry == ITEM_STORE_SIZE ? 0 : item_store[entry].item_id;
        put(list_items, n, 1, 3, 9 + 2 * r, row_colour(position),
            item < ITEM_COUNT ? item_names[item] : "");
    }
    list_items[n] = {0, 0, 0, 0, nullptr};
}

// The value window (15, 5) lies inside the list window (15, 1), so it has to be drawn after it.
void list_draw() {
    WIN_LayerClear();
    WIN_Draw(&legend_box, 1);
    WIN_Draw(&equip_list_box, 1);
    WIN_Draw(&equip_value_box, 1);
}

// Walks the slots in order after a choice; from slot 4 it returns to slot 0 and ends the list, so
// the next commander starts with the first slot.
void next_slot() {
    EquipState& s = equip_state;
    s.page = 0;
    s.row = 0;
    if (s.slot + 1 < EQUIP_SLOTS) {
        ++s.slot;
        s.step = EQUIP_LIST_BUILD;
    } else {
        s.slot = 0;
        s.step = EQUIP_LIST_END;
    }
}

void confirm_none() {
    EquipState& s = equip_state;
    if (s.mode == EQUIP_MODE_USE) {
        se_play(SOUND_CANCEL);
        s.step = EQUIP_LIST_END;
        return;
    }
    const uint8_t unit = commander();
    se_play(SOUND_UNEQUIP);
    // The entry is looked up while the slot still names the old item, then freed, and only then is
    // the slot emptied.
    const int worn = worn_entry(unit, s.slot);
    if (worn >= 0) item_store[worn].owner = ITEM_NO_OWNER;
    slot_set(unit, s.slot, 0);
    next_slot();
}

// In use mode the entry is only remembered; the effect and the removal come in use_message and
// use_report. In equip mode the choice must pass the class check and the owner check before
// anything changes.
void confirm_item(int entry) {
    EquipState& s = equip_state;
    const uint8_t unit = commander();
    const UnitRecord& u = unit_table[unit];
    ItemStoreEntry& chosen = item_store[entry];
    if (s.mode == EQUIP_MODE_USE) {
        if (!ITEM_UseCheck(unit, chosen.item_id)) return;
        se_play(SOUND_EQUIP);
        s.used_entry = static_cast<uint8_t>(entry);
        s.step = EQUIP_USE_MESSAGE;
        return;
    }
    if (!ITEM_CanEquip(unit, chosen.item_id)) return;
    // An item worn by another hero is not taken from him; only heroes own store entries.
    if ((chosen.owner != ITEM_NO_OWNER && chosen.owner != u.character_id) || !unit_is_hero(u)) {
        se_play(SOUND_REFUSED);
        return;
    }
    const int worn = worn_entry(unit, s.slot);
    // The old entry is freed before the new one gets its owner. If the player confirms the item
    // already worn, both are the same entry, and the reverse order would leave it without an
    // owner.
    if (worn >= 0) item_store[worn].owner = ITEM_NO_OWNER;
    slot_set(unit, s.slot, chosen.item_id);
    chosen.owner = static_cast<uint8_t>(u.character_id);
    se_play(SOUND_EQUIP);
    next_slot();
}

void list_input() {
    EquipState& s = equip_state;
    FACE_Put(unit_table[commander()].character_id, 0, FACE_X, FACE_Y, 0);
    // Commanders can be switched at the first slot only; further on, the walk through the slots
    // has to be finished or stepped back first.
    if (s.slot == 0 &&
        (button_pressed(BUTTON_R) || button_pressed(BUTTON_A) || button_pressed(BUTTON_L))) {
        se_play(SOUND_MOVE);
        const int direction = (button_pressed(BUTTON_R) || button_pressed(BUTTON_A))
                                  ? PREP_STEP_NEXT
                                  : PREP_STEP_PREVIOUS;
        selected_commander = static_cast<uint8_t>(PREP_NextCommander(commander(), direction));
        s.step = EQUIP_LIST_BUILD;
        return;
    }
    const bool on = (pad_pressed & PAD_RIGHT) != 0;
    const bool back = (pad_pressed & PAD_LEFT) != 0;
    if ((on && s.page + 1 < s.pages) || (back && s.page > 0)) {
        se_play(SOUND_MOVE);
        s.page = static_cast<uint8_t>(on ? s.page + 1 : s.page - 1);
        s.step = EQUIP_LIST_FILL;
        return;
    }
    if (button_pressed(BUTTON_CANCEL)) {
        se_play(SOUND_CANCEL);
        // Cancel goes back one slot in equip mode; at the first slot, and in use mode, it closes
        // the list.
        if (s.mode == EQUIP_MODE_EQUIP && s.slot > 0) {
            --s.slot;
            s.page = 0;
            s.row = 0;
            s.step = EQUIP_LIST_BUILD;
        } else {
            s.step = EQUIP_LIST_END;
        }
        return;
    }
    if (button_pressed(BUTTON_CONFIRM)) {
        const int e = entry_at(highlighted_position());
        if (e == ITEM_STORE_SIZE)
            confirm_none();
        else
            confirm_item(e);
        return;
    }
    if ((pad_pressed & (PAD_UP | PAD_DOWN)) || mouse_moved) {
        s.row = static_cast<uint8_t>(MENU_CursorMove(&list_layout, s.row));
        // Moving the cursor changes the candidate, so the values and rows are filled again and not
        // just the hand moved.
        s.step = EQUIP_LIST_FILL;
        return;
    }
    MENU_HandPutCell(equip_list_box, list_cells[s.row % LIST_ROWS]);
}

void use_message() {
    EquipState& s = equip_state;
    const uint8_t item = item_store[s.used_entry].item_id;
    // Asked again each frame until the message is finished; the item takes effect once, on the
    // frame the step moves on.
    if (!MSG_ItemAction(item, ITEM_ACTION_USE)) return;
    WIN_LayerClear();
    UNIT_ItemUse(&unit_table[commander()], item);
    s.step = EQUIP_USE_REPORT;
}

void use_report() {
    EquipState& s = equip_state;
    if (!TALK_ResultReport(std::span<const uint16_t>(unit_message_list))) return;
    // The entry is emptied after the report, since use_message still reads the item id from it.
    // The list is then rebuilt because the store has changed.
    item_store[s.used_entry] = {ITEM_STORE_EMPTY, ITEM_NO_OWNER};
    s.mode = EQUIP_MODE_USE;
    s.step = EQUIP_LIST_BUILD;
}

}  // namespace

WindowBox equip_list_box = {1, 15, 1, 24, 26, list_items, 0, 0};
WindowBox equip_value_box = {1, 15, 5, 24, 4, value_items, 0, 0};

// Keeps the commander row, the list page and the mode cursor, so a later visit opens the choice
// where it was left.
void PREP_EquipReset() {
    EquipState& s = equip_state;
    s.step = EQUIP_CHOOSE_BUILD;
    s.slot = 0;
    s.row = 0;
    s.page = 0;
}

int16_t PREP_EquipMain() {
    EquipState& s = equip_state;
    // Steps that go on in the same frame loop here; every other step ends the frame.
    for (int pass = 0; pass < 4; ++pass) {
        switch (s.step) {
        case EQUIP_CHOOSE_BUILD:
            choose_build();
            choose_list_draw();
            worn_draw();
            s.step = EQUIP_CHOOSE_INPUT;
            return 0;
        case EQUIP_CHOOSE_INPUT:
            if (choose_input()) return 1;
            // Goes on in the same frame only after a class change; an ordinary confirm opens the
            // mode menu on the next frame.
            if (s.step != EQUIP_MODE_OPEN || equip_after_class_change != 1) return 0;
            break;
        case EQUIP_MODE_OPEN:
            s.mode_cursor = 0;
            if (equip_after_class_change != 1) WIN_Draw(&mode_box, 1);
            s.step = EQUIP_MODE_INPUT;
            if (equip_after_class_change != 1) return 0;
            break;
        case EQUIP_MODE_INPUT: mode_input(); return 0;
        case EQUIP_LIST_BUILD:
            list_build();
            s.step = EQUIP_LIST_FILL;
            break;
        case EQUIP_LIST_FILL:
            list_fill();
            s.step = EQUIP_LIST_DRAW;
            break;
        case EQUIP_LIST_DRAW:
            list_draw();
            s.step = EQUIP_LIST_INPUT;
            return 0;
        case EQUIP_LIST_INPUT: list_input(); return 0;
        case EQUIP_LIST_END:
            WIN_LayerClear();
            // The derived values are brought up to date once, when the list closes, and not after
            // each slot.
            ITEM_UnitRecalc(commander());
            s.step = EQUIP_CHOOSE_BUILD;
            return 0;
        case EQUIP_USE_MESSAGE: use_message(); return 0;
        case EQUIP_USE_REPORT: use_report(); return 0;
        default: s.step = EQUIP_CHOOSE_BUILD; return 0;
        }
    }
    return 0;
}
