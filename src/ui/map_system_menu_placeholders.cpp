#include "ui/map_system_menu.h"

int SYS_MapMenu(int* out) {
    // placeholder: ui map system menu
    // The operations start.
    *out = 7;
    return 1;
}

void SYS_MapMenuInit() {
    // placeholder: ui map system menu
}
