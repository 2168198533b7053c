#pragma once
// Cells of the range grid written by hand, as code outside the fills writes them: each write is
// told to the grid, so that its next clear clears the cell again.
#include <cstdint>

#include "map/move_range.h"

namespace testsupport {

inline void set_range(int index, uint16_t value) {
    range_grid[index] = value;
    MAP_RangeGridTouched(index);
}

inline void mark_range(int index) { set_range(index, range_grid[index] | RANGE_MARK); }

}  // namespace testsupport
