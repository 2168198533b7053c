#pragma once
// The yes/no window: "예" and "아니오" in a small framed box with the hand pointer beside the
// current choice. The asking screen calls YESNO_Win once a frame with its layout until it gets 1.
#include <cstdint>

struct WindowBox;
struct WindowAnim;

constexpr int YESNO_LAYOUT_COUNT = 7;

// Steps of yesno_step.
enum : uint16_t {
    YESNO_OPENING = 0,
    YESNO_CHOOSING = 1,
    YESNO_CLOSING = 2,
};

extern uint16_t yesno_step;
extern int8_t yesno_cursor;  // 0 yes, 1 no
extern uint8_t yesno_answer;
// Sound of a confirmed yes: 257, or the one a screen gives YESNO_WinYesSound.
extern uint16_t yesno_yes_sound;

// 1 on the call on which the window has closed; out then holds 1 yes, 2 no, 0 cancelled.
int YESNO_Win(int layout, uint8_t* out);
// YESNO_Win with its yes sounding yes_sound for this call; the yes sound is 257 again after it.
int YESNO_WinYesSound(int layout, uint16_t yes_sound, uint8_t* out);
void YESNO_Reset();

// Steps of a question box.
enum : uint8_t {
    YESNO_BOX_OPENING = 0,
    YESNO_BOX_ASKING = 1,
    YESNO_BOX_CLOSING = 2,
};

// A question in a window of its own with the yes/no window beside it: the box opens, the
// question is asked with the layout, the box closes. Called once a frame with the caller's step
// and answer; 1 on the call on which the box has closed, answer then holding YESNO_Win's answer.
int YESNO_BoxAsk(const WindowBox* box, const WindowAnim& anim, int layout, uint8_t& step,
                 uint8_t& answer);
