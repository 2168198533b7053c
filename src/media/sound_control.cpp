#include "media/sound_control.h"

uint8_t bgm_number = 0;  // placeholder: media sound
uint8_t music_request = 0;  // placeholder: media sound
int32_t voice_scenario_number = 0;  // placeholder: media sound
void snd_stream_stop() {}  // placeholder: media sound
