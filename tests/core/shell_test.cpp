// The debug text of the shell: where each character goes and which cell of the debug font it is.
#include <gtest/gtest.h>

#include "core/draw_lists.h"
#include "core/shell.h"
#include "media/picture16.h"

namespace {

// 8 pixels a character; once the position has passed the buffer's right edge it goes 640 back
// and 8 down. The character picks its cell by its low byte.
TEST(DebugText, CharactersStepEightAcrossAndWrapOncePastTheRightEdge) {
    draw_list_discard();
    const struct {
        bool at;  // placed with debug_put_char_at
        int x, y;
        int character;
        int drawn_x, drawn_y;
        int cell;
        int x_after;
    } cases[] = {
        {true, 0, 0, 'A', 0, 0, 'A', 8},
        {true, 632, 40, 0xC1, 632, 40, 0xC1, 640},  // exactly at the edge: no wrap yet
        {false, 0, 0, 0x141, 640, 40, 0x41, 8},     // one past it: back and down
        {false, 0, 0, 'b', 8, 48, 'b', 16},
        {true, 636, 0, 'x', 636, 0, 'x', 4},
        {false, 0, 0, 'y', 4, 8, 'y', 12},
    };
    int n = 0;
    for (const auto& c : cases) {
        const int x_after =
            c.at ? debug_put_char_at(c.x, c.y, c.character) : debug_put_char(c.character);
        EXPECT_EQ(x_after, c.x_after) << n;
        ASSERT_EQ(draw_list_count, n + 1);
        EXPECT_EQ(draw_list[n].picture, &debug_font[c.cell]) << n;
        EXPECT_EQ(draw_list[n].x, c.drawn_x) << n;
        EXPECT_EQ(draw_list[n].y, c.drawn_y) << n;
        ++n;
    }
    draw_list_discard();
}

}  // namespace
