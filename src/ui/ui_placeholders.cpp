#include "ui/ui.h"

#include "media/picture16.h"

uint8_t hero_story_name_on;
uint8_t hero_name_entered;
uint8_t status_sheet_hero;

void TALK_AllReset() {
    // placeholder: ui
    PREP_ItemInfoReset();
    RESULT_Reset();
    TALK_Reset();
    FACE_Init();
}

int CMD_UnitMenu(UnitRecord*, int* out) {
    // placeholder: ui
    *out = 0;
    return 1;
}

int CMD_ItemUsePrompt(UnitRecord*, uint16_t* out) {
    // placeholder: ui
    *out = 0xFFFF;
    return 1;
}

int CMD_ItemDiscardPrompt(UnitRecord*, uint8_t) {
    // placeholder: ui
    return 1;
}

int CMD_MagicCancelConfirm(int* out) {
    // placeholder: ui
    *out = 1;
    return 1;
}

int SYS_MapMenu(int* out) {
    // placeholder: ui
    *out = 0;
    return 1;
}

int TITLE_Menu(int* out) {
    // placeholder: ui
    *out = 0;
    return 1;
}

void PREP_Init() {
    // placeholder: ui
}

int32_t PREP_Main() {
    // placeholder: ui
    return 10;
}

void FORECAST_PairFind() {
    // placeholder: ui
}

int FORECAST_Main(int* out) {
    // placeholder: ui
    *out = 0;
    return 1;
}

void PANEL_UnitInfoSet(UnitRecord*, int) {
    // placeholder: ui
}

void PANEL_FaceDisp(UnitRecord*) {
    // placeholder: ui
}

void PANEL_Close() {
    // placeholder: ui
}

void ENTRY_Init() {
    // placeholder: ui
}

int ENTRY_NameInput() {
    // placeholder: ui
    return 1;
}

int ENTRY_ConfirmMain(uint8_t* answer) {
    // placeholder: ui
    *answer = 1;
    return 1;
}

int SAVE_StartCheck() {
    // placeholder: ui
    SYS_SaveDefaultSet();
    return 1;
}

int SAVE_SaveMenu(int, int* out) {
    // placeholder: ui
    *out = 0;
    return 1;
}

void SYS_WindowReset() {
    // placeholder: ui
    WIN_SystemReset();
    YESNO_Reset();
    MSG_Reset();
    MENU_StateReset();
}

void SYS_MenuAllReset() {
    // placeholder: ui
    INFO_Reset();
    TALK_Reset();
    RESULT_Reset();
}

void SYS_MenuStateInit() {
    // placeholder: ui
}

void SYS_ScenarioFlagClear() {
    // placeholder: ui
    special_scene_flag = 0;
    hero_story_name_on = 0;
}

void SYS_TerrainDispReset() {
    // placeholder: ui
}

void SYS_WindowScreenSet() {
    // placeholder: ui
}

void SYS_WindowScreenReset() {
    // placeholder: ui
}

uint8_t pending_item;  // placeholder: ui
