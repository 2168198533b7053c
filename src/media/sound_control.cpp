#include "media/sound_control.h"

uint8_t bgm_number = 0;  // placeholder: media sound
uint8_t music_request = 0;  // placeholder: media sound
int32_t voice_scenario_number = 0;  // placeholder: media sound
void snd_stream_stop() {}  // placeholder: media sound

const int32_t bgm_track_table[BGM_TRACK_COUNT] = {  // placeholder: media sound
    2, 17, 4, 5, 6, 4, 7, 10, 9, 11, 12, 11, 13, 8, 14, 15, 9, 8, 16, 3, 16, 18, 20, 12, 20, 19, 20, -1,
};
int32_t bgm_watch_counter = 0;  // placeholder: media sound
uint8_t bgm_request_state = 0;  // placeholder: media sound
int32_t pcm_stream_number = 0;  // placeholder: media sound
int32_t pcm_stream_playing = 0;  // placeholder: media sound
void se_play(uint16_t, int32_t) {}  // placeholder: media sound
void snd_update() {}  // placeholder: media sound
void snd_frame_hook() {}  // placeholder: media sound
int smgr_init(plat::Window*) { return 0; }  // placeholder: media sound
int smgr_shutdown() { return 0; }  // placeholder: media sound
int smgr_stop(int) { return -1; }  // placeholder: media sound
uint8_t voice_pending = 0;  // placeholder: media sound
void play_voice(int) {}  // placeholder: media sound
void play_voice_variant(int) {}  // placeholder: media sound
int smgr_play(int) { return -1; }  // placeholder: media sound
int smgr_status(int) { return 0; }  // placeholder: media sound
