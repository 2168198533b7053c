/*
 * Checks the tree of scene nodes, the mesh transforms and the import and posing of model files. A
 * parsed studio file becomes a ModelPack holding a linked list of meshes, and posing writes a
 * frame's motion into each mesh's world matrix. Nodes refer to meshes by raw pointer, so the tests
 * keep the owning unique_ptrs alive as long as the tree is used. Most import and pose tests start
 * from sample_file, whose odd entries each aim at one rule of the importer.
 */
#include "battle_scene/scene_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "battle_scene/model_packs.h"
#include "datakit/battle_scene_writer.h"
#include "platform/data_report.h"
#include "platform/matrix3d.h"
#include "platform/studio_file.h"
#include "test_support.h"

namespace {

// The caller owns the mesh; a node added for it stores the bare pointer and copies the name.
std::unique_ptr<Mesh> named(const std::string& n) {
    auto m = std::make_unique<Mesh>();
    m->name = n;
    return m;
}

TEST(SceneNode, AddChildFindAndFullParent) {
    SceneNode root;
    auto a = named("A"), b = named("B"), c = named("C");
    // An unknown parent name returns 0 and leaves the tree as it was.
    EXPECT_EQ(scene_node_add_child(&root, "nobody", a.get()), 0);
    EXPECT_FALSE(root.children[0]);
    // The empty name finds the root because a new node's own name is empty, so \"\" means
    // \"directly below the root\" here.
    ASSERT_EQ(scene_node_add_child(&root, "", a.get()), 1);
    ASSERT_EQ(scene_node_add_child(&root, "", b.get()), 1);
    ASSERT_EQ(scene_node_add_child(&root, "A", c.get()), 1);
    EXPECT_EQ(root.children[0]->mesh, a.get());
    EXPECT_EQ(root.children[1]->name, "B");
    // Depth first: "C" below slot 0's node; a second "C" below slot 1 is found after it.
    auto c2 = named("C");
    ASSERT_EQ(scene_node_add_child(&root, "B", c2.get()), 1);
    // The search goes down through A before it looks at B, so the C below A hides the one below B.
    EXPECT_EQ(scene_node_find(&root, "C")->mesh, c.get());
    EXPECT_EQ(scene_node_find(&root, "c"), nullptr);  // case counts
    EXPECT_EQ(scene_node_find(&root, ""), &root);
    // 64 children fill a node; the 65th is refused and reported so.
    SceneNode full;
    // The vector may move its unique_ptrs as it grows, but the meshes stay where they are, so the
    // pointers held by the nodes remain valid.
    std::vector<std::unique_ptr<Mesh>> kids;
    for (int i = 0; i < NODE_CHILDREN; ++i) {
        kids.push_back(named("k" + std::to_string(i)));
        ASSERT_EQ(scene_node_add_child(&full, "", kids.back().get()), 1) << i;
    }
    auto extra = named("extra");
    EXPECT_EQ(scene_node_add_child(&full, "", extra.get()), 0);
    EXPECT_EQ(scene_node_find(&full, "extra"), nullptr);
    scene_node_clear(&full);
    // Slot 63 is the last one, so an empty slot there shows that clearing reaches the end of the
    // array.
    EXPECT_FALSE(full.children[63]);
}

// Fourteen characters are cut to eleven, while eleven and ten pass unchanged. Adding a mesh cuts
// its name the same way, so a search for a longer name has to use the cut form.
TEST(SceneNode, NamesKeepElevenCharacters) {
    SceneNode n;
    scene_node_set_name(&n, "ABCDEFGHIJKLMN");
    EXPECT_EQ(n.name, "ABCDEFGHIJK");
    scene_node_set_name(&n, "ABCDEFGHIJK");
    EXPECT_EQ(n.name, "ABCDEFGHIJK");
    scene_node_set_name(&n, "ABCDEFGHIJ");
    EXPECT_EQ(n.name, "ABCDEFGHIJ");
    auto m = named("0123456789ABCDEF");
    SceneNode root;
    ASSERT_EQ(scene_node_add_child(&root, "", m.get()), 1);
    EXPECT_EQ(root.children[0]->name, "0123456789A");
}

TEST(SceneNode, PropagationComposesAncestorsAndRestartsBelowANodeWithoutMesh) {
    SceneNode root;
    auto a = named("A"), b = named("B"), c = named("C");
    scene_node_add_child(&root, "", a.get());
    scene_node_add_child(&root, "A", b.get());
    mesh_translate(a.get(), 10, 0, 0);
    mesh_translate(b.get(), 0, 5, 0);
    // A node without a mesh under B: its child C starts from the identity.
    SceneNode* bn = scene_node_find(&root, "B");
    // Built by hand, because scene_node_add_child gives each node a mesh and cannot make this gap.
    bn->children[0] = std::make_unique<SceneNode>();
    bn->children[0]->name = "hole";
    bn->children[0]->children[0] = std::make_unique<SceneNode>();
    bn->children[0]->children[0]->mesh = c.get();
    mesh_translate(c.get(), 0, 0, 7);
    // Matrices hold the translation in row 3. B gets A's 10 in x and its own 5 in y; C keeps just
    // its 7 in z, as the node above it has no matrix to pass down.
    scene_node_propagate(&root);
    EXPECT_EQ(a->world.m[3][0], 10);
    EXPECT_EQ(b->world.m[3][0], 10);
    EXPECT_EQ(b->world.m[3][1], 5);
    EXPECT_EQ(c->world.m[3][0], 0);
    EXPECT_EQ(c->world.m[3][2], 7);
}

TEST(MeshTransform, EulerAndItsUndoCancel) {
    Mesh m;
    mesh_rotate_euler(&m, 0.3f, -1.1f, 2.0f);
    // The undo takes the same angles, not negated ones. Rotations about different axes do not
    // commute, so it must also take them off in the opposite order to reach the identity.
    mesh_unrotate_euler(&m, 0.3f, -1.1f, 2.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.world.m[i][j], i == j ? 1.0f : 0.0f, 1e-5);
    // Placement: rotation then translation from the base.
    mesh_set_placement(&m, 1, 2, 3, 0, 0, 0);
    EXPECT_EQ(m.world.m[3][2], 3);
    // A second placement replaces the first; were it to accumulate, z would be 6.
    mesh_set_placement(&m, 1, 2, 3, 0, 0, 0);
    EXPECT_EQ(m.world.m[3][2], 3);  // not added twice
    mesh_reset_transform(&m);
    EXPECT_EQ(m.world.m[3][2], 0);
}

TEST(MeshTransform, RotationAboutAPointKeepsThePoint) {
    Mesh m;
    // This angle is in radians, a quarter turn about z. Turning about the origin instead would
    // carry (5, 0, 0) onto the y axis.
    mesh_rotate_about(&m, vertex_from_position(5, 0, 0), 0, 0, 1.5707963f);
    plat::Vec3 p;
    plat::transform_point(&p, {5, 0, 0}, m.world);
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    Mesh n;
    mesh_set_pivot(&n, 0, 3, 0);
    // Here the angle is in degrees. The pivot lies off the x axis, so a turn that ignored it would
    // bring y from 3 to 0.
    mesh_rotate_axis_pivot(&n, 1, 0, 0, 90);
    plat::transform_point(&p, {0, 3, 0}, n.world);
    EXPECT_NEAR(p.y, 3, 1e-4);
}

TEST(MeshTransform, AxisRotationWithoutXOrYComponentIsFinite) {
    // An axis along z has no x or y part, so a method that divides by the length of that part
    // would give NaN or infinity.
    const plat::Matrix4 r = axis_rotation(0, 0, 1, 45);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(r.m[i][j]));
    // A zero axis has no direction; the result is defined as the same angle about x.
    const plat::Matrix4 z = axis_rotation(0, 0, 0, 30);
    const plat::Matrix4 x = plat::matrix_rotation_x(30 * 3.141592f / 180);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(z.m[i][j], x.m[i][j], 1e-6);
}

