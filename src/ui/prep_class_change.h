#pragma once
// The class change of the preparation: a hero moves to one of the classes it has unlocked,
// shown with each candidate's growth, the hero's present values and the troops it could lead.
#include <cstdint>

struct WindowBox;

// Steps of cchg_state.step.
enum : uint8_t {
    CCHG_BUILD = 0,
    CCHG_DRAW = 1,
    CCHG_INPUT = 2,
    CCHG_LEAVE = 3,
    CCHG_CONFIRM_OPEN = 4,
    CCHG_CONFIRM_ASK = 5,
    CCHG_APPLY = 6,
    CCHG_CONFIRM_CLOSE = 7,
    CCHG_CHANGED = 8,
};

// The present class and up to seven choices, four a page.
constexpr int CCHG_CANDIDATES = 8;
constexpr int CCHG_PAGE_ROWS = 4;
constexpr int CCHG_TROOP_ROWS = 4;
constexpr int CCHG_STAR_LIMIT = 9;

struct CchgState {
    uint8_t step;
    uint8_t cursor;  // 0..3
    uint8_t page;    // 0 or 1; kept between visits
    uint16_t highlighted;
    uint8_t category;
    uint8_t changed;
    uint8_t notice_step;
    uint16_t chosen;
    uint16_t candidates[CCHG_CANDIDATES];  // 0xffff past the last
    uint8_t candidate_count;
    int16_t troops[CCHG_TROOP_ROWS];  // -1 past the last
};
extern CchgState cchg_state;

extern WindowBox cchg_main_box;
extern WindowBox cchg_troops_box;
extern WindowBox cchg_candidates_box;
extern WindowBox cchg_confirm_box;

// Stars of a growth total: one for every six, at most nine.
int cchg_star_count(int total);

void CCHG_Init();
// One frame of the screen for selected_commander: 1 when the player leaves, else 0.
int CCHG_Main();
