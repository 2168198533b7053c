#pragma once
// The game's sound front: sound effects by id through slots 0..4 of the sound manager in rotation,
// spoken voices through slot 10, and the music request that turns a music number into a CD-audio
// track. The console sound driver the game logic was written for is absent; its entry points
// remain, empty, so the callers keep calling them.
#include <cstdint>

#include "media/sound_manager.h"

extern uint8_t bgm_number;
extern uint8_t music_request;
extern int32_t voice_scenario_number;

constexpr int BGM_TRACK_COUNT = 28;
constexpr uint8_t BGM_SILENCE = 27;
constexpr int SE_SLOT_COUNT = 5;
constexpr int VOICE_SLOT = 10;
// The watchdog's count after a music request.
constexpr int32_t BGM_WATCH_START = 200;

extern const int32_t bgm_track_table[BGM_TRACK_COUNT];
extern int32_t bgm_watch_counter;
extern uint8_t bgm_request_state;
extern int32_t se_next_slot;
extern int32_t se_slot_ids[SE_SLOT_COUNT];
extern int32_t last_voice_number;
extern int32_t voice_pending;
extern int32_t pcm_stream_group_open;
extern int32_t pcm_stream_number;
extern int32_t pcm_stream_playing;

// Where the sound front reads the game's voice and music settings (nonzero voice: on; nonzero
// music-off: off). Until they are given, voices are on and music is on.
void snd_set_options(const uint8_t* option_voice, const uint8_t* option_bgm_off);

// Plays effect id ("se%03x.dsf" of "se\\se.qk") once; the console channel is ignored.
void se_play(uint16_t id, int32_t channel = 0);
// Loads voice n of the current scenario into slot 10 (voice_pending tells whether it loaded).
void play_voice(int32_t n);
// The lettered part k (1 = 'a') of the last voice.
void play_voice_variant(int32_t k);
// Once a frame: carries out a music request (bgm_request_state 1, 4, 6).
void snd_update();

// Entry points of the absent console driver.
void snd_driver_control();
void snd_frame_hook();
void snd_stage_hook();
void se_stop_all();
int32_t snd_channel_request();
void snd_stream_open();
void snd_stream_stop();
int32_t snd_stream_play(int32_t n);
