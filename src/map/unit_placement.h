#pragma once
// Units on the occupancy map: rebuilding it, putting members on and taking them off, and the
// free-spot search that keeps soldiers in formation around their leader.
#include <cstdint>

// Rebuilds the map; mode 0 only clears it, filter 1 leaves out sides 4 and 8.
void UNIT_MapOccupyInit(int mode, int filter);
// which 0 the leader, 1 the leader and its living soldiers, 2 the living soldiers only.
void UNIT_MapOccupySet(uint8_t unit, int which, int mode);
// mode 0 remove, 1 nearest free spot from the leader's cell, 2 the current cell as it is,
// 3 the current cell when its footprint is free, else as mode 1.
void UNIT_MemberMapSet(uint8_t unit, uint8_t member, int mode);
// In/out cell: the chosen top-left cell (unchanged when no free cell can be reached).
void UNIT_FreeSpotFind(uint8_t unit, uint8_t member, int* x, int* y);
