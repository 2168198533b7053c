/*
 * Keeps a list of map cells and paints them over the map in two passes: animated border tiles
 * first, then a brightness pulse over the same cells. The draw call advances the shared tick, so
 * both animations run at the pace of the calls and stand still while the overlay is off.
 */
#include "map/range_overlay.h"

#include "core/core.h"
#include "media/blit.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/screen_prims.h"
#include "ui/options.h"

RangeCellList range_cells;
uint8_t range_overlay_on = 0;
int32_t range_overlay_tick = 0;

namespace {
Picture16 work_picture;
}

void range_list_clear(RangeCellList* list) { list->count = 0; }

void range_list_clear_global() { range_list_clear(&range_cells); }

void range_list_reset(RangeCellList* list) {
    range_list_clear(list);
    pic_create(&work_picture, 16, 16);
}

void range_list_push(RangeCellList* list, int x, int y, int kind) {
    int i = list->count;
    // Count is capped at 9999 after a write, so a full list writes index 9999 again and again, a
    // slot the draw loop stops short of.
    if (i < 0 || i >= RANGE_CELL_CAPACITY) i = RANGE_CELL_CAPACITY - 1;
    list->x[i] = x;
    list->y[i] = y;
    list->kind[i] = kind;
    list->count = i + 1;
    if (list->count >= RANGE_CELL_CAPACITY) list->count = RANGE_CELL_CAPACITY - 1;
}

// Leaves kind[i] as an earlier push left it, and that old value still decides whether a border
// tile is drawn.
void range_list_push_xy(RangeCellList* list, int x, int y) {
    int i = list->count;
    if (i < 0 || i >= RANGE_CELL_CAPACITY) i = RANGE_CELL_CAPACITY - 1;
    list->x[i] = x;
    list->y[i] = y;
    list->count = i + 1;
    if (list->count >= RANGE_CELL_CAPACITY) list->count = RANGE_CELL_CAPACITY - 1;
}

void range_list_draw(RangeCellList* list) {
    if (range_overlay_on == 0) return;
    ++range_overlay_tick;
    const int tick = range_overlay_tick;
    // Three animation frames of five ticks each: ticks 5 to 9 show frame 1, and tick 15 is back at
    // frame 0.
    const int frame = (tick / 5) % 3;
    // Shifting a 16.16 console position by 15 instead of 16 yields doubled pixels, matching the 16
    // pixels per cell: 0x18000, or 1.5, becomes 3.
    const int sx = plane_positions[0].x >> 15;
    const int sy = plane_positions[0].y >> 15;
    int n = list->count;
    if (n < 0) n = 0;
    if (n > RANGE_CELL_CAPACITY - 1) n = RANGE_CELL_CAPACITY - 1;
    for (int i = 0; i < n; ++i) {
        const int kind = list->kind[i];
        // Mask 15 has neighbours on four sides and so no outer edge to draw.
        if (kind <= 0 || kind >= 15) continue;
        pic_put_key(&area_tiles[frame * 16 + kind], list->x[i] * 16 - sx, list->y[i] * 16 - sy);
    }
    if (option_effects == 0) return;
    // Triangle wave: tick 10 gives 10, 16 gives 16, 20 gives 12.
    int c = tick % 32;
    if (c > 15) c = 32 - c;
    static const int mix[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    // The colour changes each 32 ticks, just when c is 0, so no jump shows. Tick 70 gives m 2 and
    // c 6, adding green 6.
    const int m = (tick / 32) % 6;
    for (int i = 0; i < n; ++i)
        brighten_cell16(list->x[i] * 16 - sx, list->y[i] * 16 - sy, c * mix[m][0], c * mix[m][1],
                        c * mix[m][2]);
}
