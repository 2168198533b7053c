// PCM WAVE files: the input is a whole file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/sound_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DsfSound sound;
    if (wav_parse(std::span<const uint8_t>(data, size), &sound) != DsfResult::OK) return 0;
    // An accepted sound lies wholly inside the input.
    if (sound.samples.empty() || sound.samples.data() < data ||
        sound.samples.data() + sound.samples.size() > data + size)
        std::abort();
    volatile uint8_t sum = 0;
    for (uint8_t b : sound.samples) sum = static_cast<uint8_t>(sum + b);
    return 0;
}
