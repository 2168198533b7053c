#include "map/move_range.h"

#include <cstdlib>
#include <cstring>

#include "core/color_fade.h"
#include "core/core.h"
#include "map/class_tables.h"
#include "map/map_services.h"
#include "map/range_overlay.h"
#include "map/unit_records.h"
#include "map/unit_values.h"

uint8_t occupancy_map[MAP_CELLS_MAX];
uint16_t range_grid[MAP_CELLS_MAX];
CellXY cell_queue[CELL_QUEUE_SIZE];
int16_t path_length = 0;
uint8_t range_fill_size = 2;

namespace {

constexpr int IMPASSABLE = -1;

int grid_w = 0;
int grid_h = 0;

// The terrain bytes, or null when the map has none or they do not lie wholly in memory.
const uint8_t* terrain = nullptr;

struct FillUnit {
    int size;
    int move_type;
};

void sync_map() {
    grid_w = map_width < MAP_DIM_MAX ? map_width : MAP_DIM_MAX;
    grid_h = map_height < MAP_DIM_MAX ? map_height : MAP_DIM_MAX;
    terrain = nullptr;
    if (grid_w > 0 && grid_h > 0 && terrain_map.size() >= static_cast<std::size_t>(map_width) * grid_h)
        terrain = terrain_map.data();
}

const UnitRecord& unit_at(uint8_t unit) { return unit_table[unit < UNIT_MAX ? unit : 0]; }

// Footprint sizes come from the tables (2..4); a damaged record is kept within 1..8.
int footprint_size(const UnitRecord& u, uint8_t soldier) {
    int s = soldier ? u.soldier_size : u.leader_size;
    if (s < 1) s = 1;
    if (s > 8) s = 8;
    return s;
}

FillUnit fill_unit(uint8_t unit, uint8_t soldier) {
    const UnitRecord& u = unit_at(unit);
    FillUnit f;
    f.size = footprint_size(u, soldier);
    f.move_type = UNIT_AltMoveCheck(&u) ? 15 : category_move_type_of(u.category);
    return f;
}

int idx(int x, int y) { return y * grid_w + x; }
uint16_t points_at(int x, int y) { return range_grid[idx(x, y)] & RANGE_POINTS; }

int entry_cost(const FillUnit& f, int x, int y) {
    if (!terrain) return 1;
    const uint8_t kind = terrain[y * static_cast<int>(map_width) + x];
    if (kind >= TERRAIN_KINDS) return IMPASSABLE;
    const uint16_t c = move_cost_table[f.move_type][kind];
    return c >= MOVE_IMPASSABLE ? IMPASSABLE : c;
}

// Sum of the entry costs of the footprint at (x, y); a footprint off the map is impassable.
int footprint_cost(const FillUnit& f, int x, int y) {
    if (x < 0 || y < 0 || x + f.size > grid_w || y + f.size > grid_h) return IMPASSABLE;
    int sum = 0;
    for (int cy = y; cy < y + f.size; ++cy)
        for (int cx = x; cx < x + f.size; ++cx) {
            const int c = entry_cost(f, cx, cy);
            if (c == IMPASSABLE) return IMPASSABLE;
            sum += c;
        }
    return sum;
}

int ring_next(int i) { return i + 1 == CELL_QUEUE_SIZE ? 0 : i + 1; }

// The entry cost of every terrain byte for one movement type, IMPASSABLE included, so that the
// fill looks a cell up without tests.
struct KindCosts {
    int32_t cost[256];
    explicit KindCosts(int move_type) {
        for (int k = 0; k < 256; ++k) {
            const uint16_t c = k < TERRAIN_KINDS ? move_cost_table[move_type][k] : MOVE_IMPASSABLE;
            cost[k] = c >= MOVE_IMPASSABLE ? IMPASSABLE : c;
        }
    }
};

// Footprint costs of the running fill of a unit larger than one cell, each summed once: the fill
// tries a cell from every neighbour and again whenever a neighbour improves, and re-summing the
// s x s footprint at each try was most of its time. A stamp per fill stands for clearing it.
struct CostMemo {
    int32_t cost;
    uint32_t stamp;
};
CostMemo cost_memo[MAP_CELLS_MAX];
uint32_t memo_stamp = 0;

void memo_reset() {
    if (++memo_stamp == 0) {
        std::memset(cost_memo, 0, sizeof cost_memo);
        memo_stamp = 1;
    }
}

// The expansion loop over the ring, with cost(x, y, i) the footprint cost of cell (x, y) at
// index i, whose footprint lies on the map. About half the tries are refused, in no pattern a branch predictor learns, so a try
// decides with masks instead of branches: it always writes its cell into the free slot at tail
// and moves tail only when taken; the slot's old entry is put back when the fill ends.
template <class Cost>
void expand_ring(int size, int head, int tail, Cost cost) {
    uint16_t held;
    std::memcpy(&held, &cell_queue[tail], sizeof held);
    const auto try_cell = [&](int r, int nx, int ny, int i) {
        const int c = cost(nx, ny, i);
        const int v = r - c;
        const int old = range_grid[i];
        const int next = ring_next(tail);
        // Taken when passable (c >= 0), the cell holds less than v (so v > 0) and the ring has
        // room.
        const int taken = ((c | (v - (old & RANGE_POINTS) - 1)) >= 0) & (next != head);
        const int m = -taken;
        range_grid[i] = static_cast<uint16_t>(old ^ ((old ^ ((old & RANGE_MARK) | v)) & m));
        const CellXY entry{static_cast<uint8_t>(nx), static_cast<uint8_t>(ny)};
        cell_queue[tail] = entry;
        uint16_t next_held;
        std::memcpy(&next_held, &cell_queue[next], sizeof next_held);
        held = static_cast<uint16_t>(held ^ ((held ^ next_held) & m));
        tail ^= (tail ^ next) & m;
    };
    while (head != tail) {
        const int x = cell_queue[head].x;
        const int y = cell_queue[head].y;
        if (x < grid_w && y < grid_h) {
            const int i = idx(x, y);
            const int r = range_grid[i] & RANGE_POINTS;
            // A footprint reaching past the bottom (or right) edge is impassable and its try
            // changes nothing, so those tries are left out and cost() sees only footprints on
            // the map.
            if (x > 0 && x + size < grid_w && y + size <= grid_h) {
                try_cell(r, x - 1, y, i - 1);
                try_cell(r, x + 1, y, i + 1);
            }
            if (y > 0 && y + size < grid_h && x + size <= grid_w) {
                try_cell(r, x, y - 1, i - grid_w);
                try_cell(r, x, y + 1, i + grid_w);
            }
        }
        head = ring_next(head);
    }
    std::memcpy(&cell_queue[tail], &held, sizeof held);
}

bool on_map(int x, int y) { return x >= 0 && y >= 0 && x < grid_w && y < grid_h; }

// True when the fill reached c from n on a cheapest route (cost_c: footprint cost of c).
bool is_predecessor(int nx, int ny, int cx, int cy, int cost_c) {
    return static_cast<int>(points_at(nx, ny)) - cost_c == static_cast<int>(points_at(cx, cy));
}

bool usable(const FillUnit& f, int cx, int cy, int nx, int ny) {
    if (!on_map(nx, ny)) return false;
    if (!(range_grid[idx(nx, ny)] & RANGE_MARK)) return false;
    const int c = footprint_cost(f, cx, cy);
    if (c == IMPASSABLE) return false;
    return is_predecessor(nx, ny, cx, cy, c);
}

bool rects_overlap(int ax, int ay, int as, int bx, int by, int bs) {
    return ax < bx + bs && bx < ax + as && ay < by + bs && by < ay + as;
}

}  // namespace

