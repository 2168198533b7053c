#pragma once
// Values of the fight in hand that the scenario flow and the computer's action choice write.
#include <cstdint>

// Terrain kind of the fight, written with battle_pair.
extern uint8_t battle_terrain;
// 1 when the coming attack is made from range.
extern uint8_t attack_is_ranged;
// In a ranged attack the battle side (0 attacker, 1 defender) whose figures strike.
extern uint8_t striking_side;
