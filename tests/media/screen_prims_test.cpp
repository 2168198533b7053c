/*
 * Checks the drawing routines that write to the global screen_buffer: area fills, 16 x 16 cell
 * effects, pen lines and textured quads and spans. Each test runs once per entry of
 * pixel_format_cases, since channel widths change the arithmetic. SetUp selects the format and
 * points screen_buffer at a buffer owned by the fixture, and TearDown puts both back. Fills,
 * cells, quads and spans keep to the top 448 rows, while the pen may use all 480. Expected pixels
 * come from simple per-pixel models or from counting what differs from the background.
 */
#include "media/screen_prims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format_cases.h"
#include "media/dd_context.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/sound_manager.h"
#include "media/textured_quad.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
// Below 0x8000, so it is also a valid pixel when the format has only 15 bits; there each channel
// is 3.
constexpr uint16_t BACKGROUND = 0x0C63;

class ScreenPrimsTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override {
        // The format has to be set before a test uses px() or the channel getters, which work in
        // the current format.
        set_pixel_format(GetParam().red, GetParam().green, GetParam().blue);
        buffer.assign(SCREEN_W * SCREEN_H, BACKGROUND);
        saved_screen_buffer = screen_buffer;
        screen_buffer = buffer.data();
    }
    void TearDown() override {
        screen_buffer = saved_screen_buffer;
        // The pixel format is global too, so it goes back to 5-6-5 for whatever runs next.
        set_pixel_format(0xF800, 0x07E0, 0x001F);
    }
    uint16_t at(int x, int y) const { return buffer[y * SCREEN_W + x]; }
    // Every pixel a different mix of channel values, all valid in the current format.
    void fill_pattern() {
        // 640 is a multiple of 32 and of 64, so without the i / SCREEN_W term all rows would be
        // identical, and an effect applied to the wrong row could pass.
        for (int i = 0; i < SCREEN_W * SCREEN_H; ++i)
            buffer[i] =
                px((i * 7) % 32, (i * 13) % (green_max() + 1), (i * 29 + i / SCREEN_W) % 32);
    }
    // Looks at the fixture's vector and not through screen_buffer, so it also works in tests that
    // set that pointer to null. A pixel drawn in the background colour is not counted.
    int changed() const {
        return static_cast<int>(std::count_if(buffer.begin(), buffer.end(),
                                              [](uint16_t v) { return v != BACKGROUND; }));
    }

    std::vector<uint16_t> buffer;
    uint16_t* saved_screen_buffer = nullptr;  // the program's own buffer, if it has one
};

