#pragma once
// Modal message boxes of the start-up. With a display they are SDL's message boxes; with none
// (no video device, or SDL's dummy or offscreen driver) the text goes to standard error and the
// box answers as a player who goes on would: Yes, or OK.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

class Window;

// Kind bits: the buttons and the icon.
enum : uint32_t {
    BOX_OK = 0x00,
    BOX_YES_NO = 0x04,
    BOX_ICON_ERROR = 0x10,
    BOX_ICON_WARNING = 0x30,
};

// Answers.
enum : int {
    BOX_ANSWER_OK = 1,
    BOX_ANSWER_YES = 6,
    BOX_ANSWER_NO = 7,
};

// Shows the box (owned by the window when one is given) and waits for the answer. Text and title
// are UTF-8 or, where they are not valid UTF-8, code page 949.
int message_box(Window* owner, const char* text, const char* title, uint32_t kind);

// Tests answer the boxes themselves: while a responder is installed it gets every box instead of
// the screen and standard error.
using MessageBoxResponder = std::function<int(const char* text, const char* title, uint32_t kind)>;
void set_message_box_responder(MessageBoxResponder responder);

// A box text as UTF-8: valid UTF-8 as it is, anything else read as code page 949 (a byte pair the
// code page does not have is left out). Named encodings only: the locale plays no part.
std::string box_text_utf8(std::string_view text);

// The locale the box must run under so that its UTF-8 text is drawn: SDL's X11 box takes its
// character set from the environment (LC_ALL, else LC_CTYPE, else LANG). Null when the
// environment already names a UTF-8 locale, else "C.UTF-8".
const char* box_locale_override(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace plat
