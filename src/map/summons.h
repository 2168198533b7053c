#pragma once
// Summoned creatures: making one from the cast summon spell, listing and clearing them, and
// packing the sprite-source pool when a unit's sources leave it.
#include <cstdint>

extern uint8_t summon_units[52];
// Count of summon_units; level-up also uses it for the unit whose sprites must be reloaded
// (255 none).
extern uint8_t summon_unit_count;

// The new unit's index, or 52 when no record is free (or cast_spell is no summon).
uint8_t UNIT_SummonMake(uint8_t summoner);
uint8_t UNIT_SummonList();
void UNIT_SummonClear();
// Packs the pool, leaving out the unit's leader source and, with drop_soldiers, its soldier
// source; the number of sources moved.
int UNIT_SpMemPack(uint8_t unit, int drop_soldiers);
