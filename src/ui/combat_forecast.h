#pragma once
// The combat forecast: the attacker's and the defender's status windows side by side with the
// terrain each stands on, shown before an attack. A player's unit steps through the attack
// candidates (and a last entry for not attacking) and confirms one; then the two commanders'
// faces slide in and out.
#include <cstdint>

#include "ui/window_boxes.h"

// Starts a forecast for the planned pair of battle_pair: the candidate whose defender is the
// planned defender, else the no-attack entry.
void FORECAST_PairFind();
// One step a frame: 0 while running, 1 on the frame it finishes. Every call writes the
// has-target flag to out: 1 battle_pair holds the chosen fight, 0 the unit does not attack.
int FORECAST_Main(int* out);
// Fills the status window of side 0 (left) or 1 (right) from the unit; side 2 turns the right
// window into the no-attack window.
void FORECAST_SideSet(uint8_t unit, int side);
// Fills the terrain window of side 0 or 1 from the current candidate; side 2 empties the right
// one. The unit is not read.
void FORECAST_TerrainSet(uint8_t unit, int side);

// Steps of FORECAST_Main.
enum : uint8_t {
    FORECAST_START,
    FORECAST_OPEN_LEFT,
    FORECAST_OPEN_RIGHT,
    FORECAST_OPEN_TERRAIN,
    FORECAST_PROMPT,
    FORECAST_CHOOSE,
    FORECAST_HOLD,
    FORECAST_STEP_MARKER,
    FORECAST_STEP,
    FORECAST_REDRAW_RIGHT,
    FORECAST_FACE_START,
    FORECAST_FACES,
    FORECAST_FACES_OUT,
    FORECAST_CLOSE,
};

struct ForecastState {
    uint8_t step;
    uint8_t phase;          // the part of a step done so far
    uint16_t shown[2];      // the unit of each status window
    int16_t position;       // in attack_candidates; attack_candidate_count is the no-attack entry
    int8_t direction;       // -1, 0, +1
    uint8_t marker_side;    // 0 left, 1 right
    uint8_t terrain_style;  // opening style of the right terrain window after a step
    uint16_t countdown;     // falls by 2 a frame while non-zero
    uint8_t counter;
    uint8_t has_target;
    uint8_t auto_close;  // the face exchange of a computer's attack ends by itself
};
extern ForecastState forecast_state;

// Frames a computer's or a guest's face exchange stays up without a button.
constexpr uint16_t FORECAST_AUTO_FRAMES = 200;
constexpr uint16_t SOUND_FORECAST_FACES_DONE = 535;

constexpr int FORECAST_STATUS_ITEM_COUNT = 32;
constexpr int FORECAST_TERRAIN_ITEM_COUNT = 5;
extern WindowItem forecast_status_items[2][FORECAST_STATUS_ITEM_COUNT];
extern WindowItem forecast_terrain_items[2][FORECAST_TERRAIN_ITEM_COUNT];
extern WindowBox forecast_status_boxes[2];
extern WindowBox forecast_terrain_boxes[2];
extern WindowBox forecast_veil_box;

// Positions in a forecast status window's item list.
enum ForecastItemIndex : int {
    FORECAST_NAME,
    FORECAST_CLASS,
    FORECAST_LEVEL_LABEL,
    FORECAST_LEVEL,
    FORECAST_AT_LABEL,
    FORECAST_AT,
    FORECAST_STRIKES,
    FORECAST_X_LABEL,
    FORECAST_HP_LABEL,
    FORECAST_HP,
    FORECAST_DF_LABEL,
    FORECAST_DF,
    FORECAST_CATEGORY,
    FORECAST_TROOP,
    FORECAST_TROOP_HP_LABEL,
    FORECAST_TROOP_HP,
    FORECAST_TROOP_AT_LABEL,
    FORECAST_TROOP_AT,
    FORECAST_TROOP_DF_LABEL,
    FORECAST_TROOP_DF,
    FORECAST_STATUS,
    FORECAST_ITEM_END,
};
static_assert(FORECAST_ITEM_END < FORECAST_STATUS_ITEM_COUNT);