INSTANTIATE_TEST_SUITE_P(Formats, ScreenPrimsTest, ::testing::ValuesIn(pixel_format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ScreenPrimsTest, FillGameAreaCoversTheTop448Rows) {
    fill_game_area(0x5555);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            ASSERT_EQ(at(x, y), y < 448 ? 0x5555 : BACKGROUND) << x << "," << y;
    screen_buffer = nullptr;
    fill_game_area(0);  // no buffer: nothing
}

TEST_P(ScreenPrimsTest, FillWordsStoresExactlyCount) {
    fill_words16(buffer.data() + 10, 5, 7);
    EXPECT_EQ(at(9, 0), BACKGROUND);
    for (int x = 10; x < 15; ++x) EXPECT_EQ(at(x, 0), 7);
    EXPECT_EQ(at(15, 0), BACKGROUND);
    // A count of zero, a negative count and a null target must all store nothing.
    fill_words16(buffer.data(), 0, 7);
    fill_words16(buffer.data(), -4, 7);
    fill_words16(nullptr, 5, 7);
    EXPECT_EQ(at(0, 0), BACKGROUND);
}

// Per-pixel models of the cell operations.
uint16_t model_shade(uint16_t p) { return px(red_of(p) / 2, green_of(p) / 2, blue_of(p) / 2); }
// Amounts are in channel units, not 0 to 255: red 30 plus 3 stops at 31, and green 2 plus -4 stops
// at 0.
uint16_t model_add(uint16_t p, int r, int g, int b) {
    const auto add = [](int c, int a, int max) { return a == 0 ? c : std::clamp(c + a, 0, max); };
    return px(add(red_of(p), r, 31), add(green_of(p), g, green_max()), add(blue_of(p), b, 31));
}

TEST_P(ScreenPrimsTest, CellOperationsClipToTheGameAreaInPixelPairs) {
    struct Case {
        int x, y;
        int cx, cy, cw, ch;  // the pixels that change
    };
    // Pairs are counted from the first visible column, which may be odd. At x -15 one column is
    // inside, which is no whole pair, so nothing changes; at -14 two are, giving one pair. At -3
    // there are 13 columns and 12 change; at 633 there are 7 and 6 change. Rows are cut singly: at
    // y 445 three remain.
    const Case cases[] = {
        {100, 200, 100, 200, 16, 16}, {-15, 0, 0, 0, 0, 0},          {-14, 0, 0, 0, 2, 16},
        {-3, 7, 0, 7, 12, 16},        {632, 440, 632, 440, 8, 8},    {633, 0, 633, 0, 6, 16},
        {624, 432, 624, 432, 16, 16}, {630, 445, 630, 445, 10, 3},   {0, -3, 0, 0, 16, 13},
        {640, 0, 0, 0, 0, 0},         {0, 448, 0, 0, 0, 0},          {-16, 5, 0, 0, 0, 0},
        {5, -16, 0, 0, 0, 0},         {100000, -100000, 0, 0, 0, 0},
    };
    struct Op {
        const char* name;
        std::function<void(int, int)> run;
        std::function<uint16_t(uint16_t)> model;
    };
    // A quarter of the channel's range: 64 / 4 for six bits of green, 32 / 4 for five.
    const int qg = green_bits == 6 ? 16 : 8;  // quarter grey of each channel
    const Op ops[] = {
        {"shade", shade_cell16, model_shade},
        {"brighten", [](int x, int y) { brighten_cell16(x, y, 3, 5, 7); },
         [](uint16_t p) { return model_add(p, 3, 5, 7); }},
        {"blend", blend_cell16, [qg](uint16_t p) { return model_add(p, 8, qg, 8); }},
    };
    for (const Op& op : ops)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(op.name) + " at " + std::to_string(c.x) + "," +
                         std::to_string(c.y));
            // The pattern is drawn afresh for each case, because the operation before it has
            // altered the buffer.
            fill_pattern();
            const std::vector<uint16_t> before = buffer;
            op.run(c.x, c.y);
            // The whole buffer is compared, not just the cell, so a stray write anywhere in it
            // fails the case.
            for (int y = 0; y < SCREEN_H; ++y)
                for (int x = 0; x < SCREEN_W; ++x) {
                    const bool inside =
                        x >= c.cx && x < c.cx + c.cw && y >= c.cy && y < c.cy + c.ch;
                    const uint16_t old = before[y * SCREEN_W + x];
                    ASSERT_EQ(at(x, y), inside ? op.model(old) : old) << x << "," << y;
                }
        }
}

// A cell whose right edge is one past the game area is cut to its whole pairs inside: 15
// columns left make 7 pairs, the last column and the next row stay.
TEST_P(ScreenPrimsTest, CellOnePastTheRightEdgeKeepsToWholePairs) {
    fill_pattern();
    const std::vector<uint16_t> before = buffer;
    shade_cell16(625, 0);
    // The pattern's red is 23 at column 625 and 18 at column 638, so halving is bound to change
    // both pixels.
    EXPECT_NE(at(625, 0), before[625]);
    EXPECT_NE(at(638, 0), before[638]);
    EXPECT_EQ(at(639, 0), before[639]);
    // Column 640 of row 0 is column 0 of row 1 in memory, which is where an uncut cell would
    // spill.
    EXPECT_EQ(at(0, 1), before[SCREEN_W]);
}

// A steep line steps across where twice its error meets the vertical distance exactly; a vertical
// line is held to the buffer's last row.
TEST_P(ScreenPrimsTest, LinesAtTheirEdges) {
    set_pen_color(0x1234);
    draw_line(0, 0, 1, 4);
    const std::pair<int, int> want[] = {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}};
    // Counting the 2 x 5 box and then checking the five wanted points proves that no other pixel
    // in the box was drawn.
    int drawn = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 2; ++x) drawn += at(x, y) == 0x1234;
    EXPECT_EQ(drawn, 5);
    for (const auto& [x, y] : want) EXPECT_EQ(at(x, y), 0x1234) << x << "," << y;
    // The pen is limited by the buffer, not by the game area, so the line goes on below row 447
    // and ends at row 479.
    vline(10, 470, 1000);
    EXPECT_EQ(at(10, SCREEN_H - 1), 0x1234);
    EXPECT_EQ(at(10, 470), 0x1234);
}

