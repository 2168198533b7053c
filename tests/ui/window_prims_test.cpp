/*
 * Draws through the window calls, then reads single pixels of the fixture's layer, or the returned
 * text or bit rows, to check what came out. A cell is 16 x 16 pixels, so cell (x, y) starts at
 * pixel (x * 16, y * 16). Pictures are told apart by pixel value: at the sampled spot frame tile n
 * reads 0x100 + n and character code c reads 0x300 + c. Tests that draw in a loop reset the window
 * system for each case, because the layer keeps earlier drawing.
 */
#include <gtest/gtest.h>

#include "media/glyphs.h"
#include "media/pixel_format.h"
#include "platform/window.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using WindowPrims = WindowFixture;

struct CellRect {
    int x, y, w, h;
};

// A start left of or above the area moves to 0 and keeps its size, while a far end past column 40
// or row 28 is cut: {39, 0, 5, 1} covers 40 - 39 = 1 column.
TEST_F(WindowPrims, FillAndClearAreClampedToTheGameArea) {
    struct Case {
        CellRect asked;
        CellRect covered;  // w 0: nothing
    };
    const Case cases[] = {
        {{-2, 0, 10, 2}, {0, 0, 10, 2}},  // moved, not shortened
        {{0, 27, 4, 3}, {0, 27, 4, 1}},   // only row 27
        {{0, 26, 4, 2}, {0, 26, 2 * 0 + 4, 2}}, {{39, 0, 5, 1}, {39, 0, 1, 1}},
        {{36, 0, 4, 1}, {36, 0, 4, 1}},  // x + w = 40 exactly
        {{40, 0, 2, 1}, {0, 0, 0, 0}},          {{0, 28, 2, 1}, {0, 0, 0, 0}},
        {{3, -1, 2, 2}, {3, 0, 2, 2}},
    };
    const uint16_t c = static_cast<uint16_t>(blue_mask >> 3);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.asked.x << "," << k.asked.y << " " << k.asked.w << "x" << k.asked.h);
        WIN_SystemReset();
        WIN_FillPut(int8_t(k.asked.x), int8_t(k.asked.y), int8_t(k.asked.w), int8_t(k.asked.h));
        int set = 0;
        // The scan goes on to row 480, past the area's last pixel row 447, so a fill spilling
        // below it would fail too.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inside = k.covered.w && x >= k.covered.x * 16 &&
                                    x < (k.covered.x + k.covered.w) * 16 && y >= k.covered.y * 16 &&
                                    y < (k.covered.y + k.covered.h) * 16;
                // The fill is a checkerboard: c where the offsets from the rectangle's corner add
                // up to an even number, 0 elsewhere.
                const uint16_t want =
                    inside ? (((x - k.covered.x * 16) + (y - k.covered.y * 16)) % 2 ? 0 : c) : 0;
                if (layer(x, y) != want) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    goto next;
                }
                set += layer(x, y) != 0;
            }
        // Half of a cell's 16 * 16 pixels are set, hence 128: 10 x 2 cells give 2560.
        EXPECT_EQ(set, k.covered.w * k.covered.h * 128);
        // The clear takes exactly the same rectangle back.
        WIN_FillPut(0, 0, 40, 28);
        WIN_ClearRect(int8_t(k.asked.x), int8_t(k.asked.y), int8_t(k.asked.w), int8_t(k.asked.h));
        for (int y = 0; y < 448; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inside = k.covered.w && x >= k.covered.x * 16 &&
                                    x < (k.covered.x + k.covered.w) * 16 && y >= k.covered.y * 16 &&
                                    y < (k.covered.y + k.covered.h) * 16;
                // Corners lie at multiples of 16, so the full fill leaves a pixel blank exactly
                // where x + y is odd; the others may be blank only inside the cleared rectangle.
                if ((layer(x, y) == 0) != (inside || (x + y) % 2 == 1)) {
                    ADD_FAILURE() << "clear pixel " << x << "," << y;
                    goto next;
                }
            }
    next:;
    }
}

// One row uses only the top tiles and one column only the left ones; with two rows the middle
// tiles drop out, as in 1223 over 7889.
TEST_F(WindowPrims, FramePicksCornerEdgeAndCentreTiles) {
    struct Case {
        int w, h;
        std::vector<std::string> rows;  // tile numbers 1..9 by cell
    };
    const Case cases[] = {
        {3, 3, {"123", "456", "789"}},
        {4, 2, {"1223", "7889"}},
        {3, 1, {"123"}},
        {1, 3, {"1", "4", "7"}},
        {1, 1, {"1"}},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        WIN_FramePut(2, 3, int8_t(k.w), int8_t(k.h));
        for (int i = 0; i < k.h; ++i)
            for (int j = 0; j < k.w; ++j)
                EXPECT_EQ(layer((2 + j) * 16 + 5, (3 + i) * 16 + 5), 0x100 + (k.rows[i][j] - '0'))
                    << k.w << "x" << k.h << " cell " << j << "," << i;
        EXPECT_EQ(layer((2 + k.w) * 16 + 5, 3 * 16 + 5), 0);
        EXPECT_EQ(layer(2 * 16 + 5, (3 + k.h) * 16 + 5), 0);
    }
}

