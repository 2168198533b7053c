/*
 * Moves a soldier record one cell or one turn at a time over the battle grid. soldier_dir_to
 * stores a clamped target and its direction, and battle_soldier_walk_step then compares that
 * direction with the facing and asks soldier_probe which cells are open. The probe leaves its cell
 * in the record and step_ahead moves there, so the last probe before a step must be of the cell to
 * be entered.
 */
#include "battle_scene/grid_walk.h"

#include <algorithm>
#include <cstdlib>

#include "battle_scene/battle_field.h"
#include "battle_scene/scene_records.h"

const std::array<int32_t, 9> direction_row_step = {0, 0, 1, 1, 1, 0, -1, -1, -1};
const std::array<int32_t, 9> direction_col_step = {0, -1, -1, 0, 1, 1, 1, 0, -1};

// Uses only the signs of the offsets, so a far target is approached diagonally until a row or
// column lines up: (5, -1) gives 2, and (5, 0) gives 3.
int32_t direction_of(int32_t dr, int32_t dc) {
    if (dr == 0) return dc < 0 ? 1 : dc > 0 ? 5 : 0;
    if (dr > 0) return dc < 0 ? 2 : dc > 0 ? 4 : 3;
    return dc < 0 ? 8 : dc > 0 ? 6 : 7;
}

void soldier_dir_to(SoldierRecord& rec, int32_t row, int32_t col) {
    row = std::clamp(row, 0, GRID_ROWS - 1);
    col = std::clamp(col, 0, GRID_COLS - 1);
    rec.target_row = row;
    rec.target_col = col;
    rec.target_dir = direction_of(row - rec.row, col - rec.col);
}

int32_t soldier_probe(SoldierRecord& rec, int32_t dir) {
    const int32_t d = (dir >= 1 && dir <= 8) ? dir : 0;
    rec.probe_row = rec.row + direction_row_step[d];
    rec.probe_col = rec.col + direction_col_step[d];
    if (rec.probe_row < 0 || rec.probe_row >= GRID_ROWS || rec.probe_col < 0 ||
        rec.probe_col >= GRID_COLS)
        return 0xFFFF;
    const int32_t mask = rec.target < 0 ? CELL_OBJECT_MASK : 0xFFF0;
    return battle_grid_get(rec.probe_row, rec.probe_col) & mask;
}

namespace {

int32_t turned_ccw(int32_t d) { return d <= 1 ? 8 : d - 1; }
int32_t turned_cw(int32_t d) { return d >= 8 ? 1 : d + 1; }

void step_ahead(SoldierRecord& rec) {
    rec.row = rec.probe_row;
    rec.col = rec.probe_col;
    soldier_dir_to(rec, rec.target_row, rec.target_col);
    rec.step_length = 10 + rand_below(3);
}

}  // namespace

void battle_soldier_walk_step(SoldierRecord& rec) {
    rec.prev_row = rec.row;
    rec.prev_col = rec.col;
    rec.prev_facing = rec.facing;
    if (rec.engaged && rec.target >= 0) return;
    if (std::abs(rec.row - rec.target_row) < 2 && std::abs(rec.col - rec.target_col) < 2 &&
        rec.target >= 0) {
        rec.engaged = 1;
        return;
    }
    if (rec.target_dir == 0) return;
    const bool ahead_free = soldier_probe(rec, rec.facing) == 0;
    if (ahead_free && rec.target_dir == rec.facing) {
        step_ahead(rec);
        return;
    }
    const bool toward_free = soldier_probe(rec, rec.target_dir) == 0;
    if (ahead_free && !toward_free) {
        // Follow the obstacle: the probe cell is the one ahead again.
        soldier_probe(rec, rec.facing);
        step_ahead(rec);
        rec.flash -= 1;
        return;
    }
    rec.flash = 0;
    rec.step_length = 2;
    const int32_t ccw = turned_ccw(rec.facing), cw = turned_cw(rec.facing);
    if (toward_free) {
        // Takes the shorter way round the eight codes: facing 1 with target 7 differs by 6, so the
        // sense is -1 and the facing goes 1, 8, 7.
        if (rec.target_dir > rec.facing)
            rec.turn_sense = rec.target_dir - rec.facing > 4 ? -1 : 1;
        else
            rec.turn_sense = rec.facing - rec.target_dir > 4 ? 1 : -1;
        rec.turn_memory = rec.facing;
        rec.facing = rec.turn_sense == -1 ? ccw : cw;
        return;
    }
    if (soldier_probe(rec, ccw) == 0) {
        rec.facing = ccw;
    } else if (soldier_probe(rec, cw) == 0) {
        rec.facing = cw;
    } else {
        // The cell ahead, the one towards the target and both neighbours are blocked. It turns
        // anyway, and reversing the sense on reaching the remembered facing makes it sweep back.
        rec.facing = rec.turn_sense == -1 ? ccw : cw;
        if (rec.facing == rec.turn_memory) rec.turn_sense = -rec.turn_sense;
    }
}
