#include "platform/message_box.h"

#include <SDL.h>
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

int answer_going_on(uint32_t kind) {
    return (kind & 0x0F) == BOX_YES_NO ? BOX_ANSWER_YES : BOX_ANSWER_OK;
}

bool valid_utf8(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        const auto b = static_cast<unsigned char>(t[i]);
        const int len = b < 0x80           ? 1
                        : (b >> 5) == 0x6  ? 2
                        : (b >> 4) == 0xE  ? 3
                        : (b >> 3) == 0x1E ? 4
                                           : 0;
        if (len == 0 || i + len > t.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Sets LC_ALL for the time of one box and puts back what was there.
class BoxLocale {
public:
    BoxLocale() {
        const char* all = std::getenv("LC_ALL");
        const char* use = box_locale_override(all, std::getenv("LC_CTYPE"), std::getenv("LANG"));
        if (!use) return;
        if (all) saved_ = all;
        set_ = true;
        setenv("LC_ALL", use, 1);
    }
    ~BoxLocale() {
        if (!set_) return;
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    BoxLocale(const BoxLocale&) = delete;
    BoxLocale& operator=(const BoxLocale&) = delete;

private:
    bool set_ = false;
    std::optional<std::string> saved_;
};

}  // namespace

std::string box_text_utf8(std::string_view text) {
    if (valid_utf8(text)) return std::string(text);
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP949");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        if (i + 1 >= text.size()) break;
        char in[2] = {text[i], text[i + 1]};
        char buf[8];
        char* inp = in;
        char* outp = buf;
        size_t in_left = 2, out_left = sizeof buf;
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<size_t>(-1))
                out.append(buf, sizeof buf - out_left);
        }
        ++i;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

const char* box_locale_override(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* in_force = lc_all && *lc_all ? lc_all : lc_ctype && *lc_ctype ? lc_ctype : lang;
    if (in_force) {
        std::string name(in_force);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos)
            return nullptr;
    }
    return "C.UTF-8";
}

int message_box(Window* owner, const char* text, const char* title, uint32_t kind) {
    if (!text) text = "";
    if (!title) title = "";
    if (responder) return responder(text, title, kind);
    const std::string text8 = box_text_utf8(text);
    const std::string title8 = box_text_utf8(title);
    if (!display_present()) {
        std::fprintf(stderr, "%s: %s\n", title8.c_str(), text8.c_str());
        return answer_going_on(kind);
    }
    const bool yes_no = (kind & 0x0F) == BOX_YES_NO;
    const SDL_MessageBoxButtonData yes_no_buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BOX_ANSWER_YES, "예"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_ANSWER_NO, "아니요"},
    };
    const SDL_MessageBoxButtonData ok_button[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         BOX_ANSWER_OK, "확인"},
    };
    SDL_MessageBoxData data{};
    data.flags = (kind & 0xF0) == BOX_ICON_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    data.window = static_cast<SDL_Window*>(window_native(owner));
    data.title = title8.c_str();
    data.message = text8.c_str();
    data.numbuttons = yes_no ? 2 : 1;
    data.buttons = yes_no ? yes_no_buttons : ok_button;
    int pressed = -1;
    int shown = -1;
    {
        const BoxLocale locale;
        shown = SDL_ShowMessageBox(&data, &pressed);
    }
    if (shown != 0 || pressed < 0) {
        // A box that cannot be shown is answered as by a player who goes on.
        std::fprintf(stderr, "%s: %s\n", title8.c_str(), text8.c_str());
        return answer_going_on(kind);
    }
    return pressed;
}

void set_message_box_responder(MessageBoxResponder r) { responder = std::move(r); }

}  // namespace plat
