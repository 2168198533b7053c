#pragma once
// The new-game hero set-up: the name entry, the gift roulette and the confirmation pages.
#include <cstdint>

struct WindowItem;
struct WindowBox;

// The story name of the main hero replaces the entered one while both are 1.
extern uint8_t hero_story_name_on;
// 1 once a name other than the default has been entered.
extern uint8_t hero_name_entered;

constexpr int ROULETTE_ITEM_COUNT = 32;
extern const uint8_t roulette_items[ROULETTE_ITEM_COUNT];

// Name entry limits: letters of one (Latin) or two (Korean) bytes, stored with a terminator in
// hero_name.
constexpr int NAME_LETTER_LIMIT = 8;
constexpr int NAME_GRID_ROWS = 7;
constexpr int NAME_GRID_LETTERS = 15;  // letters a row
// Cells of the control row after the letters: cursor left, cursor right, end.
constexpr int NAME_GRID_CELLS = NAME_GRID_ROWS * NAME_GRID_LETTERS + 3;
constexpr int NAME_CELL_LEFT = NAME_GRID_ROWS * NAME_GRID_LETTERS;
constexpr int NAME_CELL_RIGHT = NAME_CELL_LEFT + 1;
constexpr int NAME_CELL_END = NAME_CELL_LEFT + 2;
// The grid's two-byte letters, row by row.
extern const char* const name_grid_rows[NAME_GRID_ROWS];

// Steps of the roulette, the confirmation and the name entry.
enum : uint8_t { ROULETTE_OPEN, ROULETTE_SPIN, ROULETTE_CLOSE };
enum : uint8_t {
    CONFIRM_ROULETTE,
    CONFIRM_FILL,
    CONFIRM_DRAW,
    CONFIRM_PAGE,
    CONFIRM_ASK,
    CONFIRM_ANSWER,
    CONFIRM_CLOSE
};
enum : uint8_t { NAME_OPEN, NAME_GRID, NAME_REFUSED, NAME_ASK, NAME_DONE };

struct HeroSetupState {
    uint8_t name_step;
    uint8_t confirm_step;
    int8_t page;  // 0..5
    uint8_t roulette_step;
    uint8_t position;  // 0..31
    uint8_t stopping;
    uint8_t countdown;
    uint16_t speed;
    uint8_t answer;
};
extern HeroSetupState hero_setup_state;

// The name being edited: its letters, the cursor (0..8) and the grid cell of the hand.
struct NameEdit {
    char letters[NAME_LETTER_LIMIT][3];
    uint8_t count;
    uint8_t cursor;
    uint8_t cell;
    uint8_t repeat;
    char text[18];  // the letters joined, as shown
};
extern NameEdit name_edit;

constexpr int ENTRY_SHEET_ITEM_COUNT = 52;
extern WindowBox entry_roulette_box;
extern WindowBox entry_status_box;
extern WindowBox name_window_box;
extern WindowBox name_grid_box;

void ENTRY_Init();
// The name step, once a frame: 0 while the name is entered, 1 when it is confirmed and stored in
// hero_name.
int ENTRY_NameInput();
// Writes a letter of one or two bytes at the cursor: 0 when the name has no room for it.
int ENTRY_NameLetterPut(const char* letter);
// The roulette, then the status pages and the question: 0 running, 1 done with the answer 1 yes
// (satisfied) or 2 no.
int ENTRY_ConfirmMain(uint8_t* answer);
int ENTRY_Roulette();
// Fills sheet_values and items (ENTRY_SHEET_ITEM_COUNT entries) with the hero set-up sheet.
void ENTRY_SheetSet(WindowItem* items);
