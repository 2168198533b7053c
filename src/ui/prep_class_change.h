#pragma once
// The class change of the preparation.
#include <cstdint>

void CCHG_Init();
// One frame of the class change; 1 when the player leaves.
int CCHG_Main();
