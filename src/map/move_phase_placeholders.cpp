#include "map/move_phase.h"

const int8_t step_deltas[5][2] = {
    {0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};  // placeholder: map move phase
uint8_t move_phase_wait = 0;                    // placeholder: map move phase
uint8_t operations_phase = 0;                   // placeholder: map move phase
