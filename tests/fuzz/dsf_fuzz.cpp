// .dsf sounds: the input is a whole sound file or archive member. Parsed from memory, then read
// from a file by the sound buffer's reader and played in a slot of the sound manager, with its
// volume, pan and frequency changed while it plays.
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
    const DsfResult result = dsf_parse(std::span<const uint8_t>(data, size), &sound);
    if (result == DsfResult::OK) {
        // An accepted sound lies wholly inside the input and has a playable format.
        if (sound.data_size == 0 || sound.samples.size() != sound.data_size ||
            sound.samples.data() + sound.samples.size() > data + size)
            std::abort();
        volatile uint8_t sum = 0;
        for (uint8_t b : sound.samples) sum = static_cast<uint8_t>(sum + b);
    }
    if (!fuzzsupport::write_input("se/fuzz.dsf", data, size)) std::abort();
    SoundBuffer buffer;
    const int read = sbuf_read_dsf(buffer, "se\\fuzz.dsf");
    if ((read == 0) != (result == DsfResult::OK)) std::abort();
    if (read != 0) return 0;
    if (smgr_load_slot(buffer, 0) != 0) return 0;
    smgr_play(0);
    smgr_set_volume(0, -10000 + static_cast<int32_t>(size % 10001));
    smgr_set_pan(0, static_cast<int32_t>(size % 20001) - 10000);
    smgr_set_frequency(0, static_cast<int32_t>(size * 97 % 200000));
    smgr_status(0);
    smgr_stop(0);
    smgr_free_slot(0);
    return 0;
}
