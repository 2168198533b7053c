#include "battle_scene/battle_scene.h"

void battle_scene_startup() {
    // placeholder: battle scene
}

void battle_scene_shutdown() {
    // placeholder: battle scene
}
