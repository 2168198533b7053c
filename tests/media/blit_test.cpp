/*
 * Draws 16-bit pictures into a 640 x 480 vector standing in for the screen and checks the result,
 * once for each pixel format in pixel_format_cases. The fixture points the global draw_target at
 * that vector and resets the clip rectangle and pixel format, globals that the draws share. Many
 * tests first run a slow per-pixel model on a copy of the target, then the real blit, and compare
 * the two whole images, so a stray write fails as surely as a missing one. The last tests hold the
 * vector rows to the scalar rows, at the levels vector_levels() lists, on separate and on
 * overlapping memory.
 */
#include "media/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "format_cases.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/sound_manager.h"
#include "media/vector_rows.h"
#include "platform/cpu_features.h"
#include "test_support.h"

namespace {

using testsupport::PrintTo;

// SCREEN_W is also the row stride of the target. The target has 480 rows but the fixture's clip
// ends at 448, which leaves 32 rows where a draw that runs too far down becomes visible.
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
// changed() cannot see a drawn pixel that happens to equal this value. The tests that count with
// it use pictures of at most 30 x 20 pixels, whose values end at 29 * 7 + 19 * 131 + 1 = 2693,
// below 0x1234 = 4660.
constexpr uint16_t BACKGROUND = 0x1234;

// A picture whose pixels are distinct and non-zero, except where holes is set: there every fifth
// diagonal is 0.
void make_picture(Picture16& pic, int w, int h, bool holes = false) {
    pic_create(&pic, w, h);
    // Zero-sized cases can leave the picture without pixels; the model and the blits are then
    // expected to leave the target alone.
    if (!pic.pixels) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The remainder is 0 to 0x7FFD, so adding 1 gives 1 to 0x7FFE and 0 is left to mean a
            // hole. Pixel (2, 1) is 14 + 131 + 1 = 146. Neighbours differ by 7 across and 131
            // down, so a draw that is off by one column or row does not match.
            uint16_t v = static_cast<uint16_t>(((x * 7 + y * 131) % 0x7FFE) + 1);
            if (holes && (x + y) % 5 == 0) v = 0;
            pic.pixels[y * w + x] = v;
        }
}

uint16_t src_at(const Picture16& pic, int64_t x, int64_t y) {
    // Rows lie pic.width pixels apart with no padding. Nothing is range-checked, so callers pass
    // only coordinates inside the picture.
    return pic.pixels[y * pic.width + x];
}

