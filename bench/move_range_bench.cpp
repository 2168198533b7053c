// Movement-range fills and the path walk on the largest map the cell coordinates allow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "paired.h"

namespace {

void stage(int size, bool terrain) {
    if (!emu_work_ram) alloc_console_memory();
    rule_tables_load();
    map_width = 256;
    map_height = 256;
    terrain_map = {};
    if (terrain) {
        terrain_map = work_span(0x100000, 256 * 256);
        // Plain ground with forest stripes and rock walls with gaps.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                terrain_map[y * 256 + x] =
                    (x % 16 == 8 && y % 8 != 0) ? 26 : ((y % 6 == 3) ? 3 : 0);
    }
    UNIT_TableClear();
    UnitRecord& u = unit_table[0];
    std::memset(&u, 0, sizeof u);
    u.side = 1;
    u.leader_size = static_cast<uint8_t>(size);
    u.soldier_size = 2;
    u.troop_class = NO_TROOP;
    u.cell_x[0] = 120;
    u.cell_y[0] = 120;
}

// A full move range: the largest allowance a move gets (50 steps), s x s points per cell.
void BM_RangeFill(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    stage(size, state.range(1) != 0);
    const uint16_t points = static_cast<uint16_t>(size * size * 50 + 1);
    for (auto _ : state) {
        MAP_CostGridClear(0);
        MAP_RangeSeed(0, 0, 120, 120, points);
        benchmark::DoNotOptimize(range_grid[120 * 256 + 121]);
    }
}
BENCHMARK(BM_RangeFill)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMicrosecond);

// Route marking and the path walk to a cell 40 steps away.
void BM_RouteAndPath(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    stage(size, true);
    MAP_CostGridClear(0);
    MAP_RangeSeed(0, 0, 120, 120, static_cast<uint16_t>(size * size * 50 + 1));
    const uint16_t saved_size = range_fill_size;
    static uint16_t grid[256 * 256];
    std::memcpy(grid, range_grid, sizeof grid);
    int tx = 150, ty = 130;
    while ((range_grid[ty * 256 + tx] & RANGE_POINTS) == 0 && tx > 121) --tx;
    for (auto _ : state) {
        std::memcpy(range_grid, grid, sizeof grid);
        range_fill_size = static_cast<uint8_t>(saved_size);
        MAP_RouteMark(120, 120, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty), 0);
        benchmark::DoNotOptimize(
            MAP_PathWalk(120, 120, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty), 0));
    }
    state.counters["path"] = path_length;
}
BENCHMARK(BM_RouteAndPath)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The path walk alone, over marked routes.
void BM_PathWalk(benchmark::State& state) {
    stage(1, true);
    MAP_CostGridClear(0);
    MAP_RangeSeed(0, 0, 120, 120, 51);
    MAP_RouteMark(120, 120, 150, 130, 0);
    for (auto _ : state) benchmark::DoNotOptimize(MAP_PathWalk(120, 120, 150, 130, 0));
    state.counters["path"] = path_length;
}
BENCHMARK(BM_PathWalk)->Unit(benchmark::kMicrosecond);

// The largest map the header allows for a battle, 64 x 64, with mixed costs: plain, road, forest
// and thick forest, hills, shallows, walls and a river with fords, and enemy units standing about
// (the fill passes them; only terrain stops it).
constexpr int MAP_SIDE = 64;

void stage_battle_map(int size) {
    if (!emu_work_ram) alloc_console_memory();
    rule_tables_load();
    map_width = MAP_SIDE;
    map_height = MAP_SIDE;
    terrain_map = work_span(0x100000, MAP_SIDE * MAP_SIDE);
    uint32_t r = 7;
    for (int y = 0; y < MAP_SIDE; ++y)
        for (int x = 0; x < MAP_SIDE; ++x) {
            r = r * 1103515245u + 12345u;
            const int roll = static_cast<int>((r >> 16) % 20);
            static const uint8_t kinds[20] = {0, 0, 0, 0, 0, 1,  1, 2,  2,  3,
                                              3, 3, 4, 8, 8, 12, 9, 10, 26, 0};
            uint8_t k = kinds[roll];
            if (x == 40 && y % 9 != 4) k = 13;  // a river with fords
            terrain_map[y * MAP_SIDE + x] = k;
        }
    UNIT_TableClear();
    for (int i = 0; i < 9; ++i) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = static_cast<uint8_t>(i);
        u.side = i == 0 ? 1 : 2;
        u.leader_size = static_cast<uint8_t>(i == 0 ? size : 2);
        u.soldier_size = 2;
        u.troop_class = NO_TROOP;
        u.hp[0] = 10;
        u.cell_x[0] = static_cast<uint8_t>(i == 0 ? 30 : 8 + (i * 13) % 48);
        u.cell_y[0] = static_cast<uint8_t>(i == 0 ? 30 : 6 + (i * 29) % 50);
    }
    UNIT_MapOccupyInit(0, 0);
}

