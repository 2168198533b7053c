/*
 * Shows one-line texts in a window that opens, waits and closes over many calls. The MSG functions
 * that return a value are called once a frame until they give 1: they choose or compose a text,
 * MSG_Show checks its length, and MSG_WinMain advances msg_window_state. That state and the text
 * buffer are shared, so a single message can run at a time, and its caller must pass the same
 * arguments until the end. MSG_ShowNoWait stands apart: it draws once and leaves the state alone.
 */
#include "ui/message_window.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "combat/item_table.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/menu_cursor.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

// The position is the spell number that MSG_SpellDone looks up. Names ending in a digit are split
// into two literals because a hex escape takes in all the hex digits after it: \xc7 followed
// directly by 1 would be read as one escape.
const char* const spell_names[SPELL_NAME_COUNT] = {
    "\xc6\xc4\xc0\xcc\xbe\xee",                          // 0 "파이어"
    "\xc6\xc4\xc0\xcc\xbe\xee\xba\xbc",                  // 1 "파이어볼"
    "\xc7\xc1\xb8\xae\xc1\xee",                          // 2 "프리즈"
    "\xba\xed\xb8\xae\xc0\xfa\xb5\xe5",                  // 3 "블리저드"
    "\xbd\xe3\xb4\xf5",                                  // 4 "썬더"
    "\xbd\xe3\xb4\xf5\xbd\xba\xc5\xe8",                  // 5 "썬더스톰"
    "\xc0\xa9\xb5\xe5\xc4\xbf\xc5\xcd",                  // 6 "윈드커터"
    "\xc5\xe4\xb3\xd7\xc0\xcc\xb5\xb5",                  // 7 "토네이도"
    "\xbe\xee\xbd\xba\xc4\xf9\xc0\xcc\xc5\xa9",          // 8 "어스퀘이크"
    "\xb8\xde\xc5\xd7\xbf\xc0",                          // 9 "메테오"
    "\xc8\xa6\xb8\xae\xba\xed\xb7\xb9\xc0\xcc\xc1\xee",  // 10 "홀리블레이즈"
    "\xc5\xcf\xbe\xf0\xb5\xa5\xb5\xe5",                  // 11 "턴언데드"
    "HP\xb5\xe5\xb7\xb9\xc0\xce",                        // 12 "HP드레인"
    "MP\xb5\xe5\xb7\xb9\xc0\xce",                        // 13 "MP드레인"
    "\xba\xed\xb7\xa1\xbd\xba\xc6\xae",                  // 14 "블래스트"
    "\xbd\xbd\xb8\xb3",                                  // 15 "슬립"
    "\xc4\xc1\xc7\xbb\xc1\xee",                          // 16 "컨퓨즈"
    "\xc1\xb8",                                          // 17 "존"
    "\xb9\xc2\xc6\xae",                                  // 18 "뮤트"
    "\xb5\xa5\xc5\xa9\xb6\xf3\xc0\xce",                  // 19 "데크라인"
    "\xc7\xc1\xb7\xce\xc5\xd8\xbc\xc7"
    "1",  // 20 "프로텍션1"
    "\xc7\xc1\xb7\xce\xc5\xd8\xbc\xc7"
    "2",  // 21 "프로텍션2"
    "\xbe\xee\xc5\xc3"
    "1",  // 22 "어택1"
    "\xbe\xee\xc5\xc3"
    "2",                                 // 23 "어택2"
    "\xc4\xfc",                          // 24 "퀵"
    "\xb7\xb9\xc1\xf6\xbd\xba\xc6\xae",  // 25 "레지스트"
    "\xc8\xfa"
    "1",  // 26 "힐1"
    "\xc8\xfa"
    "2",  // 27 "힐2"
    "\xc8\xfa"
    "3",  // 28 "힐3"
    "\xc6\xf7\xbd\xba\xc8\xfa"
    "1",  // 29 "포스힐1"
    "\xc6\xf7\xbd\xba\xc8\xfa"
    "2",  // 30 "포스힐2"
    "\xc6\xf7\xbd\xba\xc8\xfa"
    "3",                                                 // 31 "포스힐3"
    "\xc5\xda\xb7\xb9\xc6\xf7\xc6\xae",                  // 32 "텔레포트"
    "\xb7\xa3\xb4\xfd",                                  // 33 "랜덤"
    "\xc7\xcf\xc0\xcc\xbf\xa4\xc7\xc1",                  // 34 "하이엘프"
    "\xc1\xf6\xb4\xcf",                                  // 35 "지니"
    "\xc0\xcc\xc7\xc1\xb8\xae\xc6\xae",                  // 36 "이프리트"
    "\xb9\xdf\xc5\xb0\xb8\xae",                          // 37 "발키리"
    "\xc7\xc1\xb7\xb9\xc0\xcc\xbe\xee",                  // 38 "프레이어"
    "\xc5\xe7",                                          // 39 "톨"
    "\xc8\xa5\xc6\xae",                                  // 40 "혼트"
    "\xb8\xae\xb8\xae\xbd\xba",                          // 41 "리리스"
    "\xb8\xb6\xc8\xa3\xb8\xde\xc6\xae",                  // 42 "마호메트"
    "\xb3\xdc\xc5\xf7",                                  // 43 "넵툰"
    "\xb5\xe5\xb7\xa1\xb0\xef\xc1\xbb\xba\xf1",          // 44 "드래곤좀비"
    "\xba\xa3\xb8\xa3\xc1\xa6\xba\xce\xba\xea",          // 45 "베르제부브"
    "\xb0\xa1\xb7\xe7\xb4\xd9",                          // 46 "가루다"
    "\xc6\xe6\xb4\xd2",                                  // 47 "펜닐"
    "\xba\xa8\xc6\xc4\xc0\xcc\xbe\xee\xb7\xce\xb5\xe5",  // 48 "벰파이어로드"
    "\xc7\xc7\xb4\xd0\xbd\xba",                          // 49 "피닉스"
    "\xb0\xf1\xb7\xbd",                                  // 50 "골렘"
    "\xc5\xa9\xb6\xf3\xc4\xcb",                          // 51 "크라켄"
    "\xc7\xef\xb8\xb6\xbd\xba\xc5\xcd",                  // 52 "헬마스터"
    "\xb5\xe5\xb7\xa1\xb0\xef\xb7\xce\xb5\xe5",          // 53 "드래곤로드"
    "\xba\xf4\xb4\xf5",                                  // 54 "빌더"
    "\xb8\xb6\xb5\xbf\xc6\xf7",                          // 55 "마동포"
    "\xb8\xb6\xb5\xbf\xc6\xf7",                          // 56 "마동포"
};

