/*
 * Moves a choice over a grid of menu cells by pad or mouse, draws the animated hand and arrow
 * pictures, and handles strings of 16-bit codes. MENU_CursorRepeat is the gate in front of
 * MENU_CursorMove: it decides on which frames a held direction counts. The drawing functions take
 * a cell as one packed number, x in the low byte and y in the high byte. The repeat counter and
 * the animation counters are globals, so menus running at the same time would disturb each other.
 */
#include "ui/menu_cursor.h"

#include <algorithm>
#include <span>

#include "core/core.h"
#include "core/draw_lists.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "platform/byte_reader.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"

uint8_t menu_index = 0;
uint8_t menu_key_repeat = 0;
uint8_t menu_hand_counter = 0;
uint8_t menu_hand_at_counter = 0;
uint8_t menu_arrow_counter = 0;

namespace {

constexpr uint16_t PAD_DIRECTIONS = PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN;
constexpr int TEXT_SCAN_LIMIT = 256;
constexpr int ARROW_FIRST_CELL = 5;

bool is_end(uint16_t c) { return c == TEXT_CODE_END || c == TEXT_CODE_BREAK; }

// The pointer part: the cell under the pointer, when it lies inside the box.
int pointer_pick(const MenuLayout& m, int index) {
    const WindowBox& b = *m.box;
    const int left = b.x * WIN_CELL, top = b.y * WIN_CELL;
    const int right = (b.x + b.w) * WIN_CELL, bottom = (b.y + b.h) * WIN_CELL;
    // Using up the flag makes the pointer pick once per mouse move, so a resting mouse does not
    // override the pad.
    mouse_moved = 0;
    if (!(left < mouse_x && mouse_x < right && top < mouse_y && mouse_y < bottom)) {
        // Off the menu a left click must not confirm the choice picked before.
        menu_pointer_hit = 0;
        return index;
    }
    int col = 0;
    if (m.cols != 1) {
        const unsigned pitch = static_cast<unsigned>(m.cells[1].x) * WIN_CELL;
        col = pitch ? static_cast<int>(static_cast<unsigned>(mouse_x - left) / pitch) : 0;
    }
    int row = 0;
    // The last row whose top lies above the pointer wins, so the cells must run downwards; above
    // the first row the pick is row 0.
    for (int r = 0; r < m.rows; ++r)
        if ((b.y + m.cells[r * m.cols].y) * WIN_CELL < mouse_y) row = r;
    const int picked = col + m.cols * row;
    if (picked != index) se_play(SOUND_MOVE, 0);
    menu_pointer_hit = 1;
    return picked;
}

uint8_t advance(uint8_t& counter) {
    counter = static_cast<uint8_t>(counter + 1);
    if (counter >= 24) counter = 0;
    return counter;
}

void put_cell_picture(int picture, int px, int py) {
    draw_list_add(&ui_pictures[UI_SLOT_CURSOR + picture], px, py, 0, 0);
}

}  // namespace

// The frames rise and fall over the 24 counts: 0 gives 0, 14 gives 4, 15 gives 3 and 23 gives 0
// again.
int menu_anim_frame(int counter) { return counter < 15 ? counter / 3 : (24 - counter) / 3; }

// Left and right wrap inside the row, up and down inside the column. With 3 columns and 2 rows,
// left from 3 goes to 6 and then 5, and up from 1 gives -2 and then 4. One direction acts per
// call, left being tried first.
int MENU_CursorMove(const MenuLayout* layout, int index) {
    if (!layout || !layout->box || !layout->cells || layout->cols <= 0 || layout->rows <= 0)
        return index;
    const MenuLayout& m = *layout;
    if (mouse_moved) index = pointer_pick(m, index);
    const int cols = m.cols;
    if ((pad_held & PAD_LEFT) && cols != 1) {
        if (index % cols == 0) index += cols;
        index -= 1;
    } else if ((pad_held & PAD_RIGHT) && cols != 1) {
        if (index % cols == cols - 1) index -= cols;
        index += 1;
    } else if ((pad_held & PAD_UP) && m.rows != 1) {
        index -= cols;
    } else if ((pad_held & PAD_DOWN) && m.rows != 1) {
        index += cols;
    }
    const int n = cols * m.rows;
    while (index >= n) index -= n;
    while (index < 0) index += n;
    if (pad_held & PAD_DIRECTIONS) se_play(SOUND_MOVE, 0);
    return index;
}