TEST_P(ScreenPrimsTest, ShadingHalvesWhite) {
    // White has all channel bits set, so a bit that slipped from one channel into its neighbour
    // while halving would raise a value above 15 or 31.
    std::fill(buffer.begin(), buffer.end(), px(31, green_max(), 31));
    shade_cell16(0, 0);
    EXPECT_EQ(red_of(at(0, 0)), 15);
    EXPECT_EQ(green_of(at(0, 0)), green_bits == 6 ? 31 : 15);
    EXPECT_EQ(blue_of(at(0, 0)), 15);
    EXPECT_EQ(at(1, 0), at(0, 0));
}

TEST_P(ScreenPrimsTest, BrighteningSaturatesEachPixelOfAPairOnItsOwn) {
    const int g = green_max();
    // The two pixels overflow in different channels: red and green in the first, blue in the
    // second. A carry from one into the other, or a limit applied to both, would spoil a value
    // that should be a plain sum.
    buffer[0] = px(30, g - 1, 0);
    buffer[1] = px(10, 2, 31);
    brighten_cell16(0, 0, 5, 3, 1);
    EXPECT_EQ(at(0, 0), px(31, g, 1));
    EXPECT_EQ(at(1, 0), px(15, 5, 31));

    // A channel with amount 0 keeps its value; negative amounts stop at 0.
    buffer[0] = px(7, 9, 11);
    buffer[1] = px(1, 2, 3);
    // Green goes 9 - 4 = 5 in the first pixel, while 2 - 4 is held at 0 in the second.
    brighten_cell16(0, 0, 0, -4, 0);
    EXPECT_EQ(at(0, 0), px(7, 5, 11));
    EXPECT_EQ(at(1, 0), px(1, 0, 3));
}

TEST_P(ScreenPrimsTest, BlendAddsAQuarterGreySaturating) {
    const int g = green_max();
    buffer[0] = px(30, g - 2, 3);
    buffer[1] = 0;
    blend_cell16(0, 0);
    // Red 30 + 8 and green g - 2 plus its quarter stop at their maximum, while blue is the plain
    // sum 3 + 8 = 11.
    EXPECT_EQ(at(0, 0), px(31, g, 11));
    EXPECT_EQ(at(1, 0), px(8, green_bits == 6 ? 16 : 8, 8));
}

TEST_P(ScreenPrimsTest, CellOperationsWithoutBufferDoNothing) {
    screen_buffer = nullptr;
    shade_cell16(0, 0);
    brighten_cell16(0, 0, 1, 1, 1);
    blend_cell16(0, 0);
    put_pixel(0, 0);
    hline(0, 10, 0);
    vline(0, 0, 10);
    draw_line(0, 0, 10, 10);
    Picture16 pic;
    pic_create(&pic, 2, 2);
    const int32_t xs[4] = {0, 10, 10, 0}, ys[4] = {0, 0, 10, 10};
    draw_textured_quad(&pic, xs, ys);
    EXPECT_EQ(changed(), 0);
}

TEST_P(ScreenPrimsTest, RgbToPixelTakesTheHighBitsOfEachChannel) {
    if (green_bits == 6) {
        EXPECT_EQ(rgb_to_pixel(255, 255, 255), 0xFFFF);
        // The low bits are dropped: 0x80 >> 3 = 16, 0x40 >> 2 = 16 and 0x20 >> 3 = 4. With five
        // bits of green the middle one is 0x40 >> 3 = 8.
        EXPECT_EQ(rgb_to_pixel(0x80, 0x40, 0x20), (16 << 11) | (16 << 5) | 4);
    } else {
        EXPECT_EQ(rgb_to_pixel(255, 255, 255), 0x7FFF);
        EXPECT_EQ(rgb_to_pixel(0x80, 0x40, 0x20), (16 << 10) | (8 << 5) | 4);
    }
    // The largest inputs that still give 0 in both formats; green stops at 3, because 4 would
    // already give 1 with six bits.
    EXPECT_EQ(rgb_to_pixel(7, 3, 7), 0);
}

