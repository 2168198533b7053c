/*
 * Turns requests for effects, voices and music into sound slot loads and CD commands. Effects
 * rotate through a ring of slots and are played at once; a voice is only loaded into its own slot,
 * with voice_pending telling whether that succeeded. Music is a small state machine: snd_update
 * takes one step per call from bgm_request_state and starts the track that bgm_number selects.
 */
#include "media/sound_control.h"

#include <cstdio>

#include "media/cd_player.h"
#include "media/sound_manager.h"

uint8_t bgm_number = 0;
uint8_t music_request = 0;
int32_t voice_scenario_number = 0;

const int32_t bgm_track_table[BGM_TRACK_COUNT] = {
    2,  17, 4, 5, 6,  4, 7,  10, 9,  11, 12, 11, 13, 8,
    14, 15, 9, 8, 16, 3, 16, 18, 20, 12, 20, 19, 20, -1,
};
int32_t bgm_watch_counter = 0;
uint8_t bgm_request_state = 0;
int32_t se_next_slot = 0;
// -1 marks a slot without a known effect; it can match no id, since se_play takes an unsigned
// 16-bit one.
int32_t se_slot_ids[SE_SLOT_COUNT] = {-1, -1, -1, -1, -1};
int32_t last_voice_number = -1;
int32_t voice_pending = 0;
int32_t pcm_stream_group_open = 0;
int32_t pcm_stream_number = 0;
int32_t pcm_stream_playing = 0;

namespace {

// The option bytes are read through these pointers at each use, so they must stay valid while
// sounds are requested. While the pointers are null, voices are on and music is not off.
const uint8_t* voice_setting = nullptr;
const uint8_t* bgm_off_setting = nullptr;
int32_t channel_marker = -1;

bool voice_on() { return !voice_setting || *voice_setting != 0; }
bool bgm_off() { return bgm_off_setting && *bgm_off_setting != 0; }

void load_voice(const char* member) {
    char archive[32];
    std::snprintf(archive, sizeof archive, "voice\\v%03d.qk", voice_scenario_number);
    SoundBuffer temporary;
    voice_pending = sbuf_read_dsf_pack(temporary, member, archive) == 0 &&
                    smgr_load_slot(temporary, VOICE_SLOT) == 0;
}

}  // namespace

void snd_set_options(const uint8_t* option_voice, const uint8_t* option_bgm_off) {
    voice_setting = option_voice;
    bgm_off_setting = option_bgm_off;
}

void se_play(uint16_t id, int32_t) {
    SoundBuffer temporary;
    ++se_next_slot;
    // The ring advances before use, so from 0 the first effect goes to slot 1, and the last slot
    // is followed by 0.
    if (se_next_slot < 0 || se_next_slot >= SE_SLOT_COUNT) se_next_slot = 0;
    const int slot = se_next_slot;
    // A slot emptied by a shutdown of the sound manager (around the movie) loads its effect again.
    if (se_slot_ids[slot] != id || !smgr_slot_used(slot)) {
        se_slot_ids[slot] = id;
        char member[16];
        std::snprintf(member, sizeof member, "se%03x.dsf", static_cast<unsigned>(id));
        smgr_stop(slot);
        if (sbuf_read_dsf_pack(temporary, member, "se\\se.qk") != 0) {
            // Forgetting the id makes a later request for it read the file again instead of
            // playing whatever the slot holds.
            se_slot_ids[slot] = -1;
            return;
        }
        smgr_load_slot(temporary, slot);
    }
    smgr_play(slot);
}

void play_voice(int32_t n) {
    if (!voice_on()) return;
    // Kept for play_voice_variant, which adds a letter to the same number: in scenario 3, voice 12
    // is s003012.dsf and its variant 1 is s003012a.dsf.
    last_voice_number = n;
    char member[32];
    std::snprintf(member, sizeof member, "s%03d%03d.dsf", voice_scenario_number, n);
    load_voice(member);
}

void play_voice_variant(int32_t k) {
    if (!voice_on()) return;
    char member[32];
    std::snprintf(member, sizeof member, "s%03d%03d%c.dsf", voice_scenario_number,
                  last_voice_number, static_cast<char>(0x60 + k));
    load_voice(member);
}

void snd_update() {
    // A request of 1 passes through 2, 3 and 5 to 0, one state per call; a request of 4 goes
    // straight back to 0.
    switch (bgm_request_state) {
    case 1:
        se_stop_all();
        channel_marker = -1;
        bgm_request_state = 2;
        break;
    case 4:
        se_stop_all();
        channel_marker = -1;
        bgm_request_state = 0;
        break;
    case 2:
        if (bgm_number == BGM_SILENCE) cd_stop();
        if (bgm_number > BGM_SILENCE) bgm_number = static_cast<uint8_t>(bgm_number % BGM_SILENCE);
        if (!bgm_off()) {
            const int32_t track = bgm_track_table[bgm_number];
            // A track that is already current is not restarted.
            if (cd_status() != track) cd_play(track);
        }
        bgm_watch_counter = BGM_WATCH_START;
        bgm_request_state = 3;
        break;
    case 3:
        channel_marker = snd_channel_request();
        if (channel_marker != -1) bgm_request_state = 5;
        break;
    case 5:
    case 6: bgm_request_state = 0; break;
    default: break;
    }
}

void snd_driver_control() {}
void snd_frame_hook() {}
void snd_stage_hook() {}
void se_stop_all() {}
int32_t snd_channel_request() { return 0; }

void snd_stream_open() { pcm_stream_group_open = 1; }

void snd_stream_stop() {
    if (!pcm_stream_group_open) return;
    snd_stream_play(0);
    pcm_stream_group_open = 0;
}

// The console stream file never opens on this platform, so no stream starts.
int32_t snd_stream_play(int32_t) {
    pcm_stream_playing = 0;
    return pcm_stream_number;
}
