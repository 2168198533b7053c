#pragma once
// The gate on the map: a spinning disc of light with a counter-rotating ring and nine rising
// beams, for the decline spell, teleport and the summons (in two halves around the hand-over) and
// the relocation of a unit.

// Object 0 in both halves; in the arrival half its velocity x holds the kind shifted left by 16.
void EFF_GateCast(int slot);
void EFF_Gate(int slot);
void EFF_GateRing(int slot);
void EFF_GateBeam(int slot);
