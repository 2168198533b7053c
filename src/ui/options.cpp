/*
 * Keeps the settings and the button table, restores part of them to their start-up values and
 * tests logical buttons through the table.
 */
#include "ui/options.h"

#include <algorithm>
#include <iterator>

#include "core/core.h"
#include "ui/hero_setup.h"

const uint16_t button_assign_defaults[BUTTON_COUNT] = {0x0400, 0x0100, 0x0200, 0x0040,
                                                       0x0020, 0x0010, 0x0008, 0x0080};
uint16_t button_assign[BUTTON_COUNT];

uint8_t option_message_speed;
uint8_t option_turn_time;
uint8_t option_effects;
uint8_t option_voice;
uint8_t option_battle_scene;
uint8_t option_bgm_off;
uint8_t unit_facing_setting;

char window_empty_text[4];
int32_t window_zero_value;

// Turn time, effects, voice, battle scene and music keep their present values here.
void SYS_SaveDefaultSet() {
    hero_name_entered = 0;
    hero_story_name_on = 0;
    option_message_speed = 0;
    unit_facing_setting = 0;
    std::copy(std::begin(button_assign_defaults), std::end(button_assign_defaults), button_assign);
    window_empty_text[0] = 0;
    window_zero_value = 0;
}

// Any shared bit counts: with the defaults, BUTTON_CONFIRM is index 2, mask 0x0200.
bool button_pressed(int button) { return (pad_pressed & button_assign[button]) != 0; }
