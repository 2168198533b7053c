// The computer's side of a turn over unit records, their move plans and a map from the input:
// byte 0 and 1 the map's width and height (0 gives 256), then its terrain bytes, the unit table
// and the move plans as far as the input reaches. The planning, the 50 ticks of the move phase,
// the recovery and the action choice each must end within their bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/action_table.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/turn_steps.h"
#include "fuzz_support.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "ui/options.h"

namespace {

// Takes up to n bytes of the input into dst, the rest left zero.
void take(uint8_t* dst, std::size_t n, const uint8_t*& data, std::size_t& size) {
    std::memset(dst, 0, n);
    const std::size_t k = std::min(n, size);
    if (k) std::memcpy(dst, data, k);
    data += k;
    size -= k;
}

void bound(bool held) {
    if (!held) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!emu_work_ram && alloc_console_memory() != 0) return 0;
    static const bool tables = rule_tables_load();
    if (!tables || size < 2) return 0;
    const int w = data[0] ? data[0] : 256;
    const int h = data[1] ? data[1] : 256;
    data += 2;
    size -= 2;
    ACT_AllClear();
    EVT_Reset(1);  // no event interrupts the move phase
    option_turn_time = 0;
    map_width = static_cast<uint16_t>(w);
    map_height = static_cast<uint16_t>(h);
    terrain_map = work_span(0x100000, static_cast<std::size_t>(w) * h);
    take(terrain_map.data(), terrain_map.size(), data, size);
    take(reinterpret_cast<uint8_t*>(unit_table), sizeof unit_table, data, size);
    take(unit_move_plans, sizeof unit_move_plans, data, size);
    MAP_RangeCostsForget();
    MAP_CostGridClear(0);
    UNIT_MapOccupyInit(2, 0);

    // Each call plans a unit or extends its search, ten calls a unit at most, and one ends it.
    THINK_NpcEnemySet();
    int calls = 0;
    for (; ai_planning != 0 && calls <= UNIT_MAX * 10 + 1; ++calls) ACT_Exec();
    bound(ai_planning == 0);
    // 50 ticks, each at most one call of waiting before it and one after the last.
    move_phase_tick = 0;
    move_phase_wait = 0;
    for (calls = 0; move_phase_tick != MOVE_PHASE_DONE && calls < 2 * MOVE_PHASE_TICKS + 2; ++calls)
        THINK_AllUnitMoveExec();
    bound(move_phase_tick == MOVE_PHASE_DONE);
    // The leaders at once, then one unit's soldiers a call.
    move_phase_tick = 0;
    for (calls = 0; THINK_TurnStartRecover() == 0; ++calls) bound(calls <= UNIT_MAX + 1);
    // Each decision is resolved by the steps after it, which mark the acting unit.
    for (calls = 0;; ++calls) {
        bound(calls <= UNIT_MAX + 1);
        THINK_NpcActSelect();
        if (ai_decision == 0) break;
        bound(battle_pair[0] < UNIT_MAX);
        unit_table[battle_pair[0]].flags |= UNIT_F_ACTED;
    }
    move_phase_tick = 0;
    ACT_AllClear();
    terrain_map = {};
    return 0;
}
