#pragma once
// What the preparation screens share besides selected_commander: the walk through the player's
// commanders in unit-table order, a unit's map sprite inside a window, the recalculation at the
// sortie, and the paged commander list window of the deployment and equipment choices.
#include <cstdint>

#include "map/unit_records.h"
#include "ui/window_boxes.h"

// A commander list has room for every unit record, eight names a page.
constexpr int PREP_LIST_MAX = UNIT_MAX;
constexpr int PREP_LIST_PAGE_ROWS = 8;
// The list page, shared by the deployment choice and the equipment screen's commander choice.
extern uint8_t prep_list_page;

// Step directions of PREP_NextCommander.
enum : int { PREP_STEP_PREVIOUS = 1, PREP_STEP_NEXT = 2 };

// A unit record of the player's side that is not empty.
bool prep_is_commander(int unit);
// The player commanders in unit-table order into list (PREP_LIST_MAX entries); their number.
int prep_commander_list(uint8_t* list);
// The place of the unit in the player-commander order, 0 when it is not a player commander.
int prep_commander_position(uint8_t unit);
// The pages a list of count entries fills; at least one.
int prep_page_count(int count);

// The next (direction 2) or previous (1) player commander after unit, wrapping around the table;
// unit itself when no other record qualifies.
uint16_t PREP_NextCommander(uint8_t unit, int direction);
// The current animation frame of the unit's leader (part 0) or soldiers (part 1) at window cell
// (x, y) on the in-order draw list; half-blended when opaque is 0.
void PREP_UnitSpriteDraw(uint8_t unit, int part, int x, int y, int opaque);
// Brings unit 0 and every player commander's derived values in line with its equipment.
void PREP_AllUnitRecalc();

// The commander list window (1, 4), 22 x 18: the page's names at (3, 1), (3, 3) ..; "<" at
// (19, 1) when a page lies before, ">" at (20, 1) when one lies after.
struct PrepCommanderList {
    WindowItem items[PREP_LIST_PAGE_ROWS + 3];
    WindowBox box;
};
extern PrepCommanderList prep_commander_window;
// Fills the window with the page of the units (colours per entry); the rows shown.
int prep_commander_page_fill(const uint8_t* units, const uint8_t* colours, int count, int page);
// The hand pointer at list row r of the window.
void prep_commander_hand(int row);
