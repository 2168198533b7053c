#include "map/unit_records.h"
#include "ui/command_pages.h"

int CMD_ItemUsePrompt(UnitRecord*, uint16_t* out) {
    // placeholder: ui command pages
    *out = 0xFFFF;
    return 1;
}

int CMD_ItemDiscardPrompt(UnitRecord*, uint8_t) {
    // placeholder: ui command pages
    return 1;
}

int CMD_MagicCancelConfirm(int* out) {
    // placeholder: ui command pages
    *out = 1;
    return 1;
}
