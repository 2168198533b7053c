#include "map/unit_sprites.h"

UnitSpriteSource unit_sprite_sources[52];  // placeholder: unit sprites

void UNIT_SpModeSet(uint8_t unit, uint8_t mode, uint8_t facing) {  // placeholder: unit sprites
    (void)unit;
    (void)mode;
    (void)facing;
}

void UNIT_SpColRefresh() {}  // placeholder: unit sprites
