/*
 * Turns SDL's input and window events into queued messages and hands them to the window's
 * procedure. peek_message takes from a single queue, which post_message and post_quit also fill,
 * and polls SDL only when that queue is empty; dispatch_message then calls the procedure of the
 * window named in the message. live_window is the window that messages made from SDL events are
 * addressed to, so it is set once creation has succeeded and cleared on destruction. window_create
 * starts the video itself and gives up when that fails.
 */
#include "platform/window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>

#include "platform/display.h"

namespace plat {

class Window {
public:
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    // Starts true and then follows SDL's focus events, so it holds a usable answer before the
    // first of them arrives.
    bool focused = true;
};

namespace {

Window* live_window = nullptr;
// Cleared at the start of each window_create, so a reason from an earlier attempt does not linger.
std::string create_error;
std::deque<Message> pending;  // posted messages and those made from one SDL event

// Returns 0 for a key that has no code here, and translate then drops both its press and its
// release. The range tests rely on SDL's keycodes being consecutive: SDLK_c is SDLK_a + 2 and
// gives 'A' + 2, which is 'C'.
uint32_t virtual_key(const SDL_Keysym& k) {
    const SDL_Keycode c = k.sym;
    if (c >= SDLK_a && c <= SDLK_z) return static_cast<uint32_t>('A' + (c - SDLK_a));
    if (c >= SDLK_0 && c <= SDLK_9) return static_cast<uint32_t>(c);
    if (c >= SDLK_F1 && c <= SDLK_F12) return VKEY_F1 + static_cast<uint32_t>(c - SDLK_F1);
    if (c >= SDLK_KP_1 && c <= SDLK_KP_9)
        return VKEY_NUMPAD0 + 1 + static_cast<uint32_t>(c - SDLK_KP_1);
    switch (c) {
    // SDL numbers the keypad 1 to 9 and then 0, so 0 lies outside the range tested above and needs
    // its own case.
    case SDLK_KP_0: return VKEY_NUMPAD0;
    case SDLK_BACKSPACE: return VKEY_BACK;
    case SDLK_TAB: return VKEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VKEY_RETURN;
    // Left and right modifier keys share one code, so the procedure cannot tell them apart by
    // wparam.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VKEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VKEY_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VKEY_MENU;
    case SDLK_PAUSE: return VKEY_PAUSE;
    case SDLK_ESCAPE: return VKEY_ESCAPE;
    case SDLK_SPACE: return VKEY_SPACE;
    case SDLK_PAGEUP: return VKEY_PRIOR;
    case SDLK_PAGEDOWN: return VKEY_NEXT;
    case SDLK_END: return VKEY_END;
    case SDLK_HOME: return VKEY_HOME;
    case SDLK_LEFT: return VKEY_LEFT;
    case SDLK_UP: return VKEY_UP;
    case SDLK_RIGHT: return VKEY_RIGHT;
    case SDLK_DOWN: return VKEY_DOWN;
    case SDLK_INSERT: return VKEY_INSERT;
    case SDLK_DELETE: return VKEY_DELETE;
    default: return 0;
    }
}

// Packs the position into 32 bits: (320, 240) is 0x0140 and 0x00F0, giving 0x00F00140. The masks
// keep a negative x from spilling into the y half; -1 becomes 0xFFFF, so a reader must sign-extend
// each half.
intptr_t mouse_lparam(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

void queue(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    pending.push_back(Message{live_window, message, wparam, lparam});
}

// Turns one SDL event into its messages; events of no interest make none.
void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const uint32_t vk = virtual_key(e.key.keysym);
        if (vk == 0) break;
        const bool down = e.type == SDL_KEYDOWN;
        // The modifier state may already have lost Alt when Alt itself is released, so the key
        // code is tested as well.
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VKEY_MENU;
        // Alt combinations, Alt itself and F10 are system keys.
        const bool system = alt || vk == VKEY_F10;
        // A press of the key with scancode 4 gives 0x00040001, and its release 0xC0040001, since a
        // release carries both the was-down and the released flag.
        uint32_t lparam = 1u | ((static_cast<uint32_t>(e.key.keysym.scancode) & 0xFF) << 16);
        if (alt) lparam |= KEY_FLAG_ALT_DOWN;
        if (!down)
            lparam |= KEY_FLAG_WAS_DOWN | KEY_FLAG_RELEASED;
        else if (e.key.repeat)
            lparam |= KEY_FLAG_WAS_DOWN;
        const uint32_t msg =
            down ? (system ? MSG_SYSKEYDOWN : MSG_KEYDOWN) : (system ? MSG_SYSKEYUP : MSG_KEYUP);
        queue(msg, vk, static_cast<intptr_t>(lparam));
        // Backspace types a character of its own, as the text keys do; SDL gives it no text.
        if (down && vk == VKEY_BACK && !alt) queue(MSG_CHAR, 0x08, 1);
        break;
    }
    case SDL_TEXTINPUT: {
        // One character message per ASCII character typed; other text is not delivered.
        const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
        // SDL's text is UTF-8, in which every byte of a character beyond ASCII is 0x80 or above.
        // So "ab" makes two messages, while an accented letter, two bytes long, makes none.
        for (const char* p = e.text.text; *p; ++p) {
            const auto ch = static_cast<unsigned char>(*p);
            if (ch < 0x80) queue(alt ? MSG_SYSCHAR : MSG_CHAR, ch, 1);
        }
        break;
    }
    case SDL_MOUSEMOTION: queue(MSG_MOUSEMOVE, 0, mouse_lparam(e.motion.x, e.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool left = e.button.button == SDL_BUTTON_LEFT;
        if (!left && e.button.button != SDL_BUTTON_RIGHT) break;
        // A double click replaces the button-down message instead of following it. With SDL's
        // click count running 1, 2, 3, 4 the messages are down, double, down, double, so a handler
        // that wants every press must take both kinds.
        uint32_t msg;
        if (e.type == SDL_MOUSEBUTTONUP)
            msg = left ? MSG_LBUTTONUP : MSG_RBUTTONUP;
        else if (e.button.clicks >= 2 && e.button.clicks % 2 == 0)
            msg = left ? MSG_LBUTTONDBLCLK : MSG_RBUTTONDBLCLK;
        else
            msg = left ? MSG_LBUTTONDOWN : MSG_RBUTTONDOWN;
        queue(msg, 0, mouse_lparam(e.button.x, e.button.y));
        break;
    }
    case SDL_QUIT: queue(MSG_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: queue(MSG_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The flag changes when the event is translated, before the message is dispatched, so
            // window_has_focus already gives the new state while the procedure handles it.
            if (live_window) live_window->focused = true;
            queue(MSG_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (live_window) live_window->focused = false;
            queue(MSG_KILLFOCUS, 0, 0);
            break;
        default: break;
        }
        break;
    case SDL_RENDER_DEVICE_RESET: display_note_device_reset(); break;
    default: break;
    }
}

}  // namespace

bool video_start(std::string* reason) {
    // Adds the display settings to the reason and returns false, so each failing path is a single
    // return. With DISPLAY empty but WAYLAND_DISPLAY set, nothing is added.
    const auto failed = [reason](std::string why) {
        // What X or Wayland was asked for, since SDL's own words rarely say it.
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (x && *x)
            why += std::string(" (DISPLAY=") + x + ")";
        else if (!wayland || !*wayland)
            why += " (DISPLAY is not set)";
        if (reason) *reason = why;
        return false;
    };
    probe_gl_renderer();
    // Video that is already running is left alone, but the driver check below still applies, so a
    // second call after a fallback to the offscreen driver fails again.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* e = SDL_GetError();
        return failed(e && *e ? e : "SDL cannot start its video");
    }
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && std::strcmp(current, "offscreen") == 0)
        return failed("no display found, only SDL's offscreen driver");
    return true;
}

