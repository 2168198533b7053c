// PCM WAVE files: the input is a whole file. Parsed from memory, then loaded from a file into a
// slot of the sound manager as the game loads its WAVE sounds, and played.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "media/sound_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzsupport::enter_private_dir();
        if (smgr_init(nullptr) != 0) std::abort();
        ready = true;
    }
    DsfSound sound;
    const bool parsed = wav_parse(std::span<const uint8_t>(data, size), &sound) == DsfResult::OK;
    if (parsed) {
        // An accepted sound lies wholly inside the input.
        if (sound.samples.empty() || sound.samples.data() < data ||
            sound.samples.data() + sound.samples.size() > data + size)
            std::abort();
        volatile uint8_t sum = 0;
        for (uint8_t b : sound.samples) sum = static_cast<uint8_t>(sum + b);
    }
    if (!fuzzsupport::write_input("fuzz.wav", data, size)) std::abort();
    const int slot = smgr_load_wav("fuzz.wav");
    if (slot < 0) return 0;
    smgr_play(slot);
    smgr_set_pan(slot, static_cast<int32_t>(size % 20001) - 10000);
    smgr_status(slot);
    smgr_stop(slot);
    smgr_free_slot(slot);
    return 0;
}
