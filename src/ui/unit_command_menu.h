#pragma once
// The unit command menu of a player commander.
#include <cstdint>

struct UnitRecord;
struct WindowBox;

// Unit command menu of a player commander; 1 when closed. out: 1 move, 4 item use at resolution,
// 9 spell to aim now (its id in the unit's intent_code); other values: any order is in the unit.
int CMD_UnitMenu(UnitRecord* unit, int* out);
// Puts the command menu and its pages at their first step.
void CMD_Init();

// Results of CMD_UnitMenu.
enum : int {
    CMD_OUT_NONE = 0,
    CMD_OUT_MOVE = 1,
    CMD_OUT_SPELL = 2,
    CMD_OUT_REST = 3,
    CMD_OUT_ITEM = 4,
    CMD_OUT_SUMMON = 6,
    CMD_OUT_SKILL = 8,
    CMD_OUT_AIM_SPELL = 9,
};
// Entries of the command window, by cursor.
enum : int {
    CMD_ENTRY_MOVE,
    CMD_ENTRY_MAGIC,
    CMD_ENTRY_REST,
    CMD_ENTRY_ITEM,
    CMD_ENTRY_FORMATION,
    CMD_ENTRY_SUMMON,
    CMD_ENTRY_MOVE_MODE,
    CMD_ENTRY_SKILL,
    CMD_ENTRY_COUNT,
};

// The command window as last built.
extern WindowBox cmd_menu_box;
extern uint8_t cmd_menu_step;

// The pages of the menu; 1 when finished.
int CMD_MoveModeMenu(UnitRecord* unit);
int CMD_FormationMenu(UnitRecord* unit);
// The defence question; out 1 yes.
int CMD_DefenceCancelAsk(int* out);
