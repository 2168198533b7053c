#pragma once
// The 3D battle scene.

// Sets up the battle scene for the game (cosine table, data directory, resident pictures, the
// scene object and its projection); at every title reset.
void battle_scene_startup();
// Frees the scene's sprite slots, battle grid and cosine table; when the main window is destroyed.
void battle_scene_shutdown();
// Prepares the fight of battle_input_block and opens the scene.
void battle_scene_begin();
// One frame of the scene; sets the input block's finished flag when the scene has ended.
void battle_scene_frame();
