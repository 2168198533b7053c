#include "ui/prep_class_change.h"

void CCHG_Init() {
    // placeholder: ui preparation class change
}

int CCHG_Main() {
    // placeholder: ui preparation class change
    return 1;
}
