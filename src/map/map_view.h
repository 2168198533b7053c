#pragma once
// The map's geometry: its size, the view's origin in cells, the cursor's cell inside the view,
// the six scroll planes the map header describes, the set-up of a stage's map and the two plane
// actions (auto-scroll and line scroll).
#include <cstdint>
#include <span>

#include "core/core.h"

struct ActionSlot;

constexpr int VIEW_COLUMNS = 40;
constexpr int VIEW_ROWS = 28;
constexpr int PLANE_COUNT = 6;
constexpr int LINE_SCROLL_LINES = 224;

// The map column and row in the view's top-left cell, and the cursor's cell inside the view.
extern uint16_t view_x;
extern uint16_t view_y;
extern uint16_t cursor_x;
extern uint16_t cursor_y;

// The console's background-plane scroll registers; nothing is drawn from them on the PC.
extern PlanePosition plane_scroll_regs[4];
extern PlanePosition plane_scroll_regs_next[4];
// The console's shake offsets, x and y in console pixels.
extern int32_t shake_offset[2];
extern int32_t shake_offset_next[2];

// Per scan line the horizontal offsets of planes 0 and 1 (console only; nothing reads them).
extern int32_t line_scroll_table[2][LINE_SCROLL_LINES];

// One plane's entry of the map header.
struct MapPlaneWords {
    uint16_t link;  // 1: moves with plane 0's step (planes 1 and 2 also auto-scroll)
    uint16_t x;     // 8.8 scroll factor, or the x velocity of an auto-scrolling plane
    uint16_t y;
};

// The header fields the map actions read, decoded from the map entry's first bytes.
struct MapHeaderFields {
    uint32_t sprite_layers;    // nonzero: the map carries sprite layers
    uint32_t further_plane;    // offset of a further plane's cell data
    uint32_t script_list;      // offset of the object-script list
    uint32_t visibility_list;  // offset of the initial object visibility list
    uint32_t object_list;      // offset of the map-object list
    uint8_t priorities[8];     // bytes 0x1c..0x23
    MapPlaneWords planes[PLANE_COUNT];
    int8_t color_selector;  // 0x48
    int8_t color_plane;
    int8_t color_ctrl;
    int8_t color_ratio;
    uint16_t line_mode[2];
    uint16_t line_first[2];
    uint16_t line_last[2];
    uint8_t color_changes;  // 0x58
    uint8_t color_extra;    // byte 0x1b + selector when the selector is 4 or more
};

// The fields of a header view; all zero when the view is shorter than a header.
MapHeaderFields map_header_fields(std::span<const uint8_t> header);
// Plane p's 8.8 factor on an axis (0 x, 1 y) from the loaded map header; 0 outside 0..5.
uint16_t map_plane_factor(int p, int axis);
// The 16.16 position of plane p for a view origin in cells on an axis.
int32_t map_plane_position(int p, int axis, int cells);
// True when the map's header asks for map objects (a sprite layer priority and the layer word).
bool map_has_objects();

void MAP_AutoScrollStart();
void MAP_AutoScrollAct(ActionSlot* slot);
void MAP_LineScrollStart();
void MAP_LineScrollAct(ActionSlot* slot);
void MAP_ColChgStart();
void MAP_ColChgAct(ActionSlot* slot);
