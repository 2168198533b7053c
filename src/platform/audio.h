#pragma once
// The audio stand-in (DirectSound's role). SDL2_mixer owns the one audio device, opened the first
// time it is asked for and kept for the whole run. A sound is 8- or 16-bit PCM converted to the
// device's format at its own playback frequency and played on a mixer channel of its own, with a
// volume and a left and right gain.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Opens the audio device once; later calls only report whether it is open.
bool audio_open();
bool audio_is_open();
// Why the last open failed (SDL's error); empty when the device is open or was never asked for.
std::string audio_open_error();
// The device's frequency and channel count (0 when closed).
int audio_frequency();
int audio_channels();

// Playback frequencies a sound accepts.
inline constexpr int SOUND_FREQUENCY_MIN = 100;
inline constexpr int SOUND_FREQUENCY_MAX = 100000;

// The most bytes one sound may take once converted to the device's format (about 15 minutes of
// CD-quality sound); a longer or slower one is refused rather than exhausting memory.
inline constexpr std::size_t SOUND_CONVERTED_LIMIT = std::size_t{160} << 20;

struct PcmFormat {
    int frequency = 0;  // samples per second
    int channels = 0;   // 1 or 2
    int bits = 0;       // 8 (unsigned) or 16 (signed little-endian)
};

struct Sound;
struct SoundDeleter {
    void operator()(Sound* sound) const;
};
using SoundPtr = std::unique_ptr<Sound, SoundDeleter>;

// Whether a format can be played: 1 or 2 channels, 8 or 16 bits, a frequency in range.
bool pcm_format_valid(const PcmFormat& format);

// A sound holding a copy of the PCM (whole sample frames only). Null when the device is closed,
// the format is invalid, there are no whole frames, it would convert to more than
// SOUND_CONVERTED_LIMIT bytes, or every mixer channel is taken.
SoundPtr sound_create(const uint8_t* pcm, std::size_t size, const PcmFormat& format);
// Plays from the start (again from the start when it already plays), looping when asked.
bool sound_play(Sound* sound, bool loop);
void sound_stop(Sound* sound);
bool sound_playing(const Sound* sound);
// Replays the same PCM at another frequency; false (nothing changed) when it is out of range.
bool sound_set_frequency(Sound* sound, int frequency);
int sound_frequency(const Sound* sound);
// Gains 0..1: the overall volume and the two sides.
void sound_set_gains(Sound* sound, float volume, float left, float right);

// A level in hundredths of a decibel (0 full, -10000 silent) as a gain 0..1.
float gain_of_level(int32_t hundredths_db);
// A pan in hundredths of a decibel (-10000 left only .. 10000 right only) as the left and right
// gains: the side away from the pan is attenuated by its amount.
void gains_of_pan(int32_t pan, float* left, float* right);

}  // namespace plat
