// The event interpreter over any scenario entry: the input is the whole entry (header, event
// table, trigger lists, events, subroutines, condition texts, faces, messages), checked and
// prepared by the data loader as a loaded entry is. Every trigger runs for a bounded number of
// frames over a small stage of units, each frame's actions running after it so waits clear.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/action_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_actions_messages.h"
#include "core/event_interpreter.h"
#include "map/action_selection.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "ui/conversation.h"

namespace {

constexpr size_t ENTRY_MAX = 0x20000;
constexpr uint32_t POINTS_OFFSET = 0x30000;
constexpr int FRAMES_PER_TRIGGER = 120;

uint16_t talk_main(TalkRecord*, uint8_t) { return 1; }
int talk_select(TalkRecord* r, uint8_t* answer) {
    *answer = static_cast<uint8_t>(r->speaker % 6);  // sometimes past the branch table
    return 1;
}
int banner(const char*) { return 1; }
int scenario_banner(uint8_t) { return 1; }
int name_input() { return 1; }
int confirm(uint8_t* answer) {
    *answer = 2;
    return 1;
}

void stage() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        std::memset(&u, 0, sizeof(u));
        u.index = static_cast<uint8_t>(i);
        u.flags = i < 6 ? 0u : uint32_t{UNIT_F_EMPTY};
        u.character_id = static_cast<uint16_t>(i < 3 ? i : 30 + i);
        u.side = static_cast<uint8_t>(i % 2 ? 2 : 1);
        u.level = 99;
        u.cell_x[0] = static_cast<uint8_t>(4 + 2 * i);
        u.cell_y[0] = 5;
        u.leader_size = u.soldier_size = 1;
        u.hp[0] = 20;
        u.max_hp = 30;
        u.soldier_count = 2;
        u.alive_mask = 0b11;
        u.hp[1] = u.hp[2] = 10;
        u.troop_class = NO_TROOP;
    }
    battle_units[0] = 0;
    battle_units[1] = 1;
    battle_pair[0] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        if (alloc_console_memory() != 0) std::abort();
        event_window_ops = {talk_main, talk_select, banner, scenario_banner, name_input, confirm};
        ready = true;
    }
    if (size > ENTRY_MAX) return 0;
    // The loader's read: the entry at its place in work memory, nothing of an earlier one behind.
    static size_t previous = 0;
    uint8_t* base = emu_work_ram + SCENARIO_ENTRY_OFFSET;
    std::fill_n(base, std::max(previous, size), uint8_t{0});
    previous = size;
    if (size) std::memcpy(base, data, size);
    if (!DLOAD_DataCheck(LOAD_SCENARIO, {base, size})) return 0;
    LoadRequest request{};
    request.kind = LOAD_SCENARIO;
    DLOAD_Prepare(&request, true, static_cast<uint32_t>(size));
    point_table = {emu_work_ram + POINTS_OFFSET, POINT_TABLE_SIZE};
    for (int p = 0; p < 512; ++p) point_table[p] = static_cast<uint8_t>(p % 32);
    map_width = 40;
    map_height = 28;
    map_header = {};
    stage();
    UNIT_MapOccupyInit(0, 0);
    ACT_AllClear();
    EVT_Reset(1);
    for (int t = 0; t < 12; ++t) {
        for (int frame = 0; frame < FRAMES_PER_TRIGGER && EVT_Run(t) == 0; ++frame) ACT_Exec();
        EVT_Reset(0);
    }
    ACT_AllClear();
    event_table = {};
    message_table = {};
    cond_text_ids = {};
    scenario_face_table = {};
    scenario_face_count = 0;
    point_table = {};
    return 0;
}
