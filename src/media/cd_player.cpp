#include "media/cd_player.h"

#include "platform/music_tracks.h"

int32_t cd_music_ok = 0;
CdAudioPlayer cd_player;

namespace {

constexpr uint32_t MS_PER_MINUTE = 60000;

int32_t tmsf(int32_t track, uint32_t ms) {
    const uint32_t minute = ms / MS_PER_MINUTE;
    const uint32_t second = ms / 1000 % 60;
    const uint32_t frame = ms % 1000 * CD_FRAMES_PER_SECOND / 1000;
    return static_cast<int32_t>((static_cast<uint32_t>(track) & 0xFF) | (minute & 0xFF) << 8 |
                                second << 16 | frame << 24);
}

uint32_t ms_of(int32_t minute, int32_t second, int32_t frame) {
    return static_cast<uint32_t>(minute) * MS_PER_MINUTE + static_cast<uint32_t>(second) * 1000 +
           static_cast<uint32_t>(frame) * 1000 / CD_FRAMES_PER_SECOND;
}

void ensure_open() {
    if (!cd_player.opened_once) cd_open();
}

bool ready() {
    ensure_open();
    return cd_player.state == 1;
}

// The lowest track with a file, for a play of the whole disc.
int32_t first_track() {
    for (int32_t n = 1; n <= cd_player.track_count; ++n)
        if (plat::music_track_length_ms(n) > 0) return n;
    return 0;
}

// A track from lowest to the last one, with the device ready; a track past the last is reported
// as missing.
bool playable(int32_t track, int32_t lowest) {
    if (ready() && track > cd_player.track_count) plat::music_report_missing(track);
    return ready() && track >= lowest && track <= cd_player.track_count;
}

// A refused request: reported through the error flag, and the ready state dropped when closes.
int32_t refuse(bool closes) {
    cd_player.error_flag = 1;
    if (closes) cd_player.state = 0;
    return -1;
}

// Plays file track `played` from start_ms for a request of `track` (0: the whole disc). A refusal
// is reported through the error flag, and also drops the ready state when refusal_closes.
int32_t start_play(int32_t track, int32_t played, uint32_t start_ms, bool refusal_closes) {
    if (!plat::music_play(played, start_ms)) return refuse(refusal_closes);
    // A play that succeeds ends the report of an earlier refusal.
    cd_player.error_flag = 0;
    cd_player.from_track = track;
    cd_player.current_track = track;
    cd_player.paused = 0;
    return 0;
}

}  // namespace

CdAudioPlayer::~CdAudioPlayer() {
    if (device_open) plat::music_stop();
}

void cd_open() {
    CdAudioPlayer& p = cd_player;
    p.opened_once = true;
    p.from_track = 0;
    p.paused = 0;
    p.error_flag = 0;
    p.current_track = -1;
    p.state = 0;
    p.track_lengths = {};
    // The scan stays within the table: track numbers above its last entry have no file.
    p.track_count = plat::music_tracks_scan();
    if (p.track_count <= 0) {
        p.track_count = 0;
        p.state = -1;
        return;
    }
    p.device_open = true;
    for (int32_t n = 2; n <= p.track_count && n < CD_TRACK_TABLE_SIZE; ++n) {
        const uint32_t ms = plat::music_track_length_ms(n);
        p.track_lengths[static_cast<std::size_t>(n)] = tmsf(0, ms) >> 8;
    }
    plat::music_stop();
    p.state = 1;
}

void cd_close() {
    if (cd_player.device_open) plat::music_stop();
    cd_player.device_open = false;
    cd_player.state = 0;
}

int32_t cd_reopen() {
    cd_close();
    cd_open();
    if (cd_player.state == -1) return -2;
    return cd_player.state == 1 ? 0 : -1;
}

int32_t cd_state() {
    ensure_open();
    return cd_player.state;
}

int32_t cd_play(int32_t track) {
    if (!playable(track, 0)) return -1;
    return start_play(track, track == 0 ? first_track() : track, 0, false);
}

int32_t cd_play_at(int32_t track, int32_t minute, int32_t second, int32_t frame) {
    if (!playable(track, 1)) return -1;
    return start_play(track, track, ms_of(minute, second, frame), true);
}

int32_t cd_stop() {
    if (!ready()) return -1;
    plat::music_stop();
    cd_player.paused = 0;
    return 0;
}

int32_t cd_position() {
    if (!ready()) return -1;
    const auto& s = cd_player.saved_position;
    if (cd_player.paused) return s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24;
    return tmsf(plat::music_current_track(), plat::music_position_ms());
}

int32_t cd_pause() {
    if (!ready()) return -1;
    if (cd_player.paused) {
        cd_resume();
        return 0;
    }
    const int32_t position = cd_position();
    cd_player.saved_position = {position & 0xFF, position >> 8 & 0xFF, position >> 16 & 0xFF,
                                position >> 24 & 0xFF};
    plat::music_pause();
    cd_player.paused = 1;
    return 0;
}

int32_t cd_resume() {
    if (!ready() || !cd_player.paused) return -1;
    cd_player.paused = 0;
    const auto& s = cd_player.saved_position;
    // Paused with nothing playing: there is nothing to go on with.
    if (s[0] == 0) return 0;
    if (plat::music_mode() == plat::MusicMode::PAUSED && plat::music_current_track() == s[0]) {
        plat::music_resume();
        return 0;
    }
    if (!plat::music_play(s[0], ms_of(s[1], s[2], s[3]))) return refuse(true);
    cd_player.current_track = s[0];
    return 0;
}

int32_t cd_mode() {
    ensure_open();
    if (!cd_player.device_open) return refuse(true);
    switch (plat::music_mode()) {
    case plat::MusicMode::PLAYING: return CD_MODE_PLAYING;
    case plat::MusicMode::PAUSED: return CD_MODE_PAUSED;
    case plat::MusicMode::STOPPED: break;
    }
    return CD_MODE_STOPPED;
}

int32_t cd_status() {
    ensure_open();
    if (cd_player.error_flag) return -3;
    if (cd_player.paused) return -2;
    const int32_t mode = cd_mode();
    int32_t result = cd_player.current_track;
    if (mode == CD_MODE_STOPPED)
        result = -1;
    else if (mode == CD_MODE_OPEN)
        result = -4;
    else if (mode == -1)
        result = -5;
    if (result < 0) cd_player.current_track = -1;
    return result;
}

int32_t cd_door_open() { return ready() ? 0 : -1; }
int32_t cd_door_close() { return ready() ? 0 : -1; }