// A file of two meshes and two materials. The long object name, the texture path leading out of
// the directory, the group with an unknown material and the mesh without texture coordinates each
// exercise one import rule.
plat::StudioFile sample_file() {
    plat::StudioFile f;
    plat::StudioMaterial wood;
    wood.name = "WOOD";
    wood.diffuse = {1, 0, 0};
    wood.transparency = 0.25f;
    wood.shine_strength = 0.5f;
    wood.texture = "wood.tga";
    plat::StudioMaterial bad;
    bad.name = "BAD";
    bad.texture = "../outside.tga";
    f.materials = {wood, bad};
    plat::StudioMesh m;
    m.name = "LONGOBJECTNAME";
    m.vertices = {0, 0, 0, 3, 4, 0, -1, 2, 5};
    m.uv = {0.25f, 0.5f, 1, 1, 0, 0};
    // Three vertex indices followed by the face's flag byte.
    m.faces = {{0, 1, 2, 0xF1}};
    m.groups = {{"WOOD", {0}}, {"NONE", {0}}};
    plat::StudioMesh m2;
    m2.name = "SECOND";
    m2.vertices = {1, 1, 1};
    f.meshes = {m, m2};
    f.has_keyframer = true;
    f.animation_length = 20;
    plat::StudioMotion mo;
    mo.name = "LONGOBJECTNAME";
    mo.parent = "SECOND";
    mo.pivot[1] = 2;
    // Each key is a frame number followed by x, y and z.
    mo.position = {{0, 1, 0, 0}, {10, 11, 0, 0}};
    plat::StudioMotion second;
    second.name = "SECOND";
    // The motions stand in the opposite order to the meshes, so they can be matched by name but
    // not by position. Tests that change the long object's motion use index 1.
    f.motions = {second, mo};
    return f;
}

