#pragma once
// The lightning, wind and earth effects on the map: beams hanging from the top of the view down to
// the targets (thunder, thunderstorm, tornado, earthquake), the wind cutter's blade with its cut
// marks, and the falling meteor and the self-destruct explosion.
#include <cstdint>

#include "combat/magic_effects.h"

// Object 0 of thunder, thunderstorm, tornado and earthquake.
void EFF_StrikeCast(int slot);
// A beam from the top of the view: grows down, widens, holds and narrows away.
void EFF_Beam(int slot);
// A beam whose foot walks from point to point of the area (thunderstorm, tornado).
void EFF_BeamWander(int slot);
// Sparks at a beam's foot, tornado debris or the earthquake's ground crack, by kind.
void EFF_BeamFollower(int slot);
// Object 0 of the wind cutter, the meteor and the self-destruct.
void EFF_CutterCast(int slot);
// The meteor falling and exploding, or the self-destruct explosion.
void EFF_Meteor(int slot);
// Plays its script once; a cut mark (phase 0) then lowers the count of live cut marks.
void EFF_ScriptOnce(int slot);
// The wind cutter's blade, steering from member to member of the target unit.
void EFF_CutterBlade(int slot);

// The scroll target to return to after the earthquake's or the wind cutter's shake.
extern EffectPoint quake_saved_scroll;
