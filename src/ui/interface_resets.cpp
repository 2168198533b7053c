/*
 * Groups the resets of separate screens, so that one call puts a whole set back to its start. The
 * functions set shared globals and call other resets; SYS_ScenarioFlagClear reaches
 * SYS_MenuStateClear through SYS_MenuStateInit, and the hooks at the end do nothing.
 */
#include "ui/interface_resets.h"

#include "core/core.h"
#include "core/scenario_flow.h"
#include "ui/banners.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/hero_setup.h"
#include "ui/info_window.h"
#include "ui/map_system_menu.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/preparation.h"
#include "ui/result_reports.h"
#include "ui/save_screens.h"
#include "ui/status_sheet.h"
#include "ui/title_menus.h"
#include "ui/unit_command_menu.h"
#include "ui/unit_panel.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

// The map system menu calls this before LOAD and SAVE, so menu_index no longer tells the chosen
// entry afterwards.
void SYS_MenuStateClear() {
    TITLE_Init();
    SAVE_MenuStateReset();
    resume_kind = 0;
    menu_index = 0;
}

void SYS_MenuStateInit() { SYS_MenuStateClear(); }

void SYS_ScenarioFlagClear() {
    hero_story_name_on = 0;
    battle_in_progress = 0;
    special_scene_flag = 0;
    result_hero = 0;
    resume_kind = 0;
    selected_commander = 0;
    equip_after_class_change = 0;
    SYS_MenuStateInit();
}

void SYS_WindowReset() {
    WIN_SystemReset();
    MENU_StateReset();
    MSG_Reset();
    YESNO_Reset();
}

void SYS_MenuAllReset() {
    CMD_Init();
    TALK_Reset();
    RESULT_Reset();
    INFO_Reset();
    SYS_MapMenuInit();
    PARAM_SheetWinReq();
}

void TALK_AllReset() {
    PREP_ItemInfoReset();
    RESULT_Reset();
    TALK_Reset();
    FACE_Init();
    result_hero = 0;
    // 0xFFFF, not 0, means that no unit was shown.
    panel_shown_unit = 0xFFFF;
}

void SYS_TerrainDispReset() {}

void SYS_WindowScreenSet() {}

void SYS_WindowScreenReset() {}
