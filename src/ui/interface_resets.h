#pragma once
// Resets of the screens' steps and cursors, and the window screens' display hooks.
#include <cstdint>

// Resets the item-information window, the result reports, the talk windows and the face slots,
// and forgets the unit the map panel showed last.
void TALK_AllReset();
void SYS_WindowReset();
void SYS_MenuAllReset();
// Puts the LOAD, SAVE and title screens at their first step; resume_kind and menu_index 0.
void SYS_MenuStateClear();
void SYS_MenuStateInit();
// Clears the story-name flags and the game-wide interface bytes, then SYS_MenuStateInit.
void SYS_ScenarioFlagClear();
// Forgets the terrain last shown.
void SYS_TerrainDispReset();
// Console window registers of a shown window screen; no effect on the PC's picture.
void SYS_WindowScreenSet();
void SYS_WindowScreenReset();
