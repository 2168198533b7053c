#include "map/action_selection.h"

#include "core/turn_steps.h"

uint8_t battle_pair[4];                       // placeholder: action selection
uint8_t cast_spell = 0;                       // placeholder: action selection
uint8_t battle_units[2];                      // placeholder: action selection
AttackCandidate attack_candidates[UNIT_MAX];  // placeholder: action selection
int16_t attack_candidate_count = 0;           // placeholder: action selection
uint8_t candidate_attacker = 0;               // placeholder: action selection

void THINK_NpcActSelect() {
    // placeholder: action selection
    // No unit acts: the resolution of the turn is over.
    ai_decision = 0;
    move_phase_tick = 0xFFFF;
}
