#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/window.h"

namespace plat {

namespace {

MessageBoxResponder responder;

bool display_present() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

int answer_going_on(uint32_t kind) { return (kind & 0x0F) == BOX_YES_NO ? BOX_ANSWER_YES : BOX_ANSWER_OK; }

}  // namespace

int message_box(Window* owner, const char* text, const char* title, uint32_t kind) {
    if (!text) text = "";
    if (!title) title = "";
    if (responder) return responder(text, title, kind);
    if (!display_present()) {
        std::fprintf(stderr, "%s: %s\n", title, text);
        return answer_going_on(kind);
    }
    const bool yes_no = (kind & 0x0F) == BOX_YES_NO;
    const SDL_MessageBoxButtonData yes_no_buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BOX_ANSWER_YES, "예"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_ANSWER_NO, "아니요"},
    };
    const SDL_MessageBoxButtonData ok_button[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_ANSWER_OK, "확인"},
    };
    SDL_MessageBoxData data{};
    data.flags = (kind & 0xF0) == BOX_ICON_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    data.window = static_cast<SDL_Window*>(window_native(owner));
    data.title = title;
    data.message = text;
    data.numbuttons = yes_no ? 2 : 1;
    data.buttons = yes_no ? yes_no_buttons : ok_button;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
        // A box that cannot be shown is answered as by a player who goes on.
        std::fprintf(stderr, "%s: %s\n", title, text);
        return answer_going_on(kind);
    }
    return pressed;
}

void set_message_box_responder(MessageBoxResponder r) { responder = std::move(r); }

}  // namespace plat
