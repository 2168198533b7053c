#pragma once
// The status effects on the map: a mark circling over every living member of the target unit
// (sleep, confusion) or four sparks circling in on it from afar (zone, mute).

void EFF_StatusCast(int slot);  // object 0 of sleep, confusion, zone and mute
void EFF_Orbiter(int slot);     // a mark on an ellipse over the member's head
void EFF_OrbiterTrailA(int slot);
void EFF_OrbiterTrailB(int slot);
void EFF_OrbiterTrailC(int slot);
void EFF_Converge(int slot);  // a spark circling in on the member, then its closing animation
void EFF_ConvergeCompanion(int slot);
