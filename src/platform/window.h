#pragma once
// The one window of the program and its message pump. SDL events become the messages a window
// procedure expects (key codes are virtual-key codes, positions packed as x | y << 16), delivered
// to the procedure the shell installs. The window covers the desktop; the 640 x 480 display is
// scaled into it with black borders.
#include <cstdint>
#include <string>

namespace plat {

class Window;

// Message codes delivered to the window procedure.
enum : uint32_t {
    MSG_NONE = 0x0000,
    MSG_DESTROY = 0x0002,
    MSG_SETFOCUS = 0x0007,
    MSG_KILLFOCUS = 0x0008,
    MSG_CLOSE = 0x0010,
    MSG_QUIT = 0x0012,
    MSG_KEYDOWN = 0x0100,
    MSG_KEYUP = 0x0101,
    MSG_CHAR = 0x0102,
    MSG_SYSKEYDOWN = 0x0104,
    MSG_SYSKEYUP = 0x0105,
    MSG_SYSCHAR = 0x0106,
    MSG_MOUSEMOVE = 0x0200,
    MSG_LBUTTONDOWN = 0x0201,
    MSG_LBUTTONUP = 0x0202,
    MSG_LBUTTONDBLCLK = 0x0203,
    MSG_RBUTTONDOWN = 0x0204,
    MSG_RBUTTONUP = 0x0205,
    MSG_RBUTTONDBLCLK = 0x0206,
};

// Bits of the key messages' lparam beyond the repeat count of 1 and the scan code (bits 16-23).
enum : uint32_t {
    KEY_FLAG_ALT_DOWN = 1u << 29,
    KEY_FLAG_WAS_DOWN = 1u << 30,  // auto-repeat: the key was already down
    KEY_FLAG_RELEASED = 1u << 31,
};

// Virtual-key codes the pump produces besides letters and digits (their ASCII capitals).
enum : uint32_t {
    VKEY_BACK = 0x08,
    VKEY_TAB = 0x09,
    VKEY_RETURN = 0x0D,
    VKEY_SHIFT = 0x10,
    VKEY_CONTROL = 0x11,
    VKEY_MENU = 0x12,
    VKEY_PAUSE = 0x13,
    VKEY_ESCAPE = 0x1B,
    VKEY_SPACE = 0x20,
    VKEY_PRIOR = 0x21,
    VKEY_NEXT = 0x22,
    VKEY_END = 0x23,
    VKEY_HOME = 0x24,
    VKEY_LEFT = 0x25,
    VKEY_UP = 0x26,
    VKEY_RIGHT = 0x27,
    VKEY_DOWN = 0x28,
    VKEY_INSERT = 0x2D,
    VKEY_DELETE = 0x2E,
    VKEY_NUMPAD0 = 0x60,  // numeric keypad 0..9 are 0x60..0x69
    VKEY_F1 = 0x70,       // F1..F12 are 0x70..0x7B
    VKEY_F10 = 0x79,
};

// The procedure the shell installs; its result is handed back by dispatch_message.
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wparam,
                                intptr_t lparam);

struct Message {
    Window* window = nullptr;
    uint32_t message = MSG_NONE;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

// Starts SDL's video: false, with the reason, when there is no display to show a window on (SDL
// cannot start it, or it would fall back on its offscreen driver, whose windows nobody sees).
bool video_start(std::string* reason);
// Creates the window (starting SDL's video when needed): null on failure, with the reason kept
// for window_create_error.
Window* window_create(const char* title, WindowProc proc);
std::string window_create_error();
// Sends MSG_DESTROY to the procedure, then destroys the window.
void window_destroy(Window* window);
void window_set_proc(Window* window, WindowProc proc);
// The one live window, or null.
Window* main_window_handle();
// True while the window has the input focus (focus events keep it).
bool window_has_focus(const Window* window);
void show_cursor(bool shown);

// Takes the next message, posted ones first, then those made from SDL events: false when none
// is waiting.
bool peek_message(Message* out);
// Calls the procedure of the message's window; 0 when it has none.
intptr_t dispatch_message(const Message& message);
// What the procedure's unhandled messages get: MSG_CLOSE destroys the window.
intptr_t default_window_proc(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Queues a message for the pump.
void post_message(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Queues MSG_QUIT with the exit code in wparam.
void post_quit(int exit_code);

// The window's native SDL handle, for the display stand-in.
void* window_native(Window* window);

}  // namespace plat
