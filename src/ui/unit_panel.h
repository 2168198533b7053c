#pragma once
// The unit information panel of the map.
#include <cstdint>

struct UnitRecord;

void PANEL_UnitInfoSet(UnitRecord* unit, int mode);
void PANEL_FaceDisp(UnitRecord* unit);
void PANEL_Close();
