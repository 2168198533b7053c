#pragma once
// The logo screen at the first start, and the picture screen of the title
// state: the title with its menu and idle time-out, the game-over picture after
// a lost battle, or the ending picture.
#include <cstdint>

struct ActionSlot;

// Work area of the screen actions.
struct TitleActWork {
    int32_t counter;
    int32_t blink;
    uint8_t early;
    uint8_t cue;
    int32_t wait;
};

// Frames of the title's waiting state before it times out to the movie or the
// demo.
constexpr int32_t TITLE_IDLE_FRAMES = 450;
constexpr int32_t GAME_OVER_HOLD_FRAMES = 18000;
constexpr int32_t ENDING_HOLD_FRAMES = 10800;

// 0 while the logo runs, 1 when it ended (the movie follows), 2 when Start
// skipped the movie.
uint8_t LOGO_LogoMain();
// 0 while running, 1 when a game was started (or the ending ended), 2 on the
// idle time-out.
uint8_t LOGO_TitleMain();
void LOGO_ScreenStart(int priority, int32_t frames, void (*action)(ActionSlot*));
void LOGO_ImageSet(int index);
void LOGO_AutoScrollStart();
void LOGO_AutoScrollAct(ActionSlot* slot);
void LOGO_LogoAct(ActionSlot* slot);
void LOGO_TitleAct(ActionSlot* slot);
void LOGO_GameOverAct(ActionSlot* slot);
void LOGO_EndingAct(ActionSlot* slot);
