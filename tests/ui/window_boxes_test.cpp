/*
 * Runs windows through opening, drawing and closing, and checks the layer's pixels, the depth of
 * the save stack and the number of calls taken. WIN_Open and WIN_Close advance by one step a call
 * and return non-zero when done, with their progress kept in the global window_anim_step. Most
 * kinds of window save what lies under them, and closing puts it back, so windows have to be
 * closed in the reverse of the order they were opened in. WIN_Draw puts a whole window up in a
 * single call.
 */
#include <gtest/gtest.h>

#include "platform/window.h"
#include "ui/options.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using WindowBoxes = WindowFixture;

// An item of kind 0 ends a list, so this one is empty.
const WindowItem no_items[1] = {{0, 0, 0, 0, nullptr}};

TEST_F(WindowBoxes, OpeningAndClosingTakeTheirNumberOfCalls) {
    struct Case {
        WindowAnim anim;
        int effects;
        int open_calls, close_calls;
    };
    // With effects on, styles 0 and 1 open in steps + 2 calls, 0 steps counting as 1: 6 gives 8,
    // and 0 gives 3. Closing takes half the steps rounded down, at least 1, plus 1: 5 gives 3.
    // With effects off, opening is done in the first call while closing takes as long as before.
    const Case cases[] = {
        {{0, 6}, 1, 8, 4},
        {{1, 4}, 1, 6, 3},
        {{0, 4}, 1, 6, 3},
        {{0, 1}, 1, 3, 2},
        {{0, 0}, 1, 3, 2},
        {{0, 5}, 1, 7, 3},
        {{1, 5}, 1, 7, 3},
        {{0, 6}, 0, 1, 4},
        {{1, 4}, 0, 1, 3},
        {{0, 8}, 1, 10, 5},
        // growth ends early: a 3-cell window from the edge.
        {{2, 8}, 1, 5, 3},
        {{3, 8}, 1, 5, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(k.anim.style) << " steps "
                                        << int(k.anim.steps) << " effects " << k.effects);
        WIN_SystemReset();
        window_anim_step = 0;
        option_effects = uint8_t(k.effects);
        const WindowBox box = {1, 5, 5, 3, 6, no_items, 0, 128};
        EXPECT_EQ(calls_until([&] { return WIN_Open(&box, k.anim); }), k.open_calls);
        EXPECT_EQ(window_save_depth(), 1);
        EXPECT_EQ(calls_until([&] { return WIN_Close(&box, k.anim); }), k.close_calls);
        EXPECT_EQ(window_save_depth(), 0);
        EXPECT_TRUE(layer_blank());
        // The counter is shared by all windows, so it must be back at 0 for the next one to start
        // from its first step.
        EXPECT_EQ(window_anim_step, 0);
    }
}

TEST_F(WindowBoxes, GrowthWidthsByStyle) {
    struct Case {
        WindowAnim anim;
        std::vector<int> xs, widths;
    };
    // The box covers columns 4 to 19. Styles 0 and 2 keep the left edge at 4. Style 1 grows from
    // the middle, x being 12 - w / 2, so width 8 starts at 8. Style 3 keeps the right edge, x + w
    // staying at 20, so width 5 starts at 15. Styles 2 and 3 reach the full 16 in six calls
    // although they are given 8 steps.
    const Case cases[] = {
        {{0, 6}, {4, 4, 4, 4, 4, 4}, {1, 2, 4, 7, 11, 16}},
        {{1, 5}, {11, 10, 8, 5, 4}, {2, 4, 8, 14, 16}},
        {{2, 8}, {4, 4, 4, 4, 4, 4}, {2, 3, 5, 8, 12, 16}},
        {{3, 8}, {18, 17, 15, 12, 8, 4}, {2, 3, 5, 8, 12, 16}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.anim.style));
        WIN_SystemReset();
        window_anim_step = 0;
        const WindowBox box = {1, 4, 3, 16, 8, no_items, 0, 128};
        for (std::size_t i = 0; i < k.widths.size(); ++i) {
            EXPECT_EQ(WIN_Open(&box, k.anim), 0);
            EXPECT_EQ(window_open_box.x, k.xs[i]) << "call " << i;
            EXPECT_EQ(window_open_box.w, k.widths[i]) << "call " << i;
            // Only the first call saves the area. A save for each step would leave entries behind
            // that a single close does not take off.
            EXPECT_EQ(window_save_depth(), 1);
        }
        while (!WIN_Open(&box, k.anim)) {}
        EXPECT_EQ(window_save_depth(), 1);
    }
}

