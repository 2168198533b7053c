#pragma once
// The block of 32-bit words through which the 3D battle scene receives a fight: the two sides'
// values before the fight (AT_SceneSetup) and after it (AT_SceneTroops).
#include <cstddef>
#include <cstdint>

// One side's words: side A is the attacker of battle_pair, side B the defender.
struct BattleSceneSide {
    uint32_t character_id;
    uint32_t leader_hp_before;
    uint32_t leader_hp_after;
    uint32_t category;
    uint32_t troop_class;     // 0 without soldiers
    uint32_t troop_category;  // written only with soldiers
    uint32_t soldier_hp_before[8];
    uint32_t zero_before[2];
    uint32_t soldier_hp_after[8];
    uint32_t zero_after[2];
};

struct BattleSceneInput {
    uint32_t background;
    BattleSceneSide side_a;
    BattleSceneSide side_b;
    uint32_t attacker;
    uint32_t defender;
    uint32_t level_a;
    uint32_t level_b;
    uint32_t finished;  // set by the scene when it has ended, or when the player skips it
};

static_assert(sizeof(BattleSceneSide) == 26 * 4);
static_assert(sizeof(BattleSceneInput) == 58 * 4);
static_assert(offsetof(BattleSceneInput, side_a) == 1 * 4);
static_assert(offsetof(BattleSceneInput, side_a) + offsetof(BattleSceneSide, soldier_hp_before) ==
              7 * 4);
static_assert(offsetof(BattleSceneInput, side_a) + offsetof(BattleSceneSide, soldier_hp_after) ==
              17 * 4);
static_assert(offsetof(BattleSceneInput, side_b) == 27 * 4);
static_assert(offsetof(BattleSceneInput, side_b) + offsetof(BattleSceneSide, soldier_hp_after) ==
              43 * 4);
static_assert(offsetof(BattleSceneInput, attacker) == 53 * 4);
static_assert(offsetof(BattleSceneInput, level_b) == 56 * 4);
static_assert(offsetof(BattleSceneInput, finished) == 57 * 4);

extern BattleSceneInput battle_input_block;

// The background kind of a terrain byte in a scenario.
uint32_t AT_SceneBackground(uint8_t terrain, uint8_t scenario);
// Words 0-16, 27-42 and 53-56 from the units of battle_pair, before the fight is resolved.
void AT_SceneSetup();
// Words 3, 17-26, 29 and 43-52 from the same units after the fight.
void AT_SceneTroops();
