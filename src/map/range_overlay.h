#pragma once
// The range overlay: the border tiles of the reached or affected cells drawn over the map, with
// a pulsing colour cycle when the advanced effects are on.
#include <cstdint>

#include "media/picture_banks.h"

constexpr int RANGE_CELL_CAPACITY = 10000;

struct RangeCellList {
    int32_t x[RANGE_CELL_CAPACITY];
    int32_t y[RANGE_CELL_CAPACITY];
    int32_t kind[RANGE_CELL_CAPACITY];  // neighbour mask: 1 above, 2 right, 4 below, 8 left
    int32_t count;
};

extern RangeCellList range_cells;
extern uint8_t range_overlay_on;
// Frames drawn with the overlay on.
extern int32_t range_overlay_tick;

void range_list_clear(RangeCellList* list);
void range_list_clear_global();
void range_list_reset(RangeCellList* list);
// Appends a cell; a full list keeps 9999 shown cells and overwrites the entry behind them.
void range_list_push(RangeCellList* list, int x, int y, int kind);
void range_list_push_xy(RangeCellList* list, int x, int y);
void range_list_draw(RangeCellList* list);
