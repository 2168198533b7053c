#pragma once
#include <cstdint>

extern uint8_t event_flags[512];  // placeholder: core event interpreter
extern uint8_t* const scenario_block;  // placeholder: core event interpreter
void EVT_Reset(uint8_t all);  // placeholder: core event interpreter
// Set while an event has fired and its script runs; event_view_flag selects the view margins.
extern int8_t event_fired;  // placeholder: core event interpreter
extern int8_t event_view_flag;  // placeholder: core event interpreter
// The scenario map effects: terrain and plane cells changed by map-object scripts, and the
// event module's own map objects.
void EVT_TerrainSet(int x, int y, uint8_t value);  // placeholder: core map effects
void EVT_PlaneCellClear(int x, int y, uint8_t value);  // placeholder: core map effects
void EVT_MapObjCollect();  // placeholder: core map effects
void EVT_MapObjDraw();  // placeholder: core map effects
