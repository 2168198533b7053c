#pragma once
// Keyboard and mouse state as the window procedure records it, and the console joypad words the
// main loop builds from it once a frame.
#include <cstdint>

// Indices of key_held and key_pressed.
enum GameKey : int {
    KEY_RIGHT,
    KEY_LEFT,
    KEY_UP,
    KEY_DOWN,
    KEY_ALT,
    KEY_CTRL,
    KEY_SHIFT,
    KEY_ESC,
    KEY_TAB,
    KEY_ENTER,
    KEY_SPACE,
    GAME_KEY_COUNT
};

// Virtual-key codes of the keys the game reads.
enum : uint32_t {
    VK_CODE_TAB = 0x09,
    VK_CODE_RETURN = 0x0D,
    VK_CODE_SHIFT = 0x10,
    VK_CODE_CONTROL = 0x11,
    VK_CODE_MENU = 0x12,
    VK_CODE_ESCAPE = 0x1B,
    VK_CODE_SPACE = 0x20,
    VK_CODE_LEFT = 0x25,
    VK_CODE_UP = 0x26,
    VK_CODE_RIGHT = 0x27,
    VK_CODE_DOWN = 0x28,
    VK_CODE_NUMPAD2 = 0x62,
    VK_CODE_NUMPAD4 = 0x64,
    VK_CODE_NUMPAD6 = 0x66,
    VK_CODE_NUMPAD8 = 0x68,
    VK_CODE_F10 = 0x79,
    VK_CODE_LSHIFT = 0xA0,
    VK_CODE_RSHIFT = 0xA1,
    VK_CODE_LCONTROL = 0xA2,
    VK_CODE_RCONTROL = 0xA3,
    VK_CODE_LMENU = 0xA4,
    VK_CODE_RMENU = 0xA5,
};

// Mouse events of mouse_event.
enum : int32_t {
    MOUSE_NONE = 0,
    MOUSE_LEFT = 1,
    MOUSE_RIGHT = 2,
    MOUSE_LEFT_DOUBLE = 3,
    MOUSE_RIGHT_DOUBLE = 4,
};

extern int32_t key_held[GAME_KEY_COUNT];
extern int32_t key_pressed[GAME_KEY_COUNT];
extern int32_t mouse_x;
extern int32_t mouse_y;
extern int32_t mouse_event;
extern int32_t pointer_moved;
extern int32_t mouse_moved;
extern uint8_t last_char;
// Set by menus while the pointer is over one of their entries; a left click then counts as Alt.
extern uint8_t menu_pointer_hit;
// Set while an arrow key is held; the map cursor reads and clears it.
extern uint8_t arrow_key_latch;

// The game key of a virtual-key code, or -1 for keys the game does not read.
int game_key_of(uint32_t vk);

// Key messages of the window procedure. A system key (with Alt) of Enter or Tab first sets
// last_char to '~'. Key up of F10 asks for the exit question.
void input_key_down(uint32_t vk, bool system_key);
void input_key_up(uint32_t vk, bool system_key);
void input_mouse_move(int32_t x, int32_t y);
void input_mouse_button(int32_t event);

// Main loop input step after the message pump: rebuilds pad_held and pad_pressed from the key
// flags and the mouse, then clears the pressed flags. The mouse event stays for the frame.
void input_build_pad_words();
// Drops the frame's click: a screen that runs a loop of its own (the exit question, the battle
// scene, the opening movie) takes only the clicks made while it shows.
void input_drop_click();
// Clears every key, mouse and pad value (start of the main loop and the tests).
void input_reset();
