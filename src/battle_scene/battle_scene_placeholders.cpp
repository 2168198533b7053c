#include "battle_scene/battle_scene.h"

#include "combat/battle_scene_input.h"

void battle_scene_startup() {
    // placeholder: battle scene
}

void battle_scene_shutdown() {
    // placeholder: battle scene
}

void battle_scene_begin() {
    // placeholder: battle scene
}

void battle_scene_frame() {
    // placeholder: battle scene
    battle_input_block.finished = 1;
}
