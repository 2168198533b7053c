/*
 * Runs the new-game hero set-up as step machines that a caller polls once a frame. The name entry
 * edits letters in name_edit and copies the result to hero_name. The confirmation first spins the
 * gift roulette, which stores an item in item_store, then builds, draws and pages through the
 * status sheets and asks a closing question. The current step of each machine sits in
 * hero_setup_state, so ENTRY_Init must run before a new pass, above all because a finished name
 * entry stays finished. Windows are drawn over one another and taken off again with
 * WIN_RectRestore, so each draw needs its matching restore in reverse order.
 */
#include "ui/hero_setup.h"

#include <cstring>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/input_state.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/faces.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

uint8_t hero_story_name_on;
uint8_t hero_name_entered;

// Item ids in the order the roulette steps through them. The same entry supplies the name shown
// and the id stored, so the gift is the item last displayed. Id 79 stands twice and so comes up
// twice in a round.
const uint8_t roulette_items[ROULETTE_ITEM_COUNT] = {
    164, 141, 79,  101, 92, 142, 21, 107, 139, 143, 32,  135, 140, 144, 40, 91,
    20,  145, 100, 86,  39, 123, 79, 127, 83,  146, 102, 2,   24,  41,  73, 14};

// Each row must hold exactly 15 letters of two bytes, 30 bytes in all, because name_open cuts it
// at fixed two-byte steps without looking for the end.
const char* const name_grid_rows[NAME_GRID_ROWS] = {
    "\xB0\xA1\xB3\xAA\xB4\xD9\xB6\xF3\xB8\xB6\xB9\xD9\xBB\xE7\xBE\xC6\xC0\xDA\xC2\xF7\xC4\xAB\xC5"
    "\xB8\xC6\xC4\xC7\xCF\xB0\xC5",
    "\xB3\xCA\xB4\xF5\xB7\xAF\xB8\xD3\xB9\xF6\xBC\xAD\xBE\xEE\xC0\xFA\xC3\xB3\xC4\xBF\xC5\xCD\xC6"
    "\xDB\xC7\xE3\xB0\xED\xB3\xEB",
    "\xB5\xB5\xB7\xCE\xB8\xF0\xBA\xB8\xBC\xD2\xBF\xC0\xC1\xB6\xC3\xCA\xC4\xDA\xC5\xE4\xC6\xF7\xC8"
    "\xA3\xB1\xB8\xB4\xA9\xB5\xCE",
    "\xB7\xE7\xB9\xAB\xBA\xCE\xBC\xF6\xBF\xEC\xC1\xD6\xC3\xDF\xC4\xED\xC5\xF5\xC7\xAA\xC8\xC4\xB1"
    "\xD7\xB4\xC0\xB5\xE5\xB8\xA3",
    "\xB9\xC7\xBA\xEA\xBD\xBA\xC0\xB8\xC1\xEE\xC3\xF7\xC5\xA9\xC6\xAE\xC7\xC1\xC8\xE5\xB1\xE2\xB4"
    "\xCF\xB5\xF0\xB8\xAE\xB9\xCC",
    "\xBA\xF1\xBD\xC3\xC0\xCC\xC1\xF6\xC4\xA1\xC5\xB0\xC6\xBC\xC7\xC7\xC8\xF7\xB0\xB3\xB3\xBB\xB4"
    "\xEB\xB7\xA1\xB8\xC5\xB9\xE8",
    "\xBB\xF5\xBE\xD6\xC0\xE7\xC3\xA4\xC4\xC9\xC5\xD7\xC6\xE4\xC7\xEC\xC1\xD8\xB9\xCE\xC1\xF8\xC7"
    "\xF6\xBF\xB5\xBC\xBA\xBC\xF6",
};

HeroSetupState hero_setup_state;
NameEdit name_edit;

