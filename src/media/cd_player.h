#pragma once
// The CD-audio player: the game's music is the audio tracks of the disc, which on this platform
// are the track files of the music directory. Positions are TMSF values (track | minute << 8 |
// second << 16 | frame << 24, 75 frames a second); track lengths are minute | second << 8 |
// frame << 16. Playback runs in the background: no call waits for the music.
#include <array>
#include <cstdint>
#include "platform/music_tracks.h"

extern int32_t cd_music_ok;

inline constexpr int CD_TRACK_TABLE_SIZE = 40;
inline constexpr int CD_FRAMES_PER_SECOND = 75;

// Device modes cd_mode reports.
enum : int32_t {
    CD_MODE_NOT_READY = 524,
    CD_MODE_STOPPED = 525,
    CD_MODE_PLAYING = 526,
    CD_MODE_SEEKING = 528,
    CD_MODE_PAUSED = 529,
    CD_MODE_OPEN = 530,
};

struct CdAudioPlayer {
    bool device_open = false;
    bool opened_once = false;  // the device is opened on first use, not before the program runs
    int32_t from_track = 0;
    int32_t paused = 0;
    std::array<int32_t, 4> saved_position{};  // track, minute, second, frame
    int32_t current_track = -1;
    int32_t state = 0;  // 1 ready, 0 closed or failed, -1 the device could not be opened
    std::array<int32_t, CD_TRACK_TABLE_SIZE> track_lengths{};
    int32_t track_count = 0;
    int32_t error_flag = 0;
    ~CdAudioPlayer();
};

extern CdAudioPlayer cd_player;

// Opens the device and measures the tracks (at the first use of the player).
void cd_open();
void cd_close();
// Closes if open, then opens and measures again: 0, -1 when it could not be set up, -2 when the
// device cannot be opened (no track files).
int32_t cd_reopen();
int32_t cd_state();
int32_t cd_play(int32_t track);
int32_t cd_play_at(int32_t track, int32_t minute, int32_t second, int32_t frame);
int32_t cd_stop();
int32_t cd_pause();
int32_t cd_resume();
// -3 after a refused play (until the next play succeeds), -2 paused, -1 stopped, -4 door open,
// -5 failed query, else the track this player last started.
int32_t cd_status();
int32_t cd_mode();
// The saved position while paused, else the device's: TMSF, or -1 (state 0) on failure.
int32_t cd_position();
int32_t cd_door_open();
int32_t cd_door_close();
