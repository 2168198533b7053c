#pragma once
// Small unit rules: equipment bonus, maximum HP and MP, spell levels by level, experience values,
// defeat bookkeeping, the unit on a cell, soldier list packing, the camps' strength ratio, the
// alternative movement.
#include <cstdint>

#include "map/unit_records.h"

constexpr int EQUIP_BONUS_SIZE = 25;

// Sums of the effects of the unit's five equipped items (bytes wrap); entries are signed.
void UNIT_EquipBonusGet(const UnitRecord* unit, int8_t bonus[EQUIP_BONUS_SIZE]);
uint8_t UNIT_MaxHpGet(const UnitRecord* unit);
uint8_t UNIT_MaxMpGet(const UnitRecord* unit);
// Sets the unit's maximum HP and MP from its values and fills leader HP and MP to them.
void unit_fill_hp_mp(UnitRecord& u);
// Spell s's bit in a set of 32-bit banks (spells, class spells).
bool bit_of(const uint32_t* banks, int s);
// Spell s's level, v (0..15), into its nibble of the two-per-byte levels; the other stays.
void set_spell_nibble(uint8_t* levels, int s, int v);
// Spell levels of a computer unit or a summoned creature: for each spell it knows, its level above
// the spell's learning level, at most 15; a level below it counts as 1.
void unit_spell_levels_by_level(UnitRecord& u);
// Experience earned by hitting the unit, taken while the record still holds the HP before the
// blow: the soldiers' part, plus the leader's value when the leader falls (leader_alive 0).
int UNIT_ExpValueGet(const UnitRecord* unit, int leader_alive, int soldier_hp_after);
void UNIT_KillCount(const UnitRecord* defeater, const UnitRecord* defeated);
// After a blow: clears the unit's hit-dependent turn effects and, when its leader fell, records
// the defeater, counts the kill and pays the player the unit's gold value.
void UNIT_DefeatSet(UnitRecord* unit, const UnitRecord* defeater);

void UNIT_MemberPack();
// 0 (player's camp at least 2.5 times stronger) .. 3 (below about two thirds).
int UNIT_PowerRatioGet();
bool UNIT_AltMoveCheck(const UnitRecord* unit);
