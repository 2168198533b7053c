/*
 * Pictures and sprite commands are collected in lists during a frame and reach the screen buffer
 * only when a list is flushed. The tests add entries, flush, and read single pixels back, because
 * which picture covers which shows the drawing order. One list keeps the order of adding, the
 * other sorts by priority, and the sprite queue links its entries by index. Commands are first
 * converted to draw entries, which is also checked directly. The lists, their counts and the blend
 * flag are global, so the fixture empties or resets them between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/draw_lists.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "test_support.h"

namespace {

// The zeroed screen buffer as the draw target, with the play-time clip rectangle.
class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(alloc_screen_buffer(), 0);
        clear();
        set_draw_target(screen_buffer);
        set_clip_rect(0, 0, 640, 448);
        // Entries take this flag over when they are added, so a value left from another test would
        // change what is drawn.
        draw_blend_flag = 0;
    }
    void TearDown() override {
        // The pictures are locals of the test body and are gone by now, so leftover entries must
        // be dropped, not drawn.
        draw_list_discard();
        depth_list_discard();
        MAIN_SpriteQueueReset();
        set_draw_target(nullptr);
    }
    static uint16_t at(int x, int y) { return screen_buffer[y * 640 + x]; }
    // Clears the full 480 rows, although the clip rectangle lets drawing reach only the first 448.
    static void clear() { std::fill(screen_buffer, screen_buffer + 640 * 480, 0); }
    static void make(Picture16& p, int w, int h, uint16_t value) {
        pic_create(&p, w, h);
        for (int i = 0; i < w * h; ++i) p.pixels[i] = value;
    }
};

TEST_F(DrawListTest, PriorityListDrawsLargestFirstAndEqualInOrderOfAdding) {
    Picture16 first5, nine, second5;
    make(first5, 2, 1, 2);
    make(nine, 3, 1, 9);
    make(second5, 1, 1, 3);
    depth_list_add(&first5, 0, 0, 5, 0);
    depth_list_add(&nine, 0, 0, 9, 0);
    depth_list_add(&second5, 0, 0, 5, 0);
    depth_list_flush();
    // Drawn 9, first 5, second 5: each later one covers the start of the earlier.
    EXPECT_EQ(at(0, 0), 3);
    EXPECT_EQ(at(1, 0), 2);
    EXPECT_EQ(at(2, 0), 9);
    EXPECT_EQ(depth_list_count, 0);
    // The flush also clears the pointers, so a used entry doesn't keep pointing at a picture that
    // may be gone.
    EXPECT_EQ(depth_list[0].picture, nullptr);
}

TEST_F(DrawListTest, InOrderListDrawsInOrderOfAddingAndOwnCopiesKeepThePicture) {
    Picture16 a, b;
    make(a, 2, 1, 4);
    make(b, 1, 1, 5);
    // The last argument 1 asks for an own copy of the picture; 0 makes the entry refer to the
    // caller's, which must then live until the flush.
    draw_list_add(&a, 10, 10, 0, 1);
    a.pixels[1] = 7;  // the entry draws its copy taken at adding, not the changed picture
    draw_list_add(&b, 10, 10, 0, 0);
    draw_list_flush();
    EXPECT_EQ(at(10, 10), 5);
    EXPECT_EQ(at(11, 10), 4);
    EXPECT_EQ(draw_list_count, 0);
}

TEST_F(DrawListTest, NullPicturesAreRefusedWithTheLogLineExceptForCommands) {
    testsupport::LogCapture log;
    SpriteCommand cmd{};
    EXPECT_EQ(draw_list_add(nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(depth_list_add(nullptr, 0, 0, 0, 0), nullptr);
    // Each of the two plain adds logs once. The command form refuses a null picture silently, so
    // the number stays at 2 after it.
    EXPECT_EQ(log.texts.size(), 2u);
    EXPECT_TRUE(log.contains("null object added.\n"));
    depth_list_add_command(nullptr, &cmd, 0, 0);
    EXPECT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(depth_list_count, 0);
    EXPECT_EQ(draw_list_count, 0);
}

TEST_F(DrawListTest, CommandsAreConvertedWithDoubledCoordinates) {
    struct Case {
        uint16_t control;
        int32_t x, y;
        int32_t cx[4], cy[4];
    };
    // Command coordinates are doubled, so xa = 5 becomes 10 and yd = 40 becomes 80. Control 1
    // fills only corners 0 and 2, from points a and c; 2 and 6 fill all four; the others, 9
    // included, set just the position from point a.
    const Case cases[] = {
        {0, 10, 20, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {1, 0, 0, {10, 0, 50, 0}, {20, 0, 60, 0}},
        {2, 0, 0, {10, 30, 50, 70}, {20, 40, 60, 80}},
        {6, 0, 0, {10, 30, 50, 70}, {20, 40, 60, 80}},
        {16, 10, 20, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {48, 10, 20, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {9, 10, 20, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    Picture16 p;
    make(p, 1, 1, 1);
    for (const Case& c : cases) {
        SpriteCommand cmd{};
        cmd.control = c.control;
        cmd.xa = 5, cmd.ya = 10, cmd.xb = 15, cmd.yb = 20, cmd.xc = 25, cmd.yc = 30, cmd.xd = 35,
        cmd.yd = 40;
        SpriteDrawEntry e{};
        // Set before the conversion because the entry copies the flag then.
        draw_blend_flag = 1;
        draw_entry_set_from_command(&e, &p, &cmd, 77, 0);
        EXPECT_EQ(e.control, c.control);
        EXPECT_EQ(e.priority, 77);
        EXPECT_EQ(e.blend, 1);
        EXPECT_EQ(e.x, c.x) << c.control;
        EXPECT_EQ(e.y, c.y) << c.control;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e.corner_x[i], c.cx[i]) << c.control << " corner " << i;
            EXPECT_EQ(e.corner_y[i], c.cy[i]) << c.control << " corner " << i;
        }
    }
}

TEST_F(DrawListTest, UnknownControlIsLoggedAndKeepsNoPosition) {
    testsupport::LogCapture log;
    Picture16 p;
    make(p, 1, 1, 1);
    SpriteCommand cmd{};
    cmd.control = 64;
    cmd.xa = 5;
    SpriteDrawEntry e{};
    draw_entry_set_from_command(&e, &p, &cmd, 0, 0);
    // A known control would have given 10 from xa = 5; the entry keeps the zero it started with.
    EXPECT_EQ(e.x, 0);
    ASSERT_EQ(log.texts.size(), 3u);
    EXPECT_EQ(log.texts[0], "unkown control of sprite : ");
    EXPECT_EQ(log.texts[1], "64");
    EXPECT_EQ(log.texts[2], "\n");
}

TEST_F(DrawListTest, FourCornerAndMirroredCommandsDraw) {
    Picture16 quad;
    make(quad, 4, 4, 6);
    // The corners 10 and 20 double to 20 and 40. The right and lower edges are left out, so the
    // last pixel drawn is (39, 39).
    SpriteCommand cmd{};
    cmd.control = 2;
    cmd.xa = 10, cmd.ya = 10, cmd.xb = 20, cmd.yb = 10, cmd.xc = 20, cmd.yc = 20, cmd.xd = 10,
    cmd.yd = 20;
    depth_list_add_command(&quad, &cmd, 0, 0);

    Picture16 pair;
    pic_create(&pair, 2, 1);
    pair.pixels[0] = 1;
    pair.pixels[1] = 2;
    SpriteCommand flip{};
    // Control 16 mirrors left to right: the pixels 1, 2 appear as 2, 1 from x = 200.
    flip.control = 16;
    flip.xa = 100, flip.ya = 100;
    depth_list_add_command(&pair, &flip, 0, 0);
    depth_list_flush();

    EXPECT_EQ(at(20, 20), 6);
    EXPECT_EQ(at(39, 39), 6);
    EXPECT_EQ(at(40, 20), 0);
    EXPECT_EQ(at(20, 40), 0);
    EXPECT_EQ(at(19, 20), 0);
    EXPECT_EQ(at(200, 200), 2);
    EXPECT_EQ(at(201, 200), 1);
}

TEST_F(DrawListTest, ScaledCommandFillsTheInclusiveRectangleAndBlendHalves) {
    Picture16 p;
    make(p, 2, 2, 0xFFFF);
    SpriteCommand cmd{};
    cmd.control = 1;
    cmd.xa = 0, cmd.ya = 0, cmd.xc = 3, cmd.yc = 3;
    draw_list_add_at_command(&cmd, 0, &p, 0);  // plain at (0, 0), drawn first
    draw_list_flush();
    depth_list_add_command(&p, &cmd, 0, 0);
    depth_list_flush();
    // The far corner 3 doubles to 6 and is itself drawn, so the 2 x 2 picture is stretched over 7
    // x 7 pixels, 0 to 6.
    EXPECT_EQ(at(6, 6), 0xFFFF);
    EXPECT_EQ(at(7, 6), 0);

    clear();
    draw_blend_flag = 1;
    draw_list_add(&p, 0, 0, 0, 0);
    // Reset before the flush on purpose: the blending must come from the entry, not from the flag
    // at drawing time.
    draw_blend_flag = 0;
    draw_list_flush();
    // Each colour field is halved by itself: 31 gives 15 and the green 63 gives 31.
    EXPECT_EQ(at(0, 0), (15 << 11) | (31 << 5) | 15);  // white over black on 5-6-5
}

TEST_F(DrawListTest, TheThousandAndFirstEntryIsDropped) {
    Picture16 p;
    make(p, 1, 1, 1);
    // Both add functions have the same signature, so one loop fills both lists.
    for (SpriteDrawEntry* (*add)(Picture16*, int, int, int, int) :
         {draw_list_add, depth_list_add}) {
        for (int i = 0; i < DRAW_LIST_SIZE; ++i)
            ASSERT_NE(add(&p, i % 640, i / 640, i, 1), nullptr);
        EXPECT_EQ(add(&p, 639, 447, 0, 1), nullptr);
    }
    // Doubled, this is the pixel (638, 446), which none of the accepted entries touches; it must
    // stay 0 after the flush.
    SpriteCommand cmd{};
    cmd.xa = 319, cmd.ya = 223;
    depth_list_add_command(&p, &cmd, 0, 0);
    EXPECT_EQ(draw_list_count, DRAW_LIST_SIZE);
    EXPECT_EQ(depth_list_count, DRAW_LIST_SIZE);
    depth_list_flush();
    EXPECT_EQ(at(999 % 640, 999 / 640), 1);
    EXPECT_EQ(at(638, 446), 0);
}

TEST(DepthPriority, DepthsBeyondSixteenPointSixteenAreHeldAtTheEnds) {
    struct Case {
        int64_t depth;
        int32_t priority;
    };
    // The priority is the depth times 65536, held within INT32_MIN + 1 and INT32_MAX. 32767 still
    // fits, while 32768 would give 2^31, one too many. The 64-bit extremes need the limit applied
    // before multiplying, as the product would overflow even 64 bits.
    const Case cases[] = {
        {0, 0},
        {5000, 5000 * 65536},
        {-97000, INT32_MIN + 1},  // a layer byte of 255
        {-32769, INT32_MIN + 1},
        {-32768, INT32_MIN + 1},  // exactly the smallest value, which is never given
        {-32767, -32767 * 65536},
        {32767, 32767 * 65536},
        {32768, INT32_MAX},
        {INT64_MAX, INT32_MAX},
        {INT64_MIN, INT32_MIN + 1},
    };
    for (const Case& c : cases) EXPECT_EQ(depth_priority(c.depth), c.priority) << c.depth;
}

// Follows the links from the head and returns the slot numbers in drawing order. A negative head
// means an empty queue.
std::vector<int> queue_order() {
    std::vector<int> order;
    for (int at = sprite_queue_head; at >= 0;
         at = sprite_queue[at].next == SPRITE_QUEUE_END ? -1 : sprite_queue[at].next)
        order.push_back(at);
    return order;
}

TEST_F(DrawListTest, SpriteQueueIsOrderedByPriorityLargestFirstStable) {
    SpriteCommand cmd{};
    for (int p : {3, 7, 3, 10}) MAIN_SpriteQueueAdd(&cmd, p);
    // Slots are given in order of adding, so priorities 3, 7, 3, 10 sit in slots 0 to 3. Largest
    // first gives 3, 1, and then the two equal ones as added, 0 before 2.
    EXPECT_EQ(queue_order(), (std::vector<int>{3, 1, 0, 2}));
    MAIN_SpriteQueueDraw();
    EXPECT_EQ(sprite_queue_count, 0);
    EXPECT_TRUE(queue_order().empty());
}

TEST_F(DrawListTest, SpriteQueueHoldsThreeHundredLinkedEntries) {
    SpriteCommand cmd{};
    for (int i = 0; i < SPRITE_QUEUE_SIZE + 5; ++i) {
        cmd.xa = static_cast<int16_t>(i);
        MAIN_SpriteQueueAdd(&cmd, i);  // each new one becomes the head
    }
    // The five entries too many have the highest priorities and are still dropped: a full queue
    // doesn't push out a lower one.
    EXPECT_EQ(sprite_queue_count, SPRITE_QUEUE_SIZE);
    const std::vector<int> order = queue_order();
    ASSERT_EQ(order.size(), static_cast<size_t>(SPRITE_QUEUE_SIZE));
    for (int i = 0; i < SPRITE_QUEUE_SIZE; ++i) EXPECT_EQ(order[i], SPRITE_QUEUE_SIZE - 1 - i);
}

}  // namespace
