#include "ui/options.h"
#include "ui/save_screens.h"

uint8_t save_check_done = 0;  // placeholder: ui save screens
uint8_t save_storage_state = 2;

int SAVE_StartCheck() {
    // placeholder: ui save screens
    SYS_SaveDefaultSet();
    save_check_done = 1;
    return 1;
}

int SAVE_SaveMenu(int, int* out) {
    // placeholder: ui save screens
    *out = 0;
    return 1;
}

int SAVE_FileExists(int) {
    // placeholder: ui save screens
    return -1;
}

int SAVE_LoadMenu(int* out) {
    // placeholder: ui save screens
    *out = 0;
    return 1;
}