// A plain breadth-first fill from the seed over the cells the range fill reached: the least work
// that visits the same cells. w is a power of two; only the cells it set are cleared after.
int plain_fill(const std::vector<uint8_t>& open, int w, int h, int sx, int sy,
               std::vector<uint8_t>& seen, std::vector<int>& queue) {
    const int shift = std::countr_zero(static_cast<unsigned>(w));
    int head = 0, tail = 0;
    queue[tail++] = sy * w + sx;
    seen[sy * w + sx] = 1;
    while (head < tail) {
        const int i = queue[head++];
        const int x = i & (w - 1), y = i >> shift;
        const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                             y + 1 < h ? i + w : -1};
        for (int n : next)
            if (n >= 0 && open[n] && !seen[n]) {
                seen[n] = 1;
                queue[tail++] = n;
            }
    }
    for (int k = 0; k < tail; ++k) seen[queue[k]] = 0;
    return tail;
}

// The worst case of a move on the 64 x 64 battle map: the largest allowance a move gets (50
// steps), s x s points a step, the costs kept from the fill before.
void BM_RangeFillBattleMap(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    stage_battle_map(size);
    const uint16_t points = static_cast<uint16_t>(size * size * 50 + 1);
    MAP_CostGridClear(0);
    MAP_RangeSeed(0, 0, 30, 30, points);
    std::vector<uint8_t> open(MAP_SIDE * MAP_SIDE), seen(MAP_SIDE * MAP_SIDE);
    std::vector<int> queue(MAP_SIDE * MAP_SIDE);
    int reached = 0;
    for (int i = 0; i < MAP_SIDE * MAP_SIDE; ++i)
        reached += open[i] = (range_grid[i] & RANGE_POINTS) != 0;
    Paired paired;
    for (auto _ : state) {
        paired.work([&] {
            MAP_CostGridClear(0);
            MAP_RangeSeed(0, 0, 30, 30, points);
            benchmark::DoNotOptimize(range_grid[31 * MAP_SIDE + 30]);
        });
        paired.reference([&] {
            benchmark::DoNotOptimize(plain_fill(open, MAP_SIDE, MAP_SIDE, 30, 30, seen, queue));
        });
    }
    paired.report(state);
    state.counters["cells"] = reached;
}
BENCHMARK(BM_RangeFillBattleMap)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// An n x n map with its terrain map loaded: open plain ground, or walls of rock one cell thick
// every eight columns, eleven rows long with gaps of five that a size 4 unit passes, which make
// the fill wind; the unit in the middle.
void stage_square_map(int n, int size, bool walled) {
    if (!emu_work_ram) alloc_console_memory();
    rule_tables_load();
    map_width = static_cast<uint16_t>(n);
    map_height = static_cast<uint16_t>(n);
    terrain_map = work_span(0x100000, static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            terrain_map[y * n + x] = (walled && x % 8 == 4 && (y + 2) % 16 >= 5) ? 26 : 0;
    UNIT_TableClear();
    UnitRecord& u = unit_table[0];
    std::memset(&u, 0, sizeof u);
    u.side = 1;
    u.leader_size = static_cast<uint8_t>(size);
    u.soldier_size = 2;
    u.troop_class = NO_TROOP;
    u.cell_x[0] = u.cell_y[0] = static_cast<uint8_t>(n / 2 - size / 2);
    UNIT_MapOccupyInit(0, 0);
}

// The range fill of a size s unit with the largest allowance (50 steps) on an n x n map, paired
// with the plain fill of the cells it reaches. Arguments: n, s, walled, first. A first fill
// comes after the kept costs are dropped (as after any change of the map, the movement type or
// the size), so it builds the footprint costs; a repeated one finds them kept.
void BM_RangeFillSquare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const bool first = state.range(3) != 0;
    stage_square_map(n, size, state.range(2) != 0);
    const uint8_t at = unit_table[0].cell_x[0];
    const uint16_t points = static_cast<uint16_t>(size * size * 50 + 1);
    MAP_CostGridClear(0);
    MAP_RangeSeed(0, 0, at, at, points);
    const int cells = n * n;
    std::vector<uint8_t> open(cells), seen(cells);
    std::vector<int> queue(cells);
    int reached = 0;
    for (int i = 0; i < cells; ++i) reached += open[i] = (range_grid[i] & RANGE_POINTS) != 0;
    Paired paired;
    for (auto _ : state) {
        paired.work([&] {
            if (first) MAP_RangeCostsForget();
            MAP_CostGridClear(0);
            MAP_RangeSeed(0, 0, at, at, points);
            benchmark::DoNotOptimize(range_grid[at * n + at + 1]);
        });
        paired.reference(
            [&] { benchmark::DoNotOptimize(plain_fill(open, n, n, at, at, seen, queue)); });
    }
    paired.report(state);
    state.counters["cells"] = reached;
}
BENCHMARK(BM_RangeFillSquare)
    ->ArgsProduct({{32, 64, 128, 256}, {1, 2, 4}, {0, 1}, {1, 0}})
    ->ArgNames({"map", "size", "walled", "first"})
    ->Unit(benchmark::kMicrosecond);

