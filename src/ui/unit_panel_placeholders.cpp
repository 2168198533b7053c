#include "map/unit_records.h"
#include "ui/unit_panel.h"

void PANEL_UnitInfoSet(UnitRecord*, int) {
    // placeholder: ui unit panel
}

void PANEL_FaceDisp(UnitRecord*) {
    // placeholder: ui unit panel
}

void PANEL_Close() {
    // placeholder: ui unit panel
}
