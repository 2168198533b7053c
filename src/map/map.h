#pragma once
// The tactical map and units: unit and hero records, the class tables, the map grids, ranges and
// paths, the cursor, the map actions and the computer's planning.
#include <cstdint>

#include "core/core.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/map_view.h"
#include "map/move_range.h"
#include "map/range_overlay.h"
#include "map/stage_setup.h"
#include "map/summons.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map/unit_values.h"

