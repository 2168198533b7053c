// The battle scene's text and field files: the sprite list and the 16 x 18 field grid.
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle_scene/battle_field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto entries = sprite_list_parse(bytes);
    for (const auto& e : entries)
        if (e.name.size() > 78) __builtin_trap();
    battle_grid_parse(bytes);
    battle_grid_get(15, 17);
    battle_grid_free();
    return 0;
}
