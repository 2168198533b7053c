#pragma once
// The map's own actions: the animated map objects of the map header with their command scripts,
// the screen shake, the stepped transparency ratio and the range glow.
#include <cstdint>

struct ActionSlot;
struct MapHeaderFields;

constexpr int MAP_OBJECT_MAX = 149;
constexpr int MAP_OBJ_SCRIPT_COUNT = 64;

struct MapObjectState {
    uint8_t frame;
    uint8_t frame_timer;
    uint8_t visible;
    int8_t dir_x;  // +1, -1, or 0 once the axis has stopped
    int8_t dir_y;
    uint8_t timer_x;
    uint8_t timer_y;
    int16_t disp_x;  // in motion steps
    int16_t disp_y;
};

// A script's state (0 idle, 1 running, 2 waiting) and where it goes on, in bytes from its start.
struct MapObjScript {
    uint8_t state;
    uint16_t position;
};

extern MapObjectState map_obj_states[MAP_OBJECT_MAX];
extern MapObjScript map_obj_scripts[MAP_OBJ_SCRIPT_COUNT];

// The objects' start state from the visibility list and the replay of the scripts that already
// ran in this scenario.
void MAP_ObjectsSetUp(const MapHeaderFields& fields);

void MAP_MapObjAct(ActionSlot* slot);
void MAP_ObjScriptRun(int script, int mode);

void MAP_ShakeStart(int8_t x, int8_t y, int32_t frames);
void MAP_ShakeStop();
void MAP_ShakeAct(ActionSlot* slot);

void MAP_TransStart(uint8_t target);
void MAP_TransAct(ActionSlot* slot);

void MAP_Areahowahowa(ActionSlot* slot);

// Starts the map's plane scrolls, colour calculation and colour changes, and sets up its map
// objects.
void MAP_PlaneSetup();
