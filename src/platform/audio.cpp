/*
 * Plays PCM sounds through SDL2_mixer, each on a channel it holds from creation until its deleter
 * runs. The device must be open before a sound is created, because conversion targets the
 * frequency, format and channel count kept in the shared state below. Creation copies and converts
 * the PCM, then claims the first free channel_owner slot. Later calls act on that channel, and a
 * frequency change converts again from the kept source.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

namespace {

constexpr int CHANNEL_COUNT = 64;
bool device_open = false;
std::string open_error;
int device_frequency = 0;
int device_channels = 0;
Uint16 device_format = 0;
// Indexed by mixer channel; a null slot is free. The pointers do not own their sounds.
std::array<Sound*, CHANNEL_COUNT> channel_owner{};

}  // namespace

struct Sound {
    std::vector<uint8_t> pcm;  // the source samples
    PcmFormat format;
    int frequency = 0;               // the playback frequency
    // chunk.abuf points into this buffer, so it must not be replaced while the channel plays.
    std::vector<uint8_t> converted;  // in the device's format
    Mix_Chunk chunk{};
    int channel = -1;
    float volume = 1.0f;
    float left = 1.0f;
    float right = 1.0f;
};

bool audio_open() {
    if (device_open) return true;
    const auto failed = [] {
        const char* e = SDL_GetError();
        open_error = e && *e ? e : "no reason given";
        return false;
    };
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failed();
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return failed();
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        // Takes the error text before Mix_CloseAudio can replace it.
        failed();
        Mix_CloseAudio();
        return false;
    }
    open_error.clear();
    Mix_AllocateChannels(CHANNEL_COUNT);
    device_frequency = frequency;
    device_channels = channels;
    device_format = format;
    device_open = true;
    return true;
}

bool audio_is_open() { return device_open; }
std::string audio_open_error() { return open_error; }
int audio_frequency() { return device_open ? device_frequency : 0; }
int audio_channels() { return device_open ? device_channels : 0; }

bool pcm_format_valid(const PcmFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) &&
           f.frequency >= SOUND_FREQUENCY_MIN && f.frequency <= SOUND_FREQUENCY_MAX;
}

namespace {

// Converts the source PCM at the sound's frequency into the device's format.
bool convert(Sound& s) {
    SDL_AudioCVT cvt;
    const SDL_AudioFormat from = s.format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(s.format.channels), s.frequency,
                          device_format, static_cast<Uint8>(device_channels), device_frequency) < 0)
        return false;
    // Dividing the limit avoids overflow in the product: with len_mult 4, at most 41943040 source
    // bytes pass. It also keeps the size within cvt.len's int.
    if (cvt.len_mult <= 0 ||
        s.pcm.size() > SOUND_CONVERTED_LIMIT / static_cast<std::size_t>(cvt.len_mult))
        return false;
    // SDL converts in place, so the buffer starts with the source and has room for the largest
    // intermediate result.
    std::vector<uint8_t> out(s.pcm.size() * static_cast<std::size_t>(cvt.len_mult) + 64);
    std::memcpy(out.data(), s.pcm.data(), s.pcm.size());
    cvt.buf = out.data();
    cvt.len = static_cast<int>(s.pcm.size());
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    out.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : s.pcm.size());
    // This frees the previous buffer. The early returns above leave it and the chunk as they were.
    s.converted = std::move(out);
    s.chunk.allocated = 0;
    s.chunk.abuf = s.converted.data();
    s.chunk.alen = static_cast<Uint32>(s.converted.size());
    s.chunk.volume = MIX_MAX_VOLUME;
    return !s.converted.empty();
}

void apply_gains(const Sound& s) {
    Mix_Volume(s.channel, static_cast<int>(std::lround(s.volume * MIX_MAX_VOLUME)));
    Mix_SetPanning(s.channel, static_cast<Uint8>(std::lround(s.left * 255)),
                   static_cast<Uint8>(std::lround(s.right * 255)));
}

// Both mixer checks are needed: Mix_GetChunk still returns the last chunk after it has finished.
bool plays_here(const Sound& s) {
    return device_open && s.channel >= 0 && Mix_Playing(s.channel) &&
           Mix_GetChunk(s.channel) == &s.chunk;
}

}  // namespace

void SoundDeleter::operator()(Sound* sound) const {
    if (!sound) return;
    // The mixer must stop reading the chunk before its memory goes.
    if (device_open && sound->channel >= 0) {
        Mix_HaltChannel(sound->channel);
        channel_owner[static_cast<std::size_t>(sound->channel)] = nullptr;
    }
    std::unique_ptr<Sound> owned(sound);
}

SoundPtr sound_create(const uint8_t* pcm, std::size_t size, const PcmFormat& format) {
    if (!device_open || !pcm || !pcm_format_valid(format)) return nullptr;
    // Stereo 16-bit gives 4-byte frames, so 10 bytes are cut to 8.
    const std::size_t frame = static_cast<std::size_t>(format.channels * format.bits / 8);
    const std::size_t whole = size / frame * frame;
    if (whole == 0) return nullptr;
    const auto free_channel = std::find(channel_owner.begin(), channel_owner.end(), nullptr);
    if (free_channel == channel_owner.end()) return nullptr;
    auto owned = std::make_unique<Sound>();
    owned->pcm.assign(pcm, pcm + whole);
    owned->format = format;
    owned->frequency = format.frequency;
    // Converting before the slot is claimed leaves the channel free on failure.
    if (!convert(*owned)) return nullptr;
    owned->channel = static_cast<int>(free_channel - channel_owner.begin());
    *free_channel = owned.get();
    apply_gains(*owned);
    return SoundPtr(owned.release());
}

bool sound_play(Sound* s, bool loop) {
    if (!s || !device_open) return false;
    Mix_HaltChannel(s->channel);
    // The mixer drops a channel's panning when it halts, so the gains are set again before each
    // play.
    apply_gains(*s);
    return Mix_PlayChannel(s->channel, &s->chunk, loop ? -1 : 0) == s->channel;
}

void sound_stop(Sound* s) {
    if (s && plays_here(*s)) Mix_HaltChannel(s->channel);
}

bool sound_playing(const Sound* s) { return s && plays_here(*s); }

bool sound_set_frequency(Sound* s, int frequency) {
    if (!s || frequency < SOUND_FREQUENCY_MIN || frequency > SOUND_FREQUENCY_MAX) return false;
    if (frequency == s->frequency) return true;
    const int kept = s->frequency;
    // Stops playback before convert replaces the buffer being played; it is not restarted, even on
    // success.
    sound_stop(s);
    s->frequency = frequency;
    if (convert(*s)) return true;
    s->frequency = kept;
    // Rebuilds the chunk at the old frequency.
    convert(*s);
    return false;
}

int sound_frequency(const Sound* s) { return s ? s->frequency : 0; }

void sound_set_gains(Sound* s, float volume, float left, float right) {
    if (!s) return;
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    s->left = std::clamp(left, 0.0f, 1.0f);
    s->right = std::clamp(right, 0.0f, 1.0f);
    if (device_open) apply_gains(*s);
}

float gain_of_level(int32_t hundredths_db) {
    if (hundredths_db >= 0) return 1.0f;
    if (hundredths_db <= -10000) return 0.0f;
    // Amplitude falls tenfold per 20 dB: -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

void gains_of_pan(int32_t pan, float* left, float* right) {
    // The clamp also makes -p safe from overflow. A pan of 2000 gives left 0.1, right 1.
    const int32_t p = std::clamp(pan, -10000, 10000);
    *left = p > 0 ? gain_of_level(-p) : 1.0f;
    *right = p < 0 ? gain_of_level(p) : 1.0f;
}

}  // namespace plat
