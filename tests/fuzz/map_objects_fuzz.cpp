// Map objects and their scripts: the input is a whole map entry. Every object is made visible and
// every script started, the spread's border objects name every collected template, and a few
// frames of the object action run over it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/action_table.h"
#include "core/data_prepare.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/map_effects.h"
#include "map/map_objects.h"
#include "map/map_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!emu_work_ram && alloc_console_memory() != 0) return 0;
    if (size > 0x10000) return 0;
    ACT_AllClear();
    map_entry = work_span(MAP_ENTRY_OFFSET, size);
    if (size) std::memcpy(map_entry.data(), data, size);
    map_header = size >= MAP_HEADER_SIZE ? map_entry.first(MAP_HEADER_SIZE) : std::span<uint8_t>{};
    map_width = 60;
    map_height = 40;
    std::memset(scenario_block + 68, 0xFF, 8);
    MAP_PlaneSetup();
    for (MapObjectState& s : map_obj_states) s.visible = 1;
    for (MapObjScript& s : map_obj_scripts) s.state = 1;
    spread_object_count = spread_template_count ? 64 : 0;
    for (int i = 0; i < spread_object_count; ++i)
        spread_objects[i] = {static_cast<uint8_t>(i % spread_template_count),
                             static_cast<uint8_t>(i % 3), 0, static_cast<int16_t>(i % 40 - 2),
                             static_cast<int16_t>(i / 40)};
    for (int f = 0; f < 4; ++f) {
        ACT_Exec();
        MAP_MapObjAct(&action_dummy_slot);
        depth_list_discard();
    }
    ACT_AllClear();
    spread_object_count = 0;
    map_entry = {};
    map_header = {};
    return 0;
}
