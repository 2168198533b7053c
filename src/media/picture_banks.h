#pragma once
// The picture banks of the PC layer, filled once at start-up from the interface archive and read
// by slot number: the interface pictures, the 16 x 16 character cells and the worm picture.
#include "media/picture16.h"

inline constexpr int UI_PICTURE_COUNT = 200;
inline constexpr int FONT16_CELL_COUNT = 256;
// Slots of ui_pictures whose contents other modules name.
inline constexpr int UI_SLOT_CURSOR = 10;          // 12 cells of 32 x 32
inline constexpr int UI_SLOT_WINDOW = 30;          // 9 cells of 16 x 16
inline constexpr int UI_SLOT_HP_DIGITS = 40;       // 10 cells of 16 x 16
inline constexpr int UI_SLOT_STATUS_ICONS = 100;   // 100..108, filled by nothing
inline constexpr int UI_SLOT_MOUSE_POINTER = 150;  // 5 cells of 46 x 46

extern Picture16 ui_pictures[UI_PICTURE_COUNT];
extern Picture16 font16_cells[FONT16_CELL_COUNT];
extern Picture16 worm_picture;
// The range overlay's border tiles: 48 tiles of 16 x 16, three animation frames of 16 kinds.
inline constexpr int AREA_TILE_COUNT = 48;
extern Picture16 area_tiles[AREA_TILE_COUNT];

// Fills ui_pictures, font16_cells, worm_picture and the range overlay's area tiles from
// "cs\\cs.qk"; a missing member leaves its slots empty.
void load_ui_pictures();
