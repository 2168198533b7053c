// Model pack files: parsed, and when accepted written back, which must give the same pack. Then
// written as terrain 0's pack of the scene directory, read by the scene and drawn in a fight.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "battle_scene/model_packs.h"
#include "fuzz_scene.h"

// The scene starts before the first input, so its start-up does not count against an input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscene::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscene::start();
    ModelPack pack;
    if (model_pack_parse(&pack, std::span<const uint8_t>(data, size), "fuzz\\BBG00.k") == 0) {
        const auto bytes = model_pack_bytes(&pack);
        ModelPack again;
        if (model_pack_parse(&again, bytes, "fuzz\\copy.k") != 0 ||
            model_pack_bytes(&again) != bytes)
            std::abort();
    }
    fuzzscene::replace("BBG00.k", data, size);
    fuzzscene::fight();
    return 0;
}
