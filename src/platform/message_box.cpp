/*
 * Lays out, draws and runs a modal message box, and answers for the player when none can be shown.
 * A request goes from message_box to message_box_window, which gives it to an installed responder
 * or else to run_box_window. That computes one BoxLayout, feeds SDL events to a BoxState and
 * repaints with box_draw until an input yields a nonzero answer. Text is code page 949 for
 * measuring and drawing, and UTF-8 for the window title and standard error. The state keeps a
 * pointer to the layout, so the layout must outlive it.
 */
#include "platform/message_box.h"

#include <SDL.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/text_raster.h"
#include "platform/window.h"

namespace plat {

namespace {

// Empty until installed. Both entry points test it before they touch SDL, so a responder works
// without a video device.
MessageBoxResponder responder;
MessageBoxShownHook shown_hook;

// SDL names no current driver until video is up, hence the initialisation first. The subsystem is
// left running for the box that follows.
bool display_present() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These two drivers make windows nobody can see, so a box there would wait for input no player
    // can give.
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// Only the low four bits choose the buttons. A kind of 0x34, Yes/No with the warning icon, masks
// to 0x04 and gives Yes.
int answer_going_on(uint32_t kind) {
    return (kind & 0x0F) == BOX_YES_NO ? BOX_ANSWER_YES : BOX_ANSWER_OK;
}

// Tells the encodings apart by byte structure: each lead byte needs its exact number of 10xxxxxx
// bytes behind it. A text starting with 0xB0, a common code page 949 lead byte, matches no
// pattern, gets length 0 and is rejected. Empty and pure ASCII texts pass.
bool valid_utf8(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        const auto b = static_cast<unsigned char>(t[i]);
        const int len = b < 0x80           ? 1
                        : (b >> 5) == 0x6  ? 2
                        : (b >> 4) == 0xE  ? 3
                        : (b >> 3) == 0x1E ? 4
                                           : 0;
        // Must come before the loop below, which reads up to t[i + len - 1]; a sequence cut off by
        // the end makes the whole text invalid.
        if (len == 0 || i + len > t.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Converts one character at a time, so a character the target lacks costs only itself.
std::string convert_each(std::string_view text, const char* to, const char* from,
                         int (*length_at)(std::string_view, std::size_t)) {
    std::string out;
    // If iconv lacks the conversion, the loop still runs: ASCII gets through and longer characters
    // are dropped.
    iconv_t cd = iconv_open(to, from);
    for (std::size_t i = 0; i < text.size();) {
        const int len = length_at(text, i);
        // A length of 0 would never advance i, so the conversion ends here and the incomplete last
        // character is left out.
        if (len <= 0) break;
        if (len == 1) {
            // ASCII is the same byte in both encodings and needs no iconv call.
            out += text[i++];
            continue;
        }
        // Four bytes is the longest length either length function returns.
        char in[4];
        std::memcpy(in, text.data() + i, static_cast<std::size_t>(len));
        char buf[8];
        char* inp = in;
        char* outp = buf;
        size_t in_left = static_cast<size_t>(len), out_left = sizeof buf;
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            // Returns the descriptor to its initial state, so a character that failed cannot
            // affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // iconv lowers out_left by what it writes: a three-byte result leaves 5 of 8, and 3
            // bytes are appended. On failure nothing is appended and the character is skipped
            // below.
            if (iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<size_t>(-1))
                out.append(buf, sizeof buf - out_left);
        }
        i += static_cast<std::size_t>(len);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

// Bytes of the code page 949 character at i: 0 for a lead byte with nothing behind it.
int cp949_length(std::string_view t, std::size_t i) {
    // Every byte from 0x80 up counts as the lead of a pair, whatever follows it; convert_each
    // drops pairs that iconv refuses.
    if (static_cast<unsigned char>(t[i]) < 0x80) return 1;
    return i + 1 < t.size() ? 2 : 0;
}

// Bytes of the UTF-8 character at i (the text is known to be valid).
int utf8_length(std::string_view t, std::size_t i) {
    const auto b = static_cast<unsigned char>(t[i]);
    // The last case is not checked but assumed, which holds because box_text_cp949 runs valid_utf8
    // before this is used.
    return b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
}

// Without a font everything is 0 wide, so no line wraps and the box falls back on its minimum
// widths.
int measure(Font* font, std::string_view text) {
    return font ? text_measure(font, text.data(), static_cast<int>(text.size())).width : 0;
}

// One line of the text broken to fit the widest line.
void wrap_line(Font* font, std::string_view line, int width_max, std::vector<std::string>* out) {
    while (measure(font, line) > width_max) {
        // The longest head that fits, in whole characters; at least one character.
        std::size_t fit = 0, last_space = 0;
        for (std::size_t i = 0; i < line.size();) {
            const int len = cp949_length(line, i);
            if (len <= 0) break;
            const std::size_t next = i + static_cast<std::size_t>(len);
            // The fit > 0 test accepts the first character even when it alone is too wide;
            // otherwise the cut would be 0 and the loop would not advance.
            if (fit > 0 && measure(font, line.substr(0, next)) > width_max) break;
            // A space at index 0 is no break point: cutting there would put out an empty line, and
            // 0 already means that no space was found.
            if (line[i] == ' ' && i > 0) last_space = i;
            fit = next;
            i = next;
        }
        // All that is left is one character wider than the limit; it goes out as the last line
        // below.
        if (fit >= line.size()) break;
        // With "ab cd" and room for four characters, fit is 4 and last_space 2, so "ab" goes out
        // and " cd" loses its space to become "cd". "abcdef" has no space and splits into "abcd"
        // and "ef".
        const std::size_t cut = last_space > 0 ? last_space : fit;
        out->emplace_back(line.substr(0, cut));
        line.remove_prefix(cut);
        if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    // Runs for an empty line too, so blank lines in the text keep their height in the box.
    out->emplace_back(line);
}

constexpr int MARGIN = 16;
constexpr int TITLE_BAND_HEIGHT = 26;
constexpr int LINE_GAP = 4;
constexpr int BUTTON_HEIGHT = 28;
constexpr int BUTTON_WIDTH_MIN = 88;
constexpr int BUTTON_PADDING = 24;
constexpr int BUTTON_GAP = 12;

}  // namespace

std::string box_text_utf8(std::string_view text) {
    if (valid_utf8(text)) return std::string(text);
    return convert_each(text, "UTF-8", "CP949", cp949_length);
}

std::string box_text_cp949(std::string_view text) {
    // Anything that is not valid UTF-8 is taken to be in the target encoding already and comes
    // back unchanged.
    if (!valid_utf8(text)) return std::string(text);
    return convert_each(text, "CP949", "UTF-8", utf8_length);
}

// The order of the steps matters: lines are wrapped first, the box width comes from the widest of
// title, lines and button row, and only then can the buttons be placed, as their x depends on the
// width and their y on the number of lines.
BoxLayout box_layout(Font* font, Font* title_font, std::string_view text, std::string_view title,
                     uint32_t kind, int text_width_max) {
    BoxLayout b;
    b.title = box_text_cp949(title);
    const std::string body = box_text_cp949(text);
    std::string_view rest = body;
    for (;;) {
        const std::size_t end = rest.find('\n');
        // When no line end is left, end is npos and substr takes the whole rest. A text ending in
        // a line end therefore gets one more, empty line, and an empty text gets one line.
        wrap_line(font, rest.substr(0, end), text_width_max, &b.lines);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const bool yes_no = (kind & 0x0F) == BOX_YES_NO;
    if (yes_no) {
        // The first button pushed has the focus at the start, so Yes is what Enter gives. The
        // rectangles stay empty until the labels have been measured.
        b.buttons.push_back({{}, box_text_cp949("예"), BOX_ANSWER_YES});
        b.buttons.push_back({{}, box_text_cp949("아니요"), BOX_ANSWER_NO});
        b.escape_answer = BOX_ANSWER_NO;
    } else {
        b.buttons.push_back({{}, box_text_cp949("확인"), BOX_ANSWER_OK});
        b.escape_answer = BOX_ANSWER_OK;
    }
    int widest = measure(title_font, b.title) + 2 * MARGIN;
    for (const auto& line : b.lines) widest = std::max(widest, measure(font, line) + 2 * MARGIN);
    int buttons_width = 0;
    for (auto& button : b.buttons) {
        // A label 40 pixels wide would need 64 and is raised to 88; one of 80 gets 104.
        button.rect.width =
            std::max(BUTTON_WIDTH_MIN, measure(font, button.label) + BUTTON_PADDING);
        button.rect.height = BUTTON_HEIGHT;
        buttons_width += button.rect.width;
    }
    // Gaps lie only between buttons, so one fewer than there are buttons; at least one button has
    // been pushed by now.
    buttons_width += BUTTON_GAP * static_cast<int>(b.buttons.size() - 1);
    b.width = std::max({BOX_WIDTH_MIN, widest, buttons_width + 2 * MARGIN});
    // Starts one pixel in, so that the band leaves the outer frame visible.
    b.title_band = {1, 1, b.width - 2, TITLE_BAND_HEIGHT};
    b.text_x = MARGIN;
    b.text_y = TITLE_BAND_HEIGHT + MARGIN;
    b.line_height = BOX_TEXT_HEIGHT + LINE_GAP;
    // Two lines put text_y at 42 and the buttons at 42 + 2 * 20 + 16 = 98, which makes the box 98
    // + 28 + 16 = 142 high.
    const int buttons_y = b.text_y + static_cast<int>(b.lines.size()) * b.line_height + MARGIN;
    // Centres the row. Two buttons of minimum width take 188 with their gap; in a box 280 wide
    // they start at x = 46 and x = 146.
    int x = (b.width - buttons_width) / 2;
    for (auto& button : b.buttons) {
        button.rect.x = x;
        button.rect.y = buttons_y;
        x += button.rect.width + BUTTON_GAP;
    }
    b.height = buttons_y + BUTTON_HEIGHT + MARGIN;
    return b;
}

// Gives -1 for a point on no button. Buttons of a layout are a gap apart, so at most one can
// match.
int BoxState::button_at(int x, int y) const {
    for (std::size_t i = 0; i < layout_->buttons.size(); ++i)
        if (layout_->buttons[i].rect.contains(x, y)) return static_cast<int>(i);
    return -1;
}

// Only enter and escape return an answer; the other keys at most move the focus and return 0. The
// layout must have a button, since focused_ is used as an index and count as a divisor.
int BoxState::key(BoxKey key) {
    const int count = static_cast<int>(layout_->buttons.size());
    switch (key) {
    case BoxKey::enter: return layout_->buttons[static_cast<std::size_t>(focused_)].answer;
    case BoxKey::escape: return layout_->escape_answer;
    // The arrows stop at the ends of the row, whereas Tab goes round.
    case BoxKey::left: focused_ = std::max(focused_ - 1, 0); break;
    case BoxKey::right: focused_ = std::min(focused_ + 1, count - 1); break;
    case BoxKey::tab: focused_ = (focused_ + 1) % count; break;
    // Adding count first keeps the remainder from going negative: from button 0 of 2 it gives (0 +
    // 2 - 1) % 2 = 1.
    case BoxKey::back_tab: focused_ = (focused_ + count - 1) % count; break;
    case BoxKey::other: break;
    }
    return 0;
}

void BoxState::mouse_down(int x, int y) {
    // A press beside the buttons sets pressed_ to -1 and leaves the focus where it was.
    pressed_ = button_at(x, y);
    if (pressed_ >= 0) focused_ = pressed_;
}

int BoxState::mouse_up(int x, int y) {
    // The press is forgotten whatever happens next, so sliding off a button before the release
    // cancels the click, and a release without a press gives 0.
    const int was = pressed_;
    pressed_ = -1;
    return was >= 0 && button_at(x, y) == was
               ? layout_->buttons[static_cast<std::size_t>(was)].answer
               : 0;
}

namespace {

// Draws into a pixel buffer it does not own. Shapes all go through fill, which clips them, so
// callers may pass rectangles that reach over the border.
class Canvas {
public:
    Canvas(uint16_t* pixels, int32_t pitch, int width, int height)
        : pixels_(pixels), pitch_(pitch), width_(width), height_(height) {}
    void fill(const BoxRect& r, uint16_t colour) {
        // Clips to the buffer: a rectangle at x = -1 that is 3 wide fills columns 0 and 1.
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height_); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, width_); ++x)
                row(y)[x] = colour;
    }
    // A frame one pixel wide: top and left in one colour, bottom and right in the other.
    void edges(const BoxRect& r, uint16_t top_left, uint16_t bottom_right) {
        // Bottom and right are drawn last and so own the two corners shared by both colours, top
        // right and bottom left.
        fill({r.x, r.y, r.width, 1}, top_left);
        fill({r.x, r.y, 1, r.height}, top_left);
        fill({r.x, r.y + r.height - 1, r.width, 1}, bottom_right);
        fill({r.x + r.width - 1, r.y, 1, r.height}, bottom_right);
    }
    // Every other pixel of a frame, the focus mark.
    void dotted(const BoxRect& r, uint16_t colour) {
        for (int x = r.x; x < r.x + r.width; x += 2) {
            fill({x, r.y, 1, 1}, colour);
            fill({x, r.y + r.height - 1, 1, 1}, colour);
        }
        for (int y = r.y; y < r.y + r.height; y += 2) {
            fill({r.x, y, 1, 1}, colour);
            fill({r.x + r.width - 1, y, 1, 1}, colour);
        }
    }
    void text(Font* font, int x, int y, std::string_view t, uint16_t colour) {
        if (font)
            text_draw(font, pixels_, width_, height_, pitch_, x, y, t.data(),
                      static_cast<int>(t.size()), colour, nullptr);
    }

private:
    uint16_t* row(int y) {
        // The pitch counts bytes, not pixels, so the step to a row is taken on a byte pointer.
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels_) +
                                           static_cast<std::size_t>(y) * pitch_);
    }
    uint16_t* pixels_;
    int32_t pitch_;
    int width_;
    int height_;
};

}  // namespace

void box_draw(const BoxLayout& layout, const BoxState& state, Font* font, Font* title_font,
              uint16_t* pixels, int32_t pitch) {
    if (!pixels) return;
    Canvas c(pixels, pitch, layout.width, layout.height);
    // Repaints the whole box from back to front, so nothing of an earlier focus or pressed state
    // remains.
    c.fill({0, 0, layout.width, layout.height}, BOX_COLOUR_FACE);
    c.edges({0, 0, layout.width, layout.height}, BOX_COLOUR_FRAME, BOX_COLOUR_FRAME);
    c.fill(layout.title_band, BOX_COLOUR_TITLE_BAND);
    // Measures an empty string just for the font's height, which centres the title in its band: a
    // height of 16 puts it at 1 + (26 - 16) / 2 = 6.
    const int title_height = title_font ? text_measure(title_font, "", 0).height : 0;
    c.text(title_font, layout.text_x,
           layout.title_band.y + (layout.title_band.height - title_height) / 2, layout.title,
           BOX_COLOUR_TITLE_TEXT);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        c.text(font, layout.text_x, layout.text_y + static_cast<int>(i) * layout.line_height,
               layout.lines[i], BOX_COLOUR_TEXT);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxButton& b = layout.buttons[i];
        const BoxRect& r = b.rect;
        const bool focused = static_cast<int>(i) == state.focused();
        const bool pressed = static_cast<int>(i) == state.pressed();
        c.fill(r, BOX_COLOUR_FACE);
        c.edges(r, BOX_COLOUR_FRAME, BOX_COLOUR_FRAME);
        // The bevel lies just inside the black frame. Swapping its light and dark sides makes the
        // pressed button look sunk.
        const BoxRect inner{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
        if (pressed)
            c.edges(inner, BOX_COLOUR_SHADOW, BOX_COLOUR_LIGHT);
        else
            c.edges(inner, BOX_COLOUR_LIGHT, BOX_COLOUR_SHADOW);
        if (focused) {
            // The focused button gets a second frame one pixel outside its rectangle, which fits
            // into the gap between buttons.
            c.edges({r.x - 1, r.y - 1, r.width + 2, r.height + 2}, BOX_COLOUR_FRAME,
                    BOX_COLOUR_FRAME);
            c.dotted({r.x + 4, r.y + 4, r.width - 8, r.height - 8}, BOX_COLOUR_FRAME);
        }
        const int label_width = measure(font, b.label);
        // The label moves one pixel right and down together with the sunken bevel.
        const int shift = pressed ? 1 : 0;
        c.text(font, r.x + (r.width - label_width) / 2 + shift,
               r.y + (r.height - BOX_TEXT_HEIGHT) / 2 + shift, b.label, BOX_COLOUR_TEXT);
    }
}

namespace {

// The buttons stand in a single row, so up and down act as left and right. Shift with Tab arrives
// as the same key symbol, and only the modifier tells the direction.
BoxKey box_key(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return BoxKey::enter;
    case SDLK_ESCAPE: return BoxKey::escape;
    case SDLK_LEFT:
    case SDLK_UP: return BoxKey::left;
    case SDLK_RIGHT:
    case SDLK_DOWN: return BoxKey::right;
    case SDLK_TAB: return (k.mod & KMOD_SHIFT) ? BoxKey::back_tab : BoxKey::tab;
    default: return BoxKey::other;
    }
}

struct FontDeleter {
    void operator()(Font* f) const { font_destroy(f); }
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The box in a window of its own over the owner; -1 when no window can be made. Events of
// other windows that arrive meanwhile go back on the queue afterwards, so the game still sees
// its focus changes; keys and typed text are the box's.
int run_box_window(Window* owner, const std::string& text, const std::string& title,
                   uint32_t kind) {
    const FontPtr font(font_create("sans-serif", BOX_TEXT_HEIGHT, 400));
    const FontPtr title_font(font_create("sans-serif", BOX_TEXT_HEIGHT, 700));
    const BoxLayout layout = box_layout(font.get(), title_font.get(), text, title, kind);
    BoxState state(layout);

    // The box's surface is the window system's own image: SDL would otherwise put an OpenGL
    // renderer behind it, a software one under Xvfb.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto* parent = static_cast<SDL_Window*>(window_native(owner));
    // Opens the box on the owner's display; an error index, which is negative, becomes display 0.
    const int display = parent ? std::max(SDL_GetWindowDisplayIndex(parent), 0) : 0;
    SDL_Window* box = SDL_CreateWindow(
        box_text_utf8(title).c_str(), static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
        static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), layout.width, layout.height,
        SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (!box) return -1;
    if (parent) SDL_SetWindowModalFor(box, parent);
    SDL_RaiseWindow(box);
    SDL_SetWindowInputFocus(box);
    // Mouse and window events are compared with this id to tell the box's own from those of other
    // windows.
    const uint32_t id = SDL_GetWindowID(box);

    // The surface below borrows this memory instead of copying it. Declared first, the vector is
    // destroyed after the surface. Rows have no padding, so the pitch is two bytes per pixel.
    std::vector<uint16_t> pixels(static_cast<std::size_t>(layout.width) * layout.height);
    const std::unique_ptr<SDL_Surface, SurfaceDeleter> frame(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), layout.width, layout.height, 16, layout.width * 2, SDL_PIXELFORMAT_RGB565));
    auto draw = [&] {
        box_draw(layout, state, font.get(), title_font.get(), pixels.data(), layout.width * 2);
        // Fetched for each drawing, as SDL may replace the window surface when the window changes.
        // The blit converts from 5-6-5 to the window's format.
        SDL_Surface* out = SDL_GetWindowSurface(box);
        if (frame && out) {
            SDL_BlitSurface(frame.get(), nullptr, out, nullptr);
            SDL_UpdateWindowSurface(box);
        }
        // Runs inside draw, first before the event loop starts, so events a test pushes here are
        // waiting when the loop begins.
        if (shown_hook) shown_hook(id);
    };
    draw();

