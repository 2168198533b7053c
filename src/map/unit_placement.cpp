/*
 * Keeps occupancy_map in step with the cells stored in unit_table and finds cells for members that
 * need one. UNIT_MapOccupyInit rebuilds the grid and UNIT_MapOccupySet handles one unit; both go
 * through UNIT_MemberMapSet, which may call UNIT_FreeSpotFind and store its answer in the record
 * before marking cells. A map cell holds 255 when free, a unit number, or 128 plus the index of an
 * open deploy square. Leaders must be placed before their soldiers, because a soldier's search
 * starts from the leader's cell.
 */
#include "map/unit_placement.h"

#include <cstdlib>

#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"

namespace {

int member_size(const UnitRecord& u, int member) {
    int s = member == 0 ? u.leader_size : u.soldier_size;
    if (s < 1) s = 1;
    if (s > 8) s = 8;
    return s;
}

bool passes_filter(const UnitRecord& u, int filter) { return filter != 1 || (u.side & 0x0C) == 0; }

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void UNIT_MapOccupyInit(int mode, int filter) {
    const int w = map_grid_width();
    const int h = map_grid_height();
    for (int i = 0; i < w * h; ++i) occupancy_map[i] = 255;
    if (mode == 0) return;
    const int n = deploy_square_count < DEPLOY_SQUARE_MAX ? deploy_square_count : DEPLOY_SQUARE_MAX;
    for (int i = 0; i < n; ++i) {
        const DeploySquare& s = deploy_squares[i];
        // Open squares are marked before the units, and UNIT_MemberMapSet writes to free cells
        // only, so a unit standing on one does not erase its mark.
        if (s.unit != 255) continue;
        for (int y = s.y; y < s.y + 2; ++y)
            for (int x = s.x; x < s.x + 2; ++x)
                if (x < w && y < h) occupancy_map[y * w + x] = static_cast<uint8_t>(128 + i);
    }
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if ((u.flags & UNIT_OUT_OF_PLAY_OR_LYING) || !passes_filter(u, filter)) continue;
        // Cell (0, 0) stands for a leader that has no place yet.
        if (u.cell_x[0] == 0 && u.cell_y[0] == 0) continue;
        UNIT_MemberMapSet(static_cast<uint8_t>(i), 0, mode);
    }
    // Soldiers get a second pass so that they search around the cells of every leader already on
    // the map.
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if ((u.flags & (UNIT_OUT_OF_PLAY_OR_LYING | UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY)) ||
            !passes_filter(u, filter))
            continue;
        if (u.cell_x[0] == 0 && u.cell_y[0] == 0) continue;
        for (int m = 1; m <= 8; ++m)
            if (u.alive_mask & member_bit_table[m])
                UNIT_MemberMapSet(static_cast<uint8_t>(i), static_cast<uint8_t>(m), mode);
    }
}

void UNIT_MapOccupySet(uint8_t unit, int which, int mode) {
    if (unit >= UNIT_MAX) return;
    const UnitRecord& u = unit_table[unit];
    // A lying unit passes this test, unlike in UNIT_MapOccupyInit, whose mask also holds
    // UNIT_F_LYING.
    if (u.flags & UNIT_OUT_OF_PLAY) return;
    if (which <= 1) UNIT_MemberMapSet(unit, 0, mode);
    if (which < 1 || (u.flags & (UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY))) return;
    for (int m = 1; m <= 8; ++m)
        if (u.alive_mask & member_bit_table[m])
            UNIT_MemberMapSet(unit, static_cast<uint8_t>(m), mode);
}

void UNIT_MemberMapSet(uint8_t unit, uint8_t member, int mode) {
    if (unit >= UNIT_MAX || member > 8) return;
    UnitRecord& u = unit_table[unit];
    if (mode == 3 && MAP_FootprintCheck(unit, member, u.cell_x[member], u.cell_y[member]) != 0)
        mode = 1;
    if (mode == 1) {
        int x = u.cell_x[0];
        int y = u.cell_y[0];
        // The search starts at the leader's cell even for a soldier; the formation offset is added
        // inside.
        UNIT_FreeSpotFind(unit, member, &x, &y);
        u.cell_x[member] = static_cast<uint8_t>(x);
        u.cell_y[member] = static_cast<uint8_t>(y);
    }
    const int w = map_grid_width();
    const int h = map_grid_height();
    const int s = member_size(u, member);
    for (int y = u.cell_y[member]; y < u.cell_y[member] + s; ++y) {
        for (int x = u.cell_x[member]; x < u.cell_x[member] + s; ++x) {
            if (x >= w || y >= h) continue;
            uint8_t& cell = occupancy_map[y * w + x];
            if (mode == 0) {
                // Cells are cleared only where they carry this unit's number, so overlapping
                // neighbours and deploy squares keep their marks.
                if (cell == unit) cell = 255;
            } else if (cell == 255) {
                cell = unit;
            }
        }
    }
}