TEST_P(ScreenPrimsTest, PenDrawsInsideTheWholeBufferWithBothEnds) {
    set_pen_color(1);
    put_pixel(639, 479);
    // One step outside on the left, right and bottom. The count of 1 below shows that none of them
    // wrapped into another row.
    put_pixel(-1, 0);
    put_pixel(640, 0);
    put_pixel(0, 480);
    EXPECT_EQ(at(639, 479), 1);
    EXPECT_EQ(changed(), 1);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    hline(5, 1, 2);  // reversed ends
    vline(7, 12, 10);
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(at(x, 2), 1);
    for (int y = 10; y <= 12; ++y) EXPECT_EQ(at(7, y), 1);
    // Both ends are drawn whichever comes first: 5 pixels across and 3 down, with none shared.
    EXPECT_EQ(changed(), 8);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    hline(-50, 5000, 479);
    vline(639, -7, 900);
    hline(0, 10, 480);
    vline(-1, 0, 10);
    // The row gives 640 pixels and the column 480, but they share the corner (639, 479). The last
    // two calls lie outside the buffer and add nothing.
    EXPECT_EQ(changed(), 640 + 479);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    // Half of the line lies outside. Only (0, 0) to (3, 3) may appear, and the slope must not
    // change through the cut.
    draw_line(-3, -3, 3, 3);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(at(i, i), 1);
    EXPECT_EQ(changed(), 4);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    move_to(1, 1);
    line_to(4, 1);
    // Starts where the previous line_to ended, so (4, 1) is shared and the total is 4 + 2 pixels.
    line_to(4, 3);
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(at(x, 1), 1);
    EXPECT_EQ(at(4, 2), 1);
    EXPECT_EQ(at(4, 3), 1);
    EXPECT_EQ(changed(), 6);
}

