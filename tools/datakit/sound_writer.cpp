/*
 * Serialises sound samples behind a .dsf or WAVE header and synthesises sine tones to fill them.
 * Both containers share one 18-byte format record. Tones are computed as floats with a fade at
 * each end, and the 16-bit form is scaled from those floats, so both kinds have the same shape and
 * length.
 */
#include "datakit/sound_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_writer.h"

namespace datakit {

namespace {

void put16(Bytes& out, uint16_t v) { plat::ByteWriter(out).le16(v); }

void put32(Bytes& out, uint32_t v) { plat::ByteWriter(out).le32(v); }

// The array type admits only four-letter literals, and the explicit length 4 drops the terminating
// zero.
void put_text(Bytes& out, const char (&four)[5]) { plat::ByteWriter(out).text({four, 4}); }

// The wave format's 18 bytes.
void put_format(Bytes& out, uint16_t tag, uint32_t rate, uint16_t channels, uint16_t bits) {
    // Bytes per sample frame: 2 channels of 16 bits give 4, so a rate of 22050 means 88200 bytes a
    // second.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    // Size of the extra format data: none follows.
    put16(out, 0);
}

// Gain from the distance to the nearer end. With a fade of 110, sample 0 gets 0, sample 55 gets
// 0.5 and samples from 110 on get 1. Needs i < n, or the unsigned subtraction wraps.
float envelope(uint32_t i, uint32_t n, uint32_t fade) {
    const uint32_t edge = std::min(i, n - 1 - i);
    return edge >= fade ? 1.0f : static_cast<float>(edge) / static_cast<float>(fade);
}

}  // namespace

Bytes dsf(const DsfFields& f, const Bytes& samples) {
    Bytes out;
    put32(out, f.data_size < 0 ? static_cast<uint32_t>(samples.size())
                               : static_cast<uint32_t>(f.data_size));
    put32(out, static_cast<uint32_t>(f.volume));
    put32(out, static_cast<uint32_t>(f.pan));
    put32(out, f.frequency);
    put_format(out, f.format_tag, f.format_rate ? f.format_rate : f.frequency, f.channels, f.bits);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

Bytes wav(uint32_t rate, uint16_t channels, uint16_t bits, const Bytes& samples) {
    Bytes out;
    put_text(out, "RIFF");
    // The RIFF size leaves out its own 8-byte chunk head: it counts "WAVE", the two chunk heads,
    // the format and the samples, so 38 for no samples.
    put32(out, static_cast<uint32_t>(4 + 8 + 18 + 8 + samples.size()));
    put_text(out, "WAVE");
    put_text(out, "fmt ");
    put32(out, 18);
    put_format(out, 1, rate, channels, bits);
    put_text(out, "data");
    put32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

std::vector<float> tone_float(uint32_t rate, uint32_t hz, uint32_t ms, float amplitude) {
    // The 64-bit product keeps long tones from wrapping: 22050 * 200000 already exceeds 32 bits.
    const uint32_t n = static_cast<uint32_t>(static_cast<uint64_t>(rate) * ms / 1000);
    std::vector<float> out(n);
    // A fade lasts 5 ms. The minimum of 1 keeps the first and last samples at 0 even for rates
    // under 200.
    const uint32_t fade = std::max<uint32_t>(1, rate / 200);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = amplitude * envelope(i, n, fade) *
                 static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * i / rate));
    return out;
}

Bytes tone16(uint32_t rate, uint32_t hz, uint32_t ms, int16_t amplitude) {
    Bytes out;
    // Full-scale floats are multiplied by the amplitude, so 0.5 at 8000 gives 4000; negative
    // values keep their two's complement bits, -4000 becoming 0xF060.
    for (float v : tone_float(rate, hz, ms, 1.0f))
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * amplitude))));
    return out;
}

}  // namespace datakit