// Each test runs once per Format. SetUp must come before px(), green_max() or green_bits are used,
// because their results depend on the format set there.
class BlitTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override {
        set_pixel_format(GetParam().red, GetParam().green, GetParam().blue);
        target.assign(SCREEN_W * SCREEN_H, BACKGROUND);
        saved_draw_target = draw_target;
        // draw_target is a raw pointer into the vector, so tests refill target at its existing
        // size and do not resize it.
        draw_target = target.data();
        // The default clip is the 640 x 448 game area; the right and bottom edges are exclusive.
        set_clip_rect(0, 0, 640, 448);
    }
    void TearDown() override {
        // Some tests leave draw_target null, and the vector dies with the fixture, so the pointer
        // from before the test has to go back.
        draw_target = saved_draw_target;
        set_clip_rect(0, 0, 640, 448);
        // These masks are the 5-6-5 layout. Putting them back keeps the last format tested from
        // leaking into tests outside this fixture.
        set_pixel_format(0xF800, 0x07E0, 0x001F);
    }
    uint16_t at(int x, int y) const { return target[y * SCREEN_W + x]; }
    // Counts target pixels that differ from the background.
    int changed() const {
        return static_cast<int>(std::count_if(target.begin(), target.end(),
                                              [](uint16_t v) { return v != BACKGROUND; }));
    }

    std::vector<uint16_t> target;
    uint16_t* saved_draw_target = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Formats, BlitTest, ::testing::ValuesIn(pixel_format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Per-pixel model of a clipped draw: every source pixel lands at its position plus offsets when
// that lies inside both the requested clip rectangle and the target.
using PixelOp = std::function<uint16_t(uint16_t src, uint16_t dst)>;
// The target comes in by value, so the caller gets the expected image back while the real target
// still waits for its blit.
std::vector<uint16_t> model_clipped(std::vector<uint16_t> t, const Picture16& pic, int x, int y,
                                    int cx1, int cy1, int cx2, int cy2, const PixelOp& op) {
    if (!pic.pixels) return t;
    // An empty or inverted rectangle needs no special case: with cx1 200 and cx2 100 no dx is both
    // at least 200 and below 100, so the loops draw nothing.
    const int64_t lx = std::max(cx1, 0), ly = std::max(cy1, 0), hx = std::min(cx2, SCREEN_W),
                  hy = std::min(cy2, SCREEN_H);
    for (int64_t j = 0; j < pic.height; ++j)
        for (int64_t i = 0; i < pic.width; ++i) {
            // The sum is made in 64 bits because the cases with INT32_MAX and INT32_MIN offsets
            // would overflow an int. INT32_MAX + 10 stays a large positive number here and fails
            // the test against hx.
            const int64_t dx = int64_t{x} + pic.x_offset + i, dy = int64_t{y} + pic.y_offset + j;
            if (dx < lx || dx >= hx || dy < ly || dy >= hy) continue;
            uint16_t& d = t[dy * SCREEN_W + dx];
            d = op(src_at(pic, i, j), d);
        }
    return t;
}

// Copies zeros as well, which is what separates pic_put from the two blits that treat source 0 as
// transparent.
uint16_t op_copy(uint16_t s, uint16_t) { return s; }
uint16_t op_key(uint16_t s, uint16_t d) { return s ? s : d; }
// Channels are unpacked before averaging, so no bit passes from one to the next. The division
// rounds down: 7 and 20 give 13.
uint16_t op_half(uint16_t s, uint16_t d) {
    if (!s) return d;
    return px((red_of(s) + red_of(d)) / 2, (green_of(s) + green_of(d)) / 2,
              (blue_of(s) + blue_of(d)) / 2);
}

// One draw: picture size, offsets stored in the picture, position passed to the blit, and the clip
// rectangle with cx2 and cy2 exclusive.
struct ClipCase {
    const char* name;
    int w, h, x_offset, y_offset, x, y;
    int cx1, cy1, cx2, cy2;
};
// The near misses differ from a full fit by one line. Nine rows from y 440 reach row 448, which
// the clip drops; eight columns from x 633 reach column 640, which is dropped too. For the narrow
// clip the picture covers columns 80 to 229 and rows 90 to 189, of which 100 to 199 and 100 to 149
// remain.
const ClipCase clip_cases[] = {
    {"inside", 20, 10, 0, 0, 100, 50, 0, 0, 640, 448},
    {"negative position", 32, 32, 0, 0, -10, -5, 0, 0, 640, 448},
    {"offsets", 32, 32, -16, -16, 16, 16, 0, 0, 640, 448},
    {"bottom right corner", 16, 16, 0, 0, 630, 440, 0, 0, 640, 448},
    {"one row below the clip", 8, 9, 0, 0, 10, 440, 0, 0, 640, 448},
    {"one column right of the clip", 8, 4, 0, 0, 633, 10, 0, 0, 640, 448},
    {"one row above the clip", 8, 4, 0, 0, 10, 99, 0, 100, 640, 448},
    {"larger than the target", 700, 500, 0, 0, -30, -20, 0, 0, 640, 448},
    {"left of the target", 10, 10, 0, 0, -10, 0, 0, 0, 640, 448},
    {"right of the target", 10, 10, 0, 0, 640, 0, 0, 0, 640, 448},
    {"below the game area", 10, 10, 0, 0, 0, 448, 0, 0, 640, 448},
    {"one column left", 32, 4, 0, 0, -31, 0, 0, 0, 640, 448},
    {"zero size", 0, 0, 0, 0, 10, 10, 0, 0, 640, 448},
    {"zero width", 0, 5, 0, 0, 10, 10, 0, 0, 640, 448},
    {"narrow clip", 150, 100, 0, 0, 80, 90, 100, 100, 200, 150},
    {"empty clip", 20, 20, 0, 0, 40, 40, 50, 0, 50, 448},
    {"inverted clip", 300, 300, 0, 0, 0, 0, 200, 200, 100, 100},
    {"clip beyond the target", 700, 520, 0, 0, -20, -20, -100, -100, 2000, 2000},
    {"clip outside the target", 100, 100, 0, 0, 600, 0, 700, 0, 800, 448},
    {"huge offsets", 10, 10, INT32_MAX, INT32_MAX, 10, 10, 0, 0, 640, 448},
    {"huge negative offsets", 10, 10, INT32_MIN, 0, -10, 10, 0, 0, 640, 448},
};

// Pairs a blit with the pixel rule the model applies for it. A further clipped blit with this
// signature is covered by one more entry in the table.
struct ClippedBlit {
    const char* name;
    void (*blit)(Picture16*, int, int);
    uint16_t (*op)(uint16_t, uint16_t);
};
const ClippedBlit clipped_blits[] = {{"pic_put", pic_put, op_copy},
                                     {"pic_put_key", pic_put_key, op_key},
                                     {"pic_put_half", pic_put_half, op_half}};

TEST_P(BlitTest, ClippedBlitsDrawExactlyTheVisiblePart) {
    for (const ClippedBlit& b : clipped_blits)
        for (const ClipCase& c : clip_cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.name);
            // The target is shared by all cases, so what the previous one drew has to be wiped
            // before the model reads it.
            std::fill(target.begin(), target.end(), BACKGROUND);
            set_clip_rect(c.cx1, c.cy1, c.cx2, c.cy2);
            Picture16 pic;
            // Holes are needed here: without zero pixels op_copy and op_key would give the same
            // image.
            make_picture(pic, c.w, c.h, true);
            pic.x_offset = c.x_offset;
            pic.y_offset = c.y_offset;
            // Must run before the blit, since the model starts from what the target holds at this
            // moment.
            const auto expected =
                model_clipped(target, pic, c.x, c.y, c.cx1, c.cy1, c.cx2, c.cy2, b.op);
            b.blit(&pic, c.x, c.y);
            EXPECT_TRUE(target == expected);
        }
}

TEST_P(BlitTest, ClipRectangleIsClampedToTheTarget) {
    struct Case {
        int x1, y1, x2, y2, ex1, ey1, ex2, ey2;
    };
    // The near corner is clamped into 0 to 640 and 0 to 480, and the far corner is then never less
    // than the near one. So 700,500 to 800,900 becomes the empty rectangle at 640,480, and the
    // inverted 200,100 to 50,40 becomes empty at 200,100.
    const Case cases[] = {{0, 0, 640, 448, 0, 0, 640, 448},
                          {-10, -20, 1000, 1000, 0, 0, 640, 480},
                          {700, 500, 800, 900, 640, 480, 640, 480},
                          {200, 100, 50, 40, 200, 100, 200, 100},
                          {10, 20, 30, 40, 10, 20, 30, 40}};
    for (const Case& c : cases) {
        set_clip_rect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(clip_x1, c.ex1);
        EXPECT_EQ(clip_y1, c.ey1);
        EXPECT_EQ(clip_x2, c.ex2);
        EXPECT_EQ(clip_y2, c.ey2);
    }
}

