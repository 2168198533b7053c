#include "ui/save_screens.h"

uint8_t save_storage_state = 2;  // placeholder: ui save screens
uint8_t interlude_loaded = 0;    // placeholder: ui save screens
