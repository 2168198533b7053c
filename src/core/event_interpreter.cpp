#include "core/event_interpreter.h"

#include <cstring>

uint8_t event_flags[512] = {};  // placeholder: core event interpreter
uint8_t* const scenario_block = event_flags + 421;  // placeholder: core event interpreter
void EVT_Reset(uint8_t all) {  // placeholder: core event interpreter
    if (all) std::memset(event_flags, 0, sizeof(event_flags));
}
int8_t event_fired = 0;  // placeholder: core event interpreter
int8_t event_view_flag = 0;  // placeholder: core event interpreter
void EVT_TerrainSet(int, int, uint8_t) {}  // placeholder: core map effects
void EVT_PlaneCellClear(int, int, uint8_t) {}  // placeholder: core map effects
void EVT_MapObjCollect() {}  // placeholder: core map effects
void EVT_MapObjDraw() {}  // placeholder: core map effects
