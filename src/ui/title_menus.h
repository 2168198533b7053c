#pragma once
// The title and option menus.
#include <cstdint>

// Title menu; out 1 start, 2 interlude record loaded, 3 battle record loaded, else backed out.
int TITLE_Menu(int* out);
