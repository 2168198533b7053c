#include "core/core.h"
#include "ui/banners.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/hero_setup.h"
#include "ui/info_window.h"
#include "ui/interface_resets.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/result_reports.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

void TALK_AllReset() {
    // placeholder: ui interface resets
    PREP_ItemInfoReset();
    RESULT_Reset();
    TALK_Reset();
    FACE_Init();
}

void SYS_WindowReset() {
    // placeholder: ui interface resets
    WIN_SystemReset();
    YESNO_Reset();
    MSG_Reset();
    MENU_StateReset();
}

void SYS_MenuAllReset() {
    // placeholder: ui interface resets
    INFO_Reset();
    TALK_Reset();
    RESULT_Reset();
}

void SYS_MenuStateInit() {
    // placeholder: ui interface resets
}

void SYS_ScenarioFlagClear() {
    // placeholder: ui interface resets
    special_scene_flag = 0;
    hero_story_name_on = 0;
}

void SYS_TerrainDispReset() {
    // placeholder: ui interface resets
}

void SYS_WindowScreenSet() {
    // placeholder: ui interface resets
}

void SYS_WindowScreenReset() {
    // placeholder: ui interface resets
}
