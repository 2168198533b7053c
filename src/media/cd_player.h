#pragma once
// Music as CD-audio tracks.
#include <cstdint>

extern int32_t cd_music_ok;  // placeholder: media CD player
int32_t cd_state();  // placeholder: media CD player
int32_t cd_play(int32_t track);  // placeholder: media CD player
int32_t cd_stop();  // placeholder: media CD player
int32_t cd_pause();  // placeholder: media CD player
int32_t cd_resume();  // placeholder: media CD player
int32_t cd_status();  // placeholder: media CD player
