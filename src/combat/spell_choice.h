#pragma once
// The computer's spell choice: every candidate cell of a spell is marked and scored by a trial
// cast, and the best spell and cell become the unit's magic intent.
#include <cstdint>

// Unit intents the choice writes.
enum : uint8_t {
    INTENT_MAGIC = 2,
    INTENT_REST = 3,
};

// Best trial score of the spell (0 when none scores above 0) and its cell, written only then.
// kind 1 takes only areas that cover the caster's leader, 2 only those that cover one of its
// soldiers, 0 any.
int MAG_ThinkTargetEval(uint8_t unit, uint8_t spell, uint8_t* x, uint8_t* y, uint8_t kind);
// Heal or rest for a unit in danger: kind 1 the leader, 2 the soldiers, 0 neither.
void MAG_ThinkSelect(uint8_t unit, uint8_t kind);
// 1 when a spell was chosen, else 0.
int MAG_ThinkSelectRoll(uint8_t unit, uint8_t forced);
// 1 when the cannon band was chosen, else 0.
int MAG_ThinkCannon(uint8_t unit, uint8_t forced);