    // Held here until the box is gone: pushed back at once, they would be returned by the very
    // next wait.
    std::vector<SDL_Event> others;
    int answer = 0;
    while (answer == 0) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        // Remembered so that the box is redrawn only when the input changed something visible.
        const int focused = state.focused(), pressed = state.pressed();
        switch (e.type) {
        case SDL_QUIT: answer = state.close(); break;
        // Not checked for the window id, so a key sent to the owner's window works the box too.
        case SDL_KEYDOWN: answer = state.key(box_key(e.key.keysym)); break;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != id) {
                others.push_back(e);
            } else if (e.button.button == SDL_BUTTON_LEFT) {
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    state.mouse_down(e.button.x, e.button.y);
                else
                    answer = state.mouse_up(e.button.x, e.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != id) others.push_back(e);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id)
                others.push_back(e);
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                answer = state.close();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                draw();
            break;
        default: others.push_back(e); break;
        }
        // After an answer the window is about to be destroyed, so no redraw is needed.
        if (answer == 0 && (state.focused() != focused || state.pressed() != pressed)) draw();
    }
    SDL_DestroyWindow(box);
    // Closing the only window makes SDL queue a quit of its own; the answer has been given.
    SDL_FlushEvent(SDL_QUIT);
    if (parent) {
        SDL_RaiseWindow(parent);
        SDL_SetWindowInputFocus(parent);
    }
