#pragma once
// The map system menu.
#include <cstddef>
#include <cstdint>

struct WindowBox;

// Map system menu; out 7 start of operations, 2 interlude save loaded, 9 battle save loaded,
// anything else cancelled.
int SYS_MapMenu(int* out);
// Puts the map system menu at its first step.
void SYS_MapMenuInit();
// The victory and defeat conditions; 1 when closed (out 0).
int SYS_ConditionWin(int* out);
// The start-of-operations question; 1 when answered and closed, out 1 yes, 0 no.
int SYS_OperationAsk(int* out);
// The notice that there is no room to save; 1 when closed.
int SYS_NoSpaceNotice();

// Results of SYS_MapMenu.
enum : int {
    SYS_OUT_CANCELLED = 0,
    SYS_OUT_INTERLUDE_LOADED = 2,
    SYS_OUT_OPERATIONS = 7,
    SYS_OUT_BATTLE_LOADED = 9,
};
// Entries of the menu window, by cursor.
enum : int {
    SYS_ENTRY_CONDITIONS,
    SYS_ENTRY_LOAD,
    SYS_ENTRY_SAVE,
    SYS_ENTRY_OPTION,
    SYS_ENTRY_OPERATIONS,
    SYS_ENTRY_COUNT,
};
// Steps of sys_menu_step.
enum : uint8_t {
    SYS_MENU_BUILD,
    SYS_MENU_OPEN,
    SYS_MENU_CHOOSE,
    SYS_MENU_CONDITIONS,
    SYS_MENU_LOAD,
    SYS_MENU_SAVE,
    SYS_MENU_NO_SPACE,
    SYS_MENU_OPTION,
    SYS_MENU_OPERATIONS,
    SYS_MENU_CLOSE,
    SYS_MENU_CLOSE_TITLE,
};
// The sub-screen of no entry.
constexpr uint8_t SYS_SUB_NONE = 9;

// A condition text holds at most this many bytes and lines; a longer one is cut at a character.
constexpr std::size_t CONDITION_TEXT_SIZE = 160;
constexpr int CONDITION_TEXT_LINES = 4;

extern uint8_t sys_menu_step;
extern uint8_t sys_menu_sub;
extern WindowBox sys_menu_box;
extern WindowBox sys_title_box;
extern WindowBox sys_condition_box;
// The two condition texts as the condition window last showed them.
extern char condition_texts[2][CONDITION_TEXT_SIZE];
// The numbers the title window shows, taken when the menu was built.
extern int32_t sys_scenario_value;
extern int32_t sys_turn_value;

// Copies a cp949 text into out (size bytes with its terminator), keeping at most max_lines lines
// and never cutting a two-byte character.
void condition_text_copy(const char* text, char* out, std::size_t size, int max_lines);