// A picture whose every pixel is its own non-zero value; the last column and the last row hold
// MARKER, which a quad never samples.
constexpr uint16_t MARKER = 0x7BEF;
// Starting at 0x100 keeps the texels away from 0, which counts as transparent, and at the small
// sizes used here they also stay below BACKGROUND. A drawn texel can therefore be told from an
// untouched pixel.
void make_texture(Picture16& pic, int w, int h) {
    pic_create(&pic, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pic.pixels[y * w + x] =
                (x == w - 1 || y == h - 1) ? MARKER : static_cast<uint16_t>(0x100 + y * w + x);
}

TEST_P(ScreenPrimsTest, AxisAlignedQuadFillsItsRectangleWithoutTheLastColumnAndRow) {
    Picture16 pic;
    make_texture(pic, 8, 4);
    // Corners go round the quad from the top left: top right, bottom right, bottom left. The right
    // column 132 and the bottom row 66 are not drawn.
    const int32_t xs[4] = {100, 132, 132, 100}, ys[4] = {50, 50, 66, 66};
    draw_textured_quad(&pic, xs, ys);
    for (int y = 40; y < 80; ++y)
        for (int x = 90; x < 140; ++x) {
            const bool inside = x >= 100 && x < 132 && y >= 50 && y < 66;
            ASSERT_EQ(at(x, y) != BACKGROUND, inside) << x << "," << y;
            ASSERT_NE(at(x, y), MARKER) << x << "," << y;
        }
    EXPECT_EQ(changed(), 32 * 16);
    EXPECT_EQ(at(100, 50), pic.pixels[0]);
    // Across the row u goes from 0 towards 1, so the texel columns rise to the last but one.
    EXPECT_EQ(at(131, 50), pic.pixels[6]);
    // Row 65 is the last of 16, so v is a little under 1. Times the 3 steps between the picture's
    // 4 rows this falls in texel row 2.
    EXPECT_EQ(at(100, 65), pic.pixels[2 * 8]);
}

// A quad with one top corner (a diamond) starts both edges there, and one with three corners on
// its top row passes both flat edges at once, on either side: row y of the diamond is 2y wide above
// its middle and 2 (40 - y) below, the triangle's 20 - 2y.
TEST_P(ScreenPrimsTest, QuadEdgesFromASingleTopCornerAndPastTwoFlatOnes) {
    Picture16 pic;
    pic_create(&pic, 4, 4);
    for (int i = 0; i < 16; ++i) pic.pixels[i] = 0x0123;
    struct Case {
        const char* name;
        int32_t xs[4], ys[4];
        int rows;
        int (*width)(int row);
    };
    // Both triangles have the same corners in the same cyclic order and differ in which one comes
    // first, which decides the side that has to pass the two flat edges.
    const Case cases[] = {
        {"diamond",
         {20, 40, 20, 0},
         {0, 20, 40, 20},
         40,
         [](int y) { return y < 20 ? 2 * y : 2 * (40 - y); }},
        {"three corners on top, right edge",
         {0, 10, 20, 0},
         {0, 0, 0, 10},
         10,
         [](int y) { return 20 - 2 * y; }},
        {"three corners on top, left edge",
         {20, 0, 0, 10},
         {0, 10, 0, 0},
         10,
         [](int y) { return 20 - 2 * y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(buffer.begin(), buffer.end(), BACKGROUND);
        draw_textured_quad(&pic, c.xs, c.ys);
        // Goes one row past the shape, where nothing may be drawn: the bottom row is left out.
        for (int y = 0; y < c.rows + 1; ++y) {
            const int drawn = static_cast<int>(
                std::count_if(buffer.begin() + y * SCREEN_W, buffer.begin() + (y + 1) * SCREEN_W,
                              [](uint16_t v) { return v == 0x0123; }));
            EXPECT_EQ(drawn, y < c.rows ? c.width(y) : 0) << "row " << y;
        }
        // The sums of the row widths: the diamond has 380 above its middle and 420 from there
        // down, the triangle 20 + 18 + ... + 2 = 110. The total also catches pixels drawn below
        // the rows counted above.
        EXPECT_EQ(changed(), c.rows == 40 ? 800 : 110);
    }
}

TEST_P(ScreenPrimsTest, QuadSkipsTransparentTexelsAndFlatQuads) {
    Picture16 pic;
    make_texture(pic, 3, 3);
    pic.pixels[0] = 0;
    const int32_t xs[4] = {10, 40, 40, 10}, ys[4] = {10, 10, 40, 40};
    draw_textured_quad(&pic, xs, ys);
    EXPECT_EQ(at(10, 10), BACKGROUND);
    // Near the far corner u and v are just under 1, and times 2 that gives texel column 1 and row
    // 1, so index 1 * 3 + 1 = 4.
    EXPECT_EQ(at(39, 39), pic.pixels[4]);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    const int32_t flat_y[4] = {20, 20, 20, 20};
    // With all corners on row 20 the quad has no height, and since the bottom row is not drawn,
    // nothing is left.
    draw_textured_quad(&pic, xs, flat_y);
    draw_textured_quad(nullptr, xs, ys);
    Picture16 empty;
    draw_textured_quad(&empty, xs, ys);
    EXPECT_EQ(changed(), 0);
}

TEST_P(ScreenPrimsTest, QuadStopsAtTheGameAreaAndStepsThroughRowsAboveIt) {
    Picture16 pic;
    pic_create(&pic, 2, 4);
    // Both texels of a row are equal, so the colour on screen tells which texel row was sampled.
    for (int y = 0; y < 4; ++y)
        pic.pixels[y * 2] = pic.pixels[y * 2 + 1] = static_cast<uint16_t>(0x10 + y);
    // Rows -10..9: v reaches about 0.5 at row 0 and 0.95 at row 9.
    const int32_t xs[4] = {0, 10, 10, 0}, ys[4] = {-10, -10, 10, 10};
    draw_textured_quad(&pic, xs, ys);
    // v of about 0.5 times 3 is 1.5, so texel row 1, although the quad's first ten rows are off
    // the screen. At row 9, 0.95 * 3 = 2.85 gives texel row 2.
    EXPECT_EQ(at(0, 0), 0x11);
    EXPECT_EQ(at(5, 9), 0x12);
    EXPECT_EQ(at(0, 10), BACKGROUND);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    const int32_t low_y[4] = {440, 440, 470, 470};
    draw_textured_quad(&pic, xs, low_y);
    // Of the rows 440 to 469 only 440 to 447 lie in the game area, each 10 pixels wide.
    EXPECT_EQ(changed(), 10 * 8);
    EXPECT_NE(at(0, 447), BACKGROUND);
    EXPECT_EQ(at(0, 448), BACKGROUND);
}

TEST_P(ScreenPrimsTest, QuadsWithFarCornersStayInsideTheGameArea) {
    Picture16 pic;
    make_texture(pic, 5, 5);
    const int32_t cases[][8] = {
        {-1000000, 1000000, 1000000, -1000000, -300, -300, 900, 900},
        {0, 1000, 300, -200, -50, 300, 1000, 400},
        {320, 0, 320, 640, -2000, 200, 2000, 200},  // self-crossing
        {0, 639, 0, 639, 0, 0, 447, 447},
    };
    // Each case holds four x values followed by four y values. The buffer is not cleared between
    // cases, because only the rows from 448 down are checked and these must stay untouched
    // throughout.
    for (const auto& c : cases) {
        draw_textured_quad(&pic, c, c + 4);
        for (int y = 448; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) ASSERT_EQ(at(x, y), BACKGROUND);
    }
}

TEST_P(ScreenPrimsTest, SpanWalksTowardsItsEndWithoutDrawingIt) {
    Picture16 pic;
    make_texture(pic, 9, 2);
    // Walking left the denominator is negative (5 - 10 + 1), so u moves away from its end value.
    draw_textured_span(&pic, 10, 5, 3, 0.5f, 0.0f, 0.0f, 0.0f);
    // u changes by (0 - 0.5) / -4 = 0.125 a pixel, and times 8 that is one texel: columns 4, 5, 6,
    // 7 and 8. The last one is the MARKER column, which a span can reach when its u gets to 1.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(at(10 - k, 3), pic.pixels[4 + k]) << k;
    EXPECT_EQ(at(5, 3), BACKGROUND);
    EXPECT_EQ(at(11, 3), BACKGROUND);
    EXPECT_EQ(changed(), 5);

    std::fill(buffer.begin(), buffer.end(), BACKGROUND);
    // A span of no length, then one row above the game area and one just below it.
    draw_textured_span(&pic, 20, 20, 3, 0.0f, 0.0f, 0.0f, 0.0f);
    draw_textured_span(&pic, 0, 20, -1, 0.0f, 0.0f, 0.0f, 0.0f);
    draw_textured_span(&pic, 0, 20, 448, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(changed(), 0);
}

TEST_P(ScreenPrimsTest, SpanSkipsTexelsOutsideThePictureAndColumnsOutsideTheBuffer) {
    Picture16 pic;
    make_texture(pic, 4, 2);
    // v of 3 points at texel row 3 of a picture with two rows, and in the next call u of -5 gives
    // a negative index. Such texels are left out, not clamped to the border.
    draw_textured_span(&pic, 0, 30, 0, 0.0f, 3.0f, 0.0f, 3.0f);    // below the picture
    draw_textured_span(&pic, 0, 30, 1, -5.0f, 0.0f, -5.0f, 0.0f);  // before its first pixel
    EXPECT_EQ(changed(), 0);

    // u and v stay at 0, so each column inside shows texel 0. The next call runs the same way from
    // right to left and has to be cut at both sides as well.
    draw_textured_span(&pic, -5, 700, 2, 0.0f, 0.0f, 0.0f, 0.0f);
    draw_textured_span(&pic, 700, -5, 3, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int x = 0; x < SCREEN_W; ++x) {
        EXPECT_EQ(at(x, 2), pic.pixels[0]);
        EXPECT_EQ(at(x, 3), pic.pixels[0]);
    }
    EXPECT_EQ(changed(), 2 * SCREEN_W);

    // Cut at the buffer's left edge, a span starts at the u of its first pixel inside: from x -10
    // to 11, u rises by 1 / 22 a pixel, so x 0 takes column 9 of 20 and x 10 column 18.
    Picture16 ramp;
    make_texture(ramp, 21, 2);
    draw_textured_span(&ramp, -10, 11, 5, 0.0f, 0.0f, 1.0f, 0.0f);
    // Ten pixels in, u is 10 / 22, and times 20 that is 9.09, so column 9; twenty pixels in it is
    // 18.18, so column 18. Starting at u 0 on the buffer's edge would give column 0 here.
    EXPECT_EQ(at(0, 5), ramp.pixels[9]);
    EXPECT_EQ(at(10, 5), ramp.pixels[18]);
}

}  // namespace
