#include "core/map_effects.h"

void EVT_MarkerSprite(uint8_t, uint8_t, uint8_t) {}  // placeholder: core map effects
void EVT_TerrainSpread(uint8_t) {}                   // placeholder: core map effects