uint16_t msg_window_state = MSG_WIN_CLOSED;
uint32_t msg_wait_count = 0;
// With 1 the window closes by itself once the wait passes MSG_AUTO_CLOSE_FRAMES; another value
// leaves closing to the buttons.
uint32_t message_window_auto_close = 1;
char msg_text_buffer[MSG_TEXT_BUFFER];
const char msg_range_warning[] =
    "ALRT : \xb9\xfc\xc0\xa7\xb8\xa6 \xb9\xfe\xbe\xee\xb3\xb5\xbd\xc0\xb4\xcf\xb4\xd9.";  // "ALRT :
                                                                                          // 범위를
                                                                                          // 벗어났습니다."

namespace {

constexpr WindowAnim msg_anim = {1, 4};
constexpr int NOTICE_ROW = 14;

const char* const text_self_destruct = "\xc0\xda\xc6\xf8\xa3\xa1";  // "자폭！"
const char* const text_effect_of = "\xc0\xc7\xc8\xbf\xb0\xfa";      // "의효과"
const char* const text_cast_done =
    ", \xc1\xd6\xb9\xae\xc0\xbb \xb3\xa1\xb3\xc2\xb4\xd9!";         // ", 주문을 끝냈다!"
const char* const text_guest = "\xa3\xce\xa3\xd0\xa3\xc3\xc0\xc7";  // "ＮＰＣ의"
const char* const text_enemy = "\xc0\xfb\xc0\xc7";                  // "적의"
const char* const text_unit_is =
    "\xc0\xaf\xb4\xcf\xc6\xae\xc0\xd4\xb4\xcf\xb4\xd9\xa3\xae";  // "유니트입니다．"
const char* const text_use = "\xbb\xe7\xbf\xeb";                 // "사용"
const char* const text_equip = "\xc0\xe5\xba\xf1";               // "장비"
const char* const text_do = "\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae";  // "합니다．"
const char* const text_broken =
    "\xb0\xa1 \xc6\xc4\xb1\xab \xb5\xc7\xbe\xfa\xbd\xc0\xb4\xcf\xb4\xd9";  // "가 파괴 되었습니다"
const char* const text_discard = "\xb9\xf6\xb8\xb3\xb4\xcf\xb4\xd9\xa3\xae";  // "버립니다．"

// The composed notices are built in the 40-byte buffer; a part that would not fit is cut.
void compose(std::initializer_list<const char*> parts) {
    // The buffer is emptied first, so no part may point into it. used stays below the buffer size,
    // so snprintf has room for at least the terminator, and a null part adds nothing.
    msg_text_buffer[0] = 0;
    for (const char* p : parts) {
        const std::size_t used = std::strlen(msg_text_buffer);
        std::snprintf(msg_text_buffer + used, sizeof msg_text_buffer - used, "%s", p ? p : "");
    }
}

const char* or_empty(const char* s) { return s ? s : ""; }

}  // namespace

// The length is in bytes, one cell each, with two cells of margin on either side. Length 20 gives
// x = 8 and width 24, which centres the box on cell 20; from length 38 on x would turn negative
// and is held at 0. The box keeps a pointer to items, so the caller must keep both alive while the
// box is used.
void msg_box_build(WindowBox* box, WindowItem items[2], const char* text, int length, int row) {
    items[0] = {1, 2, 1, 7, text};
    items[1] = {0, 0, 0, 0, nullptr};
    const int x = 18 - length / 2;
    *box = {1,
            static_cast<int8_t>(x < 0 ? 0 : x),
            static_cast<int8_t>(row),
            static_cast<int8_t>(length + 4),
            4,
            items,
            0,
            128};
}

