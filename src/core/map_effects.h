#pragma once
// Scenario map effects run by the events and the scenario flow: the spreading terrain that floods
// the map from its left edge turn by turn (with the map objects along its border), the marker
// sprite that moves down the map, and the two cell writers that the map-object scripts share.
#include <cstdint>

constexpr uint8_t SPREAD_TERRAIN = 27;
constexpr int SPREAD_TEMPLATES_MAX = 5;
constexpr int SPREAD_OBJECTS_MAX = 512;
// The marker state in the scenario block: 0 not shown yet, 1 shown, 2 removed for good.
constexpr int MARKER_STATE_BYTE = 63;

// A border object of the spread: which template it draws, its animation and its cell.
struct SpreadObject {
    uint8_t template_number;
    uint8_t frame;
    uint8_t frame_timer;
    int16_t x;  // in cells; may lie left of or above the map, where nothing of it is drawn
    int16_t y;
};

// A map object of kind 2 from the map header, drawn at every spread object that names it.
struct SpreadTemplate {
    uint32_t record;  // offset of the object record in the map entry
    uint16_t parts;
    uint8_t plane;
};

extern SpreadTemplate spread_templates[SPREAD_TEMPLATES_MAX];
extern uint8_t spread_template_count;
extern SpreadObject spread_objects[SPREAD_OBJECTS_MAX];
extern uint16_t spread_object_count;

// mode 1 shows or moves the marker at cell (x, y), 2 removes it for good, 0 only shows it when it
// is not showing.
void EVT_MarkerSprite(uint8_t mode, uint8_t x, uint8_t y);
// Recomputes the spread for turn_number; step 0 (the turn start) does nothing on the second turn.
void EVT_TerrainSpread(uint8_t step);
// One terrain byte, inside the map less its three-cell border.
void EVT_TerrainSet(int x, int y, uint8_t value);
// Clears one cell of plane 0 or 1, inside the map less its border.
void EVT_PlaneCellClear(int x, int y, uint8_t plane);
// Empties the spread objects and collects the templates from the map header.
void EVT_MapObjCollect();
// Draws and animates the spread objects; once a frame.
void EVT_MapObjDraw();
