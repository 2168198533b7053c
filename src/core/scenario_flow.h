#pragma once
// The scenario play state machine: one step of the flow a frame while the main loop is in the
// scenario state. A scenario is played as a talk part, a battle part and, after a won battle, an
// epilogue; the flow then goes on to the next scenario, the title, a route end or a full reset.
#include <cstdint>

#include "core/data_loader.h"

extern uint8_t flow_resume;  // step the wait steps go on to; a frame count in the counting steps
extern uint8_t map_number;
extern uint8_t battle_in_progress;
extern uint8_t turn_number;
extern uint8_t battle_music_on;
extern uint8_t branch_code;  // the scenario that follows a victory; 253 and above: the last scene
// The acting unit and the unit acted upon, written with battle_pair.
extern uint8_t effect_source_unit;
extern uint8_t effect_target_unit;
// 1 while heroes are drawn with their full sprite sets loaded by the data loader.
extern uint8_t hero_sprite_mode;
// The item waiting to be handed to the player (0 none); the discard prompt offers it when the
// store is full.
extern uint8_t pending_item;

// Steps of the flow owned by this module.
enum : uint8_t {
    FLOW_PART_CHOICE = 0,
    FLOW_TALK_SETUP = 3,
    FLOW_TALK_START = 4,
    FLOW_TALK_EVENTS = 5,
    FLOW_TALK_MAP_CHANGE = 6,
    FLOW_BATTLE_LOADS = 7,
    FLOW_BATTLE_SAVE_LOADS = 8,
    FLOW_BATTLE_SETUP = 9,
    FLOW_PREPARATION = 10,
    FLOW_DEPLOYMENT = 11,
    FLOW_SORTIE = 12,
    FLOW_BATTLE_START = 13,
    FLOW_BATTLE_EVENTS = 14,
    FLOW_RESUMED_BATTLE = 15,
    FLOW_RESUMED_BANNER = 16,
    FLOW_TURN_START = 17,
    FLOW_ORDERS_RESUME = 18,
    FLOW_STAGE_END = 60,
    FLOW_CURSOR_WAIT = 84,
    FLOW_LOAD_WAIT = 85,
    FLOW_STAGE_END_DECISION = 88,
    FLOW_INTERLUDE_COUNT = 89,
    FLOW_INTERLUDE = 90,
    FLOW_INTERLUDE_SAVE = 91,
    // The scenario's data could not be used: a message, then back to the title.
    FLOW_DATA_ERROR = 92,
};

// The first scenario number with no part table row, and the first branch code of the last scene.
constexpr uint8_t BRANCH_LAST_SCENE = 253;

// Part p of scenario s; all 255 outside the table.
ScenarioPart scenario_part_of(uint8_t s, uint8_t p);

void SCEN_Main();
// 1 when an event run ended the stage (the flow goes to the stage-end decision), else 0.
uint8_t SCEN_StageEndSet();
void SCEN_NextScenLoad(uint8_t resume);
void SCEN_MapActSet(int x, int y);
void SCEN_UnitActSet(int fade);
void SCEN_MapActDel(int clear);
void SCEN_ScenDataCheck(int kind);
void SCEN_FullWinOpen();
void SCEN_FullWinClose();
