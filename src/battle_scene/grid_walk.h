#pragma once
// Walking on the 16 x 18 field: the direction from a record's cell to its target cell, the test
// whether a neighbour cell is free, and one grid step (engage, step ahead, or turn one notch).
// Direction codes 1-8 go clockwise around the compass; 0 is the same cell.
#include <array>
#include <cstdint>

struct SoldierRecord;

// Cell offsets (row, column) of direction codes 0-8.
extern const std::array<int32_t, 9> direction_row_step;
extern const std::array<int32_t, 9> direction_col_step;

// The direction code of a cell offset: 0 for none.
int32_t direction_of(int32_t dr, int32_t dc);
// Clamps the cell to the field, stores it as the record's target and sets target_dir towards it.
void soldier_dir_to(SoldierRecord& rec, int32_t row, int32_t col);
// Sets the probe cell to the neighbour in direction dir (the record's own cell for other values):
// 0 when it is free, 0xFFFF off the field, else the blocking bits. Without a target only terrain
// objects block; with one every occupancy mark blocks as well.
int32_t soldier_probe(SoldierRecord& rec, int32_t dir);
// One grid step: engage the target when next to it, step ahead, follow an obstacle, or turn.
void battle_soldier_walk_step(SoldierRecord& rec);
