#pragma once
// Shared by the battle scene's fuzz targets: the demo scene directory in the private working
// directory, the scene started once on it, and a fight opened and drawn over the files a target
// has replaced.
#include <cstdlib>
#include <string>

#include "battle_scene/battle_field.h"
#include "battle_scene/battle_scene.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_life.h"
#include "battle_scene/scene_records.h"
#include "battle_scene_data.h"
#include "core/emu_memory.h"
#include "fuzz_support.h"
#include "media/dd_context.h"
#include "media/pixel_format.h"
#include "scene_preview.h"

namespace fuzzscene {

constexpr int FRAMES = 1;
// The part of the screen drawn: a band across the middle of the field, so a frame costs little
// while the projection, clipping and fills still run over what lies in it.
constexpr BattleViewport VIEWPORT = {200, 280, 160, 480};

// The demo scene directory written and the scene started on it, once per process.
inline void start() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzzsupport::enter_private_dir();
    for (const auto& f : demo::battle_scene_files())
        if (!fuzzsupport::write_input("BTSRC/" + f.name, f.data.data(), f.data.size()))
            std::abort();
    set_pixel_format(0xF800, 0x07E0, 0x001F);
    alloc_screen_buffer();
    rand16_seed(5);
    battle_scene_startup();
    demo::scene_demo_sprites();
    battle_viewport = VIEWPORT;
}

// A file of the scene directory replaced by the input.
inline void replace(const std::string& name, const uint8_t* data, size_t size) {
    if (!fuzzsupport::write_input("BTSRC/" + name, data, size)) std::abort();
}

// Opens the fight on terrain 0 (its field file and model pack read afresh) and draws its first
// frame.
inline void fight() {
    demo::scene_demo_input(0, 0, 20);
    battle_scene_begin();
    // The whole game area is cleared once, at the start, not at every input.
    screen_valid = 1;
    for (int f = 0; f < FRAMES; ++f) battle_scene_render();
}

}  // namespace fuzzscene