TEST_P(BlitTest, ClipGlobalsWrittenOutsideTheTargetStayInside) {
    // The shell writes the globals directly; a rectangle larger than the target must not let a
    // draw out of it.
    clip_x1 = -500;
    clip_y1 = -500;
    clip_x2 = 5000;
    clip_y2 = 5000;
    Picture16 pic;
    // At -50, -50 this picture covers columns -50 to 749 and rows -50 to 549, so it overhangs the
    // target on all four sides.
    make_picture(pic, 800, 600);
    pic_put(&pic, -50, -50);
    // Target (0, 0) shows source (50, 50), and the last pixel shows 639 + 50 = 689 and 479 + 50 =
    // 529. Both corners are checked because a wrong start and a wrong size show up at different
    // ends.
    EXPECT_EQ(at(0, 0), src_at(pic, 50, 50));
    EXPECT_EQ(at(639, 479), src_at(pic, 689, 529));
    // The size is that of the whole target, 480 rows and not 448, because the globals and not the
    // game area set the limit here.
    EXPECT_EQ(pic.clipped_width, 640);
    EXPECT_EQ(pic.clipped_height, 480);
}

TEST_P(BlitTest, ClipStateOfTheLastDraw) {
    struct Case {
        const char* name;
        int w, h, x_offset, y_offset, x, y;
        int draw_x, draw_y, cw, ch, first_src_x, first_src_y;
    };
    // In the last case x is -10 + 3 = -7 and y is -10 + 2 = -8, so the first visible source pixel
    // is (7, 8). The 693 columns and 492 rows left over are then cut to 640 and 448.
    const Case cases[] = {
        {"offsets cover (0,0)-(31,31)", 32, 32, -16, -16, 16, 16, 0, 0, 32, 32, 0, 0},
        {"16 rows at y 440 keep 8", 8, 16, 0, 0, 5, 440, 5, 440, 8, 8, 0, 0},
        {"32 columns at x -31 keep the last", 32, 4, 0, 0, -31, 3, 0, 3, 1, 4, 31, 0},
        {"cut on every side", 700, 500, 3, 2, -10, -10, 0, 0, 640, 448, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture16 pic;
        make_picture(pic, c.w, c.h);
        pic.x_offset = c.x_offset;
        pic.y_offset = c.y_offset;
        // pic_clip reads the wanted position from draw_x and draw_y and writes the clipped one
        // back to the same fields, so they have to be set again before each call.
        pic.draw_x = c.x;
        pic.draw_y = c.y;
        // 0 means something is left to draw; -1, checked further down, means nothing is. The
        // fields below are of use only after 0, hence the assertion.
        ASSERT_EQ(pic_clip(&pic), 0);
        EXPECT_EQ(pic.draw_x, c.draw_x);
        EXPECT_EQ(pic.draw_y, c.draw_y);
        EXPECT_EQ(pic.clipped_width, c.cw);
        EXPECT_EQ(pic.clipped_height, c.ch);
        // Both pointers address the first visible pixel. draw_pitch counts pixels, not bytes, as
        // this is arithmetic on a uint16_t pointer.
        EXPECT_EQ(pic.draw_dest, draw_target + c.draw_x + c.draw_y * draw_pitch);
        EXPECT_EQ(pic.draw_src, pic.pixels + c.first_src_x + c.first_src_y * c.w);
    }
    Picture16 pic;
    make_picture(pic, 16, 16);
    // Row 448 is the first one below the clip, so no row of the picture is visible.
    pic.draw_y = 448;
    EXPECT_EQ(pic_clip(&pic), -1);
    // A position the offsets push past the int range is held at its ends, not wrapped.
    pic.draw_x = INT32_MAX;
    // INT32_MAX + 100 must stay at INT32_MAX, and INT32_MIN - 100 at INT32_MIN. A wrapped sum
    // would land at the opposite end of the range.
    pic.x_offset = 100;
    pic.draw_y = INT32_MIN;
    pic.y_offset = -100;
    EXPECT_EQ(pic_clip(&pic), -1);
    EXPECT_EQ(pic.draw_x, INT32_MAX);
    EXPECT_EQ(pic.draw_y, INT32_MIN);
}

TEST_P(BlitTest, OneColumnAtTheLeftEdgeIsTheSourcesLastColumn) {
    Picture16 pic;
    make_picture(pic, 32, 4);
    pic_put(&pic, -31, 0);
    // Column 31 of the source lands at -31 + 31 = 0; the 31 columns before it fall left of the
    // target.
    for (int y = 0; y < 4; ++y) EXPECT_EQ(at(0, y), src_at(pic, 31, y));
    EXPECT_EQ(at(1, 0), BACKGROUND);
}

TEST_P(BlitTest, HalfBlendAveragesEachChannelRoundingDown) {
    // Green has 63 or 31 as its maximum depending on the format, so expected values are built from
    // g and not from a fixed number.
    const int g = green_max();
    struct Case {
        int sr, sg, sb, dr, dg, db;
    };
    // 1 over 0 gives 0 in each channel; an average made on the packed pixel without masking would
    // push that low bit into the channel below. 31 with 1 gives 16, and 7, 9, 11 with 20, 22, 24
    // give 13, 15, 17.
    const Case cases[] = {
        {31, g, 31, 0, 0, 0}, {31, g, 0, 1, 1, 31}, {1, 1, 1, 0, 0, 0}, {7, 9, 11, 20, 22, 24}};
    for (const Case& c : cases) {
        target[0] = px(c.dr, c.dg, c.db);
        Picture16 pic;
        pic_create(&pic, 1, 1);
        pic.pixels[0] = px(c.sr, c.sg, c.sb);
        pic_put_half(&pic, 0, 0);
        EXPECT_EQ(red_of(at(0, 0)), (c.sr + c.dr) / 2);
        EXPECT_EQ(green_of(at(0, 0)), (c.sg + c.dg) / 2);
        EXPECT_EQ(blue_of(at(0, 0)), (c.sb + c.db) / 2);
    }
    // White over black: red 15, green 31 (6 bits) or 15 (5 bits), blue 15.
    target[0] = 0;
    Picture16 white;
    pic_create(&white, 2, 1);
    white.pixels[0] = px(31, g, 31);
    white.pixels[1] = 0;
    // The second source pixel is 0, so this value has to survive the draw unchanged.
    target[1] = 0x0421;
    pic_put_half(&white, 0, 0);
    EXPECT_EQ(at(0, 0), px(15, green_bits == 6 ? 31 : 15, 15));
    EXPECT_EQ(at(1, 0), 0x0421);
}

// Per-pixel model of the mirrored blits: no offsets, no clip rectangle, the 640 x 448 game area.
std::vector<uint16_t> model_flip(std::vector<uint16_t> t, const Picture16& pic, int x, int y,
                                 int mode) {
    for (int64_t j = 0; j < pic.height; ++j)
        for (int64_t i = 0; i < pic.width; ++i) {
            const int64_t dx = x + i, dy = y + j;
            if (dx < 0 || dx >= 640 || dy < 0 || dy >= 448) continue;
            // The picture keeps its place and only the source lookup is reversed. Bit 0 of mode
            // mirrors left to right, bit 1 top to bottom, and 3 does both: with width 5, i = 0
            // reads column 4.
            const int64_t sx = (mode & 1) ? pic.width - 1 - i : i;
            const int64_t sy = (mode & 2) ? pic.height - 1 - j : j;
            const uint16_t v = src_at(pic, sx, sy);
            if (v) t[dy * SCREEN_W + dx] = v;
        }
    return t;
}

TEST_P(BlitTest, MirroredBlitsIgnoreOffsetsAndClipAndStayInTheGameArea) {
    struct Case {
        int w, h, x, y;
    };
    // These cross each edge of the game area or lie just outside it. Ten by forty at y 430 keeps
    // 18 rows, and the single pixel at 639, 447 is the last one that may be drawn.
    const Case cases[] = {{7, 5, -2, 0},      {7, 5, 100, 100}, {16, 16, 630, 440},
                          {700, 500, -5, -5}, {10, 10, -10, 0}, {10, 10, 0, 448},
                          {10, 40, 20, 430},  {1, 1, 639, 447}};
    // The clip rectangle would allow rows down to 479 and is narrowed on the left: neither counts.
    set_clip_rect(100, 0, 640, 480);
    for (int mode = 1; mode <= 3; ++mode)
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(c.x) + "," +
                         std::to_string(c.y));
            std::fill(target.begin(), target.end(), BACKGROUND);
            Picture16 pic;
            make_picture(pic, c.w, c.h, true);
            // Non-zero offsets that the model leaves out: a blit that applied them would shift the
            // picture by 50 and fail.
            pic.x_offset = 50;
            pic.y_offset = 50;
            const auto expected = model_flip(target, pic, c.x, c.y, mode);
            pic_put_flip(&pic, c.x, c.y, mode);
            EXPECT_TRUE(target == expected);
            // Repeats the lower bound without using the model, so the 32 rows under the game area
            // are checked even if the model's own limit is changed.
            for (int y = 448; y < SCREEN_H; ++y)
                for (int x = 0; x < SCREEN_W; ++x) ASSERT_EQ(at(x, y), BACKGROUND);
        }
}

