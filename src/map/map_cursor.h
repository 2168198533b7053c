#pragma once
// The map cursor: one action that moves the cursor cell by cell by pad or mouse, scrolls the view
// near the screen edges, follows targets, looks up the unit or deployment square under it and
// draws its four corners and mode icon.
#include <cstdint>

struct ActionSlot;

// The work area of the cursor action.
struct MapCursorWork {
    int32_t mode;  // 0 plain, 1 and 4 no target test, 2 spell target, 3 move target, 6 spell 56
    int32_t size;  // in cells when not on a unit
    int32_t blink_phase;
    int32_t blink_counter;
    uint8_t last_own_unit;
    uint8_t deploy_square;
    uint8_t follow_cells;
    uint8_t unused;
    int32_t target_x;
    int32_t target_y;
    int32_t target_speed;
    int16_t drawn_x;  // console pixels from the view's top-left corner
    int16_t drawn_y;
};

// A cursor or view animation: a step in cells, console pixels a frame and frames left.
struct CursorAnimation {
    int8_t step_x;
    int8_t step_y;
    uint8_t speed;
    uint8_t frames;
};

extern CursorAnimation cursor_animation;
extern CursorAnimation view_animation;

// Flags the scenario flow, the event interpreter and the deployment step steer the cursor with.
extern uint8_t cursor_enabled;
extern uint8_t cursor_input_on;
extern uint8_t cursor_unit_lookup_off;
extern uint8_t cursor_hover_on;
extern uint8_t cursor_move_mode;
extern uint8_t cursor_follow_active;
extern uint16_t cursor_follow_pad;
extern uint8_t cursor_center_request;
extern uint8_t cursor_slow_move;
extern uint8_t cursor_follow_animate;
extern int32_t cursor_follow_animate_once;
extern uint8_t scen_view_flag;
extern uint8_t map_view_mode;
extern int32_t mouse_pad_inject;
extern uint8_t hovered_unit;
extern uint8_t selected_unit;
extern uint8_t selected_member;
extern uint8_t unit_select_flag;
extern uint8_t cursor_target_x;
extern uint8_t cursor_target_y;

// The unit and member under the cursor (255 none), rewritten every frame while it is enabled.
extern uint8_t cursor_unit;
extern uint8_t cursor_member;

void CUR_MoveStart();
void CUR_MoveAct(ActionSlot* slot);
int CUR_FollowTarget();
// Gives the cursor action a scroll target: mode 0 a 16.16 pixel position at the given speed,
// any other mode cells (position >> 19) at speed 8.
void CUR_SetTarget(int32_t x, int32_t y, int32_t speed, int mode);
void CUR_Input(ActionSlot* slot);
void CUR_ScrollStep(ActionSlot* slot);

// Stops a running view-scroll animation (its frames and speed become 0).
void CUR_ScrollStop();
// When the cursor action runs, its drawn position goes back onto the cursor cell.
void CUR_DrawnPositionReset();

// Puts the view so that cell (x, y) is under the cursor, near the middle where the map allows.
void MAP_ScrollCenter(int x, int y);
// Puts every plane at the view origin at once.
void CUR_InitScroll();
