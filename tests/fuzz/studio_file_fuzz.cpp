// 3D Studio files: parsed by the chunk reader and, when accepted, imported into a model pack and
// posed. Then written as a file of the scene directory, imported through the scene's file reader
// and drawn with the scene's projection.
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle_scene/model_packs.h"
#include "battle_scene/scene_nodes.h"
#include "fuzz_scene.h"
#include "media/draw_target.h"
#include "platform/studio_file.h"

// The scene starts before the first input, so its start-up does not count against an input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscene::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscene::start();
    plat::StudioFile file;
    if (plat::studio_parse(std::span<const uint8_t>(data, size), &file)) {
        ModelPack pack;
        model_pack_import_3ds(&pack, file);
        model_pack_pose(&pack, 3);
    }
    fuzzscene::replace("model.3ds", data, size);
    ModelPack pack;
    if (model_pack_import_file(&pack, btsrc_path("model.3ds")) != 0) return 0;
    set_draw_target(screen_buffer);
    const BattleViewport& v = fuzzscene::VIEWPORT;
    set_clip_rect(v.left, v.top, v.right, v.bottom);
    for (int frame : {0, 5}) {
        model_pack_pose(&pack, frame);
        model_pack_update_all(&pack);
        model_pack_draw_all_local(&pack);
    }
    return 0;
}
