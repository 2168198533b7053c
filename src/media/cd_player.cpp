#include "media/cd_player.h"

int32_t cd_music_ok = 0;  // placeholder: media CD player
int32_t cd_state() { return 0; }  // placeholder: media CD player
int32_t cd_play(int32_t) { return -1; }  // placeholder: media CD player
int32_t cd_stop() { return -1; }  // placeholder: media CD player
int32_t cd_pause() { return -1; }  // placeholder: media CD player
int32_t cd_resume() { return -1; }  // placeholder: media CD player
int32_t cd_status() { return -1; }  // placeholder: media CD player
