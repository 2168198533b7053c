#pragma once
// Overlay pictures of the few maps whose scenery must appear in front of the units (roofs, tree
// tops, arches): loaded with the map and added to the priority draw list every frame.
#include <cstdint>

struct Picture16;

constexpr int OVERLAY_PICTURE_SLOTS = 20;

// The map number whose overlay set is loaded; -1 none.
extern int32_t overlay_map;
extern Picture16 overlay_pictures[OVERLAY_PICTURE_SLOTS];
// Smallest depth of the map objects drawn in the map object action's last pass.
extern int32_t map_object_min_depth;

// Loads the overlay set of map entry m (before the map entry itself is read), or forgets the set
// when the map has none. A missing member leaves its slot as it was.
void MAP_OverlayLoad(int32_t map);
// Adds the loaded set to the priority draw list at background_offset.
void MAP_OverlayDraw();
