#pragma once
// The ranged shot on the map: a volley of 16 shots, one every four ticks, each from a living
// member of the shooting unit to a living member of the target unit, bursting there.
#include <cstdint>

void EFF_ShotCast(int slot);  // object 0: fires the volley
void EFF_Shot(int slot);      // one shot in flight, then its hit
// 1 when the member counts for the volley: the unit in play, and the leader or a living soldier.
int EFF_ShotMemberAlive(int unit, int member);
// Steps the member index in velocity x (field 0) or velocity y (field 1) on, from 8 back to 0.
void EFF_ShotMemberNext(int slot, int field);

constexpr int EFF_VOLLEY_SHOTS = 16;
