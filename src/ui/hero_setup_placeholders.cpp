#include "ui/hero_setup.h"

uint8_t hero_story_name_on;

uint8_t hero_name_entered;

void ENTRY_Init() {
    // placeholder: ui hero setup
}

int ENTRY_NameInput() {
    // placeholder: ui hero setup
    return 1;
}

int ENTRY_ConfirmMain(uint8_t* answer) {
    // placeholder: ui hero setup
    *answer = 1;
    return 1;
}
