#pragma once
// The MP cost of a spell and the turn-start update of the status counters.
#include <cstdint>

// The cost after the chained-casting skill, the cost-saving items and the free-casting AI bit.
int MAG_SpellCost(uint8_t unit, uint8_t spell);
// MP left after the cost; negative when the unit cannot pay. With pay set the MP becomes
// max(left, 0).
int MAG_MpCheck(uint8_t unit, uint8_t spell, uint8_t pay);
// One turn's update of every unit in play: buffs run down, the other statuses end by chance.
void MAG_StatusTick();
