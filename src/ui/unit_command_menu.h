#pragma once
// The unit command menu of a player commander.
#include <cstdint>

struct UnitRecord;

// Unit command menu of a player commander; 1 when closed. out: 1 move, 4 item use at resolution,
// 9 spell to aim now (its id in the unit's intent_code); other values: any order is in the unit.
int CMD_UnitMenu(UnitRecord* unit, int* out);
// Puts the command menu and its pages at their first step.
void CMD_Init();
