#pragma once
// The game state a load starts from: the queue empty, every unit slot empty, no sprite sources,
// no event flags, scenario, part and map 0, nothing loaded, and the unit data and sprite pool
// at their usual places in the work memory (which must be allocated).
#include <cstring>

#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "map/summons.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"

namespace testsupport {

inline void reset_load_state() {
    DLOAD_Reset(0);
    for (auto& u : unit_table) {
        std::memset(&u, 0, sizeof(u));
        u.flags = UNIT_F_EMPTY;
    }
    for (auto& s : unit_sprite_sources) s = {};
    std::memset(event_flags, 0, sizeof(event_flags));
    scenario_number = 0;
    scenario_part = 0;
    map_number = 0;
    battle_in_progress = 0;
    pc_data = work_tail(0x8000);
    sprite_pool = emu_work_ram + 0x70000;
    summon_unit_count = 0;
    std::memset(loaded_banks, 0, sizeof(loaded_banks));
}

}  // namespace testsupport
