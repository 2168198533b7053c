#pragma once
// The LOAD and SAVE screens.
#include <cstdint>

// Start-up save check, polled in top state 3; on finishing save storage is ready and the default
// button assignment is set.
int SAVE_StartCheck();
// 1 once the start-up save check has finished.
extern uint8_t save_check_done;
// 2 once save storage is ready (the start-up check sets it; nothing else on this platform).
extern uint8_t save_storage_state;  // placeholder: ui save screens
// Slot 0..3: 0 when its file exists, else -1; slot 4 asks whether any of the four exists.
int SAVE_FileExists(int slot);
// The LOAD screen; 1 when finished, out 1 interlude record loaded, 2 mid-battle record, else 0.
int SAVE_LoadMenu(int* out);
// Kind 0 is the SAVE screen between scenarios (interlude record, no cancel).
int SAVE_SaveMenu(int kind, int* out);
