#include <benchmark/benchmark.h>
#include "core/action_table.h"

namespace {
void counter_act(ActionSlot* s) { ++*reinterpret_cast<uint32_t*>(s->work); }
}  // namespace

// One frame's pass over a full table of 40 live actions.
static void BM_ActionTableFullPass(benchmark::State& state) {
    ACT_AllClear();
    for (int i = 0; i < ACTION_SLOT_COUNT; ++i) ACT_Entry(counter_act);
    for (auto _ : state) {
        ACT_Exec();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ACTION_SLOT_COUNT);
    ACT_AllClear();
}
BENCHMARK(BM_ActionTableFullPass);
