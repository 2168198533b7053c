#pragma once
// The preparation menu and the deployment.
#include <cstdint>

void PREP_Init();
// One frame of the preparation screens: 0 running, 8 deployment chosen, 10 sortie, 11 interlude
// save loaded, 12 battle save loaded.
int32_t PREP_Main();

struct WindowBox;
// The box of the status pages: 38 x 26 cells at (1, 1), its items those of the current page.
extern WindowBox prep_status_box;
// Points the status box at the list of page 0..5 and fills it for the unit; setup 1 makes page 0
// the hero set-up sheet.
void PREP_StatusPageSet(int page, uint8_t unit, int setup);
// The hero chosen in the preparation for the deployment.
extern uint8_t selected_commander;  // placeholder: ui preparation

// Set by the class change: the menu opens the equipment screen for selected_commander next.
extern uint8_t equip_after_class_change;
