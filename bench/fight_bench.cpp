#include <benchmark/benchmark.h>

#include "combat/battle_sides.h"
#include "combat/fight.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_records.h"

namespace {

UnitRecord full_unit(int index, uint16_t class_code, uint16_t troop) {
    UnitRecord u{};
    u.index = static_cast<uint8_t>(index);
    u.character_id = static_cast<uint16_t>(100 + index);
    u.class_code = class_code;
    u.level = 10;
    u.at = 30;
    u.df = 22;
    u.command_at = 26;
    u.command_df = 18;
    u.strike_base = 20;
    u.sure_hit = 5;
    u.max_hp = 40;
    u.hp[0] = 40;
    u.troop_class = troop;
    u.soldier_count = 8;
    for (int k = 1; k <= 8; ++k) {
        u.alive_mask |= member_bit_table[k];
        u.hp[k] = 10;
    }
    u.facing[0] = 2;
    u.equipment[0] = 4;
    u.equipment[1] = 75;
    return u;
}

}  // namespace

// One fight of two full units (a commander and eight soldiers of 10 HP each a side), from set-up
// to the write-back into the unit records.
static void BM_FightTwoFullUnits(benchmark::State& state) {
    rule_tables_load();
    AT_AllocTables();
    rand16_seed(1);
    // Troop row 1 with figures of 1 HP: ten figures a soldier, 81 figures a side.
    troop_class_table[1].figure_hp = static_cast<uint8_t>(state.range(0));
    troop_class_table[1].combat_kind = 7;
    const UnitRecord a = full_unit(0, 1, 1);
    const UnitRecord d = full_unit(1, 1, 1);
    battle_pair[0] = 0;
    battle_pair[2] = 1;
    for (auto _ : state) {
        unit_table[0] = a;
        unit_table[1] = d;
        AT_Resolve();
        benchmark::DoNotOptimize(unit_table[1].hp[0]);
        benchmark::ClobberMemory();
    }
    AT_FreeTables();
}
BENCHMARK(BM_FightTwoFullUnits)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);
