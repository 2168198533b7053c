#pragma once
// Writers of the game's sounds: ".dsf" (a 34-byte header and the PCM samples) and PCM WAVE files,
// and a generator of short test tones.
#include <cstdint>
#include <vector>

#include "datakit/datakit.h"

namespace datakit {

struct DsfFields {
    int32_t volume = 0;  // hundredths of a decibel
    int32_t pan = 0;
    uint32_t frequency = 22050;  // playback frequency
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t format_rate = 0;  // the wave format's own rate; 0 means the playback frequency
    uint16_t format_tag = 1;
    // The data size written in the header; -1 means the sample bytes' size.
    int64_t data_size = -1;
};

// The header and the samples as given.
Bytes dsf(const DsfFields& fields, const Bytes& samples);

// A PCM WAVE file (RIFF "WAVE", an 18-byte "fmt " chunk, "data").
Bytes wav(uint32_t rate, uint16_t channels, uint16_t bits, const Bytes& samples);

// Signed 16-bit little-endian samples of a sine of `hz` for `ms` milliseconds, with short fades
// at both ends so it starts and stops without a click.
Bytes tone16(uint32_t rate, uint32_t hz, uint32_t ms, int16_t amplitude = 8000);
// The same as floating-point samples -1..1 (for the encoders).
std::vector<float> tone_float(uint32_t rate, uint32_t hz, uint32_t ms, float amplitude = 0.25f);

}  // namespace datakit
