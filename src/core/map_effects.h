#pragma once
// Scenario map effects run by the events: the marker sprite and the spreading terrain.
#include <cstdint>

// mode 1 shows the marker at cell (x, y), 2 removes it.
void EVT_MarkerSprite(uint8_t mode, uint8_t x, uint8_t y);  // placeholder: core map effects
void EVT_TerrainSpread(uint8_t step);                       // placeholder: core map effects
