#pragma once
// The LOAD and SAVE screens.
#include <cstdint>

// Start-up save check, polled in top state 3; on finishing save storage is ready and the default
// button assignment is set.
int SAVE_StartCheck();
// Kind 0 is the SAVE screen between scenarios (interlude record, no cancel).
int SAVE_SaveMenu(int kind, int* out);
