#pragma once
// Troop hiring in the preparation, and which troop types a hero may lead.
#include <cstdint>

constexpr int MERC_TYPE_LIST_SIZE = 32;
constexpr int16_t MERC_TYPE_NONE = 0x7FFF;
// The troop types MERC_TypeListMake found, MERC_TYPE_NONE past its end.
extern int16_t merc_type_list[MERC_TYPE_LIST_SIZE];

void MERC_Init();
// One frame of the hiring screen for the unit; 1 when the player leaves.
int MERC_Main(uint8_t unit);
// 0 locked (or an argument of -1), 1 unlocked but not leadable by the class, 2 leadable.
int16_t MERC_TroopCheck(int character_id, int class_code, int troop_code);
// Fills merc_type_list for the unit; its count.
int MERC_TypeListMake(uint8_t unit);
