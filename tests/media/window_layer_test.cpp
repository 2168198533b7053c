/*
 * Exercises a stack of saved rectangles over a 640 by 480 layer of 16-bit pixels. save_rect keeps
 * a copy of a rectangle, the test paints over it, and restore_rect writes the newest copy back and
 * removes it. The first save sits in window_saves itself and a later one hangs from nested. Layer
 * and stack are global, so the fixture drops leftover saves around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "media/window_layer.h"

namespace {

// A window layer filled with one value per test; the stack starts empty.
class WindowLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(alloc_screen_picture(), 0);
        // The helpers below use 640 and 480 as constants, so a layer of another size would make
        // them index wrongly.
        ASSERT_EQ(window_layer.width, 640);
        ASSERT_EQ(window_layer.height, 480);
        drop_saved_rects();
    }
    void TearDown() override { drop_saved_rects(); }
    static void fill(uint16_t v) {
        std::fill(window_layer.pixels.get(), window_layer.pixels + 640 * 480, v);
    }
    static uint16_t at(int x, int y) { return window_layer.pixels[y * 640 + x]; }
    // Here w and h are exact counts, unlike save_rect's inclusive extents: paint(0, 0, 16, 16)
    // covers what save_rect(0, 0, 15, 15) saves. Nothing is clipped, so the rectangle must lie
    // inside the layer.
    static void paint(int x, int y, int w, int h, uint16_t v) {
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) window_layer.pixels[r * 640 + c] = v;
    }
};

TEST_F(WindowLayerTest, ASaveHoldsTheInclusiveRectangleAndWritesExactlyThatBack) {
    fill(1);
    // Columns 32 to 96 and rows 48 to 80, both ends included, make 65 by 33.
    save_rect(32, 48, 64, 32);
    EXPECT_EQ(window_saves.picture.width, 65);
    EXPECT_EQ(window_saves.picture.height, 33);
    fill(2);
    EXPECT_EQ(restore_rect(), 1);
    EXPECT_EQ(at(32, 48), 1);
    EXPECT_EQ(at(96, 80), 1);
    EXPECT_EQ(at(31, 48), 2);
    EXPECT_EQ(at(97, 48), 2);
    EXPECT_EQ(at(32, 47), 2);
    EXPECT_EQ(at(32, 81), 2);
    EXPECT_EQ(window_saves.held, 0);
    EXPECT_TRUE(window_saves.picture.empty());
}

TEST_F(WindowLayerTest, WindowsCloseInTheReverseOrderOfOpening) {
    fill(0);
    // Each save is taken before its paint, so the three copies hold 0, 1 and 2.
    for (uint16_t v : {1, 2, 3}) {
        save_rect(0, 0, 15, 15);
        paint(0, 0, 16, 16, v);
    }
    // The result is 1 only when the restore takes the last save off the stack; it is 0 while
    // others remain and also when there was none.
    EXPECT_EQ(restore_rect(), 0);
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(restore_rect(), 0);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(window_saves.held, 1);
    EXPECT_EQ(restore_rect(), 1);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(window_saves.held, 0);
    EXPECT_EQ(window_saves.nested, nullptr);
    EXPECT_EQ(restore_rect(), 0);
}

TEST_F(WindowLayerTest, DroppingKeepsTheLayerAndEmptiesTheStack) {
    fill(4);
    save_rect(0, 0, 31, 31);
    save_rect(10, 10, 31, 31);
    paint(0, 0, 50, 50, 5);
    drop_saved_rects();
    EXPECT_EQ(at(0, 0), 5);
    EXPECT_EQ(window_saves.held, 0);
    EXPECT_EQ(window_saves.nested, nullptr);
    EXPECT_EQ(restore_rect(), 0);
    EXPECT_EQ(at(0, 0), 5);
}

TEST_F(WindowLayerTest, SavesOutsideTheLayerStayBalanced) {
    fill(1);
    save_rect(0, 0, 15, 15);
    paint(0, 0, 16, 16, 2);
    save_rect(700, 500, 32, 32);  // wholly outside: a save of nothing
    // Even an empty save takes a level. Without it, the restore that pairs with it would take off
    // the outer window's save.
    EXPECT_TRUE(window_saves.nested->picture.empty());
    EXPECT_EQ(restore_rect(), 0);
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(restore_rect(), 1);
    EXPECT_EQ(at(0, 0), 1);

    // Partly outside: only the inside part is saved and goes back where it was.
    fill(3);
    // Columns -8 to 7 leave 0 to 7 inside, 8 wide; rows 470 to 490 leave 470 to 479, 10 high.
    save_rect(-8, 470, 15, 20);
    EXPECT_EQ(window_saves.picture.width, 8);
    EXPECT_EQ(window_saves.picture.height, 10);
    fill(6);
    EXPECT_EQ(restore_rect(), 1);
    EXPECT_EQ(at(0, 470), 3);
    EXPECT_EQ(at(6, 478), 3);
    EXPECT_EQ(at(8, 470), 6);
    EXPECT_EQ(at(0, 469), 6);
}

}  // namespace