TEST_P(BlitTest, MirroredLeftToRightAtMinusTwoSkipsTwoPixelsPerRow) {
    Picture16 pic;
    make_picture(pic, 5, 2);
    pic_put_flip(&pic, -2, 0, 1);
    for (int y = 0; y < 2; ++y) {
        // The mirrored row reads columns 4, 3, 2, 1, 0. The two that fall at x -2 and -1 are 4 and
        // 3, so the visible part starts with column 2 and ends at x 2.
        EXPECT_EQ(at(0, y), src_at(pic, 2, y));
        EXPECT_EQ(at(1, y), src_at(pic, 1, y));
        EXPECT_EQ(at(2, y), src_at(pic, 0, y));
        EXPECT_EQ(at(3, y), BACKGROUND);
    }
}

TEST_P(BlitTest, FlipModeZeroIsTheClippedKeyBlitAndOtherModesDrawNothing) {
    Picture16 pic;
    make_picture(pic, 30, 20, true);
    pic.x_offset = -4;
    pic.y_offset = 3;
    set_clip_rect(0, 0, 600, 448);
    std::vector<uint16_t> keyed = target;
    // The reference is drawn by pic_put_key into a second buffer with the same background, then
    // the pointer goes back before the flip blit runs. The picture spans columns 586 to 615, so
    // the clip at 600 cuts it, and a mode 0 that ignored the offsets or the clip would differ.
    draw_target = keyed.data();
    pic_put_key(&pic, 590, 10);
    draw_target = target.data();
    pic_put_flip(&pic, 590, 10, 0);
    EXPECT_TRUE(target == keyed);

    std::fill(target.begin(), target.end(), BACKGROUND);
    // The whole value has to be checked and not just the two mirror bits: -1 has both set, while
    // 4, 16 and 48 have both clear.
    for (int mode : {-1, 4, 16, 48}) pic_put_flip(&pic, 10, 10, mode);
    EXPECT_EQ(changed(), 0);
}

// Per-pixel model of the scaled blit.
std::vector<uint16_t> model_scaled(std::vector<uint16_t> t, const Picture16& pic, int x1, int y1,
                                   int x2, int y2) {
    // The corners are inclusive. If any part of the rectangle lies outside the target, or it is
    // inverted, the draw is refused whole and not clipped.
    if (x1 < 0 || x2 > 639 || y1 < 0 || y2 > 479 || x1 > x2 || y1 > y2 || x2 < 0 || y2 < 0 ||
        x1 > 639 || y1 > 479)
        return t;
    const int64_t n = x2 - x1 + 1, m = y2 - y1 + 1;
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) {
            // Nearest lower source pixel. With width 10 onto 5 columns, j = 3 reads 3 * 10 / 5 =
            // 6. Since j stays below n, the index stays below pic.width.
            const uint16_t v = src_at(pic, j * pic.width / n, i * pic.height / m);
            if (v) t[(y1 + i) * SCREEN_W + x1 + j] = v;
        }
    return t;
}