// The width is a minimum that pads with blanks and does not cut: 12345 at width 2 stays whole. The
// sign flag adds a plus to positive values only; a minus shows without it.
TEST_F(WindowPrims, NumberTexts) {
    struct Case {
        int32_t value;
        int width, sign;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, 1, " 0"},        {-3, 2, 1, "-3"},   {5, 3, 1, " +5"}, {5, 2, 0, " 5"},
        {12345, 2, 0, "12345"}, {-3, 4, 0, "  -3"}, {99, 2, 0, "99"}, {100, 2, 0, "100"},
    };
    for (const Case& k : cases) {
        char text[24];
        win_number_text(k.value, k.width, k.sign, text, sizeof text);
        EXPECT_STREQ(text, k.text) << k.value;
    }
}

// In the table, values to 36 print as they are, 37 to 77 print a question mark and the value less
// 36 (77 gives ?41), and from 78 on 76 is taken off. 44 is the exception, with ?5 where the
// subtraction gives 8.
TEST_F(WindowPrims, ScenarioNumberForm) {
    struct Case {
        int32_t value;
        const char* text;
    };
    const Case cases[] = {{0, " 0"},  {36, "36"}, {37, "?1"},  {38, "?2"}, {43, "?7"},
                          {44, "?5"}, {45, "?9"}, {77, "?41"}, {78, " 2"}, {79, " 3"}};
    for (const Case& k : cases) {
        char text[16];
        win_scenario_number_text(k.value, text, sizeof text);
        EXPECT_STREQ(text, k.text) << k.value;
    }
}

TEST_F(WindowPrims, CodeStringsGoOneCellApartLowCodesOutlined) {
    const uint8_t codes[] = {'A', 0x90, 'B', 0};
    WIN_CodesPut(1, 1, codes);
    EXPECT_EQ(layer(16 + 8, 16 + 8), 0x300 + 'A');
    EXPECT_EQ(layer(32 + 8, 16 + 8), 0x300 + 0x90);
    EXPECT_EQ(layer(48 + 8, 16 + 8), 0x300 + 'B');
    // The outline replaces the border pixels of a low code's cell, not of a picture code's.
    EXPECT_EQ(layer(16 + 3, 16 + 8), 10);
    EXPECT_EQ(layer(48 + 12, 16 + 8), 10);
    EXPECT_EQ(layer(32 + 3, 16 + 8), 0);
    EXPECT_EQ(layer(64 + 8, 16 + 8), 0);
}

TEST_F(WindowPrims, NumberAndMoneyDrawDigitsAtTheirCells) {
    WIN_NumberPut(2, 2, 7, 3, 0, 1);  // " +7"
    EXPECT_EQ(layer(2 * 16 + 8, 2 * 16 + 8), 0);
    EXPECT_EQ(layer(3 * 16 + 8, 2 * 16 + 8), 0x300 + '+');
    EXPECT_EQ(layer(4 * 16 + 8, 2 * 16 + 8), 0x300 + '7');
    WIN_MoneyPut(0, 5, 42);  // "     42p" one row down
    // Five blanks come first, so the 4 lands in column 5 and the p in column 7, and the row is 5 +
    // 1 = 6.
    EXPECT_EQ(layer(5 * 16 + 8, 6 * 16 + 8), 0x300 + '4');
    EXPECT_EQ(layer(7 * 16 + 8, 6 * 16 + 8), 0x300 + 'p');
    EXPECT_EQ(layer(5 * 16 + 8, 5 * 16 + 8), 0);
    WIN_AmountPut(0, 10, 9);
    EXPECT_EQ(layer(0 * 16 + 8, 11 * 16 + 8), 0x300 + '9');
    EXPECT_EQ(layer(1 * 16 + 8, 11 * 16 + 8), 0x300 + 'p');
    WIN_HexPut(0, 20, 0x00ABCDEFu, 0);
    EXPECT_EQ(layer(2 * 16 + 8, 20 * 16 + 8), 0x300 + 'A');
    EXPECT_EQ(layer(7 * 16 + 8, 20 * 16 + 8), 0x300 + 'F');
}

TEST_F(WindowPrims, TextIsDrawnIntoTheLayerAndTheGlyphListEmptied) {
    WIN_TextPut(2, 4, "\xbf\xb9 A", 6);  // "예 A"
    EXPECT_EQ(glyph_list.count, 0);
    EXPECT_EQ(text_color_index, 6);
    const auto inside = layer_values(32, 64, 32, 32);
    EXPECT_GT(inside.size(), 1u);
    // The blank advances 16 pixels: the Latin letter starts at 32 + 32 + 16.
    EXPECT_EQ(layer_values(64, 64, 16, 32), std::set<uint16_t>{0});
    EXPECT_GT(layer_values(80, 64, 20, 32).size(), 1u);
}

// Each lit bit marks its neighbours left, right, above and below. Row 0 gives 0x0200 | 0x0080 =
// 0x0280 without the lit bit itself, and 0x8001 in row 15 gives 0x4002, since bits pushed off
// either end are lost rather than wrapped.
TEST_F(WindowPrims, OutlineMaskOfRows) {
    std::array<uint16_t, 16> rows{};
    rows[0] = 0x0100;
    rows[15] = 0x8001;
    const auto m = WIN_OutlineMask(rows);
    EXPECT_EQ(m[0], 0x0100 << 1 | 0x0100 >> 1);
    EXPECT_EQ(m[1], 0x0100);
    EXPECT_EQ(m[14], 0x8001);
    EXPECT_EQ(m[15], uint16_t(0x8001 << 1 | 0x8001 >> 1));
    EXPECT_EQ(m[7], 0);
}

}  // namespace