int map_grid_width() {
    sync_map();
    return grid_w;
}

int map_grid_height() {
    sync_map();
    return grid_h;
}

void MAP_CostGridClear(uint16_t mask) {
    sync_map();
    const int n = grid_w * grid_h;
    for (int i = 0; i < n; ++i) range_grid[i] = mask == 0 ? 0 : (range_grid[i] & mask);
}

void MAP_RangeExpand(uint8_t unit, uint8_t soldier, int head, int tail) {
    sync_map();
    const FillUnit f = fill_unit(unit, soldier);
    range_fill_size = static_cast<uint8_t>(f.size);
    if (head < 0 || head >= CELL_QUEUE_SIZE || tail < 0 || tail >= CELL_QUEUE_SIZE) return;
    const int size = f.size;
    if (!terrain) {
        const int area = size * size;
        expand_ring(size, head, tail, [area](int, int, int) { return area; });
        return;
    }
    const KindCosts kinds(f.move_type);
    const int stride = map_width;
    if (size == 1) {
        expand_ring(size, head, tail,
                    [&](int x, int y, int) { return kinds.cost[terrain[y * stride + x]]; });
        return;
    }
    memo_reset();
    expand_ring(size, head, tail, [&](int x, int y, int i) {
        CostMemo& m = cost_memo[i];
        if (m.stamp != memo_stamp) {
            // The footprint lies on the map; an impassable cell makes the sum negative-tagged.
            int sum = 0, any_impassable = 0;
            for (int cy = y; cy < y + size; ++cy) {
                const uint8_t* row = terrain + cy * stride + x;
                for (int cx = 0; cx < size; ++cx) {
                    const int c = kinds.cost[row[cx]];
                    sum += c;
                    any_impassable |= c;
                }
            }
            m.cost = any_impassable < 0 ? IMPASSABLE : sum;
            m.stamp = memo_stamp;
        }
        return m.cost;
    });
}