namespace {

constexpr uint16_t PAD_BUTTON_C = 0x200;
constexpr uint16_t PAD_START = 0x800;
constexpr uint16_t SOUND_TICK = 262;
// The spin ends when the doubled step delay reaches this value, so the delays run 2, 4, 8, 16, 32
// and the next one, 64, ends it.
constexpr uint16_t STOP_SPEED = 50;
constexpr int LAST_PAGE = 5;
constexpr int NAME_REPEAT_DELAY = 23;
constexpr int NAME_REPEAT_RATE = 5;
constexpr int FACE_X = 40, FACE_Y = 32;
// A cell position packed with x in the low byte and y in the high byte: 288 / 8 = 36 and 192 / 8 =
// 24 give 0x1824.
constexpr uint16_t ARROW_CELL = (288 / 8) | ((192 / 8) << 8);

constexpr char TEXT_NAME_REFUSED[] =
    "\xB1\xD7\x20\xC0\xCC\xB8\xA7\xC0\xBA\x20\xBB\xE7\xBF\xEB\xC7\xD2\x20\xBC\xF6\x20\xBE\xF8"
    "\xBD\xC0\xB4\xCF\xB4\xD9\xA3\xAE";  // "그 이름은 사용할 수 없습니다．"
constexpr char TEXT_DECIDE[] = "\xB0\xE1\xC1\xA4\xA3\xBF";  // "결정？"
constexpr char TEXT_CURSOR_LEFT[] = "\xA1\xE7";             // "←"
constexpr char TEXT_CURSOR_RIGHT[] = "\xA1\xE6";            // "→"
constexpr char TEXT_END[] = "\xB3\xA1";                     // "끝"
constexpr char FULL_WIDTH_BLANK[] = "\xA1\xA1";

const char* roulette_text = "";
// The text pointer is filled in before the window opens and again at each roulette step. An entry
// of zeros ends an item list.
WindowItem roulette_window_items[] = {{1, 2, 1, 7, nullptr}, {0, 0, 0, 0, nullptr}};
WindowItem sheet_items[ENTRY_SHEET_ITEM_COUNT];
// The second item points straight at name_edit.text, so a redraw shows the current name without
// touching the list. The caption pointer is filled in by the NAME_OPEN step.
WindowItem name_window_items[] = {
    {1, 2, 1, 7, nullptr}, {1, 18, 1, 5, name_edit.text}, {0, 0, 0, 0, nullptr}};
WindowItem name_grid_items[NAME_GRID_CELLS + 1];
// Terminated copies of the two-byte grid letters. The window items keep pointers into this array,
// so it has to outlive name_open.
char grid_letters[NAME_GRID_ROWS * NAME_GRID_LETTERS][3];
int32_t fixed_levels[3];

// An id beyond the table gives an empty text instead of a read past the end of item_names.
const char* item_name_of(uint8_t id) { return id < ITEM_COUNT ? item_names[id] : ""; }

// The window cell of grid cell n: three groups of five letters a row, the control row below.
void grid_cell_xy(int n, int* x, int* y) {
    if (n >= NAME_CELL_LEFT) {
        *x = 4 + 8 * (n - NAME_CELL_LEFT);
        *y = 1 + 2 * NAME_GRID_ROWS;
        return;
    }
    // A letter is two cells wide and every group of five is followed by a gap of two. Cell 22 is
    // row 1, column 7, so x = 2 + 14 + 2 = 18 and y = 3.
    const int col = n % NAME_GRID_LETTERS;
    *x = 2 + 2 * col + 2 * (col / 5);
    *y = 1 + 2 * (n / NAME_GRID_LETTERS);
}

// Joins the separate letters into the text the window shows. It must run after every change to the
// letters and before the text is drawn or stored.
void name_text_update() {
    std::size_t at = 0;
    for (int i = 0; i < name_edit.count; ++i) {
        const std::size_t n = std::strlen(name_edit.letters[i]);
        // Keeps one byte for the terminator. Eight letters of two bytes need 17 of the 18 bytes,
        // so a name within the limits is never cut here.
        if (at + n + 1 > sizeof name_edit.text) break;
        std::memcpy(name_edit.text + at, name_edit.letters[i], n);
        at += n;
    }
    // Clearing the whole rest both terminates the text and removes the tail of a longer earlier
    // name.
    std::memset(name_edit.text + at, 0, sizeof name_edit.text - at);
}

// Takes the old name window off before drawing the new one, so the name window must be the last
// one drawn. That is why callers avoid it while a message or question stands on top.
void name_window_redraw() {
    name_text_update();
    WIN_RectRestore();
    WIN_Draw(&name_window_box, 1);
}

bool letter_blank(const char* l) {
    return std::strcmp(l, " ") == 0 || std::strcmp(l, FULL_WIDTH_BLANK) == 0;
}

// Deletes the letter left of the cursor and closes the gap. With three letters and the cursor at
// 2, the second letter goes, the third moves into its place, and count becomes 2 and cursor 1. At
// cursor 0 nothing happens.
void name_delete_before_cursor() {
    if (name_edit.cursor == 0) return;
    const int at = name_edit.cursor - 1;
    if (at < name_edit.count) {
        for (int i = at; i + 1 < name_edit.count; ++i)
            std::memcpy(name_edit.letters[i], name_edit.letters[i + 1], 3);
        --name_edit.count;
        std::memset(name_edit.letters[name_edit.count], 0, 3);
    }
    --name_edit.cursor;
}

// Moves the grid hand by (dx, dy) with wrap-around; the control row has three cells.
void grid_move(int dx, int dy) {
    int n = name_edit.cell;
    // Each control cell stands for one group of five letter columns. Going down from it wraps to
    // the top row and going up enters the last row, both at the first column of the group.
    if (n >= NAME_CELL_LEFT) {
        int c = n - NAME_CELL_LEFT;
        if (dx != 0) n = NAME_CELL_LEFT + (c + dx + 3) % 3;
        if (dy > 0) n = c * 5;
        if (dy < 0) n = (NAME_GRID_ROWS - 1) * NAME_GRID_LETTERS + c * 5;
    } else {
        int row = n / NAME_GRID_LETTERS, col = n % NAME_GRID_LETTERS;
        if (dx != 0) col = (col + dx + NAME_GRID_LETTERS) % NAME_GRID_LETTERS;
        row += dy;
        // Leaving the letters at the top or the bottom leads to the control row. From cell 104
        // (row 6, column 14) down gives 105 + 14 / 5 = 107, the end cell; down again gives cell
        // 10.
        if (row == NAME_GRID_ROWS || row < 0) {
            n = NAME_CELL_LEFT + col / 5;
        } else {
            n = row * NAME_GRID_LETTERS + col;
        }
    }
    name_edit.cell = static_cast<uint8_t>(n);
    se_play(SOUND_MOVE);
}

// A fresh press moves at once and restarts the repeat counter. A held key moves again on held
// frames 23, 28, 33 and so on.
void grid_directions() {
    static constexpr uint16_t DIRS = PAD_RIGHT | PAD_LEFT | PAD_DOWN | PAD_UP;
    uint16_t dir = pad_pressed & DIRS;
    if (dir != 0) {
        name_edit.repeat = 0;
    } else if ((pad_held & DIRS) != 0) {
        ++name_edit.repeat;
        if (name_edit.repeat >= NAME_REPEAT_DELAY &&
            (name_edit.repeat - NAME_REPEAT_DELAY) % NAME_REPEAT_RATE == 0)
            dir = pad_held & DIRS;
    } else {
        name_edit.repeat = 0;
    }
    // Only one step is taken per frame, and the horizontal directions win when two keys are down
    // together.
    if (dir & PAD_RIGHT)
        grid_move(1, 0);
    else if (dir & PAD_LEFT)
        grid_move(-1, 0);
    else if (dir & PAD_DOWN)
        grid_move(0, 1);
    else if (dir & PAD_UP)
        grid_move(0, -1);
}

bool name_has_letter() {
    for (int i = 0; i < name_edit.count; ++i)
        if (!letter_blank(name_edit.letters[i])) return true;
    return false;
}

void name_store() {
    // Trailing blanks are dropped before the text is rebuilt. The end cell has already demanded
    // one letter that is not blank, so this cannot empty the name.
    while (name_edit.count > 0 && letter_blank(name_edit.letters[name_edit.count - 1]))
        std::memset(name_edit.letters[--name_edit.count], 0, 3);
    name_text_update();
    // The comparison must come before hero_name is overwritten, otherwise the two would always be
    // equal. Accepting the default name unchanged leaves hero_name_entered as it was.
    const bool differs = std::strcmp(name_edit.text, hero_name) != 0;
    std::memset(hero_name, 0, sizeof hero_name);
    // The copy fits with its terminator because ENTRY_NameLetterPut refuses letters that would
    // make the name too long for hero_name.
    std::memcpy(hero_name, name_edit.text, std::strlen(name_edit.text));
    if (differs) hero_name_entered = 1;
}

// One frame of the grid: the typed characters, the letters, the cursor keys and the end cell.
void name_grid_frame() {
    bool changed = false;
    const uint8_t typed = last_char;
    if (typed != 0) {
        // Consumes the character, so that one key press is not entered again on the next frame.
        last_char = 0;
        if (typed >= 0x20 && typed < 0x7F) {
            const char letter[2] = {static_cast<char>(typed), 0};
            changed = ENTRY_NameLetterPut(letter) == 1;
        } else if (typed == 0x08) {
            name_delete_before_cursor();
            changed = true;
        }
    }
    grid_directions();
    if (button_pressed(BUTTON_CONFIRM)) {
        const int n = name_edit.cell;
        if (n < NAME_CELL_LEFT) {
            // The letter is put first and the old flag tested second; the other way round, a
            // character typed in the same frame would make the || skip the put.
            changed = ENTRY_NameLetterPut(grid_letters[n]) == 1 || changed;
            se_play(SOUND_MOVE);
        } else if (n == NAME_CELL_LEFT) {
            if (name_edit.cursor > 0) --name_edit.cursor;
            changed = true;
        } else if (n == NAME_CELL_RIGHT) {
            if (name_edit.cursor < name_edit.count) ++name_edit.cursor;
            changed = true;
        } else if (!name_has_letter()) {
            se_play(SOUND_REFUSED);
            hero_setup_state.name_step = NAME_REFUSED;
        } else {
            se_play(SOUND_DECIDE);
            // The question's state is reset here, once, because NAME_ASK then polls YESNO_Win
            // every frame until it has an answer.
            YESNO_Reset();
            MSG_ShowNoWait(TEXT_DECIDE);
            hero_setup_state.name_step = NAME_ASK;
        }
    } else if (button_pressed(BUTTON_CANCEL)) {
        name_delete_before_cursor();
        changed = true;
    } else if (button_pressed(BUTTON_L)) {
        if (name_edit.cursor > 0) --name_edit.cursor;
    } else if (button_pressed(BUTTON_R)) {
        if (name_edit.cursor < name_edit.count) ++name_edit.cursor;
    } else if (pad_pressed & PAD_START) {
        // Start only moves the hand to the end cell; the name still has to be confirmed there.
        name_edit.cell = NAME_CELL_END;
    }
    // When this frame has opened the question or the refusal, the redraw is left out, since its
    // restore would hit the wrong window.
    if (changed && hero_setup_state.name_step == NAME_GRID) name_window_redraw();
    if (hero_setup_state.name_step == NAME_GRID) {
        int x = 0, y = 0;
        grid_cell_xy(name_edit.cell, &x, &y);
        MENU_HandPut(
            static_cast<uint16_t>((name_grid_box.x + x - 1) | ((name_grid_box.y + y) << 8)));
    }
}

void name_open() {
    // Also sets count and cursor to 0, so the puts below append the default name from its start.
    std::memset(&name_edit, 0, sizeof name_edit);
    // The default name stands in the entry at first, letter by letter.
    for (std::size_t i = 0; i < sizeof hero_name && hero_name[i] != 0;) {
        // A lead byte of 0x80 or more begins a two-byte letter, any other byte is a letter by
        // itself.
        const std::size_t n = static_cast<uint8_t>(hero_name[i]) >= 0x80 ? 2 : 1;
        char letter[3] = {};
        std::memcpy(letter, hero_name + i, i + n <= sizeof hero_name ? n : 1);
        // A two-byte letter cut off by the end of hero_name is dropped, together with all that
        // follows.
        if (letter[1] == 0 && n == 2) break;
        if (ENTRY_NameLetterPut(letter) != 1) break;
        i += n;
    }
    name_text_update();
    for (int r = 0; r < NAME_GRID_ROWS; ++r)
        for (int c = 0; c < NAME_GRID_LETTERS; ++c) {
            char* l = grid_letters[r * NAME_GRID_LETTERS + c];
            std::memcpy(l, name_grid_rows[r] + 2 * c, 2);
            l[2] = 0;
        }
    for (int n = 0; n < NAME_GRID_CELLS; ++n) {
        int x = 0, y = 0;
        grid_cell_xy(n, &x, &y);
        const char* t = n < NAME_CELL_LEFT     ? grid_letters[n]
                        : n == NAME_CELL_LEFT  ? TEXT_CURSOR_LEFT
                        : n == NAME_CELL_RIGHT ? TEXT_CURSOR_RIGHT
                                               : TEXT_END;
        name_grid_items[n] = {1, static_cast<int8_t>(x), static_cast<int8_t>(y), 7, t};
    }
    name_grid_items[NAME_GRID_CELLS] = {0, 0, 0, 0, nullptr};
    // The grid is drawn first so that the name window lies on top, where name_window_redraw can
    // replace it alone.
    WIN_Draw(&name_grid_box, 1);
    WIN_Draw(&name_window_box, 1);
    name_edit.cell = 0;
}

const char* category_name(int c) {
    return c >= 0 && c < CATEGORY_NAME_COUNT ? category_names[c] : "";
}

}  // namespace

