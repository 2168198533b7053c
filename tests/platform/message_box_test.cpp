// Message boxes: without a display, the responder tests answer them with, the box's layout, its
// answers to keys and clicks, what it draws, and its window scripted with SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/text_raster.h"

namespace {

// With no screen to ask on, the box answers with its first button, Yes or OK, and writes "title:
// text" and a newline to stderr.
TEST(MessageBox, WithoutADisplayPrintsTheTextAndGoesOn) {
    struct Case {
        uint32_t kind;
        int answer;
    } cases[] = {
        {plat::BOX_YES_NO | plat::BOX_ICON_WARNING, plat::BOX_ANSWER_YES},
        {plat::BOX_OK | plat::BOX_ICON_ERROR, plat::BOX_ANSWER_OK},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int answer = plat::message_box(nullptr, "메모리가 부족하여\n다시", "제목", c.kind);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(printed, "제목: 메모리가 부족하여\n다시\n");
    }
}

TEST(MessageBox, TheResponderAnswersInsteadOfTheScreen) {
    std::string seen;
    // The responder gets the text, title and kind as the caller passed them, and its return value
    // becomes the answer. It holds a reference to seen, so it has to be removed before this test
    // ends.
    plat::set_message_box_responder([&](const char* text, const char* title, uint32_t kind) {
        seen = std::string(title) + "|" + text + "|" + std::to_string(kind);
        return plat::BOX_ANSWER_NO;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box(nullptr, "t", "T", plat::BOX_YES_NO), plat::BOX_ANSWER_NO);
    // Nothing is printed when a responder answers, unlike the case without a display.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, "T|t|4");
    plat::set_message_box_responder(nullptr);
}

// Code page 949 texts become UTF-8 under the C locale just as under any other; UTF-8 passes.
TEST(MessageBox, BoxTextsBecomeUtf8WhateverTheLocale) {
    // The name is copied into a string because the next setlocale call may overwrite the buffer it
    // points to.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // The literal with the two \xff bytes is split before "c" because c is a hex digit and would
    // be read as part of the escape.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\xb9\xe8\xc4\xa1\xc1\xdf \xc0\xd4\xb4\xcf\xb4\xd9", "배치중 입니다"},
        {"audio cd player\xb8\xa6", "audio cd player를"},
        {"메모리가 부족하여\n다시", "메모리가 부족하여\n다시"},
        {"ab\xff\xff"
         "c",
         "abc"},           // a pair the code page lacks is left out
        {"ab\xb9", "ab"},  // a lead byte at the end
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::box_text_utf8(c.in), c.out) << c.in;
    // A lead byte at the very end of a view with nothing behind it is not paired with what
    // follows in memory.
    const std::vector<char> cut = {'x', '\xb9', '\xe8', '\xc4'};
    // The vector holds exactly four bytes and no closing zero. The pair after x becomes one
    // character, and the last lead byte is dropped without a look past the end.
    EXPECT_EQ(plat::box_text_utf8(std::string_view(cut.data(), cut.size())), "x배");
    // The locale belongs to the whole process, so leaving it at "C" would change what later tests
    // run under.
    std::setlocale(LC_ALL, old.c_str());
}

// Lets unique_ptr free a font through the platform call; unique_ptr does not call it for a null
// pointer.
struct FontFree {
    void operator()(plat::Font* f) const { plat::font_destroy(f); }
};
using FontPtr = std::unique_ptr<plat::Font, FontFree>;

// The faces the box window uses.
struct BoxFonts {
    // The window tests lay the box out with these and compare it with what message_box_window
    // shows, so both must ask for the same faces and height.
    FontPtr text{plat::font_create("sans-serif", plat::BOX_TEXT_HEIGHT, 400)};
    FontPtr title{plat::font_create("sans-serif", plat::BOX_TEXT_HEIGHT, 700)};
};

// The two newlines in a row leave an empty line between the sentences. The constant below is the
// same text in code page 949.
constexpr const char* CD_TEXT = "audio cd player를 초기화 할수 없습니다.\n\n계속하시겠습니까?";
constexpr const char* CD_TEXT_949 =
    "audio cd player\xb8\xa6 \xc3\xca\xb1\xe2\xc8\xad \xc7\xd2\xbc\xf6 "
    "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.\n\n\xb0\xe8\xbc\xd3\xc7\xcf\xbd\xc3\xb0\xda\xbd\xc0\xb4"
    "\xcf\xb1\xee?";
constexpr const char* BOX_TITLE = "코르바네 III 에러메세지";

// Width in pixels of a string in code page 949, the encoding the layout keeps its lines, labels
// and title in.
int measured(plat::Font* font, const std::string& cp949) {
    return plat::text_measure(font, cp949.data(), static_cast<int>(cp949.size())).width;
}

TEST(BoxLayout, LinesButtonsAndAnswersOfEachKind) {
    BoxFonts fonts;
    ASSERT_TRUE(fonts.text && fonts.title);
    const struct {
        uint32_t kind;
        std::vector<std::string> labels;
        std::vector<int> answers;
        int escape;
    } cases[] = {
        {plat::BOX_YES_NO | plat::BOX_ICON_WARNING,
         {"\xbf\xb9", "\xbe\xc6\xb4\xcf\xbf\xe4"},
         {plat::BOX_ANSWER_YES, plat::BOX_ANSWER_NO},
         plat::BOX_ANSWER_NO},
        {plat::BOX_OK | plat::BOX_ICON_ERROR,
         {"\xc8\xae\xc0\xce"},
         {plat::BOX_ANSWER_OK},
         plat::BOX_ANSWER_OK},
    };
    for (const auto& c : cases) {
        const plat::BoxLayout b =
            plat::box_layout(fonts.text.get(), fonts.title.get(), CD_TEXT, BOX_TITLE, c.kind);
        // UTF-8 and code page 949 texts lay out alike.
        const plat::BoxLayout b949 =
            plat::box_layout(fonts.text.get(), fonts.title.get(), CD_TEXT_949, BOX_TITLE, c.kind);
        // Each newline ends a line, so the blank one stays as an empty string and still takes up a
        // line's height.
        const std::vector<std::string> lines = {
            "audio cd player\xb8\xa6 \xc3\xca\xb1\xe2\xc8\xad \xc7\xd2\xbc\xf6 "
            "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.",
            "", "\xb0\xe8\xbc\xd3\xc7\xcf\xbd\xc3\xb0\xda\xbd\xc0\xb4\xcf\xb1\xee?"};
        EXPECT_EQ(b.lines, lines);
        EXPECT_EQ(b949.lines, lines);
        EXPECT_EQ(b.title, plat::box_text_cp949(BOX_TITLE));
        EXPECT_EQ(b.escape_answer, c.escape);
        // The loop below indexes the expected labels and answers by button, so a wrong count has
        // to stop the test here.
        ASSERT_EQ(b.buttons.size(), c.labels.size());
        EXPECT_GE(b.width, plat::BOX_WIDTH_MIN);
        // One line height below the top of the last line; the buttons must start lower than this.
        const int text_bottom = b.text_y + static_cast<int>(b.lines.size()) * b.line_height;
        for (std::size_t i = 0; i < b.buttons.size(); ++i) {
            const plat::BoxButton& button = b.buttons[i];
            EXPECT_EQ(button.label, c.labels[i]);
            EXPECT_EQ(button.answer, c.answers[i]);
            EXPECT_GT(button.rect.y, text_bottom);
            EXPECT_GE(button.rect.width, measured(fonts.text.get(), button.label));
            // The outermost pixel on each side belongs to the frame, so a button may run from x =
            // 1 up to width - 1, not counting that last column.
            EXPECT_GE(button.rect.x, 1);
            EXPECT_LE(button.rect.x + button.rect.width, b.width - 1);
            EXPECT_LE(button.rect.y + button.rect.height, b.height - 1);
            if (i > 0) {
                EXPECT_GT(button.rect.x, b.buttons[i - 1].rect.x + b.buttons[i - 1].rect.width);
            }
        }
        // The row of buttons is centred.
        const int left = b.buttons.front().rect.x;
        // The free space right of the last button. An odd remainder cannot be halved, so 101 spare
        // pixels make 50 and 51, hence the tolerance of one.
        const int right = b.width - (b.buttons.back().rect.x + b.buttons.back().rect.width);
        EXPECT_LE(std::abs(left - right), 1) << left << " " << right;
        for (const auto& line : b.lines)
            EXPECT_LE(b.text_x + measured(fonts.text.get(), line), b.width - b.text_x);
        EXPECT_LE(b.text_x + measured(fonts.title.get(), b.title), b.width);
    }
}

TEST(BoxLayout, ALineIsBrokenOnlyPastTheWidestLine) {
    BoxFonts fonts;
    ASSERT_TRUE(fonts.text);
    plat::Font* f = fonts.text.get();
    // The most characters that fit, and one more.
    std::string fits;
    while (measured(f, fits + "x") <= plat::BOX_TEXT_WIDTH_MAX) fits += "x";
    // Lays out a text with no title and gives back its lines, with the width limit left at its
    // default.
    const auto lines_of = [&](const std::string& text) {
        return plat::box_layout(f, f, text, "", plat::BOX_OK).lines;
    };
    EXPECT_EQ(lines_of(fits), std::vector<std::string>{fits});
    // When there is no space to break at, the line is cut at the last character that fits and the
    // rest starts the next line.
    EXPECT_EQ(lines_of(fits + "y"), (std::vector<std::string>{fits, "y"}));
    // At the last space that fits, which is dropped.
    const std::string words = fits.substr(0, fits.size() / 2) + " " + fits;
    // Half the word, the space and the full word are too wide together, but the full word fits
    // alone, so the break falls at the space and nothing is cut.
    EXPECT_EQ(lines_of(words), (std::vector<std::string>{fits.substr(0, fits.size() / 2), fits}));
    // Two-byte characters are never cut in half.
    std::string hangul;
    // One hundred two-byte characters with no space, so breaks have to fall between characters.
    for (int i = 0; i < 100; ++i) hangul += "\xb0\xa1";
    const auto broken = lines_of(hangul);
    // With a single line the checks in the loop would pass without testing a break.
    ASSERT_GT(broken.size(), 1u);
    std::string joined;
    for (const auto& line : broken) {
        // An odd byte count would mean that a line ends in the middle of a character.
        EXPECT_EQ(line.size() % 2, 0u);
        EXPECT_LE(measured(f, line), plat::BOX_TEXT_WIDTH_MAX);
        joined += line;
    }
    // A break without a space drops nothing, so the lines put together give the text back.
    EXPECT_EQ(joined, hangul);
    // Exactly at a limit of the line's own width, and one pixel short of it.
    const int exact = measured(f, fits);
    // The last argument replaces the default limit, and a line exactly as wide as the limit still
    // fits; one pixel less splits it.
    EXPECT_EQ(plat::box_layout(f, f, fits, "", plat::BOX_OK, exact).lines.size(), 1u);
    EXPECT_EQ(plat::box_layout(f, f, fits, "", plat::BOX_OK, exact - 1).lines.size(), 2u);
    // Without a face nothing is wide.
    EXPECT_EQ(plat::box_layout(nullptr, nullptr, fits + fits, "", plat::BOX_OK).lines.size(), 1u);
}

TEST(BoxState, KeysMoveTheFocusAndAnswer) {
    // Keys depend on the number and order of the buttons, not on pixels, so these layouts need no
    // face.
    const plat::BoxLayout yes_no = plat::box_layout(nullptr, nullptr, "t", "", plat::BOX_YES_NO);
    const plat::BoxLayout ok = plat::box_layout(nullptr, nullptr, "t", "", plat::BOX_OK);
    using K = plat::BoxKey;
    // Left and right stop at the ends: right twice stays on button 1, and left from button 0 stays
    // there. Tab and back-tab wrap round, so tab twice returns to 0. Escape gives the box's own
    // answer wherever the focus is.
    const struct {
        const plat::BoxLayout* layout;
        std::vector<K> keys;
        int answer;
        int focused;  // before the last key
    } cases[] = {
        {&yes_no, {K::enter}, plat::BOX_ANSWER_YES, 0},
        {&yes_no, {K::escape}, plat::BOX_ANSWER_NO, 0},
        {&yes_no, {K::right, K::enter}, plat::BOX_ANSWER_NO, 1},
        {&yes_no, {K::right, K::right, K::enter}, plat::BOX_ANSWER_NO, 1},
        {&yes_no, {K::right, K::left, K::enter}, plat::BOX_ANSWER_YES, 0},
        {&yes_no, {K::left, K::enter}, plat::BOX_ANSWER_YES, 0},
        {&yes_no, {K::tab, K::enter}, plat::BOX_ANSWER_NO, 1},
        {&yes_no, {K::tab, K::tab, K::enter}, plat::BOX_ANSWER_YES, 0},
        {&yes_no, {K::back_tab, K::enter}, plat::BOX_ANSWER_NO, 1},
        {&yes_no, {K::right, K::escape}, plat::BOX_ANSWER_NO, 1},
        {&yes_no, {K::other, K::enter}, plat::BOX_ANSWER_YES, 0},
        {&ok, {K::enter}, plat::BOX_ANSWER_OK, 0},
        {&ok, {K::escape}, plat::BOX_ANSWER_OK, 0},
        {&ok, {K::tab, K::right, K::back_tab, K::enter}, plat::BOX_ANSWER_OK, 0},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        plat::BoxState state(*c.layout);
        // Zero means the box is still open, so each key before the last has to return it.
        for (std::size_t i = 0; i + 1 < c.keys.size(); ++i)
            EXPECT_EQ(state.key(c.keys[i]), 0) << "case " << n << " key " << i;
        EXPECT_EQ(state.focused(), c.focused) << "case " << n;
        EXPECT_EQ(state.key(c.keys.back()), c.answer) << "case " << n;
    }
    // Closing answers as Escape does: No for a yes-no box, and OK where that is the only button.
    EXPECT_EQ(plat::BoxState(yes_no).close(), plat::BOX_ANSWER_NO);
    EXPECT_EQ(plat::BoxState(ok).close(), plat::BOX_ANSWER_OK);
}

TEST(BoxState, AClickAnswersWithTheButtonPressedAndReleasedOn) {
    const plat::BoxLayout b = plat::box_layout(nullptr, nullptr, "t", "", plat::BOX_YES_NO);
    const plat::BoxRect yes = b.buttons[0].rect, no = b.buttons[1].rect;
    // Both ends of a click have to be on the same button. The press alone moves the focus, so the
    // last row ends with no answer but with the focus on No, while a press that misses leaves the
    // focus on Yes. A rectangle covers x up to x + width - 1, which the edge rows test from both
    // sides.
    const struct {
        int down_x, down_y, up_x, up_y;
        int answer;
        int focused;
    } cases[] = {
        {no.x, no.y, no.x, no.y, plat::BOX_ANSWER_NO, 1},  // top left corner
        {no.x + no.width - 1, no.y + no.height - 1, no.x + 1, no.y + 1, plat::BOX_ANSWER_NO, 1},
        {yes.x + 5, yes.y + 5, yes.x + 6, yes.y + 6, plat::BOX_ANSWER_YES, 0},
        {yes.x + 5, yes.y + 5, no.x + 5, no.y + 5, 0, 0},       // released on the other one
        {no.x + no.width, no.y, no.x + 1, no.y + 1, 0, 0},      // one past the right edge
        {no.x, no.y + no.height, no.x + 1, no.y + 1, 0, 0},     // one past the bottom
        {no.x - 1, no.y, no.x + 1, no.y + 1, 0, 0},             // one before the left edge
        {no.x + 1, no.y + 1, no.x + no.width, no.y + 1, 0, 1},  // released one past it
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        plat::BoxState state(b);
        state.mouse_down(c.down_x, c.down_y);
        EXPECT_EQ(state.mouse_up(c.up_x, c.up_y), c.answer) << "case " << n;
        EXPECT_EQ(state.focused(), c.focused) << "case " << n;
        // A release clears the pressed button whether or not it answered, so a later release
        // cannot answer from an old press.
        EXPECT_EQ(state.pressed(), -1) << "case " << n;
    }
    // A release without a press answers nothing.
    plat::BoxState state(b);
    EXPECT_EQ(state.mouse_up(no.x + 1, no.y + 1), 0);
}

// The box's pixels: frame, title band, each line as the rasterizer draws it, buttons and the
// focus mark, and nothing in the text colour anywhere else.
TEST(BoxDraw, DrawsTheTitleTheLinesAndTheFocusedButton) {
    BoxFonts fonts;
    ASSERT_TRUE(fonts.text && fonts.title);
    plat::Font* f = fonts.text.get();
    const plat::BoxLayout b =
        plat::box_layout(f, fonts.title.get(), CD_TEXT, BOX_TITLE, plat::BOX_YES_NO);
    plat::BoxState state(b);
    // A pixel that box_draw skips keeps 0x1234 and then fails any check that wants another colour.
    std::vector<uint16_t> px(static_cast<std::size_t>(b.width) * b.height, 0x1234);
    // The last argument is the row length in bytes: two per pixel, with no padding between rows.
    plat::box_draw(b, state, f, fonts.title.get(), px.data(), b.width * 2);
    const auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * b.width + x]; };
    for (int x = 0; x < b.width; ++x) {
        ASSERT_EQ(at(x, 0), plat::BOX_COLOUR_FRAME) << x;
        ASSERT_EQ(at(x, b.height - 1), plat::BOX_COLOUR_FRAME) << x;
    }
    for (int y = 0; y < b.height; ++y) {
        ASSERT_EQ(at(0, y), plat::BOX_COLOUR_FRAME) << y;
        ASSERT_EQ(at(b.width - 1, y), plat::BOX_COLOUR_FRAME) << y;
    }
    // The band holds only its colour and the title's, and some of the title's.
    int title_pixels = 0;
    // Two colours and no others are allowed here, so this also shows that the title is drawn
    // without blended edges.
    for (int y = b.title_band.y; y < b.title_band.y + b.title_band.height; ++y)
        for (int x = b.title_band.x; x < b.title_band.x + b.title_band.width; ++x) {
            const uint16_t p = at(x, y);
            ASSERT_TRUE(p == plat::BOX_COLOUR_TITLE_BAND || p == plat::BOX_COLOUR_TITLE_TEXT)
                << x << "," << y;
            title_pixels += p == plat::BOX_COLOUR_TITLE_TEXT;
        }
    // An empty band would satisfy the loop above; this makes sure that the title was really drawn.
    EXPECT_GT(title_pixels, 50);
    // Each line is exactly what the rasterizer draws for it there.
    std::vector<uint16_t> want(px.size(), plat::BOX_COLOUR_FACE);
    // Builds the expected text on a sheet filled with the face colour, using the layout's own
    // position and line height for each line.
    for (std::size_t i = 0; i < b.lines.size(); ++i)
        plat::text_draw(f, want.data(), b.width, b.height, b.width * 2, b.text_x,
                        b.text_y + static_cast<int>(i) * b.line_height, b.lines[i].data(),
                        static_cast<int>(b.lines[i].size()), plat::BOX_COLOUR_TEXT, nullptr);
    const int text_bottom = b.text_y + static_cast<int>(b.lines.size()) * b.line_height;
    int text_pixels = 0;
    // Columns 0 and width - 1 are left out because they hold the frame, which the expected sheet
    // does not have.
    for (int y = b.text_y; y < text_bottom; ++y)
        for (int x = 1; x < b.width - 1; ++x) {
            ASSERT_EQ(at(x, y), want[static_cast<std::size_t>(y) * b.width + x]) << x << "," << y;
            text_pixels += at(x, y) == plat::BOX_COLOUR_TEXT;
        }
    // Guards against both pictures being blank, which would also compare equal.
    EXPECT_GT(text_pixels, 200);
    // Between the band and the text, and between the text and the buttons, only the face.
    const int buttons_top = b.buttons[0].rect.y - 1;
    for (int y = b.title_band.y + b.title_band.height; y < b.height - 1; ++y) {
        // The text rows were compared pixel by pixel above, so they are skipped here.
        if (y >= b.text_y && y < text_bottom) continue;
        for (int x = 1; x < b.width - 1; ++x) {
            bool on_button = false;
            // Each button is widened by one pixel on every side, because the focused one has a
            // further border just outside its rectangle.
            for (const auto& button : b.buttons)
                on_button |= x >= button.rect.x - 1 && x <= button.rect.x + button.rect.width &&
                             y >= buttons_top && y <= button.rect.y + button.rect.height;
            if (!on_button) {
                ASSERT_EQ(at(x, y), plat::BOX_COLOUR_FACE) << x << "," << y;
            }
        }
    }
    // Buttons: a frame, a label, and the focus mark on the focused one only.
    const auto label_pixels = [&](const std::vector<uint16_t>& p, const plat::BoxRect& r) {
        // Counts text-coloured pixels at least five in from each edge, which keeps the edges and
        // the focus mark, four pixels in, out of the count.
        int n = 0;
        for (int y = r.y + 5; y < r.y + r.height - 5; ++y)
            for (int x = r.x + 5; x < r.x + r.width - 5; ++x)
                n += p[static_cast<std::size_t>(y) * b.width + x] == plat::BOX_COLOUR_TEXT;
        return n;
    };
    // A focused button shows two things: an inner mark whose neighbouring pixels alternate between
    // frame and face colour, and a border in the row just above the rectangle. All three pixels
    // must match.
    const auto marked = [&](const std::vector<uint16_t>& p, const plat::BoxRect& r) {
        return p[static_cast<std::size_t>(r.y + 4) * b.width + r.x + 4] == plat::BOX_COLOUR_FRAME &&
               p[static_cast<std::size_t>(r.y + 4) * b.width + r.x + 5] == plat::BOX_COLOUR_FACE &&
               p[static_cast<std::size_t>(r.y - 1) * b.width + r.x + 5] == plat::BOX_COLOUR_FRAME;
    };
    for (const auto& button : b.buttons) {
        // The corner pixel is the frame. One pixel further in, the top left is light and the
        // bottom right is in shadow, which makes the button look raised.
        EXPECT_EQ(at(button.rect.x, button.rect.y), plat::BOX_COLOUR_FRAME);
        EXPECT_EQ(at(button.rect.x + 1, button.rect.y + 1), plat::BOX_COLOUR_LIGHT);
        EXPECT_EQ(at(button.rect.x + button.rect.width - 2, button.rect.y + button.rect.height - 2),
                  plat::BOX_COLOUR_SHADOW);
        EXPECT_GT(label_pixels(px, button.rect), 10);
    }
    EXPECT_TRUE(marked(px, b.buttons[0].rect));
    EXPECT_FALSE(marked(px, b.buttons[1].rect));
    state.key(plat::BoxKey::right);
    // A new buffer, so a mark seen in it comes from this draw and not from the earlier one.
    std::vector<uint16_t> moved(px.size());
    plat::box_draw(b, state, f, fonts.title.get(), moved.data(), b.width * 2);
    EXPECT_FALSE(marked(moved, b.buttons[0].rect));
    EXPECT_TRUE(marked(moved, b.buttons[1].rect));
    // A pressed button swaps its light and shadow edges.
    state.mouse_down(b.buttons[1].rect.x + 2, b.buttons[1].rect.y + 2);
    plat::box_draw(b, state, f, fonts.title.get(), moved.data(), b.width * 2);
    const plat::BoxRect& r = b.buttons[1].rect;
    EXPECT_EQ(moved[static_cast<std::size_t>(r.y + 1) * b.width + r.x + 1],
              plat::BOX_COLOUR_SHADOW);
}