// Box and items are rebuilt from the arguments on each call, so the closing matches the opened
// window only if text length and row have not changed since. The call that finishes closing
// returns 1; a further call would open the window again.
int MSG_WinMain(const char* text, int length, int row) {
    WindowBox box;
    WindowItem items[2];
    msg_box_build(&box, items, text, length, row);
    switch (msg_window_state) {
    case MSG_WIN_START:
    case MSG_WIN_CLOSED:
        if (WIN_Open(&box, msg_anim)) {
            msg_window_state = MSG_WIN_WAITING;
            msg_wait_count = 0;
        }
        return 0;
    case MSG_WIN_WAITING:
        ++msg_wait_count;
        // Buttons are ignored for the first four waiting calls, so a press right after the opening
        // does not dismiss the message.
        if (msg_wait_count < 5) return 0;
        if (msg_wait_count > MSG_AUTO_CLOSE_FRAMES && message_window_auto_close == 1) {
            msg_window_state = MSG_WIN_CLOSING;
        } else if (button_pressed(BUTTON_CONFIRM) || button_pressed(BUTTON_CANCEL)) {
            se_play(SOUND_MOVE, 0);
            msg_window_state = MSG_WIN_CLOSING;
        }
        return 0;
    case MSG_WIN_CLOSING:
        if (WIN_Close(&box, msg_anim)) {
            msg_window_state = MSG_WIN_CLOSED;
            return 1;
        }
        return 0;
    default: return 1;
    }
}

// A null text is shown as an empty window, not skipped.
int MSG_Show(const char* text, int row) {
    const int length = static_cast<int>(std::strlen(or_empty(text)));
    // A text too long for the window shows the warning through a whole window cycle in its place.
    if (length > MSG_TEXT_LIMIT)
        return MSG_WinMain(msg_range_warning, static_cast<int>(std::strlen(msg_range_warning)),
                           row);
    return MSG_WinMain(or_empty(text), length, row);
}

// An id out of range gives an empty text and still runs a window cycle. A text over the limit
// returns 1 at once, where MSG_Show would show the warning.
int MSG_ShowTextId(int n, int row) {
    const char* text = n >= 0 && n < SYSTEM_TEXT_COUNT ? system_texts[n] : "";
    if (std::strlen(or_empty(text)) > MSG_TEXT_LIMIT) return 1;
    return MSG_Show(text, row);
}

// Mode 2 ignores the spell. Spell 0 gives "파이어, 주문을 끝냈다!" in mode 0 and "파이어의효과" in the remaining
// modes. The text is composed anew on each call, since the buffer is shared with the other
// notices.
int MSG_SpellDone(uint8_t spell, uint8_t mode) {
    if (mode == 2) {
        compose({text_self_destruct});
    } else {
        const char* name = spell < SPELL_NAME_COUNT ? spell_names[spell] : "";
        compose({name, mode == 0 ? text_cast_done : text_effect_of});
    }
    return MSG_Show(msg_text_buffer, NOTICE_ROW);
}

// Without a unit the caller is released at once and no window opens. Side 3 gets the NPC wording
// and the other sides the enemy one; a category beyond the table leaves its word out.
int MSG_EnemyUnit(UnitRecord* unit) {
    if (!unit) return 1;
    const char* category =
        unit->category < CATEGORY_NAME_COUNT ? category_names[unit->category] : "";
    compose({unit->side == 3 ? text_guest : text_enemy, category, text_unit_is});
    return MSG_Show(msg_text_buffer, NOTICE_ROW);
}

int MSG_ItemAction(uint16_t item, int action) {
    // An id beyond the name table names no item.
    const char* name = item < ITEM_COUNT ? item_names[item] : "";
    // Action 1 is use, 0 equip and 4 broken; other values fall to the discard text. Action 1 gives
    // the name followed by "-사용합니다．".
    switch (action) {
    case 1: compose({name, "-", text_use, text_do}); break;
    case 0: compose({name, "-", text_equip, text_do}); break;
    case 4: compose({name, "-", text_broken}); break;
    default: compose({name, "-", text_discard}); break;
    }
    return MSG_Show(msg_text_buffer, NOTICE_ROW);
}

// Nothing here closes the window, so clearing it is left to the caller. A text over the limit
// draws nothing, and a null one draws an empty window.
void MSG_ShowNoWait(const char* text) {
    const int length = static_cast<int>(std::strlen(or_empty(text)));
    if (length > MSG_TEXT_LIMIT) return;
    WindowBox box;
    WindowItem items[2];
    msg_box_build(&box, items, or_empty(text), length, NOTICE_ROW);
    WIN_Draw(&box, 1);
}

// Drops a message in progress without closing its window, and turns the timed close back on if it
// had been switched off.
void MSG_Reset() {
    msg_window_state = MSG_WIN_CLOSED;
    msg_wait_count = 0;
    message_window_auto_close = 1;
}