Window* window_create(const char* title, WindowProc proc) {
    create_error.clear();
    if (!video_start(&create_error)) return nullptr;
    auto* w = new (std::nothrow) Window;
    if (!w) return nullptr;
    // Without a display (SDL's dummy driver) the window is just the display's size.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && std::strcmp(driver, "dummy") == 0;
    // Elsewhere it is made at the desktop's size in the top-left corner as well as asked to be
    // full screen, so it covers the screen even where nothing manages windows.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = 640, height = 480;
    // When the desktop's size cannot be read, the centred 640 x 480 values above stay in use.
    SDL_DisplayMode desktop{};
    if (!headless && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0) {
        x = y = 0;
        width = desktop.w;
        height = desktop.h;
    }
    w->sdl = SDL_CreateWindow(title ? title : "", x, y, width, height,
                              headless ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!w->sdl) {
        // SDL's error text is copied before anything else is called, because a later SDL call may
        // replace it.
        const char* e = SDL_GetError();
        create_error = e && *e ? e : "SDL cannot make a window";
        delete w;
        return nullptr;
    }
    w->proc = proc;
    live_window = w;
    // Without text input switched on, SDL sends no SDL_TEXTINPUT events, and typed characters
    // would make no MSG_CHAR.
    SDL_StartTextInput();
    return w;
}

std::string window_create_error() { return create_error; }

// The procedure runs first, while the window is still whole and its handle valid.
void window_destroy(Window* window) {
    if (!window) return;
    if (window->proc) window->proc(window, MSG_DESTROY, 0, 0);
    // Removes what is still queued for this window, including anything its MSG_DESTROY handler
    // posted to it, so no message keeps a dangling pointer. A MSG_QUIT posted by that handler has
    // a null window and stays in the queue.
    for (auto it = pending.begin(); it != pending.end();)
        it = it->window == window ? pending.erase(it) : it + 1;
    if (live_window == window) live_window = nullptr;
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void window_set_proc(Window* window, WindowProc proc) {
    if (window) window->proc = proc;
}

Window* main_window_handle() { return live_window; }

bool window_has_focus(const Window* window) { return window && window->focused; }

void show_cursor(bool shown) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool peek_message(Message* out) {
    // Polling goes on past events that make no message and stops at the first that makes one or
    // more. A Backspace press makes two, so the second waits in the queue and is handed out by the
    // next call before SDL is asked again.
    if (pending.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event e;
        while (pending.empty() && SDL_PollEvent(&e)) translate(e);
    }
    if (pending.empty()) return false;
    *out = pending.front();
    pending.pop_front();
    return true;
}

// The window pointer may be dead once the procedure returns, since handling MSG_CLOSE can destroy
// it; it is not touched after the call.
intptr_t dispatch_message(const Message& message) {
    Window* w = message.window;
    if (!w || !w->proc) return 0;
    return w->proc(w, message.message, message.wparam, message.lparam);
}

intptr_t default_window_proc(Window* window, uint32_t message, uintptr_t, intptr_t) {
    if (message == MSG_CLOSE) window_destroy(window);
    return 0;
}

void post_message(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    pending.push_back(Message{window, message, wparam, lparam});
}

// The window is null, so dispatch_message ignores this message; the loop that calls peek_message
// has to look for MSG_QUIT itself.
void post_quit(int exit_code) {
    pending.push_back(Message{nullptr, MSG_QUIT, static_cast<uintptr_t>(exit_code), 0});
}

void* window_native(Window* window) { return window ? window->sdl : nullptr; }

}  // namespace plat
