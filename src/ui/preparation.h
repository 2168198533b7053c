#pragma once
// The preparation before a battle: the runner the scenario flow polls once a frame, the nine-entry
// menu that opens the preparation screens, the choice of the commander to place, the sortie
// question and the shared reset.
#include <cstdint>

// Resets the preparation phase and every screen it opens.
void PREP_Init();
// One frame of the preparation screens: 0 running, 8 deployment chosen, 10 sortie, 11 interlude
// save loaded, 12 battle save loaded.
int32_t PREP_Main();

struct WindowBox;
// The box of the status pages: 38 x 26 cells at (1, 1), its items those of the current page.
extern WindowBox prep_status_box;
// Points the status box at the list of page 0..5 and fills it for the unit; setup 1 makes page 0
// the hero set-up sheet.
void PREP_StatusPageSet(int page, uint8_t unit, int setup);
// The hero chosen in the preparation; every preparation screen works on it.
extern uint8_t selected_commander;

// 1 while the LOAD screen opened from the menu runs; the flow then leaves the soldiers alone.
extern uint8_t prep_load_active;
// Set by the class change: the menu opens the equipment screen for selected_commander next.
extern uint8_t equip_after_class_change;

constexpr int PREP_MENU_ROWS = 9;

// Steps of the runner.
enum : uint8_t {
    PREP_RUN_BEGIN = 0,
    PREP_RUN_MENU = 1,
    PREP_RUN_HIRING = 4,
    PREP_RUN_HAND_BACK = 8
};
// States of the menu.
enum : uint8_t { PREP_MENU_OPEN, PREP_MENU_INPUT, PREP_MENU_CLOSE, PREP_MENU_SUB };
// What the menu hands to the runner.
enum : uint8_t {
    PREP_RESULT_NONE = 0,
    PREP_RESULT_HIRING = 1,
    PREP_RESULT_PLACE = 6,
    PREP_RESULT_SORTIE = 7,
    PREP_RESULT_INTERLUDE_LOADED = 9,
    PREP_RESULT_BATTLE_LOADED = 11,
};
// The screens the menu runs in its sub-screen state.
enum : uint8_t {
    PREP_SUB_NONE = 0,
    PREP_SUB_CLASS_CHANGE = 1,
    PREP_SUB_SHOP = 2,
    PREP_SUB_EQUIPMENT = 3,
    PREP_SUB_STATUS = 4,
    PREP_SUB_DEPLOY = 5,
    PREP_SUB_SORTIE = 6,
    PREP_SUB_LOAD = 8,
    PREP_SUB_SAVE = 9,
    PREP_SUB_SAVE_FULL = 11,
    PREP_SUB_UNDEPLOYED = 12,
    PREP_SUB_RESET = 13,
};
// The codes PREP_Main hands back.
enum : int32_t {
    PREP_RUNNING = 0,
    PREP_PLACE = 8,
    PREP_SORTIE = 10,
    PREP_INTERLUDE_LOADED = 11,
    PREP_BATTLE_LOADED = 12,
};

struct PrepState {
    uint8_t runner_step;
    uint8_t runner_result;
    uint8_t menu_state;
    uint8_t menu_sub;
    uint8_t menu_cursor;
    uint8_t menu_result;
    uint8_t undeployed;
    uint8_t cursor_repeat;
    uint8_t sortie_step;
    uint8_t sortie_answer;
    uint8_t deploy_step;
    uint8_t deploy_answer;
    uint8_t list_step;
    uint8_t list_row;
    uint8_t list_count;
    uint8_t list_answer;
};
extern PrepState prep_state;

// The deployment list: unit indices and marks (0 undeployed, 255 deployed) in unit-table order.
extern uint8_t prep_deploy_units[];
extern uint8_t prep_deploy_marks[];
// The menu window and its nine entries.
extern WindowBox prep_menu_box;
extern const char* const prep_menu_texts[PREP_MENU_ROWS];

void PREP_MenuReset();
// One frame of the menu; 1 when it hands a result to the runner in out.
int PREP_Menu(int* out);
// One frame of the sortie question; 1 when answered, out 1 for yes.
int PREP_SortieConfirm(int* out);
// The "no room to save" notice; 1 when it has closed.
int PREP_SaveFullMessage();
// One frame of the deployment choice; 1 when done, out 1 a commander was chosen (or, without
// deployment squares, the player asked to look at the map), else 0 or 2.
int PREP_Deploy(int* out);
// The list page and row of selected_commander; the list starts over.
void PREP_DeployRowFind();
// One frame of the commander list; 1 when left, out 1 when a commander was confirmed.
int PREP_DeployList(int* out);
// The number of player commanders not yet deployed.
int prep_undeployed_count();
