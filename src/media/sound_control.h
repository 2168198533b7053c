#pragma once
#include <cstdint>

extern uint8_t bgm_number;  // placeholder: media sound
extern uint8_t music_request;  // placeholder: media sound
extern int32_t voice_scenario_number;  // placeholder: media sound
void snd_stream_stop();  // placeholder: media sound

namespace plat {
class Window;
}

constexpr int BGM_TRACK_COUNT = 28;
constexpr uint8_t BGM_SILENCE = 27;
extern const int32_t bgm_track_table[BGM_TRACK_COUNT];  // placeholder: media sound
extern int32_t bgm_watch_counter;  // placeholder: media sound
extern uint8_t bgm_request_state;  // placeholder: media sound
extern int32_t pcm_stream_number;  // placeholder: media sound
extern int32_t pcm_stream_playing;  // placeholder: media sound
void se_play(uint16_t id, int32_t channel = 0);  // placeholder: media sound
void snd_update();  // placeholder: media sound
void snd_frame_hook();  // placeholder: media sound
int smgr_init(plat::Window* window);  // placeholder: media sound
int smgr_shutdown();  // placeholder: media sound
int smgr_stop(int slot);  // placeholder: media sound
extern uint8_t voice_pending;  // placeholder: media sound
void play_voice(int n);  // placeholder: media sound
void play_voice_variant(int k);  // placeholder: media sound
int smgr_play(int slot);  // placeholder: media sound
int smgr_status(int slot);  // placeholder: media sound
