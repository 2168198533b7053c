#pragma once
// The title menu over the title picture, and the OPTION screen of the map system menu.
#include <cstdint>

#include "ui/window_boxes.h"

// Steps of title_menu_step.
enum : uint8_t {
    TITLE_BUILD = 0,
    TITLE_OPENING = 1,
    TITLE_CHOOSING = 2,
    TITLE_CLOSING = 3,
    TITLE_LOAD = 4,
};
extern uint8_t title_menu_step;
extern uint8_t title_menu_result;
extern int8_t title_menu_cursor;
// 1 while the menu has no LOAD entry.
extern uint8_t title_menu_short;
// 0 LOAD, 1 OPTION, 2 back to the menu.
extern uint8_t title_menu_sub;

// The window of the menu as last built.
extern WindowBox title_menu_box;

constexpr int OPTION_ROWS = 6;
extern WindowBox option_menu_box;
extern uint8_t option_choice[OPTION_ROWS];
extern uint8_t option_menu_step;
extern int8_t option_menu_row;

// Title menu, one frame; 1 when finished with out 0 cancelled, 1 start, 2 interlude record
// loaded, 3 battle record loaded. EXIT asks the program to close instead of finishing.
int TITLE_Menu(int* out);
void TITLE_Init();
// The OPTION screen's choices from the six settings; its first step and row.
void OPT_ValueLoad();
// OPTION screen, one frame; 1 when finished, the settings stored.
int OPT_Menu();
