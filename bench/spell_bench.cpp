// Spell target marking and one spell's execution on a 64 x 64 stage of twenty units with eight
// soldiers each.
#include <benchmark/benchmark.h>

#include <cstring>

#include "combat/spell_exec.h"
#include "combat/spell_targets.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"

namespace {

void stage() {
    if (!emu_work_ram) alloc_console_memory();
    rule_tables_load();
    map_width = 64;
    map_height = 64;
    terrain_map = work_span(0x100000, 64 * 64);
    std::memset(terrain_map.data(), 0, terrain_map.size());
    UNIT_TableClear();
    for (int i = 0; i < 20; ++i) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof u);
        u.index = static_cast<uint8_t>(i);
        u.side = i == 0 ? 1 : (i % 2 ? 2 : 1);
        u.class_code = 1;
        u.leader_size = 2;
        u.soldier_size = 1;
        u.max_hp = 60;
        u.hp[0] = 60;
        u.mp_base = 30;
        u.troop_class = 1;
        u.soldier_count = 8;
        u.cell_x[0] = static_cast<uint8_t>(10 + (i % 5) * 9);
        u.cell_y[0] = static_cast<uint8_t>(10 + (i / 5) * 9);
        for (int k = 1; k <= 8; ++k) {
            u.alive_mask |= member_bit_table[k];
            u.hp[k] = 10;
            u.cell_x[k] = static_cast<uint8_t>(u.cell_x[0] + 2 + (k - 1) % 4);
            u.cell_y[k] = static_cast<uint8_t>(u.cell_y[0] + (k - 1) / 4);
        }
        for (uint8_t& r : u.leader_resist) r = 40;
        for (uint8_t& r : u.soldier_resist) r = 40;
        u.defeater = -1;
    }
    UNIT_MapOccupyInit(2, 0);
}

// The casting range and then the area of a blizzard (radius 6) with its target collection.
void BM_SpellTargetMarking(benchmark::State& state) {
    stage();
    for (auto _ : state) {
        MAP_CostGridClear(0);
        MAG_RangeMark(0, 3);
        MAG_AreaMark(0, 3, 28, 28);
        benchmark::DoNotOptimize(unit_table[5].soldier_hit);
    }
}
BENCHMARK(BM_SpellTargetMarking)->Unit(benchmark::kMicrosecond);

// One blizzard cast on the marked area: the trial (mode 0) and the real cast with its result list
// (mode 1, on a fresh copy of the units each time).
void BM_SpellExecution(benchmark::State& state) {
    stage();
    MAP_CostGridClear(0);
    MAG_AreaMark(0, 3, 28, 28);
    static UnitRecord saved[UNIT_MAX];
    std::memcpy(saved, unit_table, sizeof saved);
    const uint8_t mode = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        if (mode != 0) {
            state.PauseTiming();
            std::memcpy(unit_table, saved, sizeof saved);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(MAG_Exec(0, 3, mode));
    }
}
BENCHMARK(BM_SpellExecution)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