#if SDL_VERSION_ATLEAST(2, 24, 0)
    // A poll's end mark left by the last wait would hide the events put back behind it.
    SDL_FlushEvent(SDL_POLLSENTINEL);
#endif
    // Pushed in their order of arrival, and only after the flushes above.
    for (auto& e : others) SDL_PushEvent(&e);
    return answer;
}

}  // namespace

int message_box_window(Window* owner, const char* text, const char* title, uint32_t kind) {
    if (!text) text = "";
    if (!title) title = "";
    // The responder's answer is returned as it is, before anything is printed or SDL is started.
    if (responder) return responder(text, title, kind);
    const std::string text8 = box_text_utf8(text);
    const std::string title8 = box_text_utf8(title);
    std::fprintf(stderr, "%s: %s\n", title8.c_str(), text8.c_str());
    // Needed when this function is called directly; by way of message_box the subsystem is already
    // up.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return answer_going_on(kind);
    const int answer = run_box_window(owner, text, title, kind);
    // A box that cannot be shown is answered as by a player who goes on.
    return answer > 0 ? answer : answer_going_on(kind);
}

int message_box(Window* owner, const char* text, const char* title, uint32_t kind) {
    // With a responder installed display_present is not called, so SDL video is not started.
    // Printing here does not double the message, as message_box_window is then not reached.
    if (!responder && !display_present()) {
        std::fprintf(stderr, "%s: %s\n", box_text_utf8(title ? title : "").c_str(),
                     box_text_utf8(text ? text : "").c_str());
        return answer_going_on(kind);
    }
    return message_box_window(owner, text, title, kind);
}

// Passing an empty function removes the responder, since callers test it before use.
void set_message_box_responder(MessageBoxResponder r) { responder = std::move(r); }

void set_message_box_shown_hook(MessageBoxShownHook hook) { shown_hook = std::move(hook); }

}  // namespace plat
