#include "platform/music_tracks.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/file_search.h"
#include "platform/files.h"

namespace plat {

namespace {

// A track's stream is kept open from the scan on: opening one and readying its decoder (the
// codebooks of an Ogg Vorbis file) takes most of a frame, and tracks start as scenes start.
struct TrackFile {
    std::string path;  // host path, empty when there is no file
    uint32_t length_ms = 0;
    Mix_Music* music = nullptr;
};

std::array<TrackFile, MUSIC_TRACK_LIMIT + 1> tracks;
int current = 0;           // the track playing or paused, 0 for none
uint32_t started_ms = 0;   // clock time of the start of playback (or resume)
uint32_t from_pos_ms = 0;  // position in the track at started_ms
bool paused = false;
uint32_t paused_pos_ms = 0;

// The track number of "trackNN.ext" with a known extension, or 0.
int track_of_name(std::string_view name) {
    if (name.size() < 9) return 0;
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string n = lower(name);
    if (n.compare(0, 5, "track") != 0 || !std::isdigit(static_cast<unsigned char>(n[5])) ||
        !std::isdigit(static_cast<unsigned char>(n[6])) || n[7] != '.')
        return 0;
    const std::string_view ext = std::string_view(n).substr(8);
    if (ext != "ogg" && ext != "flac" && ext != "mp3" && ext != "wav") return 0;
    return (n[5] - '0') * 10 + (n[6] - '0');
}

// Plays the stream for no time at no volume, which readies its decoder for every later start.
void ready_decoder(Mix_Music* m) {
    const int volume = Mix_VolumeMusic(-1);
    Mix_VolumeMusic(0);
    if (Mix_PlayMusic(m, 1) == 0) Mix_HaltMusic();
    Mix_VolumeMusic(volume);
}

}  // namespace

int music_tracks_scan() {
    music_release();
    if (!audio_open()) return 0;
    int highest = 0;
    std::array<bool, MUSIC_TRACK_LIMIT + 1> named{};  // a file stands for the number, maybe refused
    for (const FoundFile& f : find_files("music\\track*.*")) {
        const int n = track_of_name(f.name);
        if (n < 1 || n > MUSIC_TRACK_LIMIT || !tracks[static_cast<std::size_t>(n)].path.empty())
            continue;
        named[static_cast<std::size_t>(n)] = true;
        const std::string game_path = "music\\" + f.name;
        const auto host = resolve_path(game_path);
        if (!host) continue;
        Mix_Music* m = Mix_LoadMUS(host->c_str());
        const double seconds = m ? Mix_MusicDuration(m) : -1.0;
        if (seconds <= 0.0) {
            if (m) Mix_FreeMusic(m);
            report_data_file(game_path, m ? "refused: no length" : "refused: not a readable track");
            continue;
        }
        ready_decoder(m);
        tracks[static_cast<std::size_t>(n)] = {
            *host, static_cast<uint32_t>(std::lround(seconds * 1000.0)), m};
        if (n > highest) highest = n;
    }
    // The audio tracks of the disc start at 2: a number below the highest without a file is a
    // file the player lacks (with no folder, the folder is named instead).
    for (int n = 2; n < std::max(highest, 3); ++n)
        if (!named[static_cast<std::size_t>(n)]) music_report_missing(n);
    return highest;
}

void music_report_missing(int track) {
    if (track < 1 || track > MUSIC_TRACK_LIMIT) return;
    char name[32];
    std::snprintf(name, sizeof name, "music\\track%02d.*", track);
    report_data_file(name, "not found");
}

uint32_t music_track_length_ms(int track) {
    if (track < 1 || track > MUSIC_TRACK_LIMIT) return 0;
    return tracks[static_cast<std::size_t>(track)].length_ms;
}

bool music_play(int track, uint32_t from_ms) {
    music_stop();
    const uint32_t length = music_track_length_ms(track);
    if (length == 0 || from_ms >= length) return false;
    Mix_Music* const stream = tracks[static_cast<std::size_t>(track)].music;
    if (!stream) return false;
    if (Mix_PlayMusic(stream, 1) != 0 ||
        (from_ms > 0 && Mix_SetMusicPosition(from_ms / 1000.0) != 0)) {
        Mix_HaltMusic();
        return false;
    }
    current = track;
    started_ms = clock_ms();
    from_pos_ms = from_ms;
    return true;
}

void music_stop() {
    if (current != 0) Mix_HaltMusic();
    current = 0;
    paused = false;
}

void music_pause() {
    if (music_mode() != MusicMode::PLAYING) return;
    paused_pos_ms = music_position_ms();
    paused = true;
    Mix_PauseMusic();
}

void music_resume() {
    if (!paused) return;
    paused = false;
    started_ms = clock_ms();
    from_pos_ms = paused_pos_ms;
    Mix_ResumeMusic();
}

MusicMode music_mode() {
    if (current == 0) return MusicMode::STOPPED;
    if (paused) return MusicMode::PAUSED;
    const uint32_t elapsed = clock_ms() - started_ms;
    if (!Mix_PlayingMusic() ||
        from_pos_ms + static_cast<uint64_t>(elapsed) >= music_track_length_ms(current)) {
        music_stop();
        return MusicMode::STOPPED;
    }
    return MusicMode::PLAYING;
}

int music_current_track() { return current; }

uint32_t music_position_ms() {
    if (current == 0) return 0;
    if (paused) return paused_pos_ms;
    return from_pos_ms + (clock_ms() - started_ms);
}

void music_release() {
    if (audio_is_open()) music_stop();
    for (TrackFile& t : tracks)
        if (t.music) Mix_FreeMusic(t.music);
    tracks = {};
}

}  // namespace plat
