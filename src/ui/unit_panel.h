#pragma once
// The unit information panel of the map: the figures of the unit under the cursor in a window
// at the bottom of the screen (or at the top), with the commander's face above.
#include <cstdint>

#include "ui/window_boxes.h"

struct UnitRecord;

constexpr int PANEL_ITEM_COUNT = 40;
extern WindowItem panel_items[PANEL_ITEM_COUNT];
extern WindowBox panel_box;
// The unit index last shown (0xffff none) and the frames until its face is shown.
extern uint16_t panel_shown_unit;
extern uint8_t panel_face_delay;

// Fills and draws the panel for the unit at once; a placement above 9 puts it at row 1.
void PANEL_UnitInfoSet(UnitRecord* unit, int mode);
// Once a frame while the panel is up: the unit's face in slot 0, silent, once the delay is over.
void PANEL_FaceDisp(UnitRecord* unit);
// Clears the window layer and forgets the unit shown.
void PANEL_Close();

// Positions in panel_items.
enum PanelItemIndex : int {
    PANEL_NAME,
    PANEL_CLASS,
    PANEL_LEVEL = 3,
    PANEL_HP = 5,
    PANEL_MAX_HP = 7,
    PANEL_MP = 9,
    PANEL_MAX_MP = 11,
    PANEL_AT = 13,
    PANEL_STRIKES = 14,
    PANEL_DF = 17,
    PANEL_MV = 19,
    PANEL_STATUS,
    PANEL_TROOP,
    PANEL_FORMATION,
    PANEL_TROOP_HP_LABEL,
    PANEL_TROOP_HP,
    PANEL_TROOP_SLASH,
    PANEL_TROOP_MAX_HP,
    PANEL_TROOP_AT_LABEL,
    PANEL_TROOP_AT,
    PANEL_TROOP_DF_LABEL,
    PANEL_TROOP_DF,
    PANEL_ITEM_END,
};
static_assert(PANEL_ITEM_END < PANEL_ITEM_COUNT);
