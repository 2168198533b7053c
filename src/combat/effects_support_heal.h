#pragma once
// The support and heal effects on the map: marks circling in on every living member of an allied
// unit (protection, attack, quick, resist), a ring of sparkles closing on the area before a heal
// burst rises on each ally in it, and small rings closing on every member of one allied unit.

void EFF_SupportCast(int slot);  // object 0 of the support spells
void EFF_SupportMark(int slot);
void EFF_SupportCompanion(int slot);
void EFF_HealCast(int slot);  // object 0 of the area and force heals
void EFF_HealRing(int slot);
void EFF_HealRingCompanion(int slot);
void EFF_HealBurst(int slot);