// The first fill of BM_RangeFillSquare from a seed that moves each iteration, one of eight cells
// around the middle, each paired with the plain fill of the cells its own fill reaches. A fill
// repeated from one seed takes the same branches every time, which a branch predictor learns;
// moving seeds keep the work and the reference from being timed on a learnt course.
void BM_RangeFillSquareMoving(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    stage_square_map(n, size, state.range(2) != 0);
    const int middle = unit_table[0].cell_x[0];
    const uint16_t points = static_cast<uint16_t>(size * size * 50 + 1);
    constexpr int SEEDS = 8;
    const int offsets[SEEDS][2] = {{0, 0},   {3, 1},  {-2, 5}, {5, -3},
                                   {-5, -1}, {1, -6}, {6, 4},  {-3, 3}};
    const int cells = n * n;
    std::vector<std::vector<uint8_t>> open(SEEDS, std::vector<uint8_t>(cells));
    std::vector<uint8_t> seen(cells);
    std::vector<int> queue(cells);
    int reached = 0;
    for (int k = 0; k < SEEDS; ++k) {
        MAP_CostGridClear(0);
        MAP_RangeSeed(0, 0, static_cast<uint8_t>(middle + offsets[k][0]),
                      static_cast<uint8_t>(middle + offsets[k][1]), points);
        for (int i = 0; i < cells; ++i) reached += open[k][i] = (range_grid[i] & RANGE_POINTS) != 0;
    }
    Paired paired;
    int k = 0;
    for (auto _ : state) {
        k = (k + 1) % SEEDS;
        const int x = middle + offsets[k][0], y = middle + offsets[k][1];
        paired.work([&] {
            MAP_RangeCostsForget();
            MAP_CostGridClear(0);
            MAP_RangeSeed(0, 0, static_cast<uint8_t>(x), static_cast<uint8_t>(y), points);
            benchmark::DoNotOptimize(range_grid[y * n + x + 1]);
        });
        paired.reference(
            [&] { benchmark::DoNotOptimize(plain_fill(open[k], n, n, x, y, seen, queue)); });
    }
    paired.report(state);
    state.counters["cells"] = reached / SEEDS;
}
BENCHMARK(BM_RangeFillSquareMoving)
    ->ArgsProduct({{64, 256}, {1, 2, 4}, {0, 1}})
    ->ArgNames({"map", "size", "walled"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
