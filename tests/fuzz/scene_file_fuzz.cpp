// The battle scene's text and field files: the sprite list and the 16 x 18 field grid. Parsed from
// memory, then written as the scene directory's sprite list and terrain 0's field file, read by the
// scene's own loaders and used by a fight that is opened and drawn.
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle_scene/battle_field.h"
#include "fuzz_scene.h"

// The scene starts before the first input, so its start-up does not count against an input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscene::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscene::start();
    const std::span<const uint8_t> bytes(data, size);
    const auto entries = sprite_list_parse(bytes);
    for (const auto& e : entries)
        if (e.name.size() > 78) __builtin_trap();
    fuzzscene::replace("sprite.dat", data, size);
    fuzzscene::replace("MAP00.dat", data, size);
    load_sprite_list();
    fuzzscene::fight();
    battle_grid_get(15, 17);
    return 0;
}
