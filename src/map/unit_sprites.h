#pragma once
// Unit sprites on the map: each unit's sprite sources and sprite modes.
#include <cstdint>

// Per unit: the leader's and the soldiers' sprite-source records in the work memory (null none)
// with their colour banks. (This layout is final: the data loader and the pool packing use it.)
struct UnitSpriteSource {
    uint8_t* leader;
    uint8_t leader_bank;
    uint8_t* soldier;
    uint8_t soldier_bank;
};

extern UnitSpriteSource unit_sprite_sources[52];

void UNIT_SpModeSet(uint8_t unit, uint8_t mode, uint8_t facing);
void UNIT_SpColRefresh();  // placeholder: unit sprites