int MENU_CursorRepeat(const MenuLayout* layout, int index) {
    if ((pad_pressed & PAD_DIRECTIONS) || mouse_moved) {
        menu_key_repeat = MENU_REPEAT_DELAY;
        return MENU_CursorMove(layout, index);
    }
    if (pad_held & PAD_DIRECTIONS) {
        // The move comes on the call after the counter has reached 0, so 23 means the 24th held
        // frame and 5 the 6th.
        if (menu_key_repeat != 0) {
            --menu_key_repeat;
            return index;
        }
        menu_key_repeat = MENU_REPEAT_RATE;
        return MENU_CursorMove(layout, index);
    }
    menu_key_repeat = MENU_REPEAT_DELAY;
    return index;
}

void MENU_HandPut(uint16_t cell) {
    if (menu_hand_counter > 60) menu_hand_counter = 0;
    const int frame = menu_anim_frame(advance(menu_hand_counter));
    put_cell_picture(frame, (cell & 0xFF) * WIN_CELL, (cell >> 8) * WIN_CELL);
    mouse_cursor_request = 1;
}

void MENU_HandPutCell(const WindowBox& box, MenuCell cell) {
    // A box at (2, 2) with cell (1, 5) gives 3 | 7 << 8, which is 0x0703.
    MENU_HandPut(static_cast<uint16_t>((box.x + cell.x) | (box.y + cell.y) << 8));
}

void MENU_HandPutRow(const MenuLayout& layout, int index) {
    MENU_HandPutCell(*layout.box, layout.cells[index]);
}

void MENU_HandPutAt(uint16_t cell, uint16_t offset) {
    const int frame = menu_anim_frame(advance(menu_hand_at_counter));
    // The bytes are signed here, so an offset byte of 0xFF moves the hand one cell left or up.
    const int x = static_cast<int8_t>(cell & 0xFF) + static_cast<int8_t>(offset & 0xFF);
    const int y = static_cast<int8_t>(cell >> 8) + static_cast<int8_t>(offset >> 8);
    put_cell_picture(frame, x * WIN_CELL + 20, y * WIN_CELL);
}

void MENU_ArrowPut(uint16_t cell) {
    const int frame = menu_anim_frame(advance(menu_arrow_counter));
    put_cell_picture(ARROW_FIRST_CELL + frame, (cell & 0xFF) * WIN_CELL, (cell >> 8) * WIN_CELL);
}

void MENU_CursorSet(const MenuLayout*) {}

void MENU_StateReset() {
    menu_index = 0;
    menu_key_repeat = 0;
}

void MENU_PointerHitClear() { menu_pointer_hit = 0; }

int TXT_Equal(const uint16_t* a, const uint16_t* b) {
    for (int i = 0; i < TEXT_SCAN_LIMIT; ++i) {
        // Comparing before the end test makes strings that end in 0xFFFF and 0xFFFE unequal.
        if (a[i] != b[i]) return 0;
        if (is_end(a[i])) return 1;
    }
    return 1;
}

// The destination needs room for 257 codes when the source has no terminator among its first 256.
uint16_t* TXT_Copy(const uint16_t* source, uint16_t* destination) {
    for (int i = 0; i < TEXT_SCAN_LIMIT; ++i) {
        destination[i] = source[i];
        if (is_end(source[i])) return destination + i;
    }
    destination[TEXT_SCAN_LIMIT] = TEXT_CODE_END;
    return destination + TEXT_SCAN_LIMIT;
}

int TXT_CopyN(const uint16_t* source, uint16_t* destination, int n) {
    for (int i = 0; i < n; ++i) {
        destination[i] = source[i];
        if (is_end(source[i])) return 0;
    }
    // The destination therefore needs n + 1 codes; with n = 0 just the terminator is written.
    destination[n] = TEXT_CODE_END;
    return 1;
}

const uint8_t* TXT_Skip(const uint8_t* text, std::size_t available_bytes) {
    if (!text) return text;
    plat::ByteReader r(std::span<const uint8_t>(text, available_bytes));
    for (int i = 0; i < TEXT_SCAN_LIMIT; ++i) {
        const uint16_t c = r.be16();
        if (!r.ok()) break;
        if (is_end(c)) return text + r.pos();
    }
    return text;
}
