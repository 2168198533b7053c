#pragma once
// Effective unit values, the lookup by character id, level-up with growth, class groups, class
// advance and class spell learning, and the pooling of soldiers' HP after a fight.
#include <cstdint>

// The lowest non-empty unit with the character id, or -1.
int UNIT_IdSearch(uint16_t id);
// kind 0 attack, 1 defence, 2 movement, 3 command AT, 4 command DF.
int UNIT_ParamGet(uint8_t unit, int kind);
// A player hero that just gained a level (one level per call), or 255. reload, when given, receives
// the unit whose sprite set a class change of these level-ups asks to load again (255: none);
// summon_unit_count is left as it was.
uint8_t UNIT_LevelUpCheck(uint8_t* reload = nullptr);
// One level's growth; a = -1 and v = -1 for a normal level-up, a class-change code in a, or a
// class-group id in v. It marks a unit whose sprite set must be loaded again in
// summon_unit_count, 255 for none.
void UNIT_LevelUp(uint8_t unit, int8_t a, int8_t v);
// UNIT_LevelUp for the callers: the marked unit, or 255, with summon_unit_count (the count of the
// summon list that load kind 15 reads) given back as it was.
uint8_t level_up_marked(uint8_t unit, int8_t a, int8_t v);
int UNIT_GrowthStep(int level, int total);
void UNIT_BtlHpSave();
void UNIT_BtlHpPool();

constexpr int UNIT_MESSAGE_MAX = 256;
extern uint16_t unit_message_list[UNIT_MESSAGE_MAX];
extern int unit_message_count;
extern uint8_t battle_soldier_hp_saved[2][8];
