#pragma once
// The unit routines of the events: stepwise appearing and vanishing, the parameter changes with
// their limits, turning a unit, the army silence requests and the terrain check of members.
#include <cstdint>

#include "map/unit_records.h"

extern HeroRecord scratch_hero;
extern UnitRecord scratch_unit;

void EVT_UnitAppearStep();
uint16_t EVT_ClampAdd(int value, int delta, uint16_t limit);
// -1 when v is out of range for the kind (a spell or ability bit), else 0.
int EVT_ParamModify(uint16_t kind, uint16_t id, int v);
void EVT_UnitFace(uint16_t mode, uint16_t a, uint16_t id);
void EVT_ArmyStatusApply();
void EVT_SoldierTerrainCheck();
