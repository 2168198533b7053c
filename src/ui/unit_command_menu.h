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

// Steps of cmd_menu_step.
enum : uint8_t {
    CMD_STEP_START,
    CMD_STEP_REFUSE,
    CMD_STEP_OPEN,
    CMD_STEP_CHOOSE,
    CMD_STEP_SHEET,
    CMD_STEP_NOTICE,  // a notice, then back to the menu
    CMD_STEP_SUMMON_NOTICE,
    CMD_STEP_DEFENCE,
    CMD_STEP_MAGIC,
    CMD_STEP_REST_NOTICE,
    CMD_STEP_ITEM,
    CMD_STEP_FORMATION,
    CMD_STEP_SUMMON,
    CMD_STEP_MOVE_MODE,
    CMD_STEP_SKILL,
    CMD_STEP_CLOSE,
};

// The command window as last built.
extern WindowBox cmd_menu_box;
extern uint8_t cmd_menu_step;

// The pages of the menu; 1 when finished.
int CMD_MoveModeMenu(UnitRecord* unit);
int CMD_FormationMenu(UnitRecord* unit);
// The defence question; out 1 yes.
int CMD_DefenceCancelAsk(int* out);
