#pragma once
// The 3D battle scene.
#include "core/core.h"

// Sets up the battle scene for the game (cosine table, data directory, resident pictures, the
// scene object and its projection); at every title reset.
void battle_scene_startup();
// Frees the scene's sprite slots, battle grid and cosine table; when the main window is destroyed.
void battle_scene_shutdown();
