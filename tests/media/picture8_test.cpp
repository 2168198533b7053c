/*
 * Checks the 8-bit picture routines, frame sets and the file formats both are read from. The
 * fixture owns a 640 x 480 byte buffer and points the global draw target at it; tests draw, then
 * read the buffer back and count the pixels that differ from the background. The clip rectangle
 * ends at row 448, above the buffer's last row, which separates blits that obey it from blits
 * limited by the target alone. File tests build their bytes in memory, damage them in one place at
 * a time and write them to a temporary directory before loading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/draw_target.h"
#include "media/mem_file.h"
#include "media/palette.h"
#include "media/picture16.h"
#include "media/picture8.h"
#include "media/pixel_format.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

using datakit::Bytes;

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
// Fill value for pixels nobody has drawn. A blit that writes this same value cannot be told from
// no blit.
constexpr uint8_t BACK = 0xEE;

Bytes read_host_file(const std::string& path) {
    // Reads by full path with a standard stream, so saved files are checked without going through
    // the loaders. A file that cannot be opened gives empty bytes.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put_u32(Bytes& b, uint32_t v) { plat::ByteWriter(b).le32(v); }

// A raw record: four u32 then the pixels.
Bytes record(uint32_t w, uint32_t h, uint32_t xo, uint32_t yo, uint8_t first) {
    Bytes b;
    put_u32(b, w);
    put_u32(b, h);
    put_u32(b, xo);
    put_u32(b, yo);
    // The pixels count up from first and wrap at 256, so a record's first pixel identifies it.
    for (uint32_t i = 0; i < w * h; ++i) b.push_back(static_cast<uint8_t>(first + i));
    return b;
}

// Pixel (x, y) of a w x h picture is y * w + x (mod 256).
void numbered(Picture8& pic, int w, int h) {
    pic8_create(&pic, w, h);
    for (int i = 0; i < w * h; ++i) pic.pixels[i] = static_cast<uint8_t>(i);
}

class Picture8Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests call assign again with the same size to wipe the buffer. That does not reallocate,
        // so draw_target8 stays valid.
        target.assign(SCREEN_W * SCREEN_H, BACK);
        draw_target8 = target.data();
        // The bottom is 448 rather than SCREEN_H, which leaves rows 448 to 479 in the buffer but
        // outside the clip.
        set_clip_rect(0, 0, 640, 448);
    }
    void TearDown() override {
        // The buffer dies with the fixture, so the global must not go on pointing at it.
        draw_target8 = nullptr;
        set_clip_rect(0, 0, 640, 448);
    }
    // No range check: the caller keeps x below 640 and y below 480.
    uint8_t at(int x, int y) const { return target[y * SCREEN_W + x]; }
    int changed() const {
        int n = 0;
        for (uint8_t v : target) n += v != BACK;
        return n;
    }
    std::vector<uint8_t> target;
    testsupport::TempWorkDir dir;
};

TEST_F(Picture8Test, PictureSetFrameSteps) {
    PictureSet set;
    // An empty set has no current frame, marked by -1, and is placed at the centre of a 640 x 480
    // screen.
    EXPECT_EQ(set.current, -1);
    EXPECT_EQ(set.x, 320);
    EXPECT_EQ(set.y, 240);
    EXPECT_EQ(set.threshold, 1);
    Bytes file;
    // A set file is the frame count, one offset per frame, then the records. Offsets count from
    // the end of the table; a 2 x 2 record takes 16 + 4 = 20 bytes, so they are 0, 20 and 40.
    put_u32(file, 3);
    for (uint32_t off : {0u, 16u + 4u, 2 * (16u + 4u)}) put_u32(file, off);
    for (int k = 0; k < 3; ++k) {
        // The frames start at 10, 20 and 30, so the first pixel tells which one was drawn.
        Bytes r = record(2, 2, 0, 0, static_cast<uint8_t>(10 * (k + 1)));
        file.insert(file.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(datakit::write_file("anim.set", file));
    ASSERT_EQ(pset_load(&set, "anim.set"), 0);
    ASSERT_EQ(set.frame_count, 3);
    EXPECT_EQ(set.current, 0);
    EXPECT_EQ(set.frames[2].pixels[0], 30);

    // Stepping wraps at both ends: back from 0 to 2, and on from 2 to 0.
    pset_prev(&set);
    EXPECT_EQ(set.current, 2);
    pset_next(&set);
    EXPECT_EQ(set.current, 0);
    // Setting a frame clamps instead of wrapping: -5 gives 0 and 99 gives the last frame, 2.
    pset_set_frame(&set, -5);
    EXPECT_EQ(set.current, 0);
    pset_set_frame(&set, 99);
    EXPECT_EQ(set.current, 2);
    // A current frame past the set draws nothing.
    set.current = set.frame_count;
    const std::vector<uint8_t> before = target;
    pset_draw(&set);
    EXPECT_EQ(target, before);
    set.current = 2;
    pset_next(&set);
    EXPECT_EQ(set.current, 0);

    pset_play_at(&set, 5, 6);  // draws frame 0 at (5, 6), then steps
    EXPECT_EQ(at(5, 6), 10);
    // (6, 7) is pixel (1, 1) of frame 0, index 3, so 10 + 3 = 13.
    EXPECT_EQ(at(6, 7), 13);
    EXPECT_EQ(set.current, 1);
    // Drawing a given frame also makes it the current one.
    pset_draw_frame_at(&set, 2, 100, 100);
    EXPECT_EQ(at(100, 100), 30);
    EXPECT_EQ(set.current, 2);

    PictureSet copy;
    pset_copy(&copy, &set);
    ASSERT_EQ(copy.frame_count, 3);
    // The copy starts at frame 0 although the source stands at 2, and each set has its own pixels.
    EXPECT_EQ(copy.current, 0);
    EXPECT_NE(copy.frames[1].pixels, set.frames[1].pixels);
    pset_clear(&set);
    EXPECT_EQ(set.frame_count, 0);
    EXPECT_EQ(set.current, -1);
    // With no frames there is nothing to wrap to, so the step has to leave -1 alone.
    pset_next(&set);
    pset_draw(&set);  // empty: nothing happens
    EXPECT_EQ(set.current, -1);
}

TEST_F(Picture8Test, PictureSetSaveWritesOffsetsFromTheTableEnd) {
    PictureSet set;
    // A set built by hand needs the array, the count and the current frame to agree, since the
    // routines go by the count.
    set.frames = std::make_unique<Picture8[]>(2);
    set.frame_count = 2;
    set.current = 0;
    numbered(set.frames[0], 10, 10);
    numbered(set.frames[1], 4, 4);
    ASSERT_EQ(pset_save(&set, "out.set"), 0);
    Bytes file = read_host_file((dir.path / "out.set").string());
    // 4 bytes of count, 8 of offsets, then records of 16 + 100 and 16 + 16 bytes.
    ASSERT_EQ(file.size(), 4u + 8u + 116u + 32u);
    auto u32 = [&](size_t at) { return static_cast<int>(plat::ByteReader(file, at).le32()); };
    EXPECT_EQ(u32(0), 2);
    EXPECT_EQ(u32(4), 0);
    // The second offset is the first record's 116 bytes, counted from the end of the table at byte
    // 12 and not from the start of the file.
    EXPECT_EQ(u32(8), 116);
    PictureSet back;
    ASSERT_EQ(pset_load(&back, "out.set"), 0);
    ASSERT_EQ(back.frame_count, 2);
    EXPECT_EQ(back.frames[1].width, 4);
    EXPECT_EQ(std::memcmp(back.frames[1].pixels, set.frames[1].pixels, 16), 0);
}

TEST_F(Picture8Test, DamagedPictureSetsAreRefused) {
    struct Case {
        const char* name;
        Bytes file;
    };
    // A sound file of 52 bytes: the count at 0, offsets at 4 and 8, and 20-byte records at 12 and
    // 32. The cases below patch fields by these positions.
    Bytes good;
    put_u32(good, 2);
    put_u32(good, 0);
    put_u32(good, 20);
    Bytes r = record(2, 2, 0, 0, 1);
    good.insert(good.end(), r.begin(), r.end());
    good.insert(good.end(), r.begin(), r.end());
    // Works on a copy, so each case differs from the sound file in a single field.
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = good;
        plat::ByteWriter(std::span(b), at).le32(v);
        return b;
    };
    // A count of 0x40000000 times 4 bytes is 2^32, which is 0 in 32-bit arithmetic, so a table
    // size computed that way would seem to fit. The height patched at byte 16 makes frame 0 claim
    // 2 x 3 = 6 pixels where 4 lie before the next record.
    const Case cases[] = {
        {"empty file", {}},
        {"count beyond the file", patched(0, 0x40000000)},
        {"offset beyond the file", patched(8, 5000)},
        {"offsets going back", patched(8, 0xFFFFFFF0)},
        {"frame wider than the limit", patched(12, 5001)},
        {"frame claims more pixels than it holds", patched(12 + 4, 3)},
        {"cut in the last frame", Bytes(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(datakit::write_file("bad.set", c.file));
        PictureSet set;
        EXPECT_EQ(pset_load(&set, "bad.set"), -1);
        // A refused file leaves the set empty, with no half-loaded frames.
        EXPECT_EQ(set.frame_count, 0);
        EXPECT_EQ(set.frames, nullptr);
    }
    // The unpatched file loads, so the refusals above come from the patches and not from the
    // common bytes.
    ASSERT_TRUE(datakit::write_file("good.set", good));
    PictureSet set;
    EXPECT_EQ(pset_load(&set, "good.set"), 0);
}

TEST_F(Picture8Test, KeyThresholds) {
    Picture8 pic;
    // One row with indices 0 to 19, so column x holds index x.
    numbered(pic, 20, 1);
    pic8_put_key(&pic, 0, 0, 1);
    EXPECT_EQ(at(0, 0), BACK);
    EXPECT_EQ(at(1, 0), 1);
    target.assign(SCREEN_W * SCREEN_H, BACK);
    // The threshold is the lowest index drawn: 0 to 15 are skipped and 16 itself appears.
    pic8_put_key(&pic, 0, 0, 16);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(x, 0), BACK) << x;
    EXPECT_EQ(at(16, 0), 16);
    EXPECT_EQ(at(19, 0), 19);
}

// A picture size, the picture's own offsets, and the position passed to the blit. The top left
// lands at position plus offset.
struct ClipCase {
    const char* name;
    int w, h, xo, yo, x, y;
};
// At y = 440 rows 440 to 447 show, 8 of the 16. INT32_MAX with -(INT32_MAX - 5) lands at column 5.
// INT32_MIN with INT32_MAX gives -1, so one column and one row are lost and 7 x 3 pixels remain. A
// sum that wrapped or saturated would miss some of these.
const ClipCase clip_cases[] = {
    {"inside", 8, 4, 0, 0, 10, 10},
    {"offsets", 8, 8, -4, -4, 4, 4},
    {"left edge", 8, 4, 0, 0, -5, 0},
    {"bottom of the clip", 8, 16, 0, 0, 0, 440},
    {"below the clip", 8, 4, 0, 0, 0, 448},
    {"right edge", 8, 4, 0, 0, 636, 0},
    {"far off", 8, 4, 0, 0, -100000, 5},
    {"larger than the target", 700, 500, 0, 0, -10, -10},
    // Offsets from files may be any 32-bit value; the sum with the position is exact.
    {"largest offset", 8, 4, INT32_MAX, INT32_MAX, 10, 10},
    {"largest offset brought back", 8, 4, INT32_MAX, 0, -(INT32_MAX - 5), 0},
    {"largest offset at the right edge", 8, 4, INT32_MAX, 0, 639 - INT32_MAX, 0},
    {"largest offset past the right edge", 8, 4, INT32_MAX, 0, 640 - INT32_MAX, 0},
    {"smallest offset", 8, 4, INT32_MIN, INT32_MIN, -10, -10},
    {"smallest offset brought back", 8, 4, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
};

TEST_F(Picture8Test, OpaqueBlitClipsToTheClipRectangle) {
    for (const ClipCase& c : clip_cases) {
        SCOPED_TRACE(c.name);
        target.assign(SCREEN_W * SCREEN_H, BACK);
        Picture8 pic;
        pic8_create(&pic, c.w, c.h);
        // A single value that is not BACK lets changed() count each pixel drawn.
        std::memset(pic.pixels, 3, static_cast<size_t>(c.w) * c.h);
        pic.x_offset = c.xo;
        pic.y_offset = c.yo;
        pic8_put(&pic, c.x, c.y);
        int want = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                long dx = static_cast<long>(c.x) + c.xo + x, dy = static_cast<long>(c.y) + c.yo + y;
                if (dx >= 0 && dx < 640 && dy >= 0 && dy < 448) {
                    ++want;
                    EXPECT_EQ(at(static_cast<int>(dx), static_cast<int>(dy)), 3);
                }
            }
        // With the expected pixels matched one by one, an equal count means that nothing was drawn
        // anywhere else.
        EXPECT_EQ(changed(), want);
    }
}

TEST_F(Picture8Test, TargetLimitedBlits) {
    Picture8 pic;
    numbered(pic, 4, 4);
    pic.x_offset = 100;  // not used by the target-limited blits
    std::vector<uint8_t> other(SCREEN_W * SCREEN_H, 0);
    // Row 478 lies below the clip rectangle and is still drawn, as this blit stops at the target's
    // edges. Column 639 gets picture column 1, which is 1 in the first row and 5 in the second.
    pic8_put_key_to(&pic, other.data(), 638, 478, 1);
    EXPECT_EQ(draw_target8, other.data());
    EXPECT_EQ(other[478 * SCREEN_W + 639], 1);
    EXPECT_EQ(other[479 * SCREEN_W + 639], 5);
    EXPECT_EQ(other[478 * SCREEN_W + 638], 0);  // index 0 below the threshold
    // The call before left draw_target8 at the other buffer. Passing the fixture's buffer here
    // points it back, which pic8_put_shape below needs because it takes no target.
    pic8_put_to(&pic, target.data(), -2, 0);
    // At x = -2 the first two columns are cut, so (0, 0) shows index 2 and (1, 3) shows index 15.
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(at(1, 3), 15);
    target.assign(SCREEN_W * SCREEN_H, BACK);
    // Indices from 8 up are drawn in the one colour 0x55 and lower ones are skipped. In a 4 x 4
    // picture those are rows 2 and 3, 8 pixels.
    pic8_put_shape(&pic, 0, 470, 8, 0x55);
    EXPECT_EQ(at(0, 471), BACK);  // index 4
    EXPECT_EQ(at(0, 472), 0x55);  // index 8
    EXPECT_EQ(changed(), 8);
}

TEST_F(Picture8Test, CellScaledAndGrab) {
    Picture8 cell;
    numbered(cell, 16, 3);
    pic8_put_cell16(&cell, 624, 0);
    // The last pixel of the cell, 2 * 16 + 15 = 47, falls exactly on the right edge: 624 + 15 =
    // 639.
    EXPECT_EQ(at(639, 2), 47);
    target.assign(SCREEN_W * SCREEN_H, BACK);
    // Cells are not clipped but left out whole when any part would cross: 625 + 15 = 640, and 478
    // + 2 = 480.
    pic8_put_cell16(&cell, 625, 0);  // would cross the right edge
    pic8_put_cell16(&cell, 0, 478);  // would cross the bottom
    EXPECT_EQ(changed(), 0);

    Picture8 pic;
    numbered(pic, 10, 10);
    // The corners are inclusive, so this is 10 x 10 onto 5 x 5 and each second pixel is taken.
    // Target (3, 2) shows source (6, 4), index 46.
    pic8_put_scaled(&pic, 0, 0, 4, 4);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(at(i, j), (2 * j) * 10 + 2 * i);
    target.assign(SCREEN_W * SCREEN_H, BACK);
    // Column 640 is outside the target, so nothing is drawn, not even the part that would fit.
    pic8_put_scaled(&pic, 600, 0, 640, 10);
    EXPECT_EQ(changed(), 0);
    // Doubled to 20 x 20: (19, 19) shows source (9, 9), index 99, while (1, 1) still shows source
    // (0, 0).
    pic8_put_scaled(&pic, 0, 0, 19, 19);
    EXPECT_EQ(at(19, 19), 99);
    EXPECT_EQ(at(1, 1), 0);

    Picture8 grab;
    // Set beforehand to show that a successful grab resets the offsets.
    grab.x_offset = 3;
    // Reads back the lower right corner of the scaled picture just drawn, so the last of the four
    // pixels is 99.
    pic8_grab(&grab, 18, 18, 19, 19);
    ASSERT_EQ(grab.width, 2);
    EXPECT_EQ(grab.x_offset, 0);
    EXPECT_EQ(grab.pixels[3], 99);
    pic8_grab(&grab, 639, 0, 640, 0);  // outside: unchanged
    EXPECT_EQ(grab.width, 2);
    pic8_grab(&grab, 636, 0, 640, 0);  // one past the right edge
    EXPECT_EQ(grab.width, 2);
    pic8_grab(&grab, 0, 476, 0, 480);  // one past the bottom
    EXPECT_EQ(grab.width, 2);
    // The last rows and columns are allowed, although rows 476 to 479 lie below the clip
    // rectangle.
    pic8_grab(&grab, 636, 476, 639, 479);  // up to both edges
    EXPECT_EQ(grab.width, 4);
    EXPECT_EQ(grab.height, 4);

    // Scaled in each direction by its own ratio: 4 x 2 onto 4 x 4 doubles the rows only.
    Picture8 wide;
    numbered(wide, 4, 2);
    target.assign(SCREEN_W * SCREEN_H, BACK);
    pic8_put_scaled(&wide, 0, 20, 3, 23);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(at(i, 20 + j), (j / 2) * 4 + i) << i << " " << j;
    EXPECT_EQ(at(4, 20), BACK);
}

TEST_F(Picture8Test, TableBlits) {
    // Each table has 256 x 256 bytes, indexed by source * 256 + destination. One gives the
    // exclusive or and the other the sum, so a result can show which table was used.
    std::vector<uint8_t> t0(65536), t1(65536);
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) {
            t0[s * 256 + d] = static_cast<uint8_t>(s ^ d);
            t1[s * 256 + d] = static_cast<uint8_t>(s + d);
        }
    uint8_t* tables[BLEND_TABLE_COUNT] = {t0.data(), t1.data()};
    Picture8 pic;
    numbered(pic, 3, 1);  // 0, 1, 2
    pic8_put_table(&pic, tables, 0, 0, 1);
    EXPECT_EQ(at(0, 0), BACK);  // index 0 is not drawn
    EXPECT_EQ(at(1, 0), static_cast<uint8_t>(1 + BACK));
    // Index 2 tells the tables apart: the sum with 0xEE is 0xF0, the exclusive or 0xEC. For index
    // 1 both give 0xEF.
    EXPECT_EQ(at(2, 0), static_cast<uint8_t>(2 + BACK));
    Picture8 map;
    pic8_create(&map, 3, 1);
    // The map picks a table for each pixel. It was created as zeros, so pixels 0 and 1 use table 0
    // and pixel 2 uses table 1.
    map.pixels[2] = 1;
    pic8_put_table_map(&pic, &map, tables, 0, 1);
    EXPECT_EQ(at(1, 1), 1 ^ BACK);
    EXPECT_EQ(at(2, 1), static_cast<uint8_t>(2 + BACK));
    // The corners are inclusive, so columns 10 and 11 of one row are filled: 3 ^ 0xEE = 0xED.
    // Column 12 stays.
    fill_rect8_table(tables, 10, 10, 11, 10, 3, 0);
    EXPECT_EQ(at(10, 10), 3 ^ BACK);
    EXPECT_EQ(at(11, 10), 3 ^ BACK);
    EXPECT_EQ(at(12, 10), BACK);
    fill_rect8_table(tables, 20, 20, 21, 21, 0, 0);  // colour 0 changes nothing
    fill_rect8_table(tables, 20, 20, 21, 21, 1, 7);  // no such table
    EXPECT_EQ(at(20, 20), BACK);

    // Tables are indexed source first: a table giving its source shows the picture.
    std::vector<uint8_t> t2(65536);
    // The high byte of the index is the source. If the two were swapped, the result would be the
    // background 0xEE.
    for (int i = 0; i < 65536; ++i) t2[i] = static_cast<uint8_t>(i >> 8);
    tables[2] = t2.data();
    pic8_put_table(&pic, tables, 0, 2, 2);
    EXPECT_EQ(at(1, 2), 1);
    EXPECT_EQ(at(2, 2), 2);
    // The last table is used; one past the list draws nothing.
    tables[BLEND_TABLE_COUNT - 1] = t2.data();
    pic8_put_table(&pic, tables, 0, 3, BLEND_TABLE_COUNT - 1);
    EXPECT_EQ(at(2, 3), 2);
    pic8_put_table(&pic, tables, 0, 4, BLEND_TABLE_COUNT);
    EXPECT_EQ(at(1, 4), BACK);
    EXPECT_EQ(at(2, 4), BACK);

    // A table map smaller than the picture leaves the pixels past it alone.
    Picture8 tall;
    numbered(tall, 3, 2);  // 0 1 2 / 3 4 5
    Picture8 small_map;
    pic8_create(&small_map, 2, 1);
    // Both map entries choose table 2, which gives its source, so a covered pixel shows its own
    // index.
    small_map.pixels[0] = small_map.pixels[1] = 2;
    pic8_put_table_map(&tall, &small_map, tables, 0, 5);
    EXPECT_EQ(at(1, 5), 1);
    EXPECT_EQ(at(2, 5), BACK);  // past the map's width
    // The picture has index 3 here, which would be drawn if the map reached this row.
    EXPECT_EQ(at(0, 6), BACK);  // past the map's height
    EXPECT_EQ(at(1, 6), BACK);
}

TEST_F(Picture8Test, PutIntoCutTrim) {
    Picture8 src, dst;
    numbered(src, 4, 4);
    pic8_create(&dst, 4, 4);
    pic8_put_into(&src, &dst, 0, 0);
    // Pixel (2, 2), 2 * 4 + 2 = 10, is the last one written, as column 3 and row 3 are left out.
    EXPECT_EQ(dst.pixels[2 * 4 + 2], 10);
    EXPECT_EQ(dst.pixels[3], 0);   // last column
    EXPECT_EQ(dst.pixels[12], 0);  // last row
    // Creating again gives zeroed pixels, so leftovers of the first blit cannot hide a skipped
    // one.
    pic8_create(&dst, 4, 4);
    // Shifted left by one, (0, 0) gets index 1, (0, 1) index 5 and (1, 1) index 6. With a
    // threshold of 6 just the last of these is drawn.
    pic8_put_key_into(&src, &dst, -1, 0, 6);
    EXPECT_EQ(dst.pixels[0], 0);      // index 1 below the threshold
    EXPECT_EQ(dst.pixels[4 + 0], 0);  // index 5 below it too
    EXPECT_EQ(dst.pixels[4 + 1], 6);

    Picture8 part;
    // Clipped to (0, 0) to (1, 1). The last pixel is source (1, 1), index 5.
    pic8_cut(&part, &src, -2, -2, 1, 1);
    ASSERT_EQ(part.width, 2);
    EXPECT_EQ(part.pixels[3], 5);
    Picture8 cells[3];
    pic8_cut_cells(&src, cells, 2, 2, 3);
    // Two 2 x 2 cells fill a row, so the third starts at (0, 2), index 8.
    EXPECT_EQ(cells[2].pixels[0], 8);

    Picture8 sparse;
    pic8_create(&sparse, 5, 5);
    EXPECT_EQ(pic8_trim(&sparse), 1);
    // Indices 6 and 13 are (1, 1) and (3, 2), so the box is 3 wide and 2 high, and one column and
    // one row are cut before it.
    sparse.pixels[6] = 4;
    sparse.pixels[13] = 9;
    EXPECT_EQ(pic8_trim(&sparse), 0);
    EXPECT_EQ(sparse.width, 3);
    EXPECT_EQ(sparse.height, 2);
    EXPECT_EQ(sparse.x_offset, 1);
    EXPECT_EQ(sparse.y_offset, 1);
}

// Trimming moves the offsets by the rows and columns cut; an offset at either end of the 32-bit
// range stays there.
struct TrimOffsetCase {
    int32_t xo, yo, want_xo, want_yo;
};
// One column and two rows are cut here, so the offsets move by 1 and 2. INT32_MAX - 2 + 2 fits
// exactly, while INT32_MAX - 1 + 2 does not and is held at INT32_MAX.
const TrimOffsetCase trim_offset_cases[] = {
    {0, 0, 1, 2},
    {INT32_MAX - 2, INT32_MAX - 3, INT32_MAX - 1, INT32_MAX - 1},
    {INT32_MAX - 1, INT32_MAX - 2, INT32_MAX, INT32_MAX},
    {INT32_MAX, INT32_MAX - 1, INT32_MAX, INT32_MAX},
    {INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 2},
    {-1, -2, 0, 0},
};

TEST_F(Picture8Test, TrimMovesOffsetsWithoutOverflow) {
    for (const TrimOffsetCase& c : trim_offset_cases) {
        SCOPED_TRACE(testing::Message() << c.xo << "," << c.yo);
        Picture8 pic;
        pic8_create(&pic, 4, 4);
        pic.pixels[2 * 4 + 1] = 5;  // (1, 2)
        pic.x_offset = c.xo;
        pic.y_offset = c.yo;
        ASSERT_EQ(pic8_trim(&pic), 0);
        EXPECT_EQ(pic.width, 1);
        EXPECT_EQ(pic.height, 1);
        EXPECT_EQ(pic.x_offset, c.want_xo);
        EXPECT_EQ(pic.y_offset, c.want_yo);
    }
}

TEST_F(Picture8Test, RawFiles) {
    Picture8 pic;
    numbered(pic, 3, 2);
    pic.x_offset = 7;
    ASSERT_EQ(hf_write(&pic, "a.hf"), 0);
    Picture8 back;
    // The file was written as a.hf: neither finding it nor choosing the format by extension may
    // depend on case.
    ASSERT_EQ(pic8_load(&back, "A.HF"), 0);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.x_offset, 7);
    EXPECT_EQ(back.pixels[5], 5);
    EXPECT_EQ(pic8_load(&back, "a.bmp"), -1);
    EXPECT_EQ(pic8_load(&back, "missing.hf"), -1);
    EXPECT_EQ(hf_read(&back, ""), -1);

    struct Case {
        const char* name;
        Bytes file;
    };
    // With a height of 0 no pixels are needed, so just the width can be the reason to refuse it.
    Bytes over = record(5001, 0, 0, 0, 0);
    Bytes short_pixels = record(3, 3, 0, 0, 0);
    short_pixels.pop_back();
    // 15 bytes is one short of the four 32-bit header fields.
    for (const Case& c : {Case{"over the limit", over}, Case{"short", short_pixels},
                          Case{"no header", Bytes(15, 0)}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(datakit::write_file("bad.hf", c.file));
        EXPECT_EQ(hf_read(&back, "bad.hf"), -1);
        EXPECT_EQ(back.width, 3);  // kept
    }
    Bytes rec = record(2, 2, 1, 2, 40);
    EXPECT_EQ(pic8_from_record(&back, rec.data(), rec.size()), 0);
    EXPECT_EQ(back.pixels[3], 43);
    // The length passed in is checked as well: the record needs 16 + 4 = 20 bytes and is offered
    // 19.
    EXPECT_EQ(pic8_from_record(&back, rec.data(), rec.size() - 1), -1);

    // Stored uncompressed after a PCX header: the size is taken from offsets 8 and 10 as it is.
    Bytes raw(128, 0);
    // In a normal PCX header these bytes hold the last column and row, so 2 would mean a width of
    // 3. This loader takes 2 as the width itself.
    raw[8] = 2;
    raw[10] = 2;
    for (uint8_t v : {9, 8, 7, 6}) raw.push_back(v);
    ASSERT_TRUE(datakit::write_file("raw.pcx", raw));
    ASSERT_EQ(pic8_load_raw_pcx(&back, "raw.pcx"), 0);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.pixels[0], 9);
    // 255 x 2 would need 510 pixel bytes, and the file has 4 after its header.
    raw[8] = 0xFF;
    ASSERT_TRUE(datakit::write_file("raw.pcx", raw));
    EXPECT_EQ(pic8_load_raw_pcx(&back, "raw.pcx"), -1);
}

// A raw record may be as wide or as tall as the limit, not one more.
TEST_F(Picture8Test, RawRecordSizeLimitIsInclusive) {
    struct Case {
        uint32_t w, h;
        int want;
    };
    for (const Case& c :
         {Case{5000, 1, 0}, Case{1, 5000, 0}, Case{5001, 1, -1}, Case{1, 5001, -1}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // The records hold all the pixels they claim, so the limit alone decides the result.
        const Bytes rec = record(c.w, c.h, 0, 0, 3);
        Picture8 pic;
        EXPECT_EQ(pic8_from_record(&pic, rec.data(), rec.size()), c.want);
        ASSERT_TRUE(datakit::write_file("edge.hf", rec));
        Picture8 from_file;
        EXPECT_EQ(hf_read(&from_file, "edge.hf"), c.want);
        if (c.want == 0) {
            EXPECT_EQ(from_file.width, static_cast<int>(c.w));
            EXPECT_EQ(from_file.height, static_cast<int>(c.h));
            // Index 4999 is the last pixel in both shapes. 3 + 4999 = 5002, which is 138 modulo
            // 256.
            EXPECT_EQ(from_file.pixels[4999], static_cast<uint8_t>(3 + 4999));
        }
    }
}

TEST_F(Picture8Test, PcxLoaders) {
    Bytes pal(768, 0);
    Bytes pcx = datakit::pcx8(3, 1, {4, 5, 6}, pal);
    ASSERT_TRUE(datakit::write_file("p.pcx", pcx));
    // The pack entry is stored in capitals and asked for in lower case below, so the lookup must
    // ignore case.
    ASSERT_TRUE(datakit::write_qk("a.qk", {{"P.PCX", pcx, datakit::QkBlockKind::BEST}}));
    Picture8 a, b;
    // Success is 1 for a PCX file but 0 for a raw one, so callers of pic8_load have to test for a
    // negative result.
    EXPECT_EQ(pic8_load(&a, "P.PCX"), 1);
    EXPECT_EQ(a.pixels[2], 6);
    EXPECT_EQ(pcx8_load_pack(&b, "p.pcx", "a.qk"), 0);
    EXPECT_EQ(b.pixels[0], 4);
    EXPECT_EQ(pcx8_load_pack(&b, "none.pcx", "a.qk"), -1);
    EXPECT_EQ(pcx8_load_file(&b, "none.pcx"), -1);
    // mem_files is shared, so the loaders must give back each entry they used, also after a failed
    // load.
    for (const MemFile& m : mem_files) EXPECT_EQ(m.data, nullptr);
}

TEST_F(Picture8Test, PaletteRemap) {
    Palette own, target_pal;
    // Own entry 1 is red, 2 is dark green; the target has them at 200 and 3 (with a near red at 7).
    own.colours[3] = 63;
    own.colours[7] = 20;
    target_pal.colours[7 * 3] = 60;
    target_pal.colours[200 * 3] = 63;
    target_pal.colours[3 * 3 + 1] = 20;
    Picture8 pic;
    pic8_create(&pic, 4, 1);
    pic.pixels[0] = 0;
    pic.pixels[1] = 1;
    pic.pixels[2] = 2;
    pic.pixels[3] = 255;
    // Indices are changed to the entry with the closest colour. Own red 63 is 3 away from entry 7
    // but equal to entry 200, so the search must not settle for the first near match. Indices 0
    // and 255 stay as they are.
    pic8_remap_palette(&pic, &own, &target_pal);
    EXPECT_EQ(pic.pixels[0], 0);
    EXPECT_EQ(pic.pixels[1], 200);
    EXPECT_EQ(pic.pixels[2], 3);
    EXPECT_EQ(pic.pixels[3], 255);

    // Entries 1 and 254 are the ends of the range on both sides; 0 and 255 are never matched.
    Palette own2, target2;
    std::memset(own2.colours, 0, sizeof own2.colours);
    std::memset(target2.colours, 0, sizeof target2.colours);
    own2.colours[254 * 3] = 40;         // own 254: dark red
    own2.colours[1 * 3 + 2] = 50;       // own 1: blue
    target2.colours[254 * 3 + 2] = 50;  // target 254: that blue
    target2.colours[1 * 3] = 40;        // target 1: that red
    target2.colours[255 * 3] = 40;      // 255 would match too, but is left out
    Picture8 ends;
    pic8_create(&ends, 2, 1);
    ends.pixels[0] = 1;
    ends.pixels[1] = 254;
    // The two colours have swapped ends, so 1 becomes 254 and 254 becomes 1. A search that left
    // out either end would miss one of them.
    pic8_remap_palette(&ends, &own2, &target2);
    EXPECT_EQ(ends.pixels[0], 254);
    EXPECT_EQ(ends.pixels[1], 1);
}

TEST_F(Picture8Test, SixteenBitFromRawAndPalette16) {
    Bytes pal(768, 0);
    // Three bytes an entry, so entry 1 starts at byte 3 and entry 2 at byte 6, with green one
    // further.
    pal[3] = 255;      // entry 1 red
    pal[6 + 1] = 255;  // entry 2 green
    ASSERT_TRUE(datakit::write_file("pal.pcx", datakit::pcx8(1, 1, {0}, pal)));
    ASSERT_EQ(palette16_from_pcx_file("pal.pcx"), 0);
    // A full 255 becomes 31 in five bits, and 31 << 10 = 0x7C00.
    EXPECT_EQ(palette16[1], 0x7C00);  // 5-5-5 whatever the display
    EXPECT_EQ(palette16[2], 0x03E0);
    EXPECT_EQ(palette16_from_pcx_file("missing.pcx"), -1);
    // 100 bytes cannot hold the 768-byte palette that a 256-colour PCX ends with.
    ASSERT_TRUE(datakit::write_file("tiny.pcx", Bytes(100, 0)));
    EXPECT_EQ(palette16_from_pcx_file("tiny.pcx"), -1);

    ASSERT_TRUE(datakit::write_file("p.raw8", record(2, 1, 0, 0, 1)));
    Picture16 pic;
    // The 8-bit pixels 1 and 2 are looked up in palette16, so a palette must be loaded first. The
    // two failed loads above have left its entries in place.
    ASSERT_EQ(pic_load_raw8(&pic, "p.raw8"), 0);
    ASSERT_EQ(pic.width, 2);
    EXPECT_EQ(pic.pixels[0], 0x7C00);
    EXPECT_EQ(pic.pixels[1], 0x03E0);
    Bytes cutrec = record(4, 4, 0, 0, 1);
    // 20 bytes is the header and 4 of the 16 pixels. The load fails and the earlier 2 x 1 picture
    // stays.
    cutrec.resize(20);
    ASSERT_TRUE(datakit::write_file("cut.raw8", cutrec));
    EXPECT_EQ(pic_load_raw8(&pic, "cut.raw8"), -1);
    EXPECT_EQ(pic.width, 2);
}

}  // namespace