TEST_P(BlitTest, ScaledBlitMapsTheWholePictureOntoTheRectangle) {
    struct Case {
        int w, h, x1, y1, x2, y2;
    };
    // x2 = 640 and y2 = 480 are one past the last valid edge and must draw nothing, while y2 = 479
    // is valid although it lies below the game area. The case 3 x 7 onto 10 x 2 enlarges one way
    // and shrinks the other, reading source rows 0 and 7 / 2 = 3.
    const Case cases[] = {
        {10, 10, 0, 0, 19, 19},       {10, 10, 0, 0, 4, 4},        {10, 10, 600, 0, 640, 10},
        {10, 10, -1, 0, 5, 5},        {10, 10, 10, 10, 5, 20},     {10, 10, 0, 470, 9, 479},
        {10, 10, 0, 475, 9, 480},     {1000, 700, 0, 0, 639, 479}, {3, 7, 630, 100, 639, 101},
        {20, 20, 100, 100, 100, 100},
    };
    set_clip_rect(200, 200, 300, 300);  // not used by the scaled blit
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "-" +
                     std::to_string(c.x2) + "," + std::to_string(c.y2));
        std::fill(target.begin(), target.end(), BACKGROUND);
        Picture16 pic;
        make_picture(pic, c.w, c.h, true);
        // The scaled blit takes its place from the rectangle alone, so this offset must have no
        // effect.
        pic.x_offset = 7;
        const auto expected = model_scaled(target, pic, c.x1, c.y1, c.x2, c.y2);
        pic_put_scaled(&pic, c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(target == expected);
    }
}

TEST_P(BlitTest, ScaledBlitDoublesAndHalves) {
    Picture16 pic;
    make_picture(pic, 10, 10);
    pic_put_scaled(&pic, 0, 0, 19, 19);
    // Checks the mapping by plain formulas and not through the model: onto 20 pixels each source
    // pixel appears twice, onto 5 each second one is taken.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(at(x, y), src_at(pic, x / 2, y / 2));
    std::fill(target.begin(), target.end(), BACKGROUND);
    pic_put_scaled(&pic, 0, 0, 4, 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(at(x, y), src_at(pic, 2 * x, 2 * y));
    // 5 x 5 pixels and nothing else; the picture was made without holes, so each of them counts.
    EXPECT_EQ(changed(), 25);
}

TEST_P(BlitTest, GrabCopiesTheRectangleOfTheTarget) {
    // A step of 3 is odd, so after the cut to 16 bits a value returns only 65536 pixels later, and
    // a grab from a wrong column or row does not match.
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) target[i] = static_cast<uint16_t>(i * 3 + 1);
    Picture16 pic;
    pic.x_offset = 5;
    pic.y_offset = 6;
    // Both corners are included, so 0 to 639 and 0 to 447 make 640 x 448.
    pic_grab(&pic, 0, 0, 639, 447);
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 448);
    // One flat comparison is enough because the grabbed width equals the target's stride; the
    // smaller grab below has to be checked row by row.
    EXPECT_TRUE(std::equal(pic.pixels.get(), pic.pixels + 640 * 448, target.begin()));
    // Grabs into a picture that already holds pixels: the size must become the new one, while the
    // offsets set at the start stay.
    pic_grab(&pic, 10, 20, 12, 21);
    ASSERT_EQ(pic.width, 3);
    ASSERT_EQ(pic.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(src_at(pic, x, y), at(10 + x, 20 + y));
    EXPECT_EQ(pic.x_offset, 5);
    EXPECT_EQ(pic.y_offset, 6);
}

TEST_P(BlitTest, GrabOfARectangleNotInsideTheTargetChangesNothing) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // The first four leave the target by one edge each, the third and fourth by a single pixel;
    // the last two are inverted in x and in y.
    const Case cases[] = {{-1, 0, 10, 10},   {0, -1, 10, 10}, {600, 0, 640, 10},
                          {0, 470, 10, 480}, {20, 0, 10, 10}, {0, 20, 10, 10}};
    Picture16 pic;
    make_picture(pic, 4, 3);
    // Comparing the pointer shows that the old buffer was kept and not swapped for another one of
    // the same size.
    const uint16_t* old = pic.pixels;
    for (const Case& c : cases) {
        pic_grab(&pic, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pic.pixels, old);
        EXPECT_EQ(pic.width, 4);
        EXPECT_EQ(pic.height, 3);
    }
    // The rectangle used next is a valid one, so only the null target can be the reason for
    // refusing it.
    draw_target = nullptr;
    pic_grab(&pic, 0, 0, 10, 10);
    EXPECT_EQ(pic.pixels, old);
}

