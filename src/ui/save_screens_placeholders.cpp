#include "ui/options.h"
#include "ui/save_screens.h"

int SAVE_StartCheck() {
    // placeholder: ui save screens
    SYS_SaveDefaultSet();
    return 1;
}

int SAVE_SaveMenu(int, int* out) {
    // placeholder: ui save screens
    *out = 0;
    return 1;
}