WindowBox entry_roulette_box = {1, 15, 12, 20, 4, roulette_window_items, 0, 0};
// The item list is switched by CONFIRM_FILL to the one belonging to the current page.
WindowBox entry_status_box = {1, 1, 1, 38, 26, sheet_items, 0, 0};
WindowBox name_window_box = {1, 2, 1, 36, 3, name_window_items, 0, 0};
WindowBox name_grid_box = {1, 1, 6, 38, 18, name_grid_items, 0, 0};

// Overwrites the letter at the cursor, or appends when the cursor stands behind the last letter,
// then steps the cursor on. With the cursor at 8 it refuses, so a full name can be changed only
// after moving back or deleting. Null, empty and longer than two-byte input is refused as well.
int ENTRY_NameLetterPut(const char* letter) {
    const std::size_t len = letter ? std::strlen(letter) : 0;
    if (len == 0 || len > 2 || name_edit.cursor >= NAME_LETTER_LIMIT) return 0;
    // The bytes of the name with this letter in place, and the terminator, must fit the record.
    std::size_t bytes = len;
    for (int i = 0; i < name_edit.count; ++i)
        if (i != name_edit.cursor) bytes += std::strlen(name_edit.letters[i]);
    if (bytes + 1 > sizeof hero_name) return 0;
    std::memset(name_edit.letters[name_edit.cursor], 0, 3);
    std::memcpy(name_edit.letters[name_edit.cursor], letter, len);
    if (name_edit.cursor == name_edit.count) ++name_edit.count;
    ++name_edit.cursor;
    name_text_update();
    return 1;
}