TEST_P(BlitTest, NothingIsDrawnWithoutTargetOrPixels) {
    Picture16 empty;
    // The size is set with no pixels behind it, so a blit that looks only at width and height
    // would read through a null pointer.
    empty.width = 10;
    empty.height = 10;
    pic_put(&empty, 0, 0);
    pic_put_key(&empty, 0, 0);
    pic_put_half(&empty, 0, 0);
    for (int mode = 0; mode < 4; ++mode) pic_put_flip(&empty, 0, 0, mode);
    pic_put_scaled(&empty, 0, 0, 10, 10);
    pic_put_alpha(&empty, 0, 0, 8);
    pic_put_tint(&empty, 0, 0);
    pic_put_add(&empty, 0, 0);
    pic_put_adjust(&empty, 0, 0);
    pic_put_key_adjust(&empty, 0, 0);
    pic_put(nullptr, 0, 0);
    pic_put_flip(nullptr, 0, 0, 1);
    pic_put_scaled(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(changed(), 0);

    Picture16 pic;
    make_picture(pic, 10, 10);
    // changed() below counts in the vector itself and not through draw_target, so it still works
    // after this.
    draw_target = nullptr;
    pic_put(&pic, 0, 0);
    pic_put_key(&pic, 0, 0);
    pic_put_half(&pic, 0, 0);
    for (int mode = 0; mode < 4; ++mode) pic_put_flip(&pic, 0, 0, mode);
    pic_put_scaled(&pic, 0, 0, 10, 10);
    pic_put_alpha(&pic, 0, 0, 8);
    pic_put_tint(&pic, 0, 0);
    pic_put_add(&pic, 0, 0);
    pic_put_key_adjust(&pic, 0, 0);
    EXPECT_EQ(pic_clip(&pic), -1);
    EXPECT_EQ(changed(), 0);
}

TEST_P(BlitTest, AlphaBlendWeighsDestinationAgainstSource) {
    const int g = green_max();
    // In red and blue one of the two colours is at its maximum where the other is 0, so swapped
    // weights cannot give the same result.
    const uint16_t s = px(31, g, 0), d = px(0, 1, 31);
    struct Case {
        int weight, r, g, b;
    };
    // The weight is the destination's share in sixteenths and the source gets the rest. At 4, red
    // is 12 * 31 / 16 = 23 and blue 4 * 31 / 16 = 7, both rounded down. Weights outside the range
    // are held at its ends: 40 acts as 16 and -3 as 0.
    const Case cases[] = {{0, 31, g, 0},
                          {16, 0, 1, 31},
                          {8, 15, (g + 1) / 2, 15},
                          {4, (12 * 31) / 16, (4 + 12 * g) / 16, (4 * 31) / 16},
                          {40, 0, 1, 31},
                          {-3, 31, g, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        Picture16 pic;
        pic_create(&pic, 2, 1);
        // Only the first pixel is set; the check on the second counts on pic_create having left it
        // 0.
        pic.pixels[0] = s;
        target[0] = d;
        target[1] = d;
        pic_put_alpha(&pic, 0, 0, c.weight);
        EXPECT_EQ(at(0, 0), px(c.r, c.g, c.b));
        EXPECT_EQ(at(1, 0), d);  // source 0 is transparent
    }
}

TEST_P(BlitTest, ChannelAdjustingBlitsSaturateInEachChannel) {
    const int g = green_max();
    const int gstep = green_bits == 6 ? 2 : 1;  // adjustments count in 5-bit steps
    // Red and green sit near the top and blue near the bottom, so small adjustments reach both
    // ends of the range.
    const uint16_t base = px(30, g - 3, 2);
    struct Case {
        const char* name;
        void (*blit)(Picture16*, int, int);
        int ra, ga, ba;
        uint16_t expect_base;  // result for the base pixel
        bool zero_changes;     // whether a source pixel 0 is drawn (adjusted) or skipped
        uint16_t expect_zero;
    };
    // For the tint, red_adjust picks the channel and green_adjust is the amount; the others use
    // the three fields as one amount per channel. Sums are held in range: red 30 + 5 stops at 31
    // and blue 2 - 9 at 0. With 6-bit green, adding 2 gives 60 + 4, held at 63; with 5 bits it
    // gives 28 + 2 = 30. Only the key adjust skips a source pixel of 0.
    const Case cases[] = {
        {"tint red", pic_put_tint, 1, 5, 0, px(31, g - 3, 2), true, px(5, 0, 0)},
        {"tint green", pic_put_tint, 2, 1, 0, px(30, std::min(g, g - 3 + gstep), 2), true,
         px(0, gstep, 0)},
        {"tint blue", pic_put_tint, 3, 4, 0, px(30, g - 3, 6), true, px(0, 0, 4)},
        // Any channel other than 1 and 2 tints blue.
        {"tint channel 0 is blue", pic_put_tint, 0, 4, 0, px(30, g - 3, 6), true, px(0, 0, 4)},
        {"tint channel 7 is blue", pic_put_tint, 7, 4, 0, px(30, g - 3, 6), true, px(0, 0, 4)},
        {"tint below zero", pic_put_tint, 3, -9, 0, px(30, g - 3, 0), true, 0},
        {"add", pic_put_add, 3, 2, 40, px(31, std::min(g, g - 3 + 2 * gstep), 31), true,
         px(3, 2 * gstep, 31)},
        {"adjust", pic_put_adjust, -31, 1, -1, px(0, std::min(g, g - 3 + gstep), 1), true,
         px(0, gstep, 0)},
        {"key adjust", pic_put_key_adjust, -5, -40, 3, px(25, 0, 5), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture16 pic;
        pic_create(&pic, 2, 1);
        pic.pixels[0] = base;
        pic.pixels[1] = 0;
        pic.red_adjust = c.ra;
        pic.green_adjust = c.ga;
        pic.blue_adjust = c.ba;
        target[0] = target[1] = BACKGROUND;
        c.blit(&pic, 0, 0);
        EXPECT_EQ(at(0, 0), c.expect_base);
        EXPECT_EQ(at(1, 0), c.zero_changes ? c.expect_zero : BACKGROUND);
    }
}

TEST_P(BlitTest, OfferedBlitsClipLikePut) {
    Picture16 pic;
    make_picture(pic, 50, 50);
    pic.x_offset = -20;
    // As tint these mean red plus 1, for the others plus 1 in red and in green. Neither can turn a
    // non-zero pixel into 0, which the counting below relies on.
    pic.red_adjust = 1;
    pic.green_adjust = 1;
    const auto drawn = [&] {
        return std::count_if(target.begin(), target.end(), [](uint16_t v) { return v != 0; });
    };
    for (auto blit : {pic_put_tint, pic_put_add, pic_put_adjust, pic_put_key_adjust}) {
        std::fill(target.begin(), target.end(), 0);
        blit(&pic, 635, 420);
        // The left edge is 635 - 20 = 615, leaving 25 columns up to 640, and row 420 leaves 28
        // rows up to 448.
        EXPECT_EQ(drawn(), 25 * 28);
        EXPECT_EQ(pic.clipped_width, 25);
        EXPECT_EQ(pic.clipped_height, 28);
    }
    std::fill(target.begin(), target.end(), 0);
    // Weight 0 takes the source unchanged, so each visible pixel is non-zero and the same count
    // applies.
    pic_put_alpha(&pic, 635, 420, 0);
    EXPECT_EQ(drawn(), 25 * 28);
}

}  // namespace

namespace {

using RowOp = void (*)(const uint16_t*, uint16_t*, int);
using BlockOp = void (*)(plat::VectorLevel, const uint16_t*, int, uint16_t*, int, int, int);
// The same operation in three forms, so that each can be checked against the others. The block
// form takes the level, source and its pitch, destination and its pitch, then width and row count.
struct VectorRow {
    const char* name;
    BlockOp at_level;  // the rows at a given vector level
    RowOp scalar;      // the pixel-at-a-time reference
    void (*blit)(Picture16*, int, int);
};
const VectorRow vector_row_cases[] = {
    {"keyed copy", key_rows_at, row_copy16_key_scalar, pic_put_key},
    {"half blend", half_rows_at, row_blend_half_scalar, pic_put_half}};

// Widths up to past four steps of the widest vectors, every width around the step sizes of 8,
// 16 and 32 pixels, and a full row.
std::vector<int> vector_widths() {
    std::vector<int> widths;
    // 133 is four steps of 32 and a tail of 5.
    for (int w = 0; w <= 133; ++w) widths.push_back(w);
    widths.push_back(640);
    return widths;
}

// Pixels from a fixed generator: a third of them 0, some all ones (every channel at its maximum,
// where a 16-bit sum would carry out), runs of 0 and of non-zero as long as a step of 8 and of
// 32 pixels, the rest anything.
std::vector<uint16_t> row_pixels(size_t n, uint32_t seed) {
    std::vector<uint16_t> v(n);
    uint32_t r = seed;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so a seed gives the same pixels on each run and
        // a failure can be repeated.
        r = r * 1103515245u + 12345u;
        // Takes upper bits because the low bits of such a generator repeat after a short cycle.
        const uint32_t roll = (r >> 16) % 12;
        // The wide blocks are tested first and override the short ones. Pixels 8 to 15 are all 0
        // and 16 to 23 all non-zero; 96 to 127 are 0 and 160 to 191 non-zero, enough to cover a
        // full 32-pixel step even when it starts off the boundary.
        const size_t run = (i / 8) % 5, wide = (i / 32) % 7;
        if (wide == 3)
            v[i] = 0;
        else if (wide == 5)
            v[i] = static_cast<uint16_t>(0x4000 | (r >> 10));
        else if (run == 1)
            v[i] = 0;
        else if (run == 2)
            v[i] = static_cast<uint16_t>(0x8000 | (r >> 8));
        else if (roll < 4)
            v[i] = 0;
        else if (roll == 4)
            v[i] = 0xFFFF;
        else
            v[i] = static_cast<uint16_t>(r >> 9);
    }
    return v;
}

}  // namespace

// The vector rows against the pixel-at-a-time ones: every width up to past four vector steps and
// a full row, every misalignment of source and destination, and guard pixels on both sides that
// must stay as they were.
TEST_P(BlitTest, VectorRowsMatchTheScalarRows) {
    // The destination starts at 40 + dof - 16, which is 24 to 55, in a buffer of w + 80 pixels, so
    // at least 24 guard pixels lie in front and 25 behind. To limit the run, each source offset is
    // tried only for widths divisible by 8, and each destination offset only for the full row.
    constexpr int GUARD = 40;
    for (plat::VectorLevel level : testsupport::vector_levels())
        for (const VectorRow& row : vector_row_cases)
            for (int w : vector_widths())
                for (int so = 0; so < 32; so += (w % 8 == 0 ? 1 : 7))
                    for (int dof = 0; dof < 32; dof += (w > 133 ? 1 : 5)) {
                        SCOPED_TRACE(std::string(plat::vector_level_name(level)) + " " + row.name +
                                     " width " + std::to_string(w) + " source offset " +
                                     std::to_string(so) + " destination offset " +
                                     std::to_string(dof));
                        const auto src = row_pixels(static_cast<size_t>(w + 32),
                                                    static_cast<uint32_t>(w * 8 + so));
                        auto fast = row_pixels(static_cast<size_t>(w + 2 * GUARD),
                                               static_cast<uint32_t>(999 + w));
                        // Both buffers start out equal and are compared whole, so a write into the
                        // guard pixels fails like a wrong pixel in the row.
                        auto slow = fast;
                        row.at_level(level, src.data() + so, w, fast.data() + GUARD + dof - 16, w,
                                     w, 1);
                        row.scalar(src.data() + so, slow.data() + GUARD + dof - 16, w);
                        ASSERT_EQ(fast, slow);
                    }
}

// Rows that share memory copy in the scalar loop's order, whatever the distance between them.
TEST_P(BlitTest, OverlappingRowsMatchTheScalarRows) {
    for (plat::VectorLevel level : testsupport::vector_levels())
        for (const VectorRow& row : vector_row_cases)
            for (int w : {8, 9, 16, 17, 32, 33, 64, 640})
                for (int shift = -33; shift <= 33; ++shift) {
                    SCOPED_TRACE(std::string(plat::vector_level_name(level)) + " " + row.name +
                                 " width " + std::to_string(w) + " shift " + std::to_string(shift));
                    // The source starts at 40 and the destination at most 33 pixels to either
                    // side, so it begins no earlier than 7 and ends by w + 73, inside w + 80. With
                    // shift 1 the scalar loop reads as pixel 1 what it has just written from pixel
                    // 0; a vector step that loads 8 pixels at once would miss that, so the fast
                    // form has to notice the overlap.
                    auto fast = row_pixels(static_cast<size_t>(w + 80),
                                           static_cast<uint32_t>(w + shift + 50));
                    auto slow = fast;
                    row.at_level(level, fast.data() + 40, w, fast.data() + 40 + shift, w, w, 1);
                    row.scalar(slow.data() + 40, slow.data() + 40 + shift, w);
                    ASSERT_EQ(fast, slow);
                }
}

// The keyed and half blits over a varied background in every clip case: the vector rows give
// the picture the pixel-at-a-time rows give.
TEST_P(BlitTest, ClippedVectorBlitsMatchTheScalarRows) {
    const auto background = row_pixels(target.size(), 77);
    for (plat::VectorLevel level : testsupport::vector_levels()) {
        // Sets the level for this scope. The blits below take no level argument, so this is what
        // decides which rows they use.
        const testsupport::ScopedVectorLevel held(level);
        for (const VectorRow& row : vector_row_cases)
            for (const ClipCase& c : clip_cases) {
                SCOPED_TRACE(std::string(plat::vector_level_name(level)) + " " + row.name + ": " +
                             c.name);
                // Has the same size as target, so the copy reuses the storage and draw_target
                // stays valid.
                target = background;
                set_clip_rect(c.cx1, c.cy1, c.cx2, c.cy2);
                Picture16 pic;
                make_picture(pic, c.w, c.h, true);
                pic.x_offset = c.x_offset;
                pic.y_offset = c.y_offset;
                // Here the scalar row itself, run on a single pixel, serves as the pixel rule of
                // the model.
                const auto expected = model_clipped(target, pic, c.x, c.y, c.cx1, c.cy1, c.cx2,
                                                    c.cy2, [&row](uint16_t s, uint16_t d) {
                                                        row.scalar(&s, &d, 1);
                                                        return d;
                                                    });
                row.blit(&pic, c.x, c.y);
                EXPECT_TRUE(target == expected);
            }
    }
}

// The block forms against the scalar rows, row by row, on blocks apart and on blocks that share
// memory, up to one destination starting inside the source's last row and one ending inside its
// first, with either pitch.
TEST_P(BlitTest, VectorBlocksMatchTheScalarRows) {
    // Width 72 equals the pitch, so source rows can touch without a gap, and the second
    // destination pitch of 75 changes the overlap from row to row. Shifts run from -224 to 224 in
    // steps of 1, 5, 5, 5, so multiples of 16 and uneven distances both occur.
    constexpr int PITCH = 72, ROWS = 3;
    for (plat::VectorLevel level : testsupport::vector_levels())
        for (const VectorRow& b : vector_row_cases)
            for (int w : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 72})
                for (int dst_pitch : {PITCH, PITCH + 3})
                    for (int shift = -PITCH * ROWS - 8; shift <= PITCH * ROWS + 8;
                         shift += (shift % 8 == 0 ? 1 : 5)) {
                        SCOPED_TRACE(std::string(plat::vector_level_name(level)) + " " + b.name +
                                     " width " + std::to_string(w) + " pitch " +
                                     std::to_string(dst_pitch) + " shift " + std::to_string(shift));
                        auto fast = row_pixels(1000, static_cast<uint32_t>(w * 100 + shift + 500));
                        auto slow = fast;
                        // The destination starts between 76 and 524 and ends by 524 + 2 * 75 + 72
                        // = 746, well inside the 1000 pixels.
                        const int s0 = 300, d0 = 300 + shift;
                        b.at_level(level, fast.data() + s0, PITCH, fast.data() + d0, dst_pitch, w,
                                   ROWS);
                        // Rows go from top to bottom, which matters on shared memory: with shift
                        // 72 row 0 writes over source row 1 before that row is read. The block
                        // form must give the same result.
                        for (int r = 0; r < ROWS; ++r)
                            b.scalar(slow.data() + s0 + r * PITCH, slow.data() + d0 + r * dst_pitch,
                                     w);
                        ASSERT_EQ(fast, slow);
                    }
}

// The forms in use are those of the level set: the plain rows give what the rows at that level
// give, and a level the processor lacks is held to the widest it has.
TEST_P(BlitTest, PlainRowsUseTheLevelSet) {
    const auto src = row_pixels(100, 5);
    for (plat::VectorLevel level : testsupport::vector_levels()) {
        const testsupport::ScopedVectorLevel held(level);
        EXPECT_EQ(plat::vector_level(), level);
        for (const VectorRow& row : vector_row_cases) {
            // Two rows of 45 at pitch 50 leave 5 pixels after each row that must not change, and
            // 45 = 32 + 8 + 5 does not end on a vector step.
            auto plain = row_pixels(100, 9), at = plain;
            // The table holds no plain form, so it is chosen here. Whatever is not the keyed copy
            // is taken for the half blend, so a new entry in vector_row_cases needs its own
            // branch.
            if (row.at_level == key_rows_at)
                rows_copy16_key(src.data(), 50, plain.data(), 50, 45, 2);
            else
                rows_blend_half(src.data(), 50, plain.data(), 50, 45, 2);
            row.at_level(level, src.data(), 50, at.data(), 50, 45, 2);
            EXPECT_EQ(plain, at) << plat::vector_level_name(level) << " " << row.name;
        }
    }
}
