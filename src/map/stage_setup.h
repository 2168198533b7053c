#pragma once
// Stage unit set-up from the scenario entry (heroes, deployment squares, story guests, computer
// units from their big-endian records) and the hero store after a won stage.
#include <cstdint>

constexpr int DEPLOY_UNIT_MAX = 20;
constexpr int DEPLOY_SQUARE_MAX = 24;
constexpr uint32_t SCENARIO_UNIT_SIZE = 56;

struct DeployUnit {
    uint8_t unit;   // 255 empty
    uint8_t fixed;  // 1 for a hero given a point by the stage
};
// A square is the 2 x 2 cells whose top-left cell is (x, y).
struct DeploySquare {
    uint8_t x;
    uint8_t y;
    uint8_t unit;  // unit standing on it, 255 none
};

extern uint8_t deploy_unit_count;
extern DeployUnit deploy_units[DEPLOY_UNIT_MAX];
extern uint8_t deploy_square_count;
extern DeploySquare deploy_squares[DEPLOY_SQUARE_MAX];
// The player's army stands on the right: every facing is exchanged.
extern uint8_t sides_swapped;

// full 0 for a talk part (members not positioned), 1 for a battle part.
void UNIT_StageUnitSet(int full);
void UNIT_HeroUnitMake(uint8_t unit, uint8_t hero);
void UNIT_DeployPointSet();
void UNIT_ClassParamSet();
void UNIT_ClassChangeSet(uint8_t unit);
void UNIT_HeroRecordStore();
// The experience a class with the base value needs for the next level at a level.
uint16_t class_next_exp(uint8_t exp_base, int level);