// Zero is the first step of all three machines, so clearing the state restarts them together. The
// delay of 1 makes the roulette move on its first spin frame.
void ENTRY_Init() {
    hero_setup_state = {};
    hero_setup_state.countdown = 1;
    hero_setup_state.speed = 1;
}

int ENTRY_NameInput() {
    HeroSetupState& s = hero_setup_state;
    switch (s.name_step) {
    case NAME_OPEN:
        name_window_items[0].data = system_texts[154];
        name_open();
        s.name_step = NAME_GRID;
        return 0;
    case NAME_GRID: name_grid_frame(); return 0;
    case NAME_REFUSED:
        if (MSG_Show(TEXT_NAME_REFUSED, 14) != 1) return 0;
        name_window_redraw();  // a letter typed in the frame of the end press
        s.name_step = NAME_GRID;
        return 0;
    case NAME_ASK: {
        uint8_t out = 0;
        // Any answer other than 1 leads back to the grid with the letters kept.
        if (YESNO_Win(5, &out) != 1) return 0;
        WIN_RectRestore();  // the question
        if (out != 1) {
            name_window_redraw();
            s.name_step = NAME_GRID;
            return 0;
        }
        // The name is stored before the windows go. They are then removed in the reverse of the
        // order in which they were drawn.
        name_store();
        WIN_RectRestore();  // the name window
        WIN_RectRestore();  // the grid
        s.name_step = NAME_DONE;
        return 1;
    }
    // Once stored, the step stays at NAME_DONE and further calls return 1 without doing anything.
    default: return 1;
    }
}

