#pragma once
// The units and the spell of the fight or spell in hand, chosen by the action selection.
#include <cstdint>

#include "map/unit_records.h"

// Acting unit and member, target unit and member of the current fight or spell.
extern uint8_t battle_pair[4];
// The spell or special act of the acting unit.
extern uint8_t cast_spell;
// Attacker and defender of the fight being resolved (the caster first for a spell).
extern uint8_t battle_units[2];  // placeholder: action selection

// One possible defender of the acting unit; the cell is the defender member's cell the attacker
// reaches, and both terrain bonuses are taken on its terrain.
struct AttackCandidate {
    uint8_t attacker;  // 255 a free entry
    uint8_t attacker_member;
    uint8_t attacker_terrain;
    int8_t attacker_bonus;
    uint8_t defender;
    uint8_t defender_member;
    uint8_t defender_terrain;
    int8_t defender_bonus;
};
static_assert(sizeof(AttackCandidate) == 8);

extern AttackCandidate attack_candidates[UNIT_MAX];
extern int16_t attack_candidate_count;