// The box window under SDL's dummy driver, answered by events pushed once it is drawn.
class BoxWindow : public ::testing::Test {
protected:
    // The hooks hold references to locals of the test that set them, so none may stay set once
    // that test is over.
    void TearDown() override { plat::set_message_box_shown_hook(nullptr); }
    // Builds a key press for the window with this id. Starting from a zeroed event leaves the
    // fields not set here at 0.
    static SDL_Event key(uint32_t id, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    // Builds one half of a left click: type says whether it is the press or the release, and x and
    // y count from the window's corner.
    static SDL_Event click(uint32_t type, uint32_t id, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Builds a window event, such as a close request or a change of focus, for the window with
    // this id.
    static SDL_Event window_event(uint32_t id, uint8_t event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        return e;
    }
};

TEST_F(BoxWindow, ScriptedKeysClicksAndClosingAnswer) {
    BoxFonts fonts;
    const plat::BoxLayout yes_no =
        plat::box_layout(fonts.text.get(), fonts.title.get(), CD_TEXT, BOX_TITLE, plat::BOX_YES_NO);
    // The click scripts aim at the No button by this rectangle, so the layout here has to match
    // the one the window makes for itself.
    const plat::BoxRect no = yes_no.buttons[1].rect;
    using Script = std::function<std::vector<SDL_Event>(uint32_t id)>;
    const struct {
        const char* name;
        uint32_t kind;
        Script script;
        int answer;
    } cases[] = {
        {"return", plat::BOX_YES_NO, [](uint32_t id) { return std::vector{key(id, SDLK_RETURN)}; },
         plat::BOX_ANSWER_YES},
        {"keypad enter", plat::BOX_YES_NO,
         [](uint32_t id) { return std::vector{key(id, SDLK_KP_ENTER)}; }, plat::BOX_ANSWER_YES},
        {"escape", plat::BOX_YES_NO, [](uint32_t id) { return std::vector{key(id, SDLK_ESCAPE)}; },
         plat::BOX_ANSWER_NO},
        {"right, return", plat::BOX_YES_NO,
         [](uint32_t id) {
             return std::vector{key(id, SDLK_RIGHT), key(id, SDLK_RETURN)};
         },
         plat::BOX_ANSWER_NO},
        {"tab, space", plat::BOX_YES_NO,
         [](uint32_t id) {
             return std::vector{key(id, SDLK_TAB), key(id, SDLK_SPACE)};
         },
         plat::BOX_ANSWER_NO},
        {"shift tab twice, return", plat::BOX_YES_NO,
         [](uint32_t id) {
             // Going back from the first button wraps to No, and going back once more returns to
             // Yes.
             return std::vector{key(id, SDLK_TAB, KMOD_LSHIFT), key(id, SDLK_TAB, KMOD_LSHIFT),
                                key(id, SDLK_RETURN)};
         },
         plat::BOX_ANSWER_YES},
        {"down, up, return", plat::BOX_YES_NO,
         [](uint32_t id) {
             // Whatever down does to the focus, up has to undo it, so Return answers Yes.
             return std::vector{key(id, SDLK_DOWN), key(id, SDLK_UP), key(id, SDLK_RETURN)};
         },
         plat::BOX_ANSWER_YES},
        // Keys reach the box while the game window has the keyboard.
        {"return on another window", plat::BOX_YES_NO,
         [](uint32_t id) {
             // The first key carries another window's id and the second carries none. No is the
             // answer only if the box takes both.
             return std::vector{key(id + 1, SDLK_RIGHT), key(0, SDLK_RETURN)};
         },
         plat::BOX_ANSWER_NO},
        {"click on No", plat::BOX_YES_NO,
         [no](uint32_t id) {
             return std::vector{click(SDL_MOUSEBUTTONDOWN, id, no.x + 3, no.y + 3),
                                click(SDL_MOUSEBUTTONUP, id, no.x + 4, no.y + 4)};
         },
         plat::BOX_ANSWER_NO},
        // A click on another window is not the box's; Return then answers.
        {"click elsewhere", plat::BOX_YES_NO,
         [no](uint32_t id) {
             // Had the box taken this click as its own, the answer would be No.
             return std::vector{click(SDL_MOUSEBUTTONDOWN, id + 1, no.x + 3, no.y + 3),
                                click(SDL_MOUSEBUTTONUP, id + 1, no.x + 4, no.y + 4),
                                key(id, SDLK_RETURN)};
         },
         plat::BOX_ANSWER_YES},
        {"window closed", plat::BOX_YES_NO,
         [](uint32_t id) { return std::vector{window_event(id, SDL_WINDOWEVENT_CLOSE)}; },
         plat::BOX_ANSWER_NO},
        {"quit", plat::BOX_YES_NO,
         [](uint32_t) {
             // A quit event names no window, so the id goes unused; the box answers it as if it
             // had been closed.
             SDL_Event e{};
             e.type = SDL_QUIT;
             return std::vector{e};
         },
         plat::BOX_ANSWER_NO},
        {"ok box, escape", plat::BOX_OK,
         [](uint32_t id) { return std::vector{key(id, SDLK_ESCAPE)}; }, plat::BOX_ANSWER_OK},
        {"ok box, closed", plat::BOX_OK,
         [](uint32_t id) { return std::vector{window_event(id, SDL_WINDOWEVENT_CLOSE)}; },
         plat::BOX_ANSWER_OK},
    };
    for (const auto& c : cases) {
        int draws = 0;
        // The window's id is known only once it exists, so the script is built and pushed from
        // this hook. The hook runs again on each redraw, and the counter keeps the script from
        // being queued twice.
        plat::set_message_box_shown_hook([&](uint32_t id) {
            if (draws++ > 0) return;
            for (SDL_Event e : c.script(id)) ASSERT_EQ(SDL_PushEvent(&e), 1);
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::message_box_window(nullptr, CD_TEXT, BOX_TITLE, c.kind), c.answer)
            << c.name;
        // The text goes to stderr even when a window shows it, in the form used without a display.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(BOX_TITLE) + ": " + CD_TEXT + "\n")
            << c.name;
        EXPECT_GE(draws, 1) << c.name;
        // Events the box left in the queue, such as the click meant for another window, would
        // otherwise turn up in the next case.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

TEST_F(BoxWindow, TheWindowShowsTheDrawnBoxAndRedrawsOnAFocusMove) {
    BoxFonts fonts;
    const plat::BoxLayout b =
        plat::box_layout(fonts.text.get(), fonts.title.get(), CD_TEXT, BOX_TITLE, plat::BOX_YES_NO);
    // A copy of the window's state, moved by hand in step with it, so that the expected picture
    // can be drawn for each redraw.
    plat::BoxState state(b);
    std::vector<uint16_t> want(static_cast<std::size_t>(b.width) * b.height);
    int draws = 0;
    std::vector<int> mismatches;
    plat::set_message_box_shown_hook([&](uint32_t id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        ASSERT_NE(w, nullptr);
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        EXPECT_EQ(width, b.width);
        EXPECT_EQ(height, b.height);
        SDL_Surface* out = SDL_GetWindowSurface(w);
        ASSERT_NE(out, nullptr);
        // The loop reads each pixel as a 32-bit value, so any other pixel size has to stop here.
        ASSERT_EQ(out->format->BytesPerPixel, 4);
        plat::box_draw(b, state, fonts.text.get(), fonts.title.get(), want.data(), b.width * 2);
        int wrong = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                // The pitch is in bytes and may be more than width * 4, so rows are stepped by
                // pitch / 4 pixels.
                const uint32_t p = static_cast<const uint32_t*>(
                    out->pixels)[static_cast<std::size_t>(y) * (out->pitch / 4) + x];
                uint8_t r = 0, g = 0, bl = 0;
                SDL_GetRGB(p, out->format, &r, &g, &bl);
                // Keeps the top 5, 6 and 5 bits of the channels, which gets the 16-bit value back
                // after widening: red 31 becomes 255, and 255 >> 3 is 31 again.
                const auto back = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | bl >> 3);
                wrong += back != want[static_cast<std::size_t>(y) * b.width + x];
            }
        mismatches.push_back(wrong);
        // The first draw queues a Tab and makes the same move in the copy, so the second draw is
        // compared with the focus on No.
        if (draws++ == 0) {
            SDL_Event e = key(id, SDLK_TAB);
            SDL_PushEvent(&e);
            state.key(plat::BoxKey::tab);
        } else {
            // Escape is queued only from the second draw, so the box closes only if the focus move
            // made it redraw.
            SDL_Event e = key(id, SDLK_ESCAPE);
            SDL_PushEvent(&e);
        }
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box_window(nullptr, CD_TEXT, BOX_TITLE, plat::BOX_YES_NO),
              plat::BOX_ANSWER_NO);
    testing::internal::GetCapturedStderr();
    // Two entries mean exactly two draws, and each zero means that not one pixel differed.
    EXPECT_EQ(mismatches, (std::vector<int>{0, 0}));
}

// Events of other windows that come while the box is up reach the game afterwards, in order;
// the box's keys do not.
TEST_F(BoxWindow, OtherWindowsEventsAreKeptForTheGame) {
    uint32_t box_id = 0;
    plat::set_message_box_shown_hook([&](uint32_t id) {
        // Kept for the check after the box has closed, when its window can no longer be asked for
        // its id.
        box_id = id;
        // Return comes last, so both events for the other window are queued ahead of the key that
        // closes the box. The id plus 7 stands for that other window.
        SDL_Event events[] = {window_event(id + 7, SDL_WINDOWEVENT_FOCUS_LOST),
                              window_event(id + 7, SDL_WINDOWEVENT_FOCUS_GAINED),
                              key(id, SDLK_RETURN)};
        for (auto& e : events) SDL_PushEvent(&e);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box_window(nullptr, "t", "T", plat::BOX_YES_NO), plat::BOX_ANSWER_YES);
    testing::internal::GetCapturedStderr();
    std::vector<uint8_t> kept;
    SDL_Event e;
    // Empties the queue as the game would. Events from other sources may be in it too, so only
    // those with the made-up id are collected, in the order they arrive.
    while (SDL_PollEvent(&e)) {
        EXPECT_NE(e.type, SDL_KEYDOWN);
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == box_id + 7)
            kept.push_back(e.window.event);
    }
    EXPECT_EQ(kept,
              (std::vector<uint8_t>{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}));
}

TEST(MessageBox, Cp949TextsForTheRasterizer) {
    // The reverse of the conversion to UTF-8. Bytes already in code page 949 come back unchanged,
    // and a character with no place in it is left out while its neighbours stay.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"배치중 입니다", "\xb9\xe8\xc4\xa1\xc1\xdf \xc0\xd4\xb4\xcf\xb4\xd9"},
        {"\xb9\xe8\xc4\xa1", "\xb9\xe8\xc4\xa1"},  // already code page 949
        {"a\U0001F600b", "ab"},                    // a character the code page lacks
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::box_text_cp949(c.in), c.out) << c.in;
}

}  // namespace