// The spin starts at entry 0 and moves one entry a frame until a button C press or a mouse event.
// There is no random number: the frame of the stop alone decides the gift.
int ENTRY_Roulette() {
    HeroSetupState& s = hero_setup_state;
    switch (s.roulette_step) {
    case ROULETTE_OPEN:
        roulette_window_items[0].data = roulette_text;
        if (WIN_Open(&entry_roulette_box, window_anim_default) != 1) return 0;
        s.position = 0;
        s.stopping = 0;
        s.countdown = 1;
        s.speed = 1;
        s.roulette_step = ROULETTE_SPIN;
        return 0;
    case ROULETTE_SPIN:
        if (!s.stopping && ((pad_pressed & PAD_BUTTON_C) != 0 || mouse_event != MOUSE_NONE)) {
            se_play(SOUND_DECIDE);
            s.stopping = 1;
        }
        // While the delay is 1 this reaches zero every frame. Later it holds the current item for
        // the given number of frames.
        if (--s.countdown != 0) return 0;
        if (s.stopping) {
            // The delay doubles before each further step. The item moves on five more times, the
            // first in the frame of the press itself, so a stop at position 30 ends at (30 + 5) %
            // 32 = 3.
            s.speed = static_cast<uint16_t>(s.speed * 2);
            if (s.speed >= STOP_SPEED) {
                // The item on display is the result, so the position must not advance again here.
                s.roulette_step = ROULETTE_CLOSE;
                return 0;
            }
        }
        s.position = static_cast<uint8_t>((s.position + 1) % ROULETTE_ITEM_COUNT);
        se_play(SOUND_TICK);
        roulette_window_items[0].data = item_name_of(roulette_items[s.position]);
        s.countdown = static_cast<uint8_t>(s.speed);
        WIN_RectRestore();
        WIN_Draw(&entry_roulette_box, 1);
        return 0;
    default:
        if (WIN_Close(&entry_roulette_box, window_anim_default) != 1) return 0;
        // The gift goes into the first empty entry only. With no empty entry the store stays as it
        // is.
        for (ItemStoreEntry& e : item_store)
            if (e.item_id == ITEM_STORE_EMPTY) {
                e.item_id = roulette_items[s.position];
                break;
            }
        // Back to the first step, so that the next call opens a new roulette.
        s.roulette_step = ROULETTE_OPEN;
        return 1;
    }
}

