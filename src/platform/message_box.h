#pragma once
// Modal message boxes of the start-up, drawn by the game itself: a small window of their own with
// the title, the text laid out by the text rasterizer (the Korean face for two-byte characters)
// and one or two buttons. Return, Enter and Space answer with the focused button (the first at
// the start), Esc answers No (OK in a box with one button), the arrows and Tab move between the
// buttons, a click answers with the button under the pointer, and closing the box's window
// answers as Esc does. The title and the text always go to standard error too. Without a display
// (no video device, or SDL's dummy or offscreen driver) only standard error sees them and the box
// answers as a player who goes on would: Yes, or OK.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Window;
struct Font;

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

// Shows the box (over the window when one is given) and waits for the answer. Text and title
// are UTF-8 or, where they are not valid UTF-8, code page 949.
int message_box(Window* owner, const char* text, const char* title, uint32_t kind);

// The box on whatever video driver SDL runs, the dummy one included (tests script it with SDL
// events). Falls back on standard error as message_box does when no window can be made.
int message_box_window(Window* owner, const char* text, const char* title, uint32_t kind);

// Tests answer the boxes themselves: while a responder is installed it gets every box instead of
// the screen and standard error.
using MessageBoxResponder = std::function<int(const char* text, const char* title, uint32_t kind)>;
void set_message_box_responder(MessageBoxResponder responder);

// Called with the SDL window id each time a box window has been drawn, so tests can send it
// events.
using MessageBoxShownHook = std::function<void(uint32_t window_id)>;
void set_message_box_shown_hook(MessageBoxShownHook hook);

// A box text as UTF-8: valid UTF-8 as it is, anything else read as code page 949 (a byte pair the
// code page does not have is left out). Named encodings only: the locale plays no part.
std::string box_text_utf8(std::string_view text);
// A box text as code page 949, the rasterizer's encoding (a character the code page lacks is left
// out).
std::string box_text_cp949(std::string_view text);

// ---- The box without SDL: its layout, its answers to keys and clicks, its drawing ----

struct BoxRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct BoxButton {
    BoxRect rect;
    std::string label;  // code page 949
    int answer = 0;
};

struct BoxLayout {
    int width = 0;
    int height = 0;
    BoxRect title_band;
    std::string title;  // code page 949
    int text_x = 0;
    int text_y = 0;
    int line_height = 0;
    std::vector<std::string> lines;  // code page 949
    std::vector<BoxButton> buttons;
    int escape_answer = 0;  // Esc and closing the window
};

inline constexpr int BOX_TEXT_HEIGHT = 16;
inline constexpr int BOX_TEXT_WIDTH_MAX = 560;
inline constexpr int BOX_WIDTH_MIN = 280;

// Lines of the text (UTF-8 or code page 949) broken at its line ends and, past text_width_max
// pixels, at the last space or else between characters, measured with the font (null: nothing
// is wide).
BoxLayout box_layout(Font* font, Font* title_font, std::string_view text, std::string_view title,
                     uint32_t kind, int text_width_max = BOX_TEXT_WIDTH_MAX);

enum class BoxKey { enter, escape, left, right, tab, back_tab, other };

// The focused button and a pressed one; each input gives the answer it ends the box with, 0 while
// the box stays.
class BoxState {
public:
    explicit BoxState(const BoxLayout& layout) : layout_(&layout) {}
    int focused() const { return focused_; }
    int pressed() const { return pressed_; }
    int key(BoxKey key);
    // A left button press and release at window positions: a release over the button the press
    // was on answers with it.
    void mouse_down(int x, int y);
    int mouse_up(int x, int y);
    int close() const { return layout_->escape_answer; }

private:
    int button_at(int x, int y) const;
    const BoxLayout* layout_;
    int focused_ = 0;
    int pressed_ = -1;
};

// Box colours, RGB 5-6-5.
inline constexpr uint16_t BOX_COLOUR_FACE = 0xC618;
inline constexpr uint16_t BOX_COLOUR_TEXT = 0x0000;
inline constexpr uint16_t BOX_COLOUR_TITLE_BAND = 0x0010;
inline constexpr uint16_t BOX_COLOUR_TITLE_TEXT = 0xFFFF;
inline constexpr uint16_t BOX_COLOUR_LIGHT = 0xFFFF;
inline constexpr uint16_t BOX_COLOUR_SHADOW = 0x8410;
inline constexpr uint16_t BOX_COLOUR_FRAME = 0x0000;

// Draws the box into layout.width x layout.height pixels (pitch in bytes).
void box_draw(const BoxLayout& layout, const BoxState& state, Font* font, Font* title_font,
              uint16_t* pixels, int32_t pitch);

}  // namespace plat
