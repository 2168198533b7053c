#pragma once
// The tactical map and units: unit and hero records, the class tables, the map grids, ranges and
// paths, the cursor, the map actions and the computer's planning.
#include <cstdint>

#include "core/core.h"

// The map cursor action (moves the cursor by pad or mouse and scrolls the view).
void CUR_MoveAct(ActionSlot* slot);
