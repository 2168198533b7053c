#include "map/range_overlay.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/core.h"
#include "map_fixture.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/pixel_format.h"
#include "platform/window.h"
#include "ui/options.h"

namespace {

TEST(RangeOverlayTest, FullListKeeps9999Cells) {
    range_list_clear(&range_cells);
    for (int i = 0; i < 10005; ++i) range_list_push(&range_cells, i, 1, 3);
    EXPECT_EQ(range_cells.count, 9999);
    EXPECT_EQ(range_cells.x[9998], 9998);
    EXPECT_EQ(range_cells.x[9999],
              10004);  // later pushes overwrite the entry behind the shown ones
    range_list_clear_global();
    EXPECT_EQ(range_cells.count, 0);
}

// A count outside the list (a damaged value) is taken as its last place: the pushed cell lands
// there and the list shows every place but that one.
TEST(RangeOverlayTest, PushOnACountOutsideTheListTakesTheLastPlace) {
    for (int32_t bad : {-1, -5000, RANGE_CELL_CAPACITY, RANGE_CELL_CAPACITY + 7}) {
        SCOPED_TRACE(bad);
        range_cells.x[RANGE_CELL_CAPACITY - 2] = range_cells.x[RANGE_CELL_CAPACITY - 1] = 0;
        range_cells.count = bad;
        range_list_push(&range_cells, 77, 5, 9);
        EXPECT_EQ(range_cells.count, RANGE_CELL_CAPACITY - 1);
        EXPECT_EQ(range_cells.x[RANGE_CELL_CAPACITY - 1], 77);
        EXPECT_EQ(range_cells.y[RANGE_CELL_CAPACITY - 1], 5);
        EXPECT_EQ(range_cells.kind[RANGE_CELL_CAPACITY - 1], 9);
        EXPECT_EQ(range_cells.x[RANGE_CELL_CAPACITY - 2], 0);
        range_cells.count = bad;
        range_list_push_xy(&range_cells, 78, 6);
        EXPECT_EQ(range_cells.count, RANGE_CELL_CAPACITY - 1);
        EXPECT_EQ(range_cells.x[RANGE_CELL_CAPACITY - 1], 78);
        EXPECT_EQ(range_cells.y[RANGE_CELL_CAPACITY - 1], 6);
        EXPECT_EQ(range_cells.x[RANGE_CELL_CAPACITY - 2], 0);
    }
    range_list_clear(&range_cells);
}

TEST(RangeOverlayTest, TickAdvancesOnlyWhileTheOverlayIsOn) {
    range_list_reset(&range_cells);
    range_overlay_on = 0;
    const int t = range_overlay_tick;
    range_list_draw(&range_cells);
    EXPECT_EQ(range_overlay_tick, t);
    range_overlay_on = 1;
    option_effects = 1;
    range_list_push(&range_cells, -4, 3, 15);
    range_list_push(&range_cells, 2, 3, 0);
    range_list_push(&range_cells, 2, 3, 6);
    range_list_draw(&range_cells);  // no screen: nothing is drawn, nothing breaks
    EXPECT_EQ(range_overlay_tick, t + 1);
    range_list_clear(&range_cells);
    range_list_draw(&range_cells);
    EXPECT_EQ(range_overlay_tick, t + 2);
    range_overlay_on = 0;
    option_effects = 0;
}

}  // namespace

namespace {

// The overlay drawn into a screen buffer of its own: tile i is filled with the value 0x1000 + i
// so that each drawn cell tells which tile it got.
class RangeOverlayDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        buffer.assign(640 * 480, 0);
        saved_screen = screen_buffer;
        saved_target = draw_target;
        saved_clip = {clip_x1, clip_y1, clip_x2, clip_y2};
        screen_buffer = buffer.data();
        set_draw_target(buffer.data());
        set_clip_rect(0, 0, 640, 448);
        for (int i = 0; i < 48; ++i) {
            pic_create(&area_tiles[i], 16, 16);
            for (int p = 0; p < 256; ++p)
                area_tiles[i].pixels[p] = static_cast<uint16_t>(0x1000 + i);
        }
        plane_positions[0] = {0, 0};
        range_list_clear(&range_cells);
        range_overlay_on = 1;
        option_effects = 0;
    }
    void TearDown() override {
        for (Picture16& t : area_tiles) pic_init(&t);
        screen_buffer = saved_screen;
        set_draw_target(saved_target);
        set_clip_rect(saved_clip[0], saved_clip[1], saved_clip[2], saved_clip[3]);
        plane_positions[0] = {0, 0};
        range_list_clear(&range_cells);
        range_overlay_on = 0;
        option_effects = 0;
    }
    // Draws one frame as the tick-th frame of the overlay.
    void draw_frame(int tick) {
        range_overlay_tick = tick - 1;
        range_list_draw(&range_cells);
    }
    uint16_t at(int x, int y) const { return buffer[y * 640 + x]; }
    int nonzero() const {
        int n = 0;
        for (uint16_t v : buffer) n += v != 0;
        return n;
    }

    std::vector<uint16_t> buffer;
    uint16_t* saved_screen = nullptr;
    uint16_t* saved_target = nullptr;
    std::array<int, 4> saved_clip{};
};

