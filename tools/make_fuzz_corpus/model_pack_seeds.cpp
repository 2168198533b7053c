/*
 * Packs one triangle in several ways for the model_pack target, together with an empty pack and a
 * mesh without vertices.
 */
#include "datakit/battle_scene_writer.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(model_pack) {
    datakit::PackMesh tri;
    tri.vertices = {{-5, 0, 0, 0, 1}, {5, 0, 0, 1, 1}, {0, 10, 0, 0.5f, 0}};
    tri.indices = {0, 1, 2};
    datakit::PackMesh bad = tri;
    // Three vertices are numbered 0 to 2, so 3 is the first index out of range.
    bad.indices = {0, 1, 3};
    return {{"empty", datakit::model_pack_file({})},
            {"one triangle", datakit::model_pack_file({tri})},
            {"two meshes", datakit::model_pack_file({tri, datakit::PackMesh{}})},
            {"index past the vertices", datakit::model_pack_file({bad})},
            {"count too large", datakit::model_pack_file({tri}, 1000)}};
}
