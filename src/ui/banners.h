#pragma once
// Centre banners: the scenario and turn announcements and a text announcement, each the one-line
// message window at cell row 14 driven by a small step function that returns 1 once it has closed.
#include <cstdint>

constexpr int BANNER_ROW = 14;
constexpr int BANNER_TEXT_SIZE = 100;

extern uint16_t info_scenario_step;
extern uint16_t info_turn_step;
extern uint32_t info_text_step;
extern char info_scenario_text[32];
extern char info_turn_text[32];
extern char info_text_buffer[BANNER_TEXT_SIZE];

int INFO_ScenarioDisp(uint8_t scenario);
int INFO_TurnDisp(int turn);
// The text is copied at the first call, cut to 99 bytes without splitting a character.
int INFO_TextDisp(const char* text);
// The scenario and turn banners back to their first step; the text banner keeps its step.
void INFO_Reset();