void UNIT_FreeSpotFind(uint8_t unit, uint8_t member, int* x, int* y) {
    if (unit >= UNIT_MAX || member > 8) return;
    const UnitRecord& u = unit_table[unit];
    const int w = map_grid_width();
    const int h = map_grid_height();
    const int s = member_size(u, member);
    // The three-cell border is never used; a map too small for it has no free spot.
    if (w - 3 - s < 3 || h - 3 - s < 3) return;
    // With a width of 40 and a size of 2 the origin is held within 3..35.
    int ox = clampi(*x, 3, w - 3 - s);
    int oy = clampi(*y, 3, h - 3 - s);
    if (member == 0) {
        const int check = MAP_FootprintCheck(unit, 0, ox, oy);
        if (check == 0) {
            *x = ox;
            *y = oy;
            return;
        }
        // Only result 3 moves the origin; other nonzero results leave it in place and the search
        // below looks for a free cell near it.
        if (check == 3) {
            // Rings around the origin until a cell whose terrain the unit can stand on.
            bool found = false;
            const int max_r = w > h ? w : h;
            for (int r = 1; r <= max_r && !found; ++r) {
                for (int cy = oy - r; cy <= oy + r && !found; ++cy) {
                    if (cy < 0) continue;
                    if (cy >= h) break;
                    for (int cx = ox - r; cx <= ox + r; ++cx) {
                        if (cx < 0) continue;
                        if (cx >= w) break;
                        if (MAP_FootprintCheck(unit, 0, cx, cy) != 3) {
                            ox = cx;
                            oy = cy;
                            *x = cx;
                            *y = cy;
                            found = true;
                            break;
                        }
                    }
                }
            }
            if (!found) return;
        }
    } else {
        const int f = u.formation <= 4 ? u.formation : 0;
        const int dx = formation_offsets[f][member - 1][0];
        const int dy = formation_offsets[f][member - 1][1];
        // A leader larger than its soldiers pushes the offsets of zero and above outward. With
        // leader size 2 and soldier size 1, an offset of 1 gives 1 + 1 = 2, just past the leader's
        // two cells, while -1 stays -1.
        const int grow = u.leader_size > u.soldier_size ? u.leader_size - u.soldier_size : 0;
        ox += dx * u.soldier_size + (dx >= 0 ? grow : 0);
        oy += dy * u.soldier_size + (dy >= 0 ? grow : 0);
    }

    // The points grow with the footprint's area: size 1 starts with 21 and size 2 with 81.
    const uint16_t seed = static_cast<uint16_t>(20 * s * s + 1);
    if (*x >= 0 && *y >= 0 && *x < w && *y < h)
        MAP_RangeSeedAfresh(unit, member != 0, static_cast<uint8_t>(*x), static_cast<uint8_t>(*y),
                            seed);
    else
        MAP_CostGridClear(0);
    int R = 20;
    // Each round widens the search; a map is at most 256 cells across, so the rounds end.
    for (int round = 0; round < 64; ++round) {
        // The reached free cell of the window [o - R, o + R) nearest the origin, the most points
        // among the nearest, the last in row order among those: found ring by ring outward, each
        // ring in row order, so the checks stop at the first ring holding one.
        int best_d = -1;
        int best_p = 0;
        int bx = 0;
        int by = 0;
        auto consider = [&](int d, int cx, int cy) {
            if (cx < ox - R || cx >= ox + R || cx < 3 || cx > w - 3 - s) return;
            const int p = range_grid[cy * w + cx] & RANGE_POINTS;
            // Zero points means the cell was not reached. An equal score replaces the earlier one,
            // which is what makes the last cell in row order win.
            if (p == 0 || p < best_p || MAP_FootprintCheck(unit, member != 0, cx, cy) != 0) return;
            best_d = d;
            best_p = p;
            bx = cx;
            by = cy;
        };
        // Distance is counted as |dx| + |dy|, so 2 * R takes in the corners of the square window.
        for (int d = 0; d <= 2 * R && best_d < 0; ++d)
            for (int dy = -d; dy <= d; ++dy) {
                const int cy = oy + dy;
                if (cy < oy - R || cy >= oy + R || cy < 3 || cy > h - 3 - s) continue;
                const int dx = d - std::abs(dy);
                consider(d, ox - dx, cy);
                // At dx = 0 both sides are the same cell, which is looked at once.
                if (dx != 0) consider(d, ox + dx, cy);
            }
        if (best_d >= 0) {
            *x = bx;
            *y = by;
            return;
        }
        int count = 0;
        // When the range cannot be extended the search gives up. R reaches at most 650 in 64
        // rounds, so even size 8 gives 41600, which fits 16 bits.
        if (!MAP_RangeExtend(unit, member != 0, static_cast<uint16_t>(R * s * s), &count)) return;
        MAP_RangeExpand(unit, member != 0, 0, count);
        R += 10;
    }
}
