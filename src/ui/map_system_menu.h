#pragma once
// The map system menu.
#include <cstdint>

// Map system menu; out 7 start of operations, 2 interlude save loaded, 9 battle save loaded,
// anything else cancelled.
int SYS_MapMenu(int* out);
// Puts the map system menu at its first step.
void SYS_MapMenuInit();
