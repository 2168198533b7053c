#include "map/range_overlay.h"

#include "map_fixture.h"
#include "ui/ui.h"

namespace {

TEST(RangeOverlayTest, FullListKeeps9999Cells) {
    range_list_clear(&range_cells);
    for (int i = 0; i < 10005; ++i) range_list_push(&range_cells, i, 1, 3);
    EXPECT_EQ(range_cells.count, 9999);
    EXPECT_EQ(range_cells.x[9998], 9998);
    EXPECT_EQ(range_cells.x[9999], 10004);  // later pushes overwrite the entry behind the shown ones
    range_list_clear_global();
    EXPECT_EQ(range_cells.count, 0);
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
