/*
 * Checks the menu cursor, its animated hand and arrow, and the 16-bit text-code helpers. The tests
 * write the input globals (pad_held, pad_pressed, mouse_x, mouse_y, mouse_moved) directly, call
 * one function for one frame, then compare the returned index and the globals it leaves behind.
 * Drawing is checked by calling compose() and reading pixels with frame(x, y), where a cell is 16
 * pixels. A returned index has to be passed back in by the caller, as the repeat test does.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "ui/menu_cursor.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using MenuCursor = WindowFixture;

// A 3 x 2 grid at cell (10, 5), columns 4 cells apart (the second column's offset is the pitch),
// rows 2 cells apart.
const WindowBox grid_box = {1, 10, 5, 14, 6, nullptr, 0, 0};
// Offsets count from the box corner, row by row, so index = row * 3 + column: index 4 is {4, 3},
// at screen cell (14, 8).
const MenuCell grid_cells[6] = {{0, 1}, {4, 1}, {8, 1}, {0, 3}, {4, 3}, {8, 3}};
const MenuLayout grid = {&grid_box, 3, 2, grid_cells};
// One column of five rows.
const WindowBox list_box = {1, 2, 2, 10, 12, nullptr, 0, 0};
const MenuCell list_cells[5] = {{1, 1}, {1, 3}, {1, 5}, {1, 7}, {1, 9}};
const MenuLayout list = {&list_box, 1, 5, list_cells};

TEST_F(MenuCursor, PadMovesWrapWithinRowsAndGrid) {
    struct Case {
        const MenuLayout* layout;
        int index;
        uint16_t held;
        int result;
    };
    // Left and right wrap inside the row, up and down around the grid: down from 4 is 4 + 3 = 7,
    // folded by 6 to 1, and up from 0 is -3, folded to 3. In the one-column list left and right
    // wrap onto the same entry, so the index stays.
    const Case cases[] = {
        {&grid, 2, PAD_RIGHT, 0},
        {&grid, 0, PAD_RIGHT, 1},
        {&grid, 5, PAD_RIGHT, 3},
        {&grid, 3, PAD_LEFT, 5},
        {&grid, 4, PAD_LEFT, 3},
        {&grid, 0, PAD_LEFT, 2},
        {&grid, 4, PAD_DOWN, 1},
        {&grid, 0, PAD_UP, 3},
        {&grid, 1, PAD_DOWN, 4},
        {&grid, 5, PAD_UP, 2},
        {&grid, 4, 0, 4},
        // the first held direction in the order left, right, up, down applies
        {&grid, 4, PAD_LEFT | PAD_DOWN, 3},
        {&grid, 4, PAD_RIGHT | PAD_UP, 5},
        {&grid, 4, PAD_UP | PAD_DOWN, 1},
        {&list, 2, PAD_LEFT, 2},
        {&list, 2, PAD_RIGHT, 2},
        {&list, 0, PAD_UP, 4},
        {&list, 4, PAD_DOWN, 0},
        {&list, 3, PAD_DOWN, 4},
        // an index past the grid folds back
        {&grid, 7, 0, 1},
        {&grid, -1, 0, 5},
    };
    for (const Case& k : cases) {
        pad_held = k.held;
        EXPECT_EQ(MENU_CursorMove(k.layout, k.index), k.result)
            << "cols " << int(k.layout->cols) << " index " << k.index << " held " << std::hex
            << k.held;
    }
}

TEST_F(MenuCursor, PointerPicksTheCellUnderIt) {
    struct Case {
        int x, y;
        int index;  // before
        int result;
        uint8_t hit;
    };
    // Box pixels: x 160..384 (exclusive), y 80..176; row 1 starts at pixel (5 + 3) * 16 = 128.
    const Case cases[] = {
        {161, 81, 4, 0, 1},
        {170, 128, 0, 0, 1},
        {170, 129, 0, 3, 1},
        {160 + 64, 100, 0, 1, 1},
        {160 + 63, 100, 5, 0, 1},
        {160 + 128, 150, 0, 5, 1},
        {160 + 191, 175, 0, 5, 1},
        // column 3 of row 1 is index 6, folded back to 0 by the wrap
        {383, 175, 4, 0, 1},
        // one past each edge counts as outside: the index stays, no hit
        {160, 100, 4, 4, 0},
        {384, 100, 4, 4, 0},
        {200, 80, 4, 4, 0},
        {200, 176, 4, 4, 0},
        // a column past the grid is not limited: pitch 64, x 160 + 200 is column 3, index 3
        {160 + 200, 100, 0, 3, 1},
    };
    for (const Case& k : cases) {
        mouse_x = k.x;
        mouse_y = k.y;
        // The call uses up the move flag, so it is raised again for each case. The hit flag starts
        // at 1 so that the outside cases show it being cleared.
        mouse_moved = 1;
        menu_pointer_hit = 1;
        pad_held = 0;
        EXPECT_EQ(MENU_CursorMove(&grid, k.index), k.result) << k.x << "," << k.y;
        EXPECT_EQ(menu_pointer_hit, k.hit) << k.x << "," << k.y;
        EXPECT_EQ(mouse_moved, 0);
    }
}

TEST_F(MenuCursor, PointerIgnoredWithoutAMove) {
    // The pointer stands over index 3 (column 0, row 1); keeping index 1 shows that a position
    // without a move is not read.
    mouse_x = 170;
    mouse_y = 150;
    mouse_moved = 0;
    EXPECT_EQ(MENU_CursorMove(&grid, 1), 1);
    EXPECT_EQ(menu_pointer_hit, 0);
}

TEST_F(MenuCursor, HeldDirectionRepeatsAfter24ThenEvery6Frames) {
    std::vector<int> moves;
    int index = 0;
    for (int frame = 0; frame < 50; ++frame) {
        // The press exists on frame 0 alone; later moves come from pad_held and the repeat
        // counter.
        pad_pressed = frame == 0 ? PAD_DOWN : 0;
        pad_held = PAD_DOWN;
        const int next = MENU_CursorRepeat(&list, index);
        // With five rows a step changes the index even when it wraps from 4 to 0, so comparing
        // indexes catches each move.
        if (next != index) moves.push_back(frame);
        index = next;
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 24, 30, 36, 42, 48}));
    // Letting go re-arms the long delay.
    release();
    MENU_CursorRepeat(&list, index);
    EXPECT_EQ(menu_key_repeat, MENU_REPEAT_DELAY);
    pad_held = PAD_DOWN;
    // A direction held without a fresh press does not move the cursor; it just takes one frame off
    // the delay.
    EXPECT_EQ(MENU_CursorRepeat(&list, 0), 0);
    EXPECT_EQ(menu_key_repeat, MENU_REPEAT_DELAY - 1);
}

TEST_F(MenuCursor, AMouseMoveMovesAtOnceAndRearmsTheDelay) {
    menu_key_repeat = 2;
    mouse_x = 40;
    // y is 32 + 80 + 10 = 122. Row 2 starts at cell 2 + 5 = 7, pixel 112, and rows are 32 pixels
    // apart, so 122 falls in it.
    mouse_y = 2 * 16 + 5 * 16 + 10;  // row 2 of the list
    mouse_moved = 1;
    EXPECT_EQ(MENU_CursorRepeat(&list, 0), 2);
    EXPECT_EQ(menu_key_repeat, MENU_REPEAT_DELAY);
}

TEST_F(MenuCursor, HandAndArrowAnimateThroughFiveFramesBackAndForth) {
    std::vector<int> frames;
    for (int c = 0; c < 24; ++c) frames.push_back(menu_anim_frame(c));
    // The way out shows each picture for three counts, but the way back is uneven: picture 3 lasts
    // for count 15 alone, and picture 0 for counts 22 and 23.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                        4, 4, 4, 3, 2, 2, 2, 1, 1, 1, 0, 0}));
    // A counter beyond its range starts over: 61 becomes 1, not 62.
    menu_hand_counter = 61;
    // A position packs the column in the low byte and the row in the high byte, so this is cell
    // (3, 4).
    MENU_HandPut(uint16_t(3 | 4 << 8));
    EXPECT_EQ(menu_hand_counter, 1);
    EXPECT_EQ(mouse_cursor_request, 1);
    compose();
    EXPECT_EQ(frame(3 * 16 + 5, 4 * 16 + 5), 0x201);
    mouse_cursor_request = 0;
    // The pixel expected below is picture 4, which the table gives for count 12, while 11 would
    // give 3: the counter steps before the picture is picked.
    menu_hand_at_counter = 11;
    // The two packed positions add up, (3, 2) + (0, 4) = cell (3, 6). Unlike MENU_HandPut, this
    // call leaves mouse_cursor_request alone.
    MENU_HandPutAt(uint16_t(3 | 2 << 8), uint16_t(0 | 4 << 8));
    EXPECT_EQ(mouse_cursor_request, 0);
    menu_arrow_counter = 23;
    MENU_ArrowPut(uint16_t(20 | 10 << 8));
    compose();
    EXPECT_EQ(frame(3 * 16 + 20 + 2, 6 * 16 + 2), 0x201 + 4);
    // Picture 4 starts 20 pixels right of the cell, so the pixel just before it is empty.
    EXPECT_EQ(frame(3 * 16 + 19, 6 * 16 + 2), 0);
    EXPECT_EQ(frame(20 * 16 + 2, 10 * 16 + 2), 0x201 + 5);
}

TEST_F(MenuCursor, HandGoesBesideTheChoiceInItsBox) {
    menu_hand_counter = 0;
    MENU_HandPutRow(grid, 4);                   // box (10, 5) + cell (4, 3)
    MENU_HandPutCell(list_box, list_cells[4]);  // box (2, 2) + cell (1, 9)
    EXPECT_EQ(mouse_cursor_request, 1);
    compose();
    EXPECT_EQ(frame(14 * 16 + 5, 8 * 16 + 5), 0x201);
    EXPECT_EQ(frame(3 * 16 + 5, 11 * 16 + 5), 0x201);
    // Not at the cell alone, at another choice, or with the two halves swapped.
    EXPECT_EQ(frame(4 * 16 + 5, 3 * 16 + 5), 0);
    EXPECT_EQ(frame(10 * 16 + 5, 8 * 16 + 5), 0);
    EXPECT_EQ(frame(14 * 16 + 5, 6 * 16 + 5), 0);
    EXPECT_EQ(frame(8 * 16 + 5, 14 * 16 + 5), 0);
}

TEST_F(MenuCursor, TextCodeStrings) {
    const uint16_t a[] = {1, 2, 0xFFFF};
    // 0xFFFE ends a text as 0xFFFF does, but the two end codes differ, so texts with equal codes
    // before them still compare unequal.
    const uint16_t b[] = {1, 2, 0xFFFE};
    const uint16_t c[] = {1, 3, 0xFFFF};
    EXPECT_EQ(TXT_Equal(a, a), 1);
    EXPECT_EQ(TXT_Equal(a, b), 0);
    EXPECT_EQ(TXT_Equal(a, c), 0);
    std::vector<uint16_t> long_a(300, 7), long_b(300, 7);
    long_b[256] = 8;  // beyond the 256 codes compared
    EXPECT_EQ(TXT_Equal(long_a.data(), long_b.data()), 1);
    // Code 255 is the last one compared.
    long_b[255] = 8;
    EXPECT_EQ(TXT_Equal(long_a.data(), long_b.data()), 0);

    uint16_t out[300] = {};
    // The result points at the end code just written, not past it, so a further copy can continue
    // there.
    EXPECT_EQ(TXT_Copy(a, out), out + 2);
    EXPECT_EQ(out[2], 0xFFFF);
    // A source without an end code is cut after 256 codes and the end code goes behind them, so
    // the destination needs room for 257.
    EXPECT_EQ(TXT_Copy(long_a.data(), out), out + 256);
    EXPECT_EQ(out[255], 7);
    EXPECT_EQ(out[256], 0xFFFF);
    // A limit of 3 takes in the end code and returns 0; with 2 the end is not reached and the
    // result is 1.
    EXPECT_EQ(TXT_CopyN(a, out, 3), 0);
    EXPECT_EQ(TXT_CopyN(a, out, 2), 1);
    EXPECT_EQ(out[2], 0xFFFF);

    // The bytes are big-endian codes: 0x0041, 0xFFFE, 0x0042, 0xFFFF. The skip lands behind the
    // end code, and a failed search returns the start.
    const uint8_t be[] = {0x00, 0x41, 0xFF, 0xFE, 0x00, 0x42, 0xFF, 0xFF};
    EXPECT_EQ(TXT_Skip(be, sizeof be), be + 4);
    EXPECT_EQ(TXT_Skip(be + 4, 4), be + 8);
    EXPECT_EQ(TXT_Skip(be, 3), be);  // the terminator lies past the bytes given
    // An end code at index 256 lies outside the search, at 255 it is the last one found: 2 * 256 =
    // 512 bytes are skipped.
    std::vector<uint8_t> no_end(600, 0x11);
    no_end[2 * 256] = 0xFF;
    no_end[2 * 256 + 1] = 0xFF;
    EXPECT_EQ(TXT_Skip(no_end.data(), no_end.size()), no_end.data());
    no_end[2 * 255] = 0xFF;
    no_end[2 * 255 + 1] = 0xFE;
    EXPECT_EQ(TXT_Skip(no_end.data(), no_end.size()), no_end.data() + 512);
}

TEST_F(MenuCursor, StateResets) {
    menu_index = 4;
    menu_key_repeat = 9;
    menu_pointer_hit = 1;
    MENU_StateReset();
    MENU_PointerHitClear();
    EXPECT_EQ(menu_index, 0);
    // The reset leaves 0 here, not MENU_REPEAT_DELAY as letting go of the pad does.
    EXPECT_EQ(menu_key_repeat, 0);
    EXPECT_EQ(menu_pointer_hit, 0);
}

}  // namespace
