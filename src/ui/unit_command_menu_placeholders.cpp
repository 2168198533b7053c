#include "map/unit_records.h"
#include "ui/unit_command_menu.h"

int CMD_UnitMenu(UnitRecord*, int* out) {
    // placeholder: ui unit command menu
    // The commander is given a move order.
    *out = 1;
    return 1;
}

void CMD_Init() {
    // placeholder: ui unit command menu
}
