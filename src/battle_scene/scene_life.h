#pragma once
// The battle scene's life and frame: module start-up and shutdown, the per-fight begin, the frame
// with its wipe-in and wipe-out, the render order of one frame, the dither flashes and the
// scene's CD music. The service entry points are declared in battle_scene/battle_scene.h.
#include <cstdint>

struct BattleScene;

inline constexpr int32_t DITHER_PHASES = 16;
inline constexpr int32_t WIPE_STEPS = 15;

// Loads the pictures every fight uses and creates the scene object once: 0, or -1 when the scene
// object does not exist afterwards.
int32_t load_resident_pictures();
// One frame into the screen buffer: the rules, then sky, ground, field content and panels.
void battle_scene_render();
// Paints the first n dither phases of the game area black or white; the next render then starts
// from a black game area.
void screen_dither_black(int32_t n);
void screen_dither_white(int32_t n);
// Writes `value` to dither phase k of every 4 x 4 cell of the game area.
void screen_dither_phase(int32_t k, uint16_t value);
// Counts frames and formats the frame-rate line once a second; nothing shows it.
void frame_rate_line();
// How many pictures the scene has presented since the program started.
extern int32_t battle_scene_presents;
