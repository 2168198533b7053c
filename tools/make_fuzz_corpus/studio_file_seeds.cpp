/*
 * Describes a one-triangle model for the studio_file target and encodes it twice, without and then
 * with a keyframer, next to a main chunk with an empty body.
 */
#include "datakit/battle_scene_writer.h"
#include "make_fuzz_corpus/seeds.h"
#include "platform/studio_file.h"

KORVANE_FUZZ_SEEDS(studio_file) {
    plat::StudioFile f;
    plat::StudioMaterial m;
    m.name = "WOOD";
    m.diffuse = {1, 0.5f, 0};
    m.texture = "wood.tga";
    f.materials = {m};
    plat::StudioMesh mesh;
    mesh.name = "BOX";
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.uv = {0, 0, 1, 0, 0, 1};
    mesh.faces = {{0, 1, 2, 7}};
    // The group refers to the material by its name and to the triangle by its index, 0.
    mesh.groups = {{"WOOD", {0}}};
    f.meshes = {mesh};
    // Encoded before the keyframer fields are set, so this seed carries the mesh alone.
    const auto no_keys = datakit::studio_file(f);
    f.has_keyframer = true;
    f.animation_length = 10;
    plat::StudioMotion motion;
    motion.name = "BOX";
    motion.position = {{0, 0, 0, 0}, {9, 1, 2, 3}};
    motion.rotation = {{0, 0, 0, 1, 0}, {9, 1, 0, 1, 0}};
    f.motions = {motion};
    return {{"mesh", no_keys},
            {"mesh and keyframer", datakit::studio_file(f)},
            {"main chunk", datakit::studio_chunk(plat::STUDIO_MAIN, {})}};
}
