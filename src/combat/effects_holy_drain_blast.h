#pragma once
// The holy, drain and blast effects on the map: turn undead's rays, the holy blaze, the HP and MP
// drains, the blast beams and the cannon's shot down its band, each worked through the enemies of
// the area one at a time.

void EFF_TurnUndeadCast(int slot);    // object 0 of turn undead
void EFF_SoundWhileParent(int slot);  // a sound loop that lasts as long as its parent
void EFF_HolyRay(int slot);
void EFF_HolyCast(int slot);  // object 0 of the holy blaze
void EFF_HolyPillar(int slot);
void EFF_HolyBlaze(int slot);
void EFF_DrainCast(int slot);  // object 0 of the HP and MP drains
void EFF_DrainOrb(int slot);
void EFF_BlastCast(int slot);  // object 0 of the blast and the cannon
void EFF_BlastBeam(int slot);
void EFF_CannonShot(int slot);
void EFF_Cannon(int slot);
void EFF_CannonTrail(int slot);
void EFF_ScriptEnd(int slot);  // ends its object when the script has ended
