#pragma once
// The burst of a fallen unit: each dying soldier, and the leader of a fallen unit, covered by a
// seven-picture burst and taken off the map; a fallen unit is marked destroyed.
#include <cstdint>

struct ActionSlot;

struct BombWork {
    uint8_t bomb_unit;
    uint8_t bomb_whole;
    uint8_t bomb_destroy_lying;
    int8_t bomb_delay[9];
    int8_t bomb_picture[9];
};

// destroy_lying 0 spares a lying unit's leader, 1 destroys it like any other.
void UNIT_BombObjSet(uint8_t unit, int destroy_lying);
void UNIT_BombObjAct(ActionSlot* slot);