TEST_F(WindowBoxes, TwoWindowsClosedInReverseLeaveTheLayerAsItWas) {
    // The layer is filled first, so a restore that merely cleared the cells would be noticed.
    WIN_FillPut(0, 0, 40, 28);
    const auto before = layer_copy();
    const WindowBox a = {1, 2, 2, 10, 6, no_items, 0, 128};
    // The two windows share columns 6 to 11 of rows 4 to 7, so the save made for b holds part of
    // a.
    const WindowBox b = {4, 6, 4, 12, 8, no_items, 0, 128};
    calls_until([&] { return WIN_Open(&a, window_anim_default); });
    const auto with_a = layer_copy();
    calls_until([&] { return WIN_Open(&b, window_anim_default); });
    EXPECT_EQ(window_save_depth(), 2);
    calls_until([&] { return WIN_Close(&b, window_anim_default); });
    EXPECT_EQ(layer_copy(), with_a);
    calls_until([&] { return WIN_Close(&a, window_anim_default); });
    EXPECT_EQ(layer_copy(), before);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(WindowBoxes, AnUnsavedWindowLeavesTheSaveBelowItAlone) {
    const WindowBox a = {1, 2, 2, 10, 6, no_items, 0, 128};
    // Kind 6 draws no frame or fill and saves nothing. Closing it must not take a save off the
    // stack, as the one on top belongs to a.
    const WindowBox overlay = {6, 3, 3, 4, 2, no_items, 0, 128};
    calls_until([&] { return WIN_Open(&a, window_anim_default); });
    const auto with_a = layer_copy();
    calls_until([&] { return WIN_Open(&overlay, window_anim_default); });
    EXPECT_EQ(window_save_depth(), 1);
    calls_until([&] { return WIN_Close(&overlay, {1, 4}); });
    EXPECT_EQ(window_save_depth(), 1);
    EXPECT_EQ(layer_copy(), with_a);
}

TEST_F(WindowBoxes, KindsDrawFrameFillOrNothing) {
    struct Case {
        uint8_t kind;
        uint16_t corner;  // pixel (5, 5) of the box's first cell
        int saves;
    };
    WIN_FillPut(0, 0, 1, 1);
    // The fill's pixel value is read from a real fill and kept, since the resets in the loop clear
    // the layer.
    const uint16_t fill = layer(0, 0);
    const Case cases[] = {{0, 0, 1}, {1, 0x101, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1},
                          {5, 0, 1}, {6, 0, 0},     {7, 0, 1}, {9, 0, 1}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        const WindowBox box = {k.kind, 2, 2, 4, 4, no_items, 0, 0};
        WIN_Draw(&box, 1);
        // The corner column counts only for the kinds that are not filled: 0, 1, 2 and 6.
        const bool filled = k.kind >= 3 && k.kind != 6;
        EXPECT_EQ(layer(32 + 4, 32 + 4), filled ? fill : k.corner) << int(k.kind);
        EXPECT_EQ(window_save_depth(), k.saves) << int(k.kind);
        EXPECT_EQ(window_drawn_flag, 1);
    }
}

TEST_F(WindowBoxes, ItemsDrawnByKindAtTheirCellsWithTheirCurrentValues) {
    int32_t value = 7;
    int32_t gain = 5;
    const uint8_t codes[] = {'Z', 0};
    // Item positions are relative to the box, whose corner is at cell 2,2, so an item at 10,1
    // starts at cell 12 of row 3.
    const WindowItem items[] = {
        {13, 10, 1, 0, &gain},                       // " +5" at cells 12..14 of row 3: signed
        {4, 1, 1, 0, &value},                        // " 7" at cells 3,3 and 4,3
        {2, 1, 3, 0, codes},                         // "Z" at 3,5
        {3, 1, 5, 0, codes},                         // skipped
        {11, 5, 5, 0, codes},                        // "Z" at 7,7
        {0, 0, 0, 0, nullptr}, {2, 1, 7, 0, codes},  // past the end
    };
    const WindowBox box = {0, 2, 2, 20, 10, items, 0, 0};
    WIN_Draw(&box, 1);
    // Cells are 16 pixels wide and the test font paints only the middle of each, so the checks
    // read 8 pixels in, where the value is 0x300 plus the character code.
    EXPECT_EQ(layer(4 * 16 + 8, 3 * 16 + 8), 0x300 + '7');
    EXPECT_EQ(layer(13 * 16 + 8, 3 * 16 + 8), 0x300 + '+');
    EXPECT_EQ(layer(14 * 16 + 8, 3 * 16 + 8), 0x300 + '5');
    EXPECT_EQ(layer(3 * 16 + 8, 5 * 16 + 8), 0x300 + 'Z');
    EXPECT_EQ(layer(3 * 16 + 8, 7 * 16 + 8), 0);
    EXPECT_EQ(layer(7 * 16 + 8, 7 * 16 + 8), 0x300 + 'Z');
    EXPECT_EQ(layer(3 * 16 + 8, 9 * 16 + 8), 0);
    // Drawing walks the list without moving the box's own pointer, so the same box can be drawn
    // again.
    EXPECT_EQ(box.items, items);
    WIN_RectRestore();
    // The item holds a pointer to the number, which is read at each draw, so the new value shows
    // without any change to the list.
    value = 4;
    WIN_Draw(&box, 1);
    EXPECT_EQ(layer(4 * 16 + 8, 3 * 16 + 8), 0x300 + '4');
    WIN_RectRestore();
    // With 0 as the second argument the items are left out.
    WIN_Draw(&box, 0);
    EXPECT_EQ(layer(4 * 16 + 8, 3 * 16 + 8), 0);
}

TEST_F(WindowBoxes, ResetsDropEverySave) {
    const WindowBox box = {1, 2, 2, 4, 4, no_items, 0, 0};
    // Each draw adds a save, even for the same box, so two are waiting when the layer is cleared.
    WIN_Draw(&box, 0);
    WIN_Draw(&box, 0);
    window_anim_step = 3;
    window_anim_default = {2, 8};
    WIN_LayerClear();
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(window_anim_step, 0);
    EXPECT_TRUE(layer_blank());
    // Clearing the layer keeps the default animation; only the system reset below sets it back to
    // style 0 with 6 steps.
    EXPECT_EQ(window_anim_default.style, 2);
    WIN_Draw(&box, 0);
    WIN_SystemReset();
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(window_anim_default.style, 0);
    EXPECT_EQ(window_anim_default.steps, 6);
    WIN_RectRestore();  // nothing saved: nothing happens
    EXPECT_TRUE(layer_blank());
}

}  // namespace
