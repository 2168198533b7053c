#pragma once
// The menu cursor: a grid of choices inside a window box, moved by the pad directions with key
// repeat and by the mouse pointer, with the animated hand pointer beside the current choice;
// and four operations on strings of 16-bit text codes.
#include <cstddef>
#include <cstdint>

struct WindowBox;

// A cell of a menu grid, in window cells from the box's top-left cell.
struct MenuCell {
    int8_t x;
    int8_t y;
};

struct MenuLayout {
    const WindowBox* box;
    int8_t cols;
    int8_t rows;
    const MenuCell* cells;  // cols x rows, row by row
};

extern uint8_t menu_index;
extern uint8_t menu_key_repeat;
// Animation counters of the hand pointer, the hand beside talk choices and the arrow (0..23).
extern uint8_t menu_hand_counter;
extern uint8_t menu_hand_at_counter;
extern uint8_t menu_arrow_counter;

// The menus' sound effects: a move, a decision, a cancel, a refused choice.
constexpr uint16_t SOUND_MOVE = 256;
constexpr uint16_t SOUND_DECIDE = 257;
constexpr uint16_t SOUND_CANCEL = 258;
constexpr uint16_t SOUND_REFUSED = 259;
constexpr uint8_t MENU_REPEAT_DELAY = 23;
constexpr uint8_t MENU_REPEAT_RATE = 5;
constexpr uint16_t TEXT_CODE_END = 0xFFFF;
constexpr uint16_t TEXT_CODE_BREAK = 0xFFFE;

// One step of pointer and pad navigation; sound 256 marks a move.
int MENU_CursorMove(const MenuLayout* layout, int index);
// The key-repeat protocol: moves the index on a new direction press or a mouse move, again
// after 24 frames of holding and then every 6 frames.
int MENU_CursorRepeat(const MenuLayout* layout, int index);
// The hand pointer at the window cell (x | y << 8); requests the mouse pointer.
void MENU_HandPut(uint16_t cell);
// The hand pointer at a menu cell of the box.
void MENU_HandPutCell(const WindowBox& box, MenuCell cell);
// The hand pointer beside the choice of the menu.
void MENU_HandPutRow(const MenuLayout& layout, int index);
// The hand pointer at the sum of the two cells, 20 pixels further right.
void MENU_HandPutAt(uint16_t cell, uint16_t offset);
// The animated arrow at the window cell.
void MENU_ArrowPut(uint16_t cell);
void MENU_CursorSet(const MenuLayout* layout);
void MENU_StateReset();
void MENU_PointerHitClear();
// The frame (0..4) of an animation counter.
int menu_anim_frame(int counter);

// 1 when equal code by code up to and including the terminators, or through 256 codes.
int TXT_Equal(const uint16_t* a, const uint16_t* b);
// Copies through the first terminator; after 256 codes writes 0xFFFF behind them. The place of
// the terminator in the destination.
uint16_t* TXT_Copy(const uint16_t* source, uint16_t* destination);
// 0 when a terminator was copied, 1 when n codes were copied and 0xFFFF written behind them.
int TXT_CopyN(const uint16_t* source, uint16_t* destination, int n);
// The place after the first terminator among the first 256 big-endian codes of the count
// available, or the start when there is none.
const uint8_t* TXT_Skip(const uint8_t* text, std::size_t available_bytes);
