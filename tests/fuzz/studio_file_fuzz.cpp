// 3D Studio files: parsed by the chunk reader and, when accepted, imported into a model pack and
// posed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle_scene/model_packs.h"
#include "battle_scene/scene_nodes.h"
#include "platform/studio_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::StudioFile file;
    if (!plat::studio_parse(std::span<const uint8_t>(data, size), &file)) return 0;
    ModelPack pack;
    model_pack_import_3ds(&pack, file);
    model_pack_pose(&pack, 3);
    return 0;
}