// Builds the first status page from the hero's records as a list of positioned texts and numbers.
// Number items keep pointers into sheet_values and fixed_levels, not copies, so those arrays must
// keep their contents while the sheet is in use.
void ENTRY_SheetSet(WindowItem* items) {
    const UnitRecord& u = unit_table[0];
    const HeroRecord& h = hero_table[0];
    int32_t* v = sheet_values;
    v[0] = u.level;
    v[1] = u.max_hp;
    v[2] = u.max_mp;
    v[3] = h.troop_limit;
    v[4] = u.experience;
    v[5] = u.next_level_exp;
    v[6] = h.base_at;
    v[7] = h.base_df;
    v[8] = h.hp_base;
    v[9] = h.mp_base;
    v[10] = h.command_at;
    v[11] = h.command_df;
    // The cast makes the value signed, so a stored byte 0xFF appears as -1.
    v[12] = static_cast<int8_t>(h.rest_recovery);
    v[13] = h.sure_hit;
    v[14] = h.strike_bonus;
    v[15] = h.move_bonus;
    // Money is kept in units of ten: a stored 150 is shown as 1500.
    v[16] = static_cast<int32_t>(money * 10);
    fixed_levels[0] = 10;
    fixed_levels[1] = 30;
    fixed_levels[2] = 50;
    // Only the low 13 bits of the class code select the name; the upper bits must be masked off
    // before indexing.
    const char* class_name = class_names[h.class_code & 0x1fffu].text();
    int n = 0;
    auto put = [&](uint8_t kind, int x, int y, uint8_t colour, const void* data) {
        // One entry is held back for the terminator, and items beyond that are silently dropped.
        // The sheet uses at most 49 entries plus the end, so a few can still be added before
        // ENTRY_SHEET_ITEM_COUNT has to grow.
        if (n + 1 < ENTRY_SHEET_ITEM_COUNT)
            items[n++] = {kind, static_cast<int8_t>(x), static_cast<int8_t>(y), colour, data};
    };
    auto label = [&](int x, int y, const char* t) { put(1, x, y, 7, t); };
    put(1, 16, 1, 5, hero_name);
    put(1, 16, 3, 7, class_name ? class_name : "");
    put(1, 33, 3, 7, category_name(u.category));
    label(17, 5, "LV");
    put(4, 19, 5, 7, &v[0]);
    label(22, 5, "HP");
    put(4, 24, 5, 7, &v[1]);
    label(27, 5, "MP");
    put(4, 29, 5, 7, &v[2]);
    label(34, 5, "x");
    put(8, 34, 5, 7, &v[3]);
    label(17, 6, "EXP");
    put(5, 20, 6, 7, &v[4]);
    label(24, 6, "/");
    put(5, 25, 6, 7, &v[5]);
    label(17, 7, "\xC8\xFB");  // "힘"
    put(4, 21, 7, 7, &v[6]);
    label(27, 7, "\xBC\xF6\xBA\xF1");  // "수비"
    put(4, 31, 7, 7, &v[7]);
    label(17, 9, "\xC3\xBC\xB7\xC2");  // "체력"
    put(4, 21, 9, 7, &v[8]);
    label(27, 9, "\xC1\xF6\xB7\xC2");  // "지력"
    put(4, 31, 9, 7, &v[9]);
    label(17, 11, "\xA3\xC1\xA3\xAB");  // "Ａ＋"
    put(4, 21, 11, 7, &v[10]);
    label(27, 11, "\xA3\xC4\xA3\xAB");  // "Ｄ＋"
    put(4, 31, 11, 7, &v[11]);
    // The first four store entries take rows 13, 15, 17 and 19. An empty entry leaves its row
    // blank and the others do not move up.
    for (int i = 0; i < 4; ++i) {
        const uint8_t id = item_store[i].item_id;
        if (id != ITEM_STORE_EMPTY) put(1, 1, 13 + 2 * i, 6, item_name_of(id));
    }
    static const char* const corrections[4] = {
        "\xBF\xEB\xBA\xB4\xC8\xB8\xBA\xB9\xBC\xF6\xC1\xA4",  // "용병회복수정"
        "\xC5\xA9\xB8\xAE\xC6\xBC\xC4\xC3\xBC\xF6\xC1\xA4",  // "크리티컬수정"
        "\xB0\xF8\xB0\xDD\xC8\xB8\xBC\xF6\xBC\xF6\xC1\xA4",  // "공격회수수정"
        "\xBA\xFC\xB8\xA3\xB1\xE2\xBC\xF6\xC1\xA4",          // "빠르기수정"
    };
    for (int i = 0; i < 4; ++i) {
        label(17, 13 + 2 * i, corrections[i]);
        // The four corrections are values 12 to 15, so their order in sheet_values must match the
        // order of the labels.
        put(i == 0 ? 8 : 4, 33, 13 + 2 * i, 7, &v[12 + i]);
    }
    label(5, 21, "\xA3\xCC\xA3\xD6");  // "ＬＶ"
    for (int i = 0; i < 3; ++i) put(4, 10 + 5 * i, 21, 7, &fixed_levels[i]);
    label(27, 21, "\xBC\xD2\xC1\xF6\xB1\xDD");         // "소지금"
    label(1, 23, "\xBC\xBA\xC0\xE5\xBC\xD3\xBC\xBA");  // "성장속성"
    for (int i = 0; i < 3; ++i)
        put(1, 10 + 5 * i, 23, 7, category_name(static_cast<int8_t>(main_hero_class_path[1 + i])));
    put(9, 27, 22, 7, &v[16]);
    items[n] = {0, 0, 0, 0, nullptr};
}

