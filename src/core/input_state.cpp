/*
 * Turns window messages into joypad words once a frame. The key and mouse handlers record state in
 * the shared variables; input_build_pad_words, run after the messages are pumped, folds it into
 * pad_held and pad_pressed and clears the pressed flags. A key tapped and released between two
 * frames therefore still counts as pressed, though not as held.
 */
#include "core/input_state.h"

#include "core/core.h"

int32_t key_held[GAME_KEY_COUNT] = {};
int32_t key_pressed[GAME_KEY_COUNT] = {};
int32_t mouse_x = 0;
int32_t mouse_y = 0;
int32_t mouse_event = 0;
int32_t pointer_moved = 0;
int32_t mouse_moved = 0;
uint8_t last_char = 0;
uint8_t menu_pointer_hit = 0;
uint8_t arrow_key_latch = 0;

namespace {

struct PadBit {
    GameKey key;
    uint16_t bit;
};

// Esc has no pad bit; the reset check in the main loop reads it straight from key_held.
constexpr PadBit pad_bits[] = {
    {KEY_RIGHT, PAD_RIGHT}, {KEY_LEFT, PAD_LEFT},   {KEY_DOWN, PAD_DOWN}, {KEY_UP, PAD_UP},
    {KEY_ENTER, PAD_ENTER}, {KEY_SHIFT, PAD_SHIFT}, {KEY_ALT, PAD_ALT},   {KEY_CTRL, PAD_CTRL},
    {KEY_TAB, PAD_TAB},     {KEY_SPACE, PAD_SPACE},
};

void mark_alt_typing(uint32_t vk, bool system_key) {
    if (system_key && (vk == VK_CODE_RETURN || vk == VK_CODE_TAB)) last_char = '~';
}

}  // namespace

// Left, right and plain variants of a modifier share one game key, and numpad 4, 8, 6 and 2 double
// the arrows. The result indexes key_held, so -1 must be tested first.
int game_key_of(uint32_t vk) {
    switch (vk) {
    case VK_CODE_TAB: return KEY_TAB;
    case VK_CODE_RETURN: return KEY_ENTER;
    case VK_CODE_SHIFT:
    case VK_CODE_LSHIFT:
    case VK_CODE_RSHIFT: return KEY_SHIFT;
    case VK_CODE_CONTROL:
    case VK_CODE_LCONTROL:
    case VK_CODE_RCONTROL: return KEY_CTRL;
    case VK_CODE_MENU:
    case VK_CODE_LMENU:
    case VK_CODE_RMENU: return KEY_ALT;
    case VK_CODE_ESCAPE: return KEY_ESC;
    case VK_CODE_SPACE: return KEY_SPACE;
    case VK_CODE_LEFT:
    case VK_CODE_NUMPAD4: return KEY_LEFT;
    case VK_CODE_UP:
    case VK_CODE_NUMPAD8: return KEY_UP;
    case VK_CODE_RIGHT:
    case VK_CODE_NUMPAD6: return KEY_RIGHT;
    case VK_CODE_DOWN:
    case VK_CODE_NUMPAD2: return KEY_DOWN;
    default: return -1;
    }
}

void input_key_down(uint32_t vk, bool system_key) {
    mark_alt_typing(vk, system_key);
    const int k = game_key_of(vk);
    if (k < 0) return;
    // Windows repeats key-down messages while a key stays down; only the first, with key_held
    // still 0, counts as a press.
    if (!key_held[k]) key_pressed[k] = 1;
    key_held[k] = 1;
}

void input_key_up(uint32_t vk, bool system_key) {
    mark_alt_typing(vk, system_key);
    const int k = game_key_of(vk);
    if (k >= 0) key_held[k] = 0;
    // F10 is no game key, so it is tested on the raw code, outside the range check on k.
    if (vk == VK_CODE_F10) exit_question_request = 1;
}

void input_mouse_move(int32_t x, int32_t y) {
    mouse_x = x;
    mouse_y = y;
    pointer_moved = 1;
    mouse_moved = 1;
}

void input_mouse_button(int32_t event) { mouse_event = event; }

void input_build_pad_words() {
    uint16_t held = 0;
    uint16_t pressed = 0;
    for (const auto& p : pad_bits) {
        if (key_held[p.key]) held |= p.bit;
        if (key_pressed[p.key]) pressed |= p.bit;
    }
    if (key_held[KEY_RIGHT] || key_held[KEY_LEFT] || key_held[KEY_UP] || key_held[KEY_DOWN])
        arrow_key_latch = 1;

    // Clicks go into the pressed word only, so they cannot satisfy a test on pad_held such as the
    // one in soft_reset_check.
    if (mouse_event == MOUSE_RIGHT) pressed |= PAD_CTRL;
    if (mouse_event == MOUSE_LEFT && menu_pointer_hit) pressed |= PAD_ALT;
    // The pointer moving clears the menu hit only after the click was tested.
    if (pointer_moved) menu_pointer_hit = 0;
    if (mouse_event == MOUSE_RIGHT_DOUBLE) {
        pressed |= PAD_TAB;
        // A right double click in the top left corner asks for the exit question, as F10 does.
        if (mouse_x == 0 && mouse_y == 0) exit_question_request = 1;
    }
    // The click stays for the rest of the frame: the map cursor, the title, the talk windows and
    // the screens that take a click read it after the pad words are built. The next frame's input
    // clears it before it pumps the messages.
    pad_held = held;
    pad_pressed = pressed;
    for (auto& k : key_pressed) k = 0;
}

void input_drop_click() { mouse_event = MOUSE_NONE; }

void input_reset() {
    for (int i = 0; i < GAME_KEY_COUNT; ++i) key_held[i] = key_pressed[i] = 0;
    mouse_x = mouse_y = mouse_event = pointer_moved = mouse_moved = 0;
    last_char = 0;
    menu_pointer_hit = 0;
    arrow_key_latch = 0;
    pad_held = pad_pressed = 0;
}
