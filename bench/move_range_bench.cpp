// Movement-range fills and the path walk on the largest map the cell coordinates allow.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/core.h"
#include "map/map.h"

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
                terrain_map[y * 256 + x] = (x % 16 == 8 && y % 8 != 0) ? 26 : ((y % 6 == 3) ? 3 : 0);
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
BENCHMARK(BM_RangeFill)->Args({1, 0})->Args({4, 0})->Args({1, 1})->Args({4, 1})->Unit(benchmark::kMicrosecond);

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
        benchmark::DoNotOptimize(MAP_PathWalk(120, 120, static_cast<uint8_t>(tx),
                                              static_cast<uint8_t>(ty), 0));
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

}  // namespace