int MAP_RangeSeed(uint8_t unit, uint8_t soldier, uint8_t x, uint8_t y, uint16_t points) {
    sync_map();
    if (!on_map(x, y)) return 1;
    cell_queue[0] = {x, y};
    uint16_t& cell = range_grid[idx(x, y)];
    cell = static_cast<uint16_t>((cell & RANGE_MARK) | (points & RANGE_POINTS));
    MAP_RangeExpand(unit, soldier, 0, 1);
    if (x > 0 && points_at(x - 1, y)) return 0;
    if (x < grid_w - 1 && points_at(x + 1, y)) return 0;
    if (y > 0 && points_at(x, y - 1)) return 0;
    if (y < grid_h - 1 && points_at(x, y + 1)) return 0;
    return 1;
}

int MAP_RangeExtend(uint8_t unit, uint8_t soldier, uint16_t points, int* count) {
    sync_map();
    int n = 0;
    for (int y = 3; y <= grid_h - 4; ++y) {
        for (int x = 3; x <= grid_w - 4; ++x) {
            uint16_t& cell = range_grid[idx(x, y)];
            const int p = cell & RANGE_POINTS;
            if (p == 0) continue;
            // Raised points saturate below the mark bit instead of spilling into it.
            int raised = p + points;
            if (raised > RANGE_POINTS) raised = RANGE_POINTS;
            cell = static_cast<uint16_t>((cell & RANGE_MARK) | raised);
            CellXY open[4];
            int k = 0;
            if (x > 0 && points_at(x - 1, y) == 0) open[k++] = {uint8_t(x - 1), uint8_t(y)};
            if (x < grid_w - 1 && points_at(x + 1, y) == 0) open[k++] = {uint8_t(x + 1), uint8_t(y)};
            if (y > 0 && points_at(x, y - 1) == 0) open[k++] = {uint8_t(x), uint8_t(y - 1)};
            if (y < grid_h - 1 && points_at(x, y + 1) == 0) open[k++] = {uint8_t(x), uint8_t(y + 1)};
            for (int i = k - 1; i >= 0; --i) {
                if (MAP_FootprintCheck(unit, soldier, open[i].x, open[i].y) != 3) {
                    if (n < CELL_QUEUE_SIZE - 1) cell_queue[n++] = {uint8_t(x), uint8_t(y)};
                    break;
                }
            }
        }
    }
    if (count) *count = n;
    return n > 0 ? 1 : 0;
}

int MAP_RouteMark(uint8_t unit_x, uint8_t unit_y, uint8_t target_x, uint8_t target_y,
                  uint8_t unit) {
    (void)unit_x;
    (void)unit_y;
    MAP_CostGridClear(0x7FFF);
    if (!on_map(target_x, target_y) || range_grid[idx(target_x, target_y)] == 0) return 1;
    FillUnit f = fill_unit(unit, 0);
    f.size = range_fill_size ? range_fill_size : 1;
    range_grid[idx(target_x, target_y)] |= RANGE_MARK;
    cell_queue[0] = {target_x, target_y};
    int head = 0;
    int tail = 1;
    while (head != tail) {
        const int x = cell_queue[head].x;
        const int y = cell_queue[head].y;
        const int cost = footprint_cost(f, x, y);
        if (cost != IMPASSABLE) {
            const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            const bool ok[4] = {x != 0, x + f.size < grid_w, y != 0, y + 1 < grid_h};
            for (int i = 0; i < 4; ++i) {
                if (!ok[i]) continue;
                const int nx = nb[i][0];
                const int ny = nb[i][1];
                uint16_t& cell = range_grid[idx(nx, ny)];
                if ((cell & RANGE_MARK) || !is_predecessor(nx, ny, x, y, cost)) continue;
                if (ring_next(tail) == head) continue;
                cell |= RANGE_MARK;
                cell_queue[tail] = {uint8_t(nx), uint8_t(ny)};
                tail = ring_next(tail);
            }
        }
        head = ring_next(head);
    }
    return 0;
}