TEST(ModelImport, BuildsMeshesMaterialsAndMotions) {
    testsupport::TempWorkDir dir;
    // The importer looks only for the presence of this file, so one byte will do.
    ASSERT_TRUE(datakit::write_file("wood.bmp", {1}));
    ASSERT_TRUE(datakit::write_file("model.3ds", datakit::studio_file(sample_file())));
    ModelPack pack;
    model_pack_import(&pack, "model.3ds");
    EXPECT_EQ(pack.material_count, 2);
    EXPECT_EQ(pack.mesh_count, 2);
    EXPECT_EQ(pack.node_count, 2);
    EXPECT_EQ(pack.frame_count, 20);
    ASSERT_TRUE(pack.materials[0]);
    EXPECT_EQ(pack.materials[0]->diffuse[0], 1.0f);
    // The fourth diffuse component takes the file's transparency as it is, not turned into an
    // opacity of 0.75.
    EXPECT_EQ(pack.materials[0]->diffuse[3], 0.25f);
    EXPECT_EQ(pack.materials[0]->emissive[0], 0.1f);
    EXPECT_EQ(pack.materials[0]->power, 0.5f);
    // Texture names become ".bmp" files inside the data directory, kept only when they exist.
    EXPECT_EQ(pack.texture_names[0], "wood.bmp");
    EXPECT_EQ(pack.texture_names[1], "");
    const Mesh* m = pack.first.get();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "LONGOBJECTN");
    EXPECT_EQ(m->parent_name, "SECOND");
    EXPECT_EQ(m->pivot.y, 2);
    ASSERT_TRUE(m->motion);
    // The flag byte is stored signed, so 0xF1 reads back as -15 and the expected value needs the
    // same cast.
    EXPECT_EQ(m->flags, static_cast<int8_t>(0xF1));
    ASSERT_EQ(m->vertex_count(), 3u);
    // u is mirrored on import: 1 - 0.25 = 0.75.
    EXPECT_EQ(m->vertices[0].tu, 0.75f);
    EXPECT_EQ(m->vertices[0].tv, 0.5f);
    // The normal is the direction from the origin; a vertex at the origin points up.
    EXPECT_EQ(m->vertices[0].nx, 0);
    EXPECT_EQ(m->vertices[0].ny, 1);
    // The vertex (3, 4, 0) is 5 from the origin, giving 0.6 and 0.8.
    EXPECT_FLOAT_EQ(m->vertices[1].nx, 0.6f);
    EXPECT_FLOAT_EQ(m->vertices[1].ny, 0.8f);
    EXPECT_EQ(m->bounds_min.x, -1);
    EXPECT_EQ(m->bounds_max.z, 5);
    // Half of minimum less maximum, hence negative: x runs from -1 to 3, and (-1 - 3) / 2 = -2.
    EXPECT_EQ(m->bounds_half.x, -2);
    EXPECT_EQ(m->indices, (std::vector<uint16_t>{0, 1, 2}));
    ASSERT_EQ(m->groups.size(), 2u);
    EXPECT_EQ(m->groups[0].material, 0);
    EXPECT_EQ(m->groups[1].material, 0);  // no such material
    EXPECT_EQ(m->materials, &pack.materials);
    ASSERT_TRUE(m->next);
    // Without coordinates tu stays 0; the mirroring is not applied, or it would be 1.
    EXPECT_EQ(m->next->vertices[0].tu, 0.0f);  // no coordinates
    EXPECT_FALSE(m->next->next);
}

