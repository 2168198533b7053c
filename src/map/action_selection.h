#pragma once
// The action phase: the units that may still act are put in order and the first one with
// something to do gets its decision (an attack on the candidate the battle estimate favours, a
// spell or an item), handed over in ai_decision, battle_pair, battle_units, battle_terrain,
// cast_spell and the unit's waypoints.
#include <cstdint>

#include "map/unit_records.h"

// Acting unit and member, target unit and member of the current fight or spell.
extern uint8_t battle_pair[4];
// The spell or special act of the acting unit.
extern uint8_t cast_spell;
// Attacker and defender of the fight being resolved (the caster first for a spell).
extern uint8_t battle_units[2];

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
// The unit whose candidates were collected.
extern uint8_t candidate_attacker;

// Order score of a special act by sub-code.
extern const uint8_t ai_special_scores[20];
// Matchup bonuses: a row and a column per category, 16 rows of 11 percentages.
extern const uint8_t matchup_index[32][2];
extern const uint8_t matchup_attack_table[16][11];
extern const uint8_t matchup_defence_table[16][11];

// Decides the next action; ai_decision 0 and move_phase_tick 0xFFFF when no unit has any left.
void THINK_NpcActSelect();
// Considers the unit on cell (x, y) as a defender of the attacker (mx, my are not used).
void THINK_AttackCandidateAdd(uint8_t attacker, uint8_t member, uint8_t mx, uint8_t my, uint8_t x,
                              uint8_t y);
// The hit points the struck side keeps after one exchange, as the computer estimates it.
int THINK_BattleEstimate(int candidate);
// A unit's terrain bonus on a terrain kind in percent (0 without a terrain map).
int terrain_bonus_of(uint8_t category, uint8_t kind);
