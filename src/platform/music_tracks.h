#pragma once
// The CD-audio stand-in (MCI cdaudio's role). The disc's audio tracks are files in the data
// directory, music/trackNN.ogg (or .flac, .mp3, .wav; NN two digits, names matched without regard
// to case), played once from a position to their end through SDL2_mixer's music stream. The time
// of a playing track is measured on the clock seam, so a track ends when its length has passed
// (or the mixer finished it earlier).
#include <cstdint>

namespace plat {

// The highest track number a file can stand for.
inline constexpr int MUSIC_TRACK_LIMIT = 39;

// Looks for the track files (the audio device is opened for them) and measures each: the
// highest track number found, 0 when there is none or no audio device. A file that cannot be
// read is left out, with a line on standard error naming it.
int music_tracks_scan();
// Tells the player that a track has no file ("korvane: music/track07.*: not found"); the scan
// does so for each number from 2 below the highest found, or for 2 when none is.
void music_report_missing(int track);
// Length in milliseconds of a track found by the last scan; 0 when it has no file.
uint32_t music_track_length_ms(int track);

// Plays the track from the position to its end; false (nothing playing) when it has no file, the
// position is not inside it, or the stream refuses it.
bool music_play(int track, uint32_t from_ms);
void music_stop();
// Holds the stream where it is; music_resume goes on from there.
void music_pause();
void music_resume();

enum class MusicMode { STOPPED, PLAYING, PAUSED };
MusicMode music_mode();
// The track last played and the time into it (0, 0 when stopped).
int music_current_track();
uint32_t music_position_ms();

// Stops and forgets the tracks (the next use scans again).
void music_release();

}  // namespace plat
