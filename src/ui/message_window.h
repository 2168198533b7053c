#pragma once
// The one-line message window: a framed box one text line high, centred across the screen at a
// cell row, that opens, waits for confirm or cancel (or closes by itself after 400 frames) and
// closes. Callers call the waiting forms once a frame with the same arguments until they get 1.
#include <cstdint>

struct UnitRecord;

constexpr int SPELL_NAME_COUNT = 57;
// The longest text the window shows; one byte takes one cell.
constexpr int MSG_TEXT_LIMIT = 35;
constexpr int MSG_TEXT_BUFFER = 40;
constexpr uint32_t MSG_AUTO_CLOSE_FRAMES = 400;

extern const char* const spell_names[SPELL_NAME_COUNT];
// States of msg_window_state; the window opens from either of the first two.
enum : uint16_t {
    MSG_WIN_START = 0,
    MSG_WIN_CLOSED = 1,
    MSG_WIN_WAITING = 2,
    MSG_WIN_CLOSING = 3,
};

extern uint16_t msg_window_state;
extern uint32_t msg_wait_count;
// 1 lets a waiting window close by itself.
extern uint32_t message_window_auto_close;
extern char msg_text_buffer[MSG_TEXT_BUFFER];
// The warning shown in place of a text too long for the window.
extern const char msg_range_warning[];

// One frame of the window for the text of the given length at the cell row; 1 when closed.
int MSG_WinMain(const char* text, int length, int row);
// A text of at most 35 bytes; a longer one shows the range warning in its place.
int MSG_Show(const char* text, int row);
// System text n; one of 36 bytes or more is not shown and the call reports done.
int MSG_ShowTextId(int n, int row);
// Row 14: "자폭！" for mode 2, else the spell's name and ", 주문을 끝냈다!" (mode 0) or "의효과".
int MSG_SpellDone(uint8_t spell, uint8_t mode);
// Row 14: the guest or enemy prefix, the unit's category name and "유니트입니다．".
int MSG_EnemyUnit(UnitRecord* unit);
// Row 14: the item's name, "-" and the action's phrase (1 use, 0 equip, 4 broken, else discard).
int MSG_ItemAction(uint16_t item, int action);
// Draws the window at row 14 at once; nothing waits and nothing closes it.
void MSG_ShowNoWait(const char* text);
void MSG_Reset();
// The box of a text of len bytes at the row (shared by the waiting and the immediate form).
struct WindowBox;
struct WindowItem;
void msg_box_build(WindowBox* box, WindowItem items[2], const char* text, int length, int row);
