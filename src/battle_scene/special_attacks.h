#pragma once
// The commanders' special attacks: one per unit category (glow burst, mounted charge, sweeping
// beam, circling swarm, dark flashes, smoke fan), drawn and applied one frame at a time while the
// side's special window is open.
#include <cstdint>

struct BattleScene;

enum SpecialAttack : int32_t {
    SPECIAL_SMOKE_FAN = 0,
    SPECIAL_GLOW_BURST,
    SPECIAL_MOUNTED_CHARGE,
    SPECIAL_SWEEPING_BEAM,
    SPECIAL_CIRCLING_SWARM,
    SPECIAL_DARK_FLASHES,
};

// The attack of a unit category.
SpecialAttack special_attack_of(int32_t category);
// First effect slot of a side's swarm: side A uses slots 0-49 and side B 50-99, so that two
// swarms at once do not take each other's slots.
int32_t swarm_first_slot(int32_t attacker);
inline constexpr int32_t SWARM_SLOTS = 50;

// One frame of the attack of the commander in soldier record `attacker` (20 or 21); b counts the
// frames since the special started; (x, y, z) is the commander's position, y the height.
void special_attack_step(BattleScene& scene, int32_t attacker, int32_t b, int32_t category,
                         int32_t character_id, int32_t level, float x, float y, float z);
