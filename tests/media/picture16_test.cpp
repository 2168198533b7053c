/*
 * Checks the 16-bit picture routines and the global pixel format they depend on. The parameterised
 * tests run under both 5-6-5 and 5-5-5 masks; since the masks are globals, each test that changes
 * them puts 5-6-5 back for the tests that follow. Most picture tests fill a source with numbered
 * pixels, call one routine and work out from the coordinates which source pixel each result must
 * hold. The raw file test writes records into a temporary working directory, then loads them by
 * relative name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "datakit/datakit.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "platform/byte_writer.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

// One display layout: the three masks given to set_pixel_format and the values the globals must
// then have. The blue shift and the red and blue widths are equal in both layouts, so the test
// holds them as constants.
struct Format {
    const char* name;
    uint32_t red, green, blue;
    int red_shift, green_shift, green_bits;
    // half_mask has the lowest bit of each channel cleared, in both halves of a 32-bit pixel pair.
    // For 5-6-5 those bits are 0x0800, 0x0020 and 0x0001, together 0x0821, and 0xFFFF - 0x0821 =
    // 0xF7DE. quarter_grey holds a quarter of each channel's range: 0x4208 is red 8 of 32, green
    // 16 of 64 and blue 8 of 32.
    uint32_t half_mask, quarter_grey;
};
// gtest finds this overload through the argument's namespace and prints the layout's name instead
// of its raw bytes.
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }
const Format pixel_format_cases[] = {
    {"rgb565", 0xF800, 0x07E0, 0x001F, 11, 5, 6, 0xF7DEF7DE, 0x42084208},
    {"rgb555", 0x7C00, 0x03E0, 0x001F, 10, 5, 5, 0xFBDEFBDE, 0x21082108},
};

class PixelFormatTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override { set_pixel_format(GetParam().red, GetParam().green, GetParam().blue); }
    // The masks are process-wide, so without this the 5-5-5 run would leak into the plain tests.
    void TearDown() override { set_pixel_format(0xF800, 0x07E0, 0x001F); }
};

// The name becomes the test's suffix, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatTest, ::testing::ValuesIn(pixel_format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PixelFormatTest, GlobalsFollowTheMasks) {
    const Format& f = GetParam();
    EXPECT_EQ(red_mask, f.red);
    EXPECT_EQ(green_mask, f.green);
    EXPECT_EQ(blue_mask, f.blue);
    EXPECT_EQ(red_shift, f.red_shift);
    EXPECT_EQ(green_shift, f.green_shift);
    EXPECT_EQ(blue_shift, 0);
    EXPECT_EQ(red_bits, 5);
    EXPECT_EQ(green_bits, f.green_bits);
    EXPECT_EQ(blue_bits, 5);
    EXPECT_EQ(pixel_pair_half_mask, f.half_mask);
    EXPECT_EQ(pixel_pair_quarter_grey, f.quarter_grey);
    // The two layouts differ in the red shift, 11 against 10, and that is what the query has to
    // reflect.
    EXPECT_EQ(pixel_format_is_565(), f.red_shift == 11);
}

TEST_P(PixelFormatTest, HalfMaskHalvesTwoPixelsWithoutCrossingChannels) {
    // Every pair of a white and a mid pixel: each channel halves on its own.
    const uint16_t white = static_cast<uint16_t>(red_mask | green_mask | blue_mask);
    // Both halves hold white, so a bit that leaked out of the upper pixel would show in the lower
    // one.
    const uint32_t pair = (static_cast<uint32_t>(white) << 16) | white;
    // The low bits must go before the shift, or red's lowest bit would land in green's highest. In
    // 5-6-5: 0xFFFF & 0xF7DE = 0xF7DE, shifted right gives 0x7BEF, which is red 15, green 31, blue
    // 15.
    const uint32_t halved = (pair & pixel_pair_half_mask) >> 1;
    for (uint16_t p : {static_cast<uint16_t>(halved), static_cast<uint16_t>(halved >> 16)}) {
        EXPECT_EQ((p & red_mask) >> red_shift, 15u);
        // Halving rounds down: a full 6-bit green of 63 gives 31, a full 5-bit green of 31 gives
        // 15.
        EXPECT_EQ((p & green_mask) >> green_shift,
                  static_cast<uint32_t>((1 << green_bits) / 2 - 1));
        EXPECT_EQ(p & blue_mask, 15u);
    }
}

TEST(PixelFormat, AnyRedShiftOtherThan11IsFiveFiveFive) {
    set_pixel_format(0x001F, 0x03E0, 0x7C00);  // red at the bottom
    EXPECT_EQ(red_shift, 0);
    EXPECT_EQ(green_bits, 5);
    // blue_shift stays 0 although the blue mask given here starts at bit 10.
    EXPECT_EQ(blue_shift, 0);
    // A plain TEST has no fixture to restore the masks, so it is done by hand.
    set_pixel_format(0xF800, 0x07E0, 0x001F);
}

// A w x h picture whose pixel (x, y) is 100 y + x + 1.
void numbered(Picture16& pic, int w, int h) {
    // Adding 1 keeps pixel (0, 0) off zero, which the keyed and trimming routines treat as empty.
    // The step of 100 a row keeps the values distinct for widths up to 100.
    pic_create(&pic, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pic.pixels[y * w + x] = static_cast<uint16_t>(100 * y + x + 1);
}

// Rows are packed with the width as stride. Nothing is range checked, so the caller needs live
// pixels and coordinates inside the picture.
uint16_t at(const Picture16& pic, int x, int y) { return pic.pixels[y * pic.width + x]; }

TEST(Picture16, LifeCycle) {
    Picture16 pic;
    EXPECT_EQ(pic.width, 0);
    EXPECT_EQ(pic.pixels, nullptr);
    EXPECT_TRUE(pic.empty());
    pic.x_offset = 4;
    pic_create(&pic, 3, 2);
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.x_offset, 4);  // create keeps the offsets
    // Create also clears the pixels, which later tests rely on when they set just one or two.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pic.pixels[i], 0);
    // Release drops the pixels but keeps the size, so a non-zero width does not prove that there
    // are pixels to read.
    pic_release(&pic);
    EXPECT_EQ(pic.pixels, nullptr);
    EXPECT_EQ(pic.width, 3);
    EXPECT_EQ(pic.height, 2);
    // A negative width leaves the picture without pixels.
    pic_create(&pic, -1, 5);
    EXPECT_EQ(pic.pixels, nullptr);
    pic_init(&pic);
    EXPECT_EQ(pic.width, 0);
    EXPECT_EQ(pic.x_offset, 0);

    Picture16 a;
    numbered(a, 4, 4);
    // Moving hands over the buffer and nulls the source pointer, so the pixels keep a single
    // owner. Pixel (3, 3) is 300 + 3 + 1 = 304.
    Picture16 b(std::move(a));
    EXPECT_EQ(a.pixels, nullptr);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(at(b, 3, 3), 304);
}

TEST(Picture16, CopyIsDeep) {
    Picture16 src, dst;
    numbered(src, 5, 3);
    src.x_offset = -2;
    src.y_offset = 7;
    pic_copy(&dst, &src);
    ASSERT_NE(dst.pixels, nullptr);
    EXPECT_NE(dst.pixels, src.pixels);
    EXPECT_EQ(dst.width, 5);
    EXPECT_EQ(dst.x_offset, -2);
    EXPECT_EQ(dst.y_offset, 7);
    EXPECT_EQ(std::memcmp(dst.pixels, src.pixels, 15 * 2), 0);
    // Clearing the copy must leave the source alone: its pixel (4, 2) is still 200 + 4 + 1 = 205.
    pic_clear(&dst);
    EXPECT_EQ(at(dst, 4, 2), 0);
    EXPECT_EQ(at(src, 4, 2), 205);
}

// One rectangle cut from a 4 x 4 source. Both corners are inclusive, so (1, 1) to (2, 2) is 2 x 2.
// When changes is false, the fields after it are not looked at.
struct CutCase {
    const char* name;
    int x1, y1, x2, y2;
    bool changes;
    int w, h, first_x, first_y;  // result size and the source pixel at its top left
};
// Rectangles that overlap the source are clipped to it: (2, 3) to (9, 9) keeps columns 2 to 3 and
// row 3, giving 2 x 1. Those that miss it, or have x1 beyond x2, leave the destination as it was.
const CutCase cut_cases[] = {
    {"inside", 1, 1, 2, 2, true, 2, 2, 1, 1},
    {"negative corner", -2, -2, 1, 1, true, 2, 2, 0, 0},
    {"past the right and bottom", 2, 3, 9, 9, true, 2, 1, 2, 3},
    {"whole", 0, 0, 3, 3, true, 4, 4, 0, 0},
    {"right edge exactly one past", 1, 0, 4, 1, true, 3, 2, 1, 0},
    {"bottom edge exactly one past", 0, 1, 1, 4, true, 2, 3, 0, 1},
    {"wider on both sides", -5, 0, 50, 0, true, 4, 1, 0, 0},
    {"right of the source", 4, 0, 6, 2, false, 0, 0, 0, 0},
    {"below the source", 0, 4, 2, 6, false, 0, 0, 0, 0},
    {"left of the source", -3, 0, -1, 2, false, 0, 0, 0, 0},
    {"above the source", 0, -3, 2, -1, false, 0, 0, 0, 0},
    {"inverted", 3, 0, 1, 2, false, 0, 0, 0, 0},
};

TEST(Picture16, Cut) {
    Picture16 src;
    numbered(src, 4, 4);
    for (const CutCase& c : cut_cases) {
        SCOPED_TRACE(c.name);
        Picture16 dst;
        pic_create(&dst, 1, 1);
        // The source values stop at 304, so 0xBEEF can only survive if the cut did not touch the
        // destination.
        dst.pixels[0] = 0xBEEF;
        dst.x_offset = 9;
        pic_cut(&dst, &src, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(dst.x_offset, 9);
        ASSERT_NE(dst.pixels, nullptr);
        if (!c.changes) {
            EXPECT_EQ(dst.width, 1);
            EXPECT_EQ(dst.pixels[0], 0xBEEF);
            continue;
        }
        // The size is asserted before the loop because at() would otherwise read with a wrong
        // stride or past the buffer.
        ASSERT_EQ(dst.width, c.w);
        ASSERT_EQ(dst.height, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(at(dst, x, y), at(src, c.first_x + x, c.first_y + y));
    }
}

TEST(Picture16, CutCellsTakesWholeCellsOnly) {
    Picture16 src;
    // 100 x 40 holds three whole 32 x 32 cells across, using 96 columns, and one row of them. The
    // 4 columns and 8 rows left over yield no cell.
    numbered(src, 100, 40);
    Picture16 cells[12];
    for (auto& c : cells) pic_create(&c, 1, 1);
    pic_cut_cells(&src, cells, 32, 32, 12);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(cells[k].width, 32);
        ASSERT_EQ(cells[k].height, 32);
        EXPECT_EQ(at(cells[k], 0, 0), at(src, 32 * k, 0));
        EXPECT_EQ(at(cells[k], 31, 31), at(src, 32 * k + 31, 31));
    }
    // Entries for which there was no cell keep the 1 x 1 picture made above.
    for (int k = 3; k < 12; ++k) EXPECT_EQ(cells[k].width, 1) << k;

    Picture16 few[2];
    // Now four cells would fit but there is room for two. The second one comes from (32, 0), not
    // (0, 32), which shows the order.
    numbered(src, 64, 64);
    pic_cut_cells(&src, few, 32, 32, 2);  // stops at n, row by row
    EXPECT_EQ(at(few[1], 0, 0), at(src, 32, 0));
}

struct PutIntoCase {
    const char* name;
    int x, y;
};
// The position is where the source's top left lands in a 10 x 10 destination. At x = 8 just column
// 8 is drawn, and at x = 9 nothing is, since column 9 is never written.
const PutIntoCase put_into_cases[] = {
    {"origin", 0, 0},       {"inside", 3, 2},         {"negative", -4, -3},
    {"last column", 8, 0},  {"at width - 1", 9, 0},   {"at height - 1", 0, 9},
    {"left of it", -10, 0}, {"far off", 1000, -1000},
};

TEST(Picture16, PutIntoNeverWritesTheLastColumnOrRow) {
    Picture16 src;
    numbered(src, 10, 10);
    // A step of 11 is one row and one column, so the holes are (0, 0), (1, 1), (2, 2) and (3, 3).
    for (int k = 0; k < 4; ++k) src.pixels[k * 11] = 0;  // holes for the keyed form
    for (bool keyed : {false, true})
        for (const PutIntoCase& c : put_into_cases) {
            SCOPED_TRACE(std::string(c.name) + (keyed ? " keyed" : " opaque"));
            Picture16 dst;
            pic_create(&dst, 10, 10);
            // Source values stop at 910, so 0x7777 always means a pixel that was not written.
            for (int i = 0; i < 100; ++i) dst.pixels[i] = 0x7777;
            if (keyed)
                pic_put_key_into(&src, &dst, c.x, c.y);
            else
                pic_put_into(&src, &dst, c.x, c.y);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    int sx = x - c.x, sy = y - c.y;
                    uint16_t want = 0x7777;
                    // The expected result is computed pixel by pixel. At position (3, 2),
                    // destination (3, 2) maps to source (0, 0), a hole: the keyed form keeps
                    // 0x7777 there and the opaque form writes 0.
                    if (x < 9 && y < 9 && sx >= 0 && sx < 10 && sy >= 0 && sy < 10) {
                        uint16_t s = at(src, sx, sy);
                        want = keyed && s == 0 ? 0x7777 : s;
                    }
                    ASSERT_EQ(at(dst, x, y), want) << x << "," << y;
                }
        }
}

TEST(Picture16, PaintOutlineMirror) {
    Picture16 pic;
    pic_create(&pic, 5, 5);
    // Index 12 is (2, 2), the centre of the 5 x 5 picture.
    pic.pixels[12] = 0x1234;
    pic_outline(&pic, 0x00FF);
    int painted = 0;
    for (int i = 0; i < 25; ++i) painted += pic.pixels[i] == 0x00FF;
    // Four painted pixels means the side neighbours alone: no diagonals, and the shape keeps its
    // own colour.
    EXPECT_EQ(painted, 4);
    EXPECT_EQ(at(pic, 2, 1), 0x00FF);
    EXPECT_EQ(at(pic, 1, 2), 0x00FF);
    EXPECT_EQ(at(pic, 3, 2), 0x00FF);
    EXPECT_EQ(at(pic, 2, 3), 0x00FF);

    // A shape on the border is never examined, only painted as a neighbour.
    Picture16 edge;
    pic_create(&edge, 4, 4);
    edge.pixels[0] = 5;
    pic_outline(&edge, 9);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(edge.pixels[i], 0) << i;

    // The smallest picture outlined is 3 x 3; the last inner column is examined too.
    Picture16 small;
    pic_create(&small, 3, 3);
    small.pixels[4] = 1;
    pic_outline(&small, 9);
    // The side neighbours hold 9, the centre keeps its 1 (the value of i == 4), and the corners
    // stay 0.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(small.pixels[i], (i == 1 || i == 3 || i == 5 || i == 7) ? 9 : (i == 4)) << i;
    Picture16 wide;
    pic_create(&wide, 4, 3);
    wide.pixels[1 * 4 + 2] = 1;  // column 2 of 4: the last inner one
    pic_outline(&wide, 9);
    EXPECT_EQ(at(wide, 3, 1), 9);
    EXPECT_EQ(at(wide, 1, 1), 9);
    EXPECT_EQ(at(wide, 2, 0), 9);
    EXPECT_EQ(at(wide, 2, 2), 9);

    // A shape already in the outline colour gets no outline.
    Picture16 same;
    pic_create(&same, 3, 3);
    same.pixels[4] = 9;
    pic_outline(&same, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(same.pixels[i], i == 4 ? 9 : 0);

    // pic still holds the centre and its four outline pixels from above. Each non-zero pixel takes
    // the colour, and zero stays zero.
    pic_paint_opaque(&pic, 0x0F0F);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(pic.pixels[i], (i == 12 || i == 7 || i == 11 || i == 13 || i == 17) ? 0x0F0F : 0);

    Picture16 row;
    pic_create(&row, 3, 2);
    for (int i = 0; i < 6; ++i) row.pixels[i] = static_cast<uint16_t>(i + 1);
    // Each row is reversed on its own, in place; with an odd width the middle pixel stays where it
    // is.
    pic_mirror(&row);
    const uint16_t want[] = {3, 2, 1, 6, 5, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row.pixels[i], want[i]);
}

TEST(Picture16, RowCopies) {
    const uint16_t src[] = {1, 0, 3, 0, 5};
    uint16_t dst[5] = {9, 9, 9, 9, 9};
    // The keyed copy skips zeros, so the 9s show through at positions 1 and 3.
    row_copy16_key(src, dst, 5);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 5), (std::vector<uint16_t>{1, 9, 3, 9, 5}));
    // The reversed copy has no key: its zeros overwrite the 9s.
    row_copy16_reversed(src, dst, 5);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 5), (std::vector<uint16_t>{5, 0, 3, 0, 1}));
    // A count of zero writes nothing, otherwise dst[0] would become 1.
    row_copy16(src, dst, 0);
    EXPECT_EQ(dst[0], 5);
    row_copy16(src, dst, 5);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 5), (std::vector<uint16_t>{1, 0, 3, 0, 5}));
}

TEST(Picture16, Trim) {
    Picture16 pic;
    pic_create(&pic, 6, 5);
    pic.x_offset = 10;
    pic.y_offset = 20;
    // A picture with no content returns 1 and keeps its size, rather than shrinking to nothing.
    EXPECT_EQ(pic_trim(&pic), 1);
    EXPECT_EQ(pic.width, 6);
    pic.pixels[1 * 6 + 4] = 7;
    pic.pixels[3 * 6 + 2] = 8;
    // The content is at (4, 1) and (2, 3), so columns 2 to 4 and rows 1 to 3 remain. The offsets
    // grow by what was cut, 10 + 2 and 20 + 1, so the content stays at the same place when drawn.
    EXPECT_EQ(pic_trim(&pic), 0);
    EXPECT_EQ(pic.width, 3);
    EXPECT_EQ(pic.height, 3);
    EXPECT_EQ(pic.x_offset, 12);
    EXPECT_EQ(pic.y_offset, 21);
    EXPECT_EQ(at(pic, 2, 0), 7);
    EXPECT_EQ(at(pic, 0, 2), 8);

    // Content in the last row and column is kept.
    Picture16 corner;
    pic_create(&corner, 4, 4);
    corner.pixels[1 * 4 + 1] = 3;
    corner.pixels[3 * 4 + 3] = 4;
    ASSERT_EQ(pic_trim(&corner), 0);
    EXPECT_EQ(corner.width, 3);
    EXPECT_EQ(corner.height, 3);
    EXPECT_EQ(at(corner, 2, 2), 4);
}

// An offset at either end of the 32-bit range stays there when trimming moves it.
TEST(Picture16, TrimMovesOffsetsWithoutOverflow) {
    struct Case {
        int32_t xo, yo, want_xo, want_yo;
    };
    // Two columns and one row are cut, so the offsets move by 2 and 1. INT32_MAX - 2 reaches
    // INT32_MAX exactly; INT32_MAX - 1 would pass it and is held there instead of wrapping to a
    // negative value.
    const Case cases[] = {
        {0, 0, 2, 1},
        {INT32_MAX - 3, INT32_MAX - 2, INT32_MAX - 1, INT32_MAX - 1},
        {INT32_MAX - 2, INT32_MAX - 1, INT32_MAX, INT32_MAX},
        {INT32_MAX - 1, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN + 2, INT32_MIN + 1},
        {-2, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xo << "," << c.yo);
        Picture16 pic;
        pic_create(&pic, 4, 4);
        pic.pixels[1 * 4 + 2] = 9;  // (2, 1)
        pic.x_offset = c.xo;
        pic.y_offset = c.yo;
        ASSERT_EQ(pic_trim(&pic), 0);
        EXPECT_EQ(pic.width, 1);
        EXPECT_EQ(pic.height, 1);
        EXPECT_EQ(pic.x_offset, c.want_xo);
        EXPECT_EQ(pic.y_offset, c.want_yo);
    }
}

TEST(Picture16, CutTo565AndFlipped) {
    Picture16 src;
    pic_create(&src, 3, 2);
    src.pixels[0] = 0x7FFF;  // 5-5-5 white
    src.pixels[1] = 0x03E0;  // 5-5-5 full green
    src.pixels[2] = 0x7C1F;
    for (int i = 3; i < 6; ++i) src.pixels[i] = static_cast<uint16_t>(i);
    Picture16 dst;
    // Red and green move up one bit and blue stays, which leaves green's new lowest bit at 0. So
    // white becomes 0xFFC0 | 0x001F = 0xFFDF, not 0xFFFF.
    pic_cut_to_565(&dst, &src, 0, 0, 2, 0);
    ASSERT_EQ(dst.width, 3);
    EXPECT_EQ(dst.pixels[0], 0xFFDF);
    EXPECT_EQ(dst.pixels[1], 0x07C0);
    EXPECT_EQ(dst.pixels[2], 0xF81F);

    // With both flags the rows and columns are reversed, so the last source pixel comes first.
    pic_cut_flipped(&dst, &src, 0, 0, 2, 1, 0x80 | 8);
    ASSERT_EQ(dst.height, 2);
    const uint16_t want[] = {5, 4, 3, 0x7C1F, 0x03E0, 0x7FFF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.pixels[i], want[i]) << i;
    // Flag 8 alone mirrors left to right, putting the end of row 0 first; 0x80 alone swaps top and
    // bottom, putting the start of row 1 first.
    pic_cut_flipped(&dst, &src, 0, 0, 2, 1, 8);
    EXPECT_EQ(dst.pixels[0], 0x7C1F);
    pic_cut_flipped(&dst, &src, 0, 0, 2, 1, 0x80);
    EXPECT_EQ(dst.pixels[0], 3);

    // A rectangle outside the source copies nothing.
    pic_cut_flipped(&dst, &src, 0, 0, 3, 1, 0);
    EXPECT_EQ(dst.pixels[0], 3);
    pic_cut_to_565(&dst, &src, -1, 0, 1, 1);
    EXPECT_EQ(dst.pixels[0], 3);
}

void put_i32(datakit::Bytes& b, int32_t v) { plat::ByteWriter(b).sle32(v); }

TEST_P(PixelFormatTest, RawPicturesAreStoredAsFiveFiveFive) {
    testsupport::TempWorkDir dir;
    // The record is width, height, x offset and y offset as signed 32-bit values, then the pixels
    // in 5-5-5.
    datakit::Bytes file;
    put_i32(file, 2);
    put_i32(file, 1);
    put_i32(file, -3);
    put_i32(file, 4);
    plat::ByteWriter(file).le16(0x7FFF).le16(0x03E0);
    ASSERT_TRUE(datakit::write_file("pic.raw", file));
    Picture16 pic;
    // The name differs in case from the file written above, and must still be found.
    ASSERT_EQ(pic_load_raw16(&pic, "PIC.RAW"), 0);
    EXPECT_EQ(pic.width, 2);
    EXPECT_EQ(pic.x_offset, -3);
    EXPECT_EQ(pic.y_offset, 4);
    // The loader converts to the display's layout: 5-6-5 widens white to 0xFFDF, while 5-5-5 takes
    // the stored value unchanged.
    EXPECT_EQ(pic.pixels[0], pixel_format_is_565() ? 0xFFDF : 0x7FFF);
    EXPECT_EQ(pic.pixels[1], pixel_format_is_565() ? 0x07C0 : 0x03E0);

    ASSERT_EQ(pic_save_raw16(&pic, "out.raw"), 0);
    Picture16 back;
    ASSERT_EQ(pic_load_raw16(&back, "out.raw"), 0);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.x_offset, -3);

    // Refused: short pixels, a size over 5000, a negative size; the picture is kept.
    struct Bad {
        const char* name;
        int32_t w, h;
        size_t pixel_bytes;
    };
    for (const Bad& b :
         {Bad{"short", 2, 2, 6}, Bad{"over the limit", 5001, 1, 10}, Bad{"negative", -1, 1, 0}}) {
        SCOPED_TRACE(b.name);
        datakit::Bytes bad;
        put_i32(bad, b.w);
        put_i32(bad, b.h);
        put_i32(bad, 0);
        put_i32(bad, 0);
        bad.resize(bad.size() + b.pixel_bytes, 1);
        ASSERT_TRUE(datakit::write_file("bad.raw", bad));
        EXPECT_EQ(pic_load_raw16(&pic, "bad.raw"), -1);
        EXPECT_EQ(pic.width, 2);
        EXPECT_NE(pic.pixels, nullptr);
    }
    EXPECT_EQ(pic_load_raw16(&pic, "missing.raw"), -1);

    // The size limit is inclusive in both directions.
    for (const auto& [w, h] : {std::pair{5000, 1}, std::pair{1, 5000}}) {
        datakit::Bytes edge;
        put_i32(edge, w);
        put_i32(edge, h);
        put_i32(edge, 0);
        put_i32(edge, 0);
        // All 5000 pixels of 2 bytes are present, so just the size limit could refuse these files.
        edge.resize(edge.size() + 2 * 5000, 1);
        ASSERT_TRUE(datakit::write_file("edge.raw", edge));
        EXPECT_EQ(pic_load_raw16(&pic, "edge.raw"), 0) << w << " x " << h;
        EXPECT_EQ(pic.height, h);
    }
    datakit::Bytes tall;
    put_i32(tall, 1);
    put_i32(tall, 5001);
    put_i32(tall, 0);
    put_i32(tall, 0);
    // The pixels are complete here too, which leaves the height of 5001 as the reason for the
    // refusal.
    tall.resize(tall.size() + 2 * 5001, 1);
    ASSERT_TRUE(datakit::write_file("tall.raw", tall));
    EXPECT_EQ(pic_load_raw16(&pic, "tall.raw"), -1);
}

TEST(Picture16, Adjustments) {
    Picture16 pic;
    pic_adjust_set(&pic, 1, 2, 3);
    // Adding works per channel and may go below zero: 1 + 1 = 2, 2 - 4 = -2, 3 + 0 = 3.
    pic_adjust_add(&pic, 1, -4, 0);
    EXPECT_EQ(pic.red_adjust, 2);
    EXPECT_EQ(pic.green_adjust, -2);
    EXPECT_EQ(pic.blue_adjust, 3);
    // This replaces one channel: number 2 selects green, and red keeps its value.
    pic_tint_set(&pic, 2, 9);
    EXPECT_EQ(pic.red_adjust, 2);
    EXPECT_EQ(pic.green_adjust, 9);
    pic_init(&pic);  // init leaves the adjustments
    EXPECT_EQ(pic.blue_adjust, 3);
    pic_adjust_clear(&pic);
    EXPECT_EQ(pic.red_adjust, 0);
    EXPECT_EQ(pic.blue_adjust, 0);
}

}  // namespace
