#pragma once
// The player's six settings and the logical button table, saved in every save record.
#include <cstdint>

// Pad masks of the logical buttons A, B, C, X, Y, Z, L, R.
constexpr int BUTTON_COUNT = 8;
enum : int {
    BUTTON_A,
    BUTTON_CANCEL,
    BUTTON_CONFIRM,
    BUTTON_X,
    BUTTON_Y,
    BUTTON_Z,
    BUTTON_L,
    BUTTON_R
};
extern uint16_t button_assign[BUTTON_COUNT];
extern const uint16_t button_assign_defaults[BUTTON_COUNT];

extern uint8_t option_message_speed;  // 2 slow, 1 normal, 0 fast
extern uint8_t option_turn_time;      // 2 slow, 1 normal, 0 fast
extern uint8_t option_effects;        // 1 on, 0 off
extern uint8_t option_voice;          // 1 on, 0 off
extern uint8_t option_battle_scene;   // 2 every fight, 1 fights of the player's side, 0 off
extern uint8_t option_bgm_off;        // 0 music on, 1 music off
// The armies' facing on the map: 0 normal, any other value mirrored.
extern uint8_t unit_facing_setting;

// The empty text and the zero value that blank window items point at.
extern char window_empty_text[4];
extern int32_t window_zero_value;

// The start-up defaults: the entered hero name and its story-name latch cleared, the message
// speed, the armies' facing, the button table, the blank item targets.
void SYS_SaveDefaultSet();
// True when pad_pressed holds the bits of the logical button.
bool button_pressed(int button);
