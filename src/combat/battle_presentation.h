#pragma once
// How a fight is shown: the 3D battle scene run inside the frame, or two result panels over the
// map whose hit points count down from before the fight to after it (a ranged attack plays its
// shot effect first).
#include <cstdint>

struct ActionSlot;

// The work area of AT_OFF_Act; side 0 is the attacker, value 0 the leader HP, 1 the soldiers' sum.
struct PanelWork {
    uint8_t before[2][2];
    uint8_t after[2][2];
    uint8_t shown[2][2];
    uint32_t rate[2][2];  // 16.16 amount counted down per frame
    uint8_t step;
    uint32_t counter;
};

// Panel steps.
enum : uint8_t {
    PANEL_STEP_COUNT = 3,
    PANEL_STEP_HOLD = 4,
    PANEL_STEP_SHOT = 6,
    PANEL_STEP_SHOT_RUN = 7,
};

// The soldiers' HP sum the panels show: 0 for a leader-only unit, one without troop class or
// without living soldiers.
uint8_t AT_SoldierHpSum(uint8_t unit);
void AT_OFF_Start();
void AT_RunScene();
void AT_OFF_Act(ActionSlot* slot);
// Hands a two-digit number to the console sprite output, which draws nothing on this platform.
void AT_OFF_PutNumber(int panel, int side, int x, int value);
