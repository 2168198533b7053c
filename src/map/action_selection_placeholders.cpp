#include "map/action_selection.h"

uint8_t battle_pair[4];                       // placeholder: action selection
uint8_t cast_spell = 0;                       // placeholder: action selection
uint8_t battle_units[2];                      // placeholder: action selection
AttackCandidate attack_candidates[UNIT_MAX];  // placeholder: action selection
int16_t attack_candidate_count = 0;           // placeholder: action selection
