#pragma once
#include <cstdint>

extern uint8_t bgm_number;  // placeholder: media sound
extern uint8_t music_request;  // placeholder: media sound
extern int32_t voice_scenario_number;  // placeholder: media sound
void snd_stream_stop();  // placeholder: media sound
