#pragma once
// Windows, menus and text.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/core.h"
#include "ui/banners.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/info_window.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/result_reports.h"
#include "ui/talk_choices.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"
#include "ui/yes_no.h"

struct UnitRecord;

// ---- Conversations, faces and reports ----

// Resets the item-information window, the result reports, the talk windows and the face slots.
void TALK_AllReset();

// The story name of the main hero replaces the entered one while both are 1.
extern uint8_t hero_story_name_on;
extern uint8_t hero_name_entered;
// The hero whose final status sheet is shown.
extern uint8_t status_sheet_hero;

// ---- Menus and screens ----

// Unit command menu of a player commander; 1 when closed. out: 1 move, 4 item use at resolution,
// 9 spell to aim now (its id in the unit's intent_code); other values: any order is in the unit.
int CMD_UnitMenu(UnitRecord* unit, int* out);
// Item message and item menu in use mode; applies the item itself. out: the chosen item_store
// index, 0xFFFF for none.
int CMD_ItemUsePrompt(UnitRecord* unit, uint16_t* out);
// Inventory full: the item menu in discard mode with the new item as its extra entry, which
// decides what becomes of the item.
int CMD_ItemDiscardPrompt(UnitRecord* unit, uint8_t item_id);
// The item that found the store full, waiting for the discard prompt.
extern uint8_t pending_item;  // placeholder: ui
// Asks whether to cancel the magic; out 1 yes, 2 no.
int CMD_MagicCancelConfirm(int* out);
// Map system menu; out 7 start of operations, 2 interlude save loaded, 9 battle save loaded,
// anything else cancelled.
int SYS_MapMenu(int* out);
// Title menu; out 1 start, 2 interlude record loaded, 3 battle record loaded, else backed out.
int TITLE_Menu(int* out);

void PREP_Init();
// One frame of the preparation screens: 0 running, 8 deployment chosen, 10 sortie, 11 interlude
// save loaded, 12 battle save loaded.
int32_t PREP_Main();

// Looks the current pair up in the scenario's pair table before the forecast.
void FORECAST_PairFind();
// The combat forecast; 1 when finished with out 0 backed out, non-zero confirmed.
int FORECAST_Main(int* out);

// Map unit information panel.
void PANEL_UnitInfoSet(UnitRecord* unit, int mode);
void PANEL_FaceDisp(UnitRecord* unit);
void PANEL_Close();

// New-game hero set-up.
void ENTRY_Init();
// 1 when the hero's name has been entered and confirmed.
int ENTRY_NameInput();
// Shows the hero's status and asks whether the player is satisfied; answer 1 yes, 2 no.
int ENTRY_ConfirmMain(uint8_t* answer);

// Start-up save check, polled in top state 3; on finishing save storage is ready and the default
// button assignment is set.
int SAVE_StartCheck();
// Kind 0 is the SAVE screen between scenarios (interlude record, no cancel).
int SAVE_SaveMenu(int kind, int* out);

// ---- Resets and window layer ----

void SYS_WindowReset();
void SYS_MenuAllReset();
// Resets the LOAD, SAVE, title and OPTION screens.
void SYS_MenuStateInit();
// Clears the story-name flags and the game-wide interface bytes (special_scene_flag among them).
void SYS_ScenarioFlagClear();
// Forgets the terrain last shown.
void SYS_TerrainDispReset();
// Console window registers of a shown window screen; no effect on the PC's picture.
void SYS_WindowScreenSet();
void SYS_WindowScreenReset();