int MAP_PathWalk(uint8_t unit_x, uint8_t unit_y, uint8_t target_x, uint8_t target_y, uint8_t unit) {
    sync_map();
    FillUnit f = fill_unit(unit, 0);
    f.size = range_fill_size ? range_fill_size : 1;
    const int area = f.size * f.size;
    int x = target_x;
    int y = target_y;
    cell_queue[0] = {target_x, target_y};
    path_length = 1;
    if (!on_map(x, y)) return 1;

    // Appends n as often as the cell being left costs per footprint cell; false when the path
    // buffer is full.
    auto step_to = [&](int nx, int ny) {
        const int times = footprint_cost(f, x, y) / area;
        for (int i = 0; i < times; ++i) {
            if (path_length >= CELL_QUEUE_SIZE) return false;
            cell_queue[path_length++] = {uint8_t(nx), uint8_t(ny)};
        }
        x = nx;
        y = ny;
        return true;
    };
    auto try_step = [&](int sx, int sy) {
        if (!usable(f, x, y, x + sx, y + sy)) return 0;
        return step_to(x + sx, y + sy) ? 1 : -1;
    };
    // A diagonal want is split: the x part first, else the y part, then the other from there.
    auto try_split = [&](int sx, int sy) {
        int r = try_step(sx, 0);
        if (r < 0) return -1;
        if (r > 0) return try_step(0, sy);
        r = try_step(0, sy);
        if (r <= 0) return r;
        return try_step(sx, 0);
    };

    // Every step goes to a cell with more points, so the walk ends; the bound is a safeguard.
    for (int guard = 0; guard < MAP_CELLS_MAX; ++guard) {
        if (x == unit_x && y == unit_y) return 0;
        const int dx = unit_x - x;
        const int dy = unit_y - y;
        const int sx = dx >= 0 ? 1 : -1;
        const int sy = dy >= 0 ? 1 : -1;
        const int adx = std::abs(dx);
        const int ady = std::abs(dy);
        int e = 0;
        bool line = true;
        if (ady < adx) {
            for (int i = 0; i < adx && line; ++i) {
                e += ady + 1;
                int r;
                if (e > adx) {
                    e -= adx;
                    r = try_split(sx, sy);
                } else {
                    r = try_step(sx, 0);
                }
                if (r < 0) return 1;
                line = r > 0;
            }
        } else {
            for (int i = 0; i < ady && line; ++i) {
                e += adx + 1;
                int r;
                if (e > ady) {
                    e -= ady;
                    r = try_split(sx, sy);
                } else {
                    r = try_step(0, sy);
                }
                if (r < 0) return 1;
                line = r > 0;
            }
        }
        if (x == unit_x && y == unit_y) return 0;

        int bits = 0;
        if (usable(f, x, y, x - 1, y)) bits |= 1;
        if (usable(f, x, y, x + 1, y)) bits |= 2;
        if (usable(f, x, y, x, y - 1)) bits |= 4;
        if (usable(f, x, y, x, y + 1)) bits |= 8;
        if (bits == 0) return 1;
        const int rdx = std::abs(unit_x - x);
        const int rdy = std::abs(unit_y - y);
        if (rdx < rdy) {
            if (bits & 12) bits &= 12;
        } else if (bits & 3) {
            bits &= 3;
        }
        if ((bits & 3) == 3) bits &= ~2;
        if ((bits & 12) == 12) bits &= ~8;
        int r;
        if (bits & 1)
            r = try_step(-1, 0);
        else if (bits & 2)
            r = try_step(1, 0);
        else if (bits & 4)
            r = try_step(0, -1);
        else
            r = try_step(0, 1);
        if (r <= 0) return 1;
    }
    return 1;
}

