// .dsf sounds: the input is a whole sound file or archive member.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/sound_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DsfSound sound;
    const DsfResult result = dsf_parse(std::span<const uint8_t>(data, size), &sound);
    if (result != DsfResult::OK) return 0;
    // An accepted sound lies wholly inside the input and has a playable format.
    if (sound.data_size == 0 || sound.samples.size() != sound.data_size ||
        sound.samples.data() + sound.samples.size() > data + size)
        std::abort();
    volatile uint8_t sum = 0;
    for (uint8_t b : sound.samples) sum = static_cast<uint8_t>(sum + b);
    return 0;
}
