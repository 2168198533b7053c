#pragma once
// The fire and ice effects on the map: bolts thrown from a ring of sparks at every member of one
// unit, and a pillar from the caster that rains pieces over the area with an impact on each enemy.

// Object 0 of the single-target bolts: the spark ring that builds up and throws the bolts.
void EFF_BoltCast(int slot);
// A bolt flying to its member; on arrival it shows the impact and leaves a burst.
void EFF_BoltFly(int slot);
// A burst or area impact (fire shrinks away; ice bursts into four falling shards).
void EFF_Burst(int slot);
// Object 0 of the area kinds: the pillar, then the falling pieces and the impacts.
void EFF_RainCast(int slot);
// A falling piece; on landing it shows the impact and counts itself on object 0.
void EFF_RainDrop(int slot);
