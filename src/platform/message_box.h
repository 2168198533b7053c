#pragma once
// Modal message boxes of the start-up. With a display they are SDL's message boxes; with none
// (no video device, or SDL's dummy or offscreen driver) the text goes to standard error and the
// box answers as a player who goes on would: Yes, or OK.
#include <cstdint>
#include <functional>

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

// Shows the box (owned by the window when one is given) and waits for the answer.
int message_box(Window* owner, const char* text, const char* title, uint32_t kind);

// Tests answer the boxes themselves: while a responder is installed it gets every box instead of
// the screen and standard error.
using MessageBoxResponder = std::function<int(const char* text, const char* title, uint32_t kind)>;
void set_message_box_responder(MessageBoxResponder responder);

}  // namespace plat