TEST(ModelImport, FurtherFilesChainAndBadFilesAreRefused) {
    testsupport::TempWorkDir dir;
    ASSERT_TRUE(datakit::write_file("model.3ds", datakit::studio_file(sample_file())));
    ASSERT_TRUE(datakit::write_file("bad.3ds", {1, 2, 3, 4, 5, 6, 7}));
    ModelPack pack;
    model_pack_import(&pack, "model.3ds");
    // Importing into a pack already in use adds a new pack at the end of the next_pack chain and
    // leaves the earlier ones alone.
    model_pack_import(&pack, "model.3ds");
    model_pack_import(&pack, "model.3ds");
    ASSERT_TRUE(pack.next_pack);
    ASSERT_TRUE(pack.next_pack->next_pack);
    EXPECT_FALSE(pack.next_pack->next_pack->next_pack);
    EXPECT_EQ(pack.next_pack->next_pack->mesh_count, 2);
    testsupport::LogCapture log;
    plat::reset_reports();
    model_pack_import(&pack, "bad.3ds");
    model_pack_import(&pack, "missing.3ds");
    // A refused file must not leave an empty pack on the chain.
    EXPECT_FALSE(pack.next_pack->next_pack->next_pack);
    // Two failed imports but one text: the damaged file is reported by name, the missing one
    // passes silently.
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].find("bad.3ds"), std::string::npos);
    ModelPack fresh;
    EXPECT_EQ(model_pack_import_file(&fresh, "bad.3ds"), -1);
    EXPECT_FALSE(fresh.first);
}

TEST(ModelPose, FrameIsClampedAndKeysInterpolated) {
    ModelPack pack;
    model_pack_import_3ds(&pack, sample_file());
    scene_node_add_child(pack.root.get(), "", pack.first.get());
    // The animation length is 20, so -5 becomes frame 0 and 100 becomes frame 19. Movement is
    // measured from the first key: at frame 5 the keys give x 6, less the 1 of frame 0, which is
    // 5.
    struct {
        int frame;
        float x;
    } rows[] = {{-5, 0}, {0, 0}, {1, 1}, {5, 5}, {10, 10}, {19, 0}, {100, 0}};
    // Position keys at frames 0 (x 1) and 10 (x 11): frame f moves by f; frames past the last key
    // contribute nothing.
    for (auto r : rows) {
        model_pack_pose(&pack, r.frame);
        EXPECT_NEAR(pack.first->world.m[3][0], r.x, 1e-5) << r.frame;
    }
}

TEST(ModelImport, MeshCountsOutsideTheLimitSkipTheMeshes) {
    // The limit itself is still accepted. One mesh more drops them all rather than keeping the
    // first ones, so the count is 0 and the list is empty.
    for (int n : {IMPORT_COUNT_LIMIT, IMPORT_COUNT_LIMIT + 1}) {
        plat::StudioFile f;
        plat::StudioMesh m;
        m.name = "M";
        m.vertices = {0, 0, 0};
        f.meshes.assign(static_cast<std::size_t>(n), m);
        ModelPack pack;
        model_pack_import_3ds(&pack, f);
        EXPECT_EQ(pack.mesh_count, n == IMPORT_COUNT_LIMIT ? n : 0);
        EXPECT_EQ(pack.first != nullptr, n == IMPORT_COUNT_LIMIT);
    }
}

TEST(ModelPose, LastFrameIsTheAnimationLengthLessOne) {
    plat::StudioFile f = sample_file();
    // A key at 20 puts the last playable frame, 19, between two keys, so clamping gives a value of
    // its own: 10 + (30 - 10) * 9 / 10 = 28.
    f.motions[1].position = {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 30, 0, 0}};
    ModelPack pack;
    model_pack_import_3ds(&pack, f);
    // Frame 19 lies between the keys at 10 (x 10) and 20 (x 30): 28.
    struct {
        int frame;
        float x;
    } rows[] = {{19, 28}, {20, 28}, {1000, 28}, {15, 20}};
    for (auto r : rows) {
        model_pack_pose(&pack, r.frame);
        EXPECT_NEAR(pack.first->world.m[3][0], r.x, 1e-4) << r.frame;
    }
}

}  // namespace

namespace {

// Every byte of a sound file set to 0xFF and to 0 in turn: refused or imported, never a fault.
TEST(ModelImport, CorruptedFilesNeverFault) {
    const auto good = datakit::studio_file(sample_file());
    for (std::size_t i = 0; i < good.size(); ++i)
        for (uint8_t v : {uint8_t{0}, uint8_t{0xFF}}) {
            auto bytes = good;
            bytes[i] = v;
            plat::StudioFile f;
            // A file the parser refuses is done with; one that still parses goes on through import
            // and posing, where bad indices or counts would show.
            if (!plat::studio_parse(bytes, &f)) continue;
            ModelPack pack;
            model_pack_import_3ds(&pack, f);
            model_pack_pose(&pack, 5);
        }
    // There is nothing to compare: reaching this line without a crash is the result.
    SUCCEED();
}

}  // namespace
