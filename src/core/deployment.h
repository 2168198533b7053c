#pragma once
// The deployment step of the battle preparation: the chosen hero is put on one of the stage's
// deployment squares, the units on the map can be looked at, the cursor cycles through the
// squares, and holding X, Y and Z places the free heroes on the free squares one after another.
#include <cstdint>

// The states of DEPLOY_Main.
enum : int32_t {
    DEPLOY_START = 0,
    DEPLOY_CHOOSE = 1,
    DEPLOY_LOOK = 2,
    DEPLOY_FOLLOW = 3,
    DEPLOY_AUTO = 4,
    DEPLOY_AUTO_WAIT1 = 5,
    DEPLOY_AUTO_WAIT2 = 6,
    DEPLOY_AUTO_PLACE = 7,
};

extern int32_t deploy_state;
extern int32_t deploy_resume;  // the state after the cursor has followed its target
extern uint8_t deploy_auto_unit;
extern uint8_t deploy_auto_square;

void DEPLOY_Reset();
// One state step; 1 when the deployment ends.
uint8_t DEPLOY_Main();
// Marks the square's cells inside the map on the occupancy map as free square (on) or empty.
void DEPLOY_SquareMark(int square, int on);
// The fixed flag of selected_commander in the deploy list; 1 when the hero is not listed.
uint8_t DEPLOY_FixedCheck();
