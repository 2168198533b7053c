/*
 * Checks how text becomes a list of small pictures and how that list is painted. glyph_put_string
 * and glyph_put_char append to the global glyphs array and raise glyph_list.count; glyph_draw and
 * glyph_draw_into then paint the entries. The text surface and the fonts live for the whole suite,
 * so SetUp resets the list, colours and scale before each test. Labels take a separate path and
 * come back as a picture of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "media/blit.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "platform/byte_writer.h"
#include "platform/display.h"
#include "platform/text_raster.h"
#include "platform/window.h"

namespace {

// The display, the text surface and the fonts are set up once, as at start-up.
class GlyphTest : public ::testing::Test {
protected:
    // The window has to exist before the display that is set up on it, and the text surface and
    // fonts follow the display. Success is 1 from setup_display but 0 from alloc_screen_buffer.
    static void SetUpTestSuite() {
        window = plat::window_create("korvane", nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(setup_display(640, 480, 16, window), 1);
        ASSERT_EQ(alloc_screen_buffer(), 0);
        glyph_create_surface();
        glyph_create_fonts();
    }
    static void TearDownTestSuite() {
        glyph_free_all();
        plat::surface_destroy(text_surface);
        text_surface = nullptr;
        dd_release_surfaces();
        dd_destroy();
        plat::window_destroy(window);
    }
    // These globals outlive a test: the colour test, for one, ends with text_color_index at 40.
    // The outline value 10 is the one the expected pixel sets contain.
    void SetUp() override {
        ASSERT_NE(text_surface, nullptr);
        for (plat::Font* f : glyph_fonts) ASSERT_NE(f, nullptr);
        glyph_clear();
        text_color_index = 0;
        glyph_scale = 100;
        glyph_outline_color = 10;
    }
    static std::set<uint16_t> values(const Picture16& p) {
        return std::set<uint16_t>(p.pixels.get(), p.pixels + p.width * p.height);
    }
    static inline plat::Window* window = nullptr;
};

struct Placed {
    int x, y, width, height;
};

TEST_F(GlyphTest, TextIsLaidOutByPenSteps) {
    struct Case {
        const char* text;
        int x, y;
        std::vector<Placed> glyphs;
    };
    // A Latin glyph is 21 wide but moves the pen by 20, so neighbours overlap by one column. A
    // Korean pair moves it by 32 and a space by 16, which puts the A of the second case at 32 + 16
    // = 48. A newline returns to the starting x and goes down 32 rows: 10 + 32 = 42.
    const Case cases[] = {
        {"AB", 100, 50, {{100, 50, 21, 32}, {120, 50, 21, 32}}},
        {"\xB0\xA1 A", 0, 0, {{0, 0, 32, 32}, {48, 0, 21, 32}}},
        {"\xA1\xA1"
         "A",
         0,
         0,
         {{32, 0, 21, 32}}},
        {"\xA1\xA2"
         "A",
         0,
         0,
         {{0, 0, 32, 32}, {32, 0, 21, 32}}},  // only A1 A1 is a blank
        {" A", 5, 0, {{21, 0, 21, 32}}},
        {"A\nB", 10, 10, {{10, 10, 21, 32}, {10, 42, 21, 32}}},
        {"A\xB0", 0, 0, {{0, 0, 21, 32}}},  // a lead byte before the end ends the text
    };
    for (const Case& c : cases) {
        glyph_clear();
        glyph_put_string(c.x, c.y, c.text);
        ASSERT_EQ(glyph_list.count, static_cast<int>(c.glyphs.size())) << c.text;
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            EXPECT_EQ(g.x, c.glyphs[i].x) << c.text << " glyph " << i;
            EXPECT_EQ(g.y, c.glyphs[i].y) << c.text << " glyph " << i;
            EXPECT_EQ(g.picture.width, c.glyphs[i].width) << c.text << " glyph " << i;
            EXPECT_EQ(g.picture.height, c.glyphs[i].height) << c.text << " glyph " << i;
        }
    }
}

TEST_F(GlyphTest, TheListStopsAtTwoHundredNinetyNine) {
    const std::string text(400, 'x');
    glyph_put_string(0, 0, text.c_str());
    EXPECT_EQ(glyph_list.count, GLYPH_LIST_LIMIT);
    glyph_put_char(0, 0, 'y');
    EXPECT_EQ(glyph_list.count, GLYPH_LIST_LIMIT);
}

TEST_F(GlyphTest, GlyphsHoldOnlyTheTextColourTheOutlineAndZero) {
    struct Case {
        uint8_t index;
        uint32_t colour;
        // A two-byte character keeps its first byte in the low half, so 0xA1B0 stands for the
        // bytes B0 A1.
        uint32_t code;
    };
    const Case cases[] = {
        {5, 0xFFAFAF, 'W'},
        {0, 0xFFFFFF, 0xA1B0},  // a Korean syllable
        {13, 0x208080, 'g'},
        // Every other entry of the table that is not the default white.
        {6, 0x7FFFFF, 'g'},
        {10, 0x503030, 'g'},
        {12, 0x303030, 'g'},
        {14, 0x802020, 'g'},
        {16, 0xFFFFFF, 'g'},
        {40, 0xFFFFFF, 'A'},  // past the table: entry 0
    };
    for (const Case& c : cases) {
        glyph_clear();
        text_color_index = c.index;
        glyph_put_char(0, 0, c.code);
        // The sets must be equal, so a smoothed edge with an in-between shade would fail. The text
        // colour is compared in the display's own pixel format.
        const std::set<uint16_t> want{0, 10, plat::color_to_pixel(c.colour)};
        EXPECT_EQ(values(glyphs[0].picture), want) << int(c.index);
    }
}

TEST_F(GlyphTest, KoreanAndLatinTakeTheirOwnFaces) {
    const std::string latin = plat::font_family(glyph_fonts[2], false);
    const std::string korean = plat::font_family(glyph_fonts[2], true);
    EXPECT_NE(latin.find("Liberation Sans"), std::string::npos) << latin;
    EXPECT_NE(korean.find("Nanum"), std::string::npos) << korean;
    // A Korean syllable is measured by its own face, not as two missing Latin glyphs.
    EXPECT_GT(plat::text_measure(glyph_fonts[2], "\xB0\xA1", 2).width, 20);
    // A byte pair the code page does not define draws as nothing.
    EXPECT_EQ(plat::text_measure(glyph_fonts[2], "\xC9\x20", 2).width, 0);
}

TEST_F(GlyphTest, ScaledDrawingStretchesAcross) {
    std::vector<uint16_t> target(640 * 480, 0);
    set_draw_target(target.data());
    set_clip_rect(0, 0, 640, 448);
    glyph_list.count = 1;
    pic_create(&glyphs[0].picture, 21, 32);
    std::fill(glyphs[0].picture.pixels.get(), glyphs[0].picture.pixels + 21 * 32, 7);
    glyphs[0].x = 100;
    glyphs[0].y = 50;
    // At scale 50 the 21 columns shrink to 11, x 100 to 110, but the height is not halved: the
    // glyph covers rows 49 to 81, starting one row above its y. At scale 100 it covers columns 100
    // to 120 and starts at row 50.
    glyph_scale = 50;
    glyph_draw();
    auto at = [&](int x, int y) { return target[y * 640 + x]; };
    EXPECT_EQ(at(100, 49), 7);
    EXPECT_EQ(at(110, 81), 7);
    EXPECT_EQ(at(111, 81), 0);
    EXPECT_EQ(at(100, 82), 0);
    EXPECT_EQ(at(100, 48), 0);
    glyph_scale = 100;
    std::fill(target.begin(), target.end(), 0);
    glyph_draw();
    EXPECT_EQ(at(100, 50), 7);
    EXPECT_EQ(at(120, 81), 7);
    EXPECT_EQ(at(121, 50), 0);

    Picture16 layer;
    pic_create(&layer, 640, 480);
    EXPECT_EQ(glyph_draw_into(&layer), 1);
    EXPECT_EQ(layer.pixels[50 * 640 + 100], 7);
    // The target is a local vector, so the global pointer must be dropped before the vector goes
    // out of scope.
    set_draw_target(nullptr);
}

TEST_F(GlyphTest, LabelIsTheMeasuredWidthPlusOneBySeventeen) {
    const std::unique_ptr<Picture16> label = glyph_render_string("Lv 12");
    ASSERT_NE(label, nullptr);
    const int measured = plat::text_measure(glyph_fonts[0], "Lv 12", 5).width;
    EXPECT_EQ(label->width, measured + 1);
    EXPECT_EQ(label->height, 17);
    EXPECT_EQ(values(*label), (std::set<uint16_t>{0, 10, 0xFFFF}));
    EXPECT_EQ(glyph_render_string(nullptr), nullptr);
}

TEST_F(GlyphTest, ALockedSurfaceLeavesTheGlyphAsItWasButCountsIt) {
    // Leaves a 21-wide A in slot 0. glyph_clear resets the count but keeps that picture, which
    // gives the failed draw below something to be compared with.
    glyph_put_char(0, 0, 'A');
    const std::set<uint16_t> before = values(glyphs[0].picture);
    glyph_clear();
    uint16_t* memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::surface_lock(text_surface, &memory, &pitch), plat::DisplayResult::OK);
    // The test holds the lock, so nothing can be rendered. The entry still takes the new position
    // and is counted, but keeps the old picture: width 21, not the 32 of a Korean glyph.
    glyph_put_char(40, 8, 0xA1B0);
    plat::surface_unlock(text_surface);
    EXPECT_EQ(glyph_list.count, 1);
    EXPECT_EQ(glyphs[0].x, 40);
    EXPECT_EQ(glyphs[0].picture.width, 21);
    EXPECT_EQ(values(glyphs[0].picture), before);
    EXPECT_EQ(text_picture.pixels, nullptr);
}

}  // namespace

namespace {

// All edges are inclusive, and all four stay -1 when the colour does not occur.
struct InkBox {
    int left = -1, right = -1, top = -1, bottom = -1;
};

// The first and last column and row holding the colour.
InkBox ink(const uint16_t* pixels, int width, int height, uint16_t colour) {
    InkBox b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (pixels[y * width + x] != colour) continue;
            if (b.left < 0 || x < b.left) b.left = x;
            if (x > b.right) b.right = x;
            if (b.top < 0) b.top = y;
            b.bottom = y;
        }
    return b;
}

TEST_F(GlyphTest, CharacterSitsCentredInItsCellOneOrThreeRowsDown) {
    struct Case {
        uint32_t code;
        int cell;  // the glyph is cell + 1 pixels wide
        int top;   // row of the top of the character's cell
    };
    const Case cases[] = {
        {'i', 20, 1},    {'A', 20, 1},    {'.', 20, 1},
        {'g', 20, 1},    {0xA1B0, 31, 3},  // a Korean syllable
        {0xD1C7, 31, 3},
    };
    const uint16_t colour = plat::color_to_pixel(0xFFFFFF);
    for (const Case& c : cases) {
        char bytes[2];
        // Writes the low byte first, turning 0xA1B0 into B0 A1. For a Latin letter the second byte
        // is 0, and the length of 1 leaves it out.
        plat::ByteWriter(bytes, sizeof bytes).le16(c.code);
        const int length = c.code > 0xFF ? 2 : 1;
        // The character as the 32-pixel font draws it with its cell at (0, 0).
        const int measured = plat::text_measure(glyph_fonts[2], bytes, length).width;
        ASSERT_GT(measured, 0);
        constexpr int w = 80, h = 60;
        std::vector<uint16_t> alone(w * h, 0);
        plat::text_draw(glyph_fonts[2], alone.data(), w, h, w * 2, 0, 0, bytes, length, colour,
                        nullptr);
        const InkBox at_origin = ink(alone.data(), w, h, colour);
        ASSERT_GE(at_origin.left, 0);

        glyph_clear();
        glyph_put_char(0, 0, c.code);
        const Picture16& g = glyphs[0].picture;
        ASSERT_EQ(g.width, c.cell + 1);
        const InkBox got = ink(g.pixels, g.width, g.height, colour);
        // Half of the free width plus one column: a character measured 10 wide in a cell of 20
        // would move by (20 - 10) / 2 + 1 = 6.
        const int dx = (c.cell - measured) / 2 + 1;
        // Ink shifted past the picture is cut, so the expected edges stop at column 0, at column
        // cell, and at row 31, the last of 32.
        EXPECT_EQ(got.left, std::max(0, at_origin.left + dx)) << c.code;
        EXPECT_EQ(got.right, std::min(c.cell, at_origin.right + dx)) << c.code;
        EXPECT_EQ(got.top, at_origin.top + c.top) << c.code;
        EXPECT_EQ(got.bottom, std::min(31, at_origin.bottom + c.top)) << c.code;
    }
}

}  // namespace
