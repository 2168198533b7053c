#pragma once
// The movement grids of the tactical map and the operations on them: the terrain-cost flood fill
// for a footprint, its extension over several frames, cheapest-route marking, the path walk,
// footprint tests and the outline of the reached area.
#include <cstdint>

// Cells are addressed by byte coordinates, so no map exceeds 256 x 256 cells.
constexpr int MAP_DIM_MAX = 256;
constexpr int MAP_CELLS_MAX = MAP_DIM_MAX * MAP_DIM_MAX;
constexpr int CELL_QUEUE_SIZE = 1536;
constexpr uint16_t RANGE_MARK = 0x8000;
constexpr uint16_t RANGE_POINTS = 0x7FFF;

struct CellXY {
    uint8_t x;
    uint8_t y;
};

// Per cell: a unit index 0..51, 128 + i for free deployment square i, or 255.
extern uint8_t occupancy_map[MAP_CELLS_MAX];
// Per cell: move points left by the last fill (bits 0-14) and the mark (bit 15). Code that writes
// a cell here directly tells MAP_RangeGridTouched, so that a clear need only clear what was
// written since the last.
extern uint16_t range_grid[MAP_CELLS_MAX];
// The fill's ring queue; as the path buffer entry 0 is the target and path_length counts.
extern CellXY cell_queue[CELL_QUEUE_SIZE];
extern int16_t path_length;
// Footprint size of the unit of the last fill.
extern uint8_t range_fill_size;

// The map size the grids use: map_width and map_height kept within the grid capacity.
int map_grid_width();
int map_grid_height();

// Mask 0 clears the grid; else every cell is ANDed with the mask.
void MAP_CostGridClear(uint16_t mask);
// Cell `index` of range_grid was written outside the fills.
void MAP_RangeGridTouched(int index);
// Counts the calls that change range_grid or cell_queue (clears, fills, extensions, route marks,
// path walks, cells written elsewhere and told to MAP_RangeGridTouched). Code elsewhere writes
// cell_queue only in the course of work that also clears the grid, so while the count is unchanged
// both hold what the last of those calls left.
uint32_t MAP_RangeGridChanges();
// Drops the footprint costs kept from earlier fills: the next fill builds them anew.
void MAP_RangeCostsForget();
// Puts the points into (x, y) and fills from there; 1 when no neighbour on the map was reached.
int MAP_RangeSeed(uint8_t unit, uint8_t soldier, uint8_t x, uint8_t y, uint16_t points);
// MAP_CostGridClear(0) and MAP_RangeSeed, unless the grid already holds what they would make: the
// same fill made here last with nothing changed since (a unit's soldiers are placed one after
// another from the leader's cell).
int MAP_RangeSeedAfresh(uint8_t unit, uint8_t soldier, uint8_t x, uint8_t y, uint16_t points);
void MAP_RangeExpand(uint8_t unit, uint8_t soldier, int head, int tail);
// Adds the points to every reached cell of the inner map and queues at cell_queue[0..count-1]
// the reached cells that border unreached enterable ground; 1 when any was queued.
int MAP_RangeExtend(uint8_t unit, uint8_t soldier, uint16_t points, int* count);
// Marks every cell of every cheapest route from the fill's seed to the target; 1 when the target
// was not reached (nothing marked).
int MAP_RouteMark(uint8_t unit_x, uint8_t unit_y, uint8_t target_x, uint8_t target_y, uint8_t unit);
// Writes the path from the target back to the unit into cell_queue and path_length; 0 on
// success, 1 when the marked routes do not lead back to the unit.
int MAP_PathWalk(uint8_t unit_x, uint8_t unit_y, uint8_t target_x, uint8_t target_y, uint8_t unit);
// 3 impassable terrain (or a footprint off the map), 2 a unit of another side on it, 1 only
// units sharing a side bit, 0 free.
int MAP_FootprintCheck(uint8_t unit, uint8_t soldier, int x, int y);
// The same test against the unit records instead of occupancy_map.
int MAP_UnitOverlapCheck(uint8_t unit, uint8_t soldier, int x, int y);
// Fills range_cells with the border cells of the reached area inside the window.
void MAP_RangeOutlineBuild(int dx, int dy, int columns, int rows);
void MAP_RangeOutlineRefresh();

// The unit whose member covers the cell (also in pos_unit, pos_member, pos_side), 128 + i for
// free deployment square i, or 255.
uint8_t UNIT_PosSearch(int x, int y);
extern uint8_t pos_unit;
extern uint8_t pos_member;
extern uint8_t pos_side;
