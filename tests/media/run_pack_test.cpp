/*
 * Checks the run-packed form of 16-bit and 8-bit pictures: packing to exact words, drawing with
 * clipping, saving and loading, and the handling of damaged data. Packed data alternates a skip
 * count, a literal count and that many pixels, with positions counted along a frame 1024 pixels
 * wide whatever the picture's own width. Drawing goes through the global draw_target and
 * draw_target8, which the fixture points at its own 640 x 480 buffers for the length of one test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/picture8.h"
#include "media/run_pack.h"
#include "platform/byte_writer.h"
#include "test_support.h"

namespace {

using datakit::Bytes;

// Row pitch of the target buffers. It differs from the 1024 of the packed frame, so drawing has to
// turn each packed position back into a row and a column.
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

class RunPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fill value other than 0 makes a transparent pixel that was written as 0 visible.
        target16.assign(SCREEN_W * SCREEN_H, 0xAAAA);
        target8.assign(SCREEN_W * SCREEN_H, 0xAA);
        draw_target = target16.data();
        draw_target8 = target8.data();
    }
    void TearDown() override {
        // The buffers die with the fixture, so the globals must not go on pointing at them.
        draw_target = nullptr;
        draw_target8 = nullptr;
    }
    std::vector<uint16_t> target16;
    std::vector<uint8_t> target8;
    testsupport::TempWorkDir dir;
};

TEST_F(RunPackTest, PackedDataIsSkipAndLiteralCounts) {
    // A 3 x 2 picture: row 0 = 0 5 6, row 1 = 0 0 7.
    Picture16 pic;
    pic_create(&pic, 3, 2);
    pic.pixels[1] = 5;
    pic.pixels[2] = 6;
    pic.pixels[5] = 7;
    RunPicture16 run;
    ASSERT_EQ(run16_pack(&run, &pic), 0);
    // skip 1, literal 2 (5 6), skip 1024 - 3 + 2, literal 1 (7); no trailing skip.
    const std::vector<uint16_t> want = {1, 2, 5, 6, 1023, 1, 7};
    ASSERT_EQ(run.packed_length, static_cast<int32_t>(want.size()));
    EXPECT_EQ(std::vector<uint16_t>(run.data.get(), run.data + run.packed_length), want);

    Picture8 p8;
    pic8_create(&p8, 2, 1);
    p8.pixels[0] = 9;
    RunPicture8 r8;
    ASSERT_EQ(run8_pack(&r8, &p8), 0);
    // In the 8-bit form the counts still take two bytes each, low byte first, while a pixel takes
    // one: skip 0, literal 1, pixel 9.
    const Bytes want8 = {0, 0, 1, 0, 9};
    ASSERT_EQ(r8.packed_length, 5);
    EXPECT_EQ(Bytes(r8.data.get(), r8.data + 5), want8);
}

// Literals are cut at 64000 too; a skip of 64000 that ends in more skipping is left off with the
// rest of the trailing skip; rows past the frame's 480 are not packed.
TEST_F(RunPackTest, LiteralLimitTrailingSkipsAndFrameHeight) {
    Picture16 full;
    pic_create(&full, 1024, 63);  // 64512 opaque pixels in a row
    for (int i = 0; i < 1024 * 63; ++i) full.pixels[i] = static_cast<uint16_t>(1 + i % 7);
    RunPicture16 run;
    ASSERT_EQ(run16_pack(&run, &full), 0);
    // The picture is as wide as the frame, so its rows join into one run of 64512 pixels. That is
    // cut into 64000 and 512, and each part has its own two count words, the second with a skip of
    // 0.
    ASSERT_EQ(run.packed_length, 2 + 64000 + 2 + 512);
    EXPECT_EQ(run.data[0], 0);
    EXPECT_EQ(run.data[1], 64000);
    EXPECT_EQ(run.data[2 + 63999], static_cast<uint16_t>(1 + 63999 % 7));
    EXPECT_EQ(run.data[2 + 64000], 0);
    EXPECT_EQ(run.data[2 + 64001], 512);
    EXPECT_EQ(run.data[2 + 64002], static_cast<uint16_t>(1 + 64000 % 7));

    Picture16 one;
    pic_create(&one, 1024, 70);
    one.pixels[0] = 9;  // then 71679 transparent pixels
    // The same RunPicture16 is packed again, so the new result has to replace the long one from
    // before.
    ASSERT_EQ(run16_pack(&run, &one), 0);
    EXPECT_EQ(std::vector<uint16_t>(run.data.get(), run.data + run.packed_length),
              (std::vector<uint16_t>{0, 1, 9}));

    Picture16 tall;
    pic_create(&tall, 2, 481);
    tall.pixels[2 * 479] = 4;  // the frame's last row
    tall.pixels[2 * 480] = 5;  // past the frame
    ASSERT_EQ(run16_pack(&run, &tall), 0);
    std::vector<uint16_t> want;
    // The pixel in row 479 lies 1024 * 479 = 490496 positions in. Seven full skips of 64000, each
    // followed by a literal count of 0, cover 448000 and leave 42496 for the last skip. The 5 in
    // row 480 does not appear.
    for (int k = 0; k < 7; ++k) want.insert(want.end(), {64000, 0});
    want.insert(want.end(), {1024 * 479 - 7 * 64000, 1, 4});
    EXPECT_EQ(std::vector<uint16_t>(run.data.get(), run.data + run.packed_length), want);
}

TEST_F(RunPackTest, LongSkipsAreCutAt64000) {
    Picture16 pic;
    pic_create(&pic, 1024, 100);
    pic.pixels[1024 * 99 + 5] = 3;  // the only opaque pixel, 101381 pixels in
    RunPicture16 run;
    ASSERT_EQ(run16_pack(&run, &pic), 0);
    // A skip of 64000 with no literals is followed by the remaining 37381. A single count of
    // 101381 would not fit in 16 bits.
    const std::vector<uint16_t> want = {64000, 0, 1024 * 99 + 5 - 64000, 1, 3};
    EXPECT_EQ(std::vector<uint16_t>(run.data.get(), run.data + run.packed_length), want);
    run16_draw(&run, 0, 0);
    // Position 101381 is row 99, column 5 of the 1024-wide frame, and has to land at the same row
    // and column of the 640-wide target.
    EXPECT_EQ(target16[99 * SCREEN_W + 5], 3);
}

TEST_F(RunPackTest, DrawMatchesTheKeyedPicture) {
    struct Case {
        const char* name;
        int x, y;
    };
    // With the offsets 2 and -3 added, "right edge" starts at column 622 and shows 18 of 40
    // columns, "left edge" shows 12 columns and loses its top 3 rows, and "bottom edge" starts at
    // row 467 and shows 13 of 30 rows.
    const Case cases[] = {{"inside", 10, 20},          {"right edge", 620, 5},
                          {"left edge", -30, 0},       {"bottom edge", 0, 470},
                          {"offscreen right", 640, 0}, {"offscreen above", 0, -40}};
    Picture16 pic;
    pic_create(&pic, 40, 30);
    // Every seventh pixel is transparent and the others have values of their own, so a pixel drawn
    // one place off is noticed.
    for (int i = 0; i < 40 * 30; ++i) pic.pixels[i] = (i % 7) ? static_cast<uint16_t>(i + 1) : 0;
    pic.x_offset = 2;
    pic.y_offset = -3;
    RunPicture16 run;
    ASSERT_EQ(run16_pack(&run, &pic), 0);
    EXPECT_EQ(run.x_offset, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target16.assign(SCREEN_W * SCREEN_H, 0xAAAA);
        run16_draw(&run, c.x, c.y);
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) {
                // The inverse of the drawing position: screen (x, y) shows source pixel (x - c.x -
                // 2, y - c.y + 3), because the picture's offsets are added to the point passed in.
                int sx = x - c.x - 2, sy = y - c.y + 3;
                uint16_t want = 0xAAAA;
                if (sx >= 0 && sx < 40 && sy >= 0 && sy < 30 && pic.pixels[sy * 40 + sx])
                    want = pic.pixels[sy * 40 + sx];
                ASSERT_EQ(target16[y * SCREEN_W + x], want) << x << "," << y;
            }
    }
}

TEST_F(RunPackTest, SaveLoadAndDamagedFiles) {
    Picture8 pic;
    pic8_create(&pic, 5, 5);
    for (int i = 0; i < 25; i += 3) pic.pixels[i] = static_cast<uint8_t>(i + 1);
    RunPicture8 run;
    ASSERT_EQ(run8_pack(&run, &pic), 0);
    ASSERT_EQ(run8_save(&run, "a.run"), 0);
    RunPicture8 back;
    ASSERT_EQ(run8_load(&back, "a.run"), 0);
    ASSERT_EQ(back.packed_length, run.packed_length);
    EXPECT_EQ(std::memcmp(back.data, run.data, run.packed_length), 0);
    run8_draw(&back, 100, 100);
    EXPECT_EQ(target8[100 * SCREEN_W + 100], 1);
    // Pixel 6 of the 5 x 5 picture is column 1, row 1, and holds 6 + 1.
    EXPECT_EQ(target8[101 * SCREEN_W + 101], 7);

    // Size and offsets come back each in its own field.
    run.width = 5;
    run.height = 6;
    run.x_offset = 3;
    run.y_offset = -7;
    ASSERT_EQ(run8_save(&run, "b.run"), 0);
    ASSERT_EQ(run8_load(&back, "b.run"), 0);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 6);
    EXPECT_EQ(back.x_offset, 3);
    EXPECT_EQ(back.y_offset, -7);

    // Five 32-bit fields, 20 bytes in all: width, height, the two offsets as 0, and the length of
    // the data.
    auto header = [](int32_t w, int32_t h, int32_t len) {
        Bytes b;
        plat::ByteWriter out(b);
        for (int32_t v : {w, h, 0, 0, len}) out.sle32(v);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes short_data = header(2, 2, 100);
    // The header promises 100 bytes of data and 10 follow.
    short_data.resize(short_data.size() + 10);
    const Case cases[] = {{"negative width", header(-1, 2, 0)},
                          {"negative length", header(2, 2, -5)},
                          {"data shorter than its length", short_data},
                          {"huge length", header(2, 2, 0x7FFFFFFF)},
                          {"no header", Bytes(7, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(datakit::write_file("bad.run", c.file));
        EXPECT_EQ(run8_load(&back, "bad.run"), -1);
        // A failed load must leave the picture as the last good load made it, so back still has
        // the length read from b.run.
        EXPECT_EQ(back.packed_length, run.packed_length);  // kept
    }
    EXPECT_EQ(run8_load(&back, "missing.run"), -1);
}

TEST_F(RunPackTest, DrawingDamagedDataStaysInsideItsBuffers) {
    // Counts that run past the data or far past the target.
    std::vector<uint16_t> data = {0, 50000, 1, 2};
    RunPicture16 run;
    run.width = 10;
    run.height = 10;
    ASSERT_TRUE(run.data.allocate(data.size()));
    std::memcpy(run.data, data.data(), data.size() * 2);
    run.packed_length = static_cast<int32_t>(data.size());
    run16_draw(&run, 0, 0);
    EXPECT_EQ(target16[0], 1);
    EXPECT_EQ(target16[1], 2);
    EXPECT_EQ(target16[2], 0xAAAA);
    // Read in order this is skip 60000, three literals (60000, 3, 9), then skip 9 and a literal
    // count of 9 with no pixels left. Position 60000 is row 58, column 608, so drawing at (600,
    // 400) aims at row 458, column 1208. Without a check on the column that would wrap into row
    // 459.
    std::vector<uint16_t> far = {60000, 3, 60000, 3, 9, 9, 9};
    ASSERT_TRUE(run.data.allocate(far.size()));
    std::memcpy(run.data, far.data(), far.size() * 2);
    run.packed_length = static_cast<int32_t>(far.size());
    target16.assign(SCREEN_W * SCREEN_H, 0xAAAA);
    run16_draw(&run, 600, 400);  // every pixel falls right of the target
    for (uint16_t v : target16) ASSERT_EQ(v, 0xAAAA);

    RunPicture8 r8;
    r8.width = r8.height = 4;
    ASSERT_TRUE(r8.data.allocate(3));
    // The skip of 0 is complete, but 5 is only the low byte of a literal count, so nothing may be
    // drawn.
    std::memcpy(r8.data, std::vector<uint8_t>{0, 0, 5}.data(), 3);  // a count cut in half
    r8.packed_length = 3;
    run8_draw(&r8, 0, 0);
    EXPECT_EQ(target8[0], 0xAA);
}

}  // namespace