// Tile frame x 16 + kind with frame (tick / 5) mod 3, at (x x 16 - sx, y x 16 - sy) where the
// scroll offset is the plane 0 position >> 15 (16.16 console pixels, two PC pixels each).
TEST_F(RangeOverlayDrawTest, TileByFrameAndKindAtTheScrolledPosition) {
    struct Case {
        int tick, kind, cell_x, cell_y;
        int plane_x, plane_y;  // console pixels
        int want_x, want_y, want_tile;
    } cases[] = {
        {1, 6, 2, 3, 0, 0, 32, 48, 6},       {5, 6, 2, 3, 0, 0, 32, 48, 16 + 6},
        {10, 6, 2, 3, 0, 0, 32, 48, 32 + 6}, {15, 6, 2, 3, 0, 0, 32, 48, 6},  // frame 3 wraps to 0
        {9, 1, 2, 3, 0, 0, 32, 48, 16 + 1},  {1, 14, 2, 3, 0, 0, 32, 48, 14},
        {1, 6, 4, 3, 32, 8, 0, 32, 6},  // scrolled 32 and 8 console pixels: 64 and 16 PC pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tick " << c.tick << " kind " << c.kind);
        std::fill(buffer.begin(), buffer.end(), 0);
        plane_positions[0] = {c.plane_x << 16, c.plane_y << 16};
        range_list_clear(&range_cells);
        range_list_push(&range_cells, c.cell_x, c.cell_y, c.kind);
        draw_frame(c.tick);
        EXPECT_EQ(range_overlay_tick, c.tick);
        const uint16_t v = static_cast<uint16_t>(0x1000 + c.want_tile);
        EXPECT_EQ(at(c.want_x, c.want_y), v);
        EXPECT_EQ(at(c.want_x + 15, c.want_y + 15), v);
        EXPECT_EQ(nonzero(), 256);
    }
}

// A full list draws every kept cell, the last one included.
TEST_F(RangeOverlayDrawTest, FullListDrawsItsLastCell) {
    for (int i = 0; i < RANGE_CELL_CAPACITY - 2; ++i) range_list_push(&range_cells, -10, 3, 6);
    range_list_push(&range_cells, 2, 3, 6);
    ASSERT_EQ(range_cells.count, RANGE_CELL_CAPACITY - 1);
    draw_frame(1);
    EXPECT_EQ(at(32, 48), 0x1006);
    EXPECT_EQ(nonzero(), 256);
}

TEST_F(RangeOverlayDrawTest, CellScrolledToMinus64IsClippedAway) {
    plane_positions[0] = {32 << 16, 0};
    range_list_push(&range_cells, 0, 3, 6);
    draw_frame(1);
    EXPECT_EQ(nonzero(), 0);
    // Scrolled 28 console pixels, a cell at x 3 lies at -8: its right half still shows.
    plane_positions[0] = {28 << 16, 0};
    range_list_clear(&range_cells);
    range_list_push(&range_cells, 3, 3, 6);
    draw_frame(1);
    EXPECT_EQ(nonzero(), 8 * 16);
    EXPECT_EQ(at(0, 48), 0x1006);
    EXPECT_EQ(at(7, 63), 0x1006);
    EXPECT_EQ(at(8, 48), 0);
}

// With the pulse on every listed cell, inner (15) and lone (0) ones included, is brightened by
// c = tick mod 32 (32 - c above 15) in the channels of mix (tick / 32) mod 6.
TEST_F(RangeOverlayDrawTest, PulseAmountsFollowTheTickAndMix) {
    struct Case {
        int tick, red, green, blue;
    } cases[] = {
        {16, 16, 0, 0}, {40, 8, 8, 0},    {84, 0, 12, 0},  {97, 0, 1, 1},
        {159, 0, 0, 1}, {176, 16, 0, 16}, {208, 16, 0, 0},  // 192 frames later: mix 0 again
        {32, 0, 0, 0},  {15, 15, 0, 0},   {17, 15, 0, 0},
    };
    option_effects = 1;
    range_list_push(&range_cells, 2, 3, 15);
    range_list_push(&range_cells, 5, 3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        std::fill(buffer.begin(), buffer.end(), 0);
        draw_frame(c.tick);
        const uint16_t want = static_cast<uint16_t>((c.red << 11) | (c.green << 5) | c.blue);
        EXPECT_EQ(at(32, 48), want);
        EXPECT_EQ(at(47, 63), want);
        EXPECT_EQ(at(80, 48), want);
        EXPECT_EQ(at(48, 48), 0);
        EXPECT_EQ(nonzero(), want ? 2 * 256 : 0);
    }
}

}  // namespace
