#include "ui/ui.h"

#include <algorithm>

#include "media/picture16.h"

constinit const std::array<const char*, SYSTEM_TEXT_COUNT> system_texts = [] {
    std::array<const char*, SYSTEM_TEXT_COUNT> t{};
    t.fill("");
    t[8] = "\xc5\xeb\xbb\xf3";  // "통상"
    t[9] = "\xb0\xed\xbc\xd3";  // "고속"
    t[10] = "\xb9\xe6\xbe\xee";  // "방어"
    t[97] = "\xa1\xe0";  // "□"
    t[98] = "\xa6\xa2";  // "│"
    t[99] = "\xa6\xa1";  // "─"
    t[100] = "\xa1\xac";  // "＼"
    t[101] = "\xa3\xaf";  // "／"
    t[146] = "\xc3\xb3\xb8\xae\xc1\xdf";                              // "처리중"
    t[231] = "\xb9\xe8\xc4\xa1\xc1\xdf \xc0\xd4\xb4\xcf\xb4\xd9";  // "배치중 입니다"
    return t;
}();

uint8_t talk_wide_lines;
FaceRequest face_requests[2];
Picture16 face_pictures[5];  // placeholder: ui
uint8_t hero_story_name_on;
uint8_t hero_name_entered;
uint8_t status_sheet_hero;
uint32_t message_window_auto_close = 1;

uint16_t button_assign[8];
uint8_t option_turn_time;
uint8_t option_effects;
uint8_t option_voice;
uint8_t option_battle_scene;
uint8_t option_bgm_off;

uint16_t TALK_Main(TalkRecord*, uint8_t) {
    // placeholder: ui
    return 1;
}

int TALK_Select(TalkRecord*, uint8_t* answer) {
    // placeholder: ui
    *answer = 0;
    return 1;
}

void TALK_AllReset() {
    // placeholder: ui
}

int TALK_ResultReport(const uint16_t*) {
    // placeholder: ui
    return 1;
}

void FACE_Init() {
    // placeholder: ui
}

void FACE_OffsetTableSet() {
    // placeholder: ui
}

int INFO_ScenarioDisp(uint8_t) {
    // placeholder: ui
    return 1;
}

int INFO_TurnDisp(int) {
    // placeholder: ui
    return 1;
}

int INFO_TextDisp(const char*) {
    // placeholder: ui
    return 1;
}

int MSG_SpellDone(uint8_t, uint8_t) {
    // placeholder: ui
    return 1;
}

int MSG_EnemyUnit(UnitRecord*) {
    // placeholder: ui
    return 1;
}

void MSG_ShowNoWait(const char*) {
    // placeholder: ui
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
    static constexpr uint16_t defaults[8] = {0x0400, 0x0100, 0x0200, 0x0040,
                                             0x0020, 0x0010, 0x0008, 0x0080};
    std::copy(std::begin(defaults), std::end(defaults), button_assign);
    return 1;
}

int SAVE_SaveMenu(int, int* out) {
    // placeholder: ui
    *out = 0;
    return 1;
}

void WIN_ItemCodesPut(int8_t, int8_t, const uint8_t*, uint8_t) {
    // placeholder: ui
}

void SYS_WindowReset() {
    // placeholder: ui
}

void WIN_SystemReset() {
    // placeholder: ui
}

void WIN_LayerClear() {
    // placeholder: ui
}

void WIN_DrawnFlagClear() {
    // placeholder: ui
}

void WIN_Update() {
    // placeholder: ui
}

void SYS_MenuAllReset() {
    // placeholder: ui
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