int MAP_FootprintCheck(uint8_t unit, uint8_t soldier, int x, int y) {
    sync_map();
    const FillUnit f = fill_unit(unit, soldier);
    if (x < 0 || y < 0 || x + f.size > grid_w || y + f.size > grid_h) return 3;
    const uint8_t side = unit_at(unit).side;
    int result = 0;
    for (int cy = y; cy < y + f.size; ++cy) {
        for (int cx = x; cx < x + f.size; ++cx) {
            if (entry_cost(f, cx, cy) == IMPASSABLE) return 3;
            if (occupancy_map[idx(cx, cy)] == 255) continue;
            UNIT_PosSearch(cx, cy);
            if ((pos_side & side) == 0)
                result = 2;
            else if (result != 2)
                result = 1;
        }
    }
    return result;
}

int MAP_UnitOverlapCheck(uint8_t unit, uint8_t soldier, int x, int y) {
    sync_map();
    const FillUnit f = fill_unit(unit, soldier);
    if (x < 0 || y < 0 || x + f.size > grid_w || y + f.size > grid_h) return 3;
    for (int cy = y; cy < y + f.size; ++cy)
        for (int cx = x; cx < x + f.size; ++cx)
            if (entry_cost(f, cx, cy) == IMPASSABLE) return 3;
    const UnitRecord& me = unit_at(unit);
    const bool ignores_allies = (me.flags & UNIT_F_CONFUSE) || me.turn_effects[3] != 0;
    int result = 0;
    for (int j = 0; j < UNIT_MAX; ++j) {
        if (j == unit) continue;
        const UnitRecord& o = unit_table[j];
        if (o.flags & (UNIT_OUT_OF_PLAY | UNIT_F_LYING)) continue;
        const bool foe = (o.side & me.side) == 0 || ignores_allies;
        if (rects_overlap(x, y, f.size, o.cell_x[0], o.cell_y[0], o.leader_size)) {
            if (foe) return 2;
            result = 1;
        }
        const bool holds = o.stance == 2 || (o.flags & UNIT_F_SLEEP);
        if (!holds || o.soldier_count == 0 || (o.flags & (UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY)))
            continue;
        for (int m = 1; m <= 8; ++m) {
            if (!(o.alive_mask & member_bit_table[m]) || o.hp[m] == 0) continue;
            if (rects_overlap(x, y, f.size, o.cell_x[m], o.cell_y[m], o.soldier_size)) {
                if (foe) return 2;
                result = 1;
            }
        }
    }
    return result;
}

void MAP_RangeOutlineBuild(int dx, int dy, int columns, int rows) {
    sync_map();
    range_list_clear(&range_cells);
    if (grid_w <= 0 || grid_h <= 0) return;
    const int ox = view_x + dx;
    const int oy = view_y + dy;
    const int size = range_fill_size ? range_fill_size : 1;
    // The mask covers the whole grid, so no reached block of a large map is dropped.
    static uint8_t mask[MAP_CELLS_MAX];
    std::memset(mask, 0, static_cast<std::size_t>(grid_w) * grid_h);
    for (int y = oy; y < oy + rows; ++y) {
        for (int x = ox; x < ox + columns; ++x) {
            if (!on_map(x, y) || range_grid[idx(x, y)] == 0) continue;
            for (int by = y; by < y + size && by < grid_h; ++by)
                for (int bx = x; bx < x + size && bx < grid_w; ++bx) mask[idx(bx, by)] = 1;
        }
    }
    auto set = [&](int x, int y) { return on_map(x, y) && mask[idx(x, y)] != 0; };
    for (int y = oy; y < oy + rows; ++y) {
        for (int x = ox; x < ox + columns; ++x) {
            if (!set(x, y)) continue;
            int kind = 0;
            if (set(x, y - 1)) kind |= 1;
            if (set(x + 1, y)) kind |= 2;
            if (set(x, y + 1)) kind |= 4;
            if (set(x - 1, y)) kind |= 8;
            if (kind != 0) range_list_push(&range_cells, x, y, kind);
        }
    }
}

void MAP_RangeOutlineRefresh() {
    if (screen_picture) set_picture_mode(-16 * view_x, -16 * view_y, 1);
    if (pending_frame_skip != 0) {
        frame_skip_count = pending_frame_skip;
        pending_frame_skip = 0;
    }
    if (range_overlay_on == 1) MAP_RangeOutlineBuild(-2, -2, 44, 32);
}