int ENTRY_ConfirmMain(uint8_t* answer) {
    HeroSetupState& s = hero_setup_state;
    const auto face = [&] {
        // The portrait belongs to page 0 alone and has to be requested again in every frame in
        // which it is to be seen.
        if (s.page == 0) FACE_Put(0, 0, FACE_X, FACE_Y, 0);
    };
    switch (s.confirm_step) {
    case CONFIRM_ROULETTE:
        // The roulette finishes before the first sheet is filled, so a gift placed in the first
        // four store entries already appears on it.
        if (ENTRY_Roulette() != 1) return 0;
        face_slots[0].talk_mode = FACE_SILENT;
        FACE_Put(0, 0, FACE_X, FACE_Y, 0);
        s.page = 0;
        s.confirm_step = CONFIRM_FILL;
        return 0;
    case CONFIRM_FILL:
        if (s.page == 0) {
            ENTRY_SheetSet(sheet_items);
            entry_status_box.items = sheet_items;
        } else {
            // Pages 1 to 5 borrow the preparation screen's sheets: the page is built there first,
            // then its item list is taken over into this window.
            PREP_StatusPageSet(s.page, 0, 1);
            entry_status_box.items = prep_status_box.items;
        }
        s.confirm_step = CONFIRM_DRAW;
        return 0;
    case CONFIRM_DRAW:
        WIN_Draw(&entry_status_box, 1);
        s.confirm_step = CONFIRM_PAGE;
        return 0;
    case CONFIRM_PAGE:
        face();
        MENU_ArrowPut(ARROW_CELL);
        if (button_pressed(BUTTON_CONFIRM) || (pad_pressed & PAD_RIGHT) != 0 ||
            mouse_event == MOUSE_LEFT) {
            // Confirm or right on page 5 leads to the question, whereas cancel or left on page 0
            // does nothing.
            if (s.page < LAST_PAGE) {
                se_play(SOUND_MOVE);
                // The old sheet is taken off before the step goes back to filling, because
                // CONFIRM_DRAW draws a complete new window.
                WIN_RectRestore();
                ++s.page;
                s.confirm_step = CONFIRM_FILL;
            } else {
                se_play(SOUND_DECIDE);
                s.confirm_step = CONFIRM_ASK;
            }
        } else if (button_pressed(BUTTON_CANCEL) || (pad_pressed & PAD_LEFT) != 0 ||
                   mouse_event == MOUSE_RIGHT) {
            if (s.page > 0) {
                se_play(SOUND_MOVE);
                WIN_RectRestore();
                --s.page;
                s.confirm_step = CONFIRM_FILL;
            }
        } else if ((pad_pressed & PAD_START) != 0) {
            se_play(SOUND_MOVE);
            // Start skips the remaining pages. The sheet stays drawn beneath the question.
            s.confirm_step = CONFIRM_ASK;
        }
        return 0;
    case CONFIRM_ASK:
        face();
        YESNO_Reset();
        MSG_ShowNoWait(system_texts[43]);
        s.confirm_step = CONFIRM_ANSWER;
        return 0;
    case CONFIRM_ANSWER: {
        face();
        uint8_t out = 0;
        if (YESNO_Win(5, &out) != 1) return 0;
        WIN_RectRestore();  // the question
        // An answer of 0 returns to the same page. It needs no redraw, as restoring the question
        // has uncovered the sheet.
        if (out == 0) {
            s.confirm_step = CONFIRM_PAGE;
            return 0;
        }
        // Kept in the state because closing the window can take several frames and the local value
        // is lost after this one.
        s.answer = out;
        s.confirm_step = CONFIRM_CLOSE;
        return 0;
    }
    default:
        if (WIN_Close(&entry_status_box, window_anim_default) != 1) return 0;
        // The answer is written only on the frame that returns 1, and a null pointer is accepted
        // when the caller does not want it.
        if (answer) *answer = s.answer;
        // A further call begins with the roulette again, which also sets the page back to 0.
        s.confirm_step = CONFIRM_ROULETTE;
        return 1;
    }
}
