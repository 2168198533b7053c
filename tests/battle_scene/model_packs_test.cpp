/*
 * Checks how packs of triangle meshes are read, written and drawn. The datakit writer builds the
 * bytes of a pack, model_pack_parse turns them into a linked list of meshes, and model_pack_bytes
 * or model_pack_write turns the list back into a file. The draw tests send such a list through the
 * projection and look for changed pixels on the screen. Camera, texture slot and culling are
 * globals, so they are set before anything is drawn. A pack that is refused must leave the
 * previous list as it was.
 */
#include "battle_scene/model_packs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle_scene/battle_field.h"
#include "battle_scene/camera.h"
#include "battle_scene/rasterizer.h"
#include "datakit/battle_scene_writer.h"
#include "platform/byte_reader.h"
#include "platform/data_report.h"
#include "scene_fixture.h"
#include "test_support.h"

using datakit::Bytes;
using datakit::PackMesh;
using scenetest::BACKGROUND;
using scenetest::test_texel;

namespace {

// A flat triangle 10 units wide and 10 high, centred on cx at depth z. All three corners share one
// texture coordinate, so the whole triangle shows a single texel and one pixel is enough to check
// it.
PackMesh triangle(float cx, float tu = 0.2f, float tv = 0.6f, float z = 0) {
    PackMesh m;
    m.vertices = {{cx - 5, -5, z, tu, tv}, {cx + 5, -5, z, tu, tv}, {cx, 5, z, tu, tv}};
    m.indices = {0, 1, 2};
    return m;
}

class ModelPackTest : public scenetest::SceneTarget {
protected:
    void SetUp() override {
        SceneTarget::SetUp();
        plat::reset_reports();
        scenetest::fill_texture(sprite_slots[5]);
        mesh_texture_slot = 5;
        // With culling off, a triangle shows whichever way its corners run, so a missing one means
        // that it was not drawn.
        backface_cull = 0;
        camera_target = {0, 0, 0};
        camera_offset = {0, 0, 100};
        battle_projection_init();
        battle_camera_update();
    }
    void TearDown() override {
        // The slot is a global that outlives the fixture, so later tests get 120 back.
        mesh_texture_slot = 120;
        SceneTarget::TearDown();
    }
    int parse(const Bytes& b) { return model_pack_parse(&pack, b, "BTSRC\\BBG01.k"); }
    // The screen column of world x on the plane z = 0.
    static int column(float x) { return battle_project_point(x, 0, 0).x; }
    // Row 240 is the middle of the screen, where world y = 0 lands, halfway up the test triangles.
    bool drawn_at(float x) { return at(column(x), 240) != BACKGROUND; }
    void clear() { std::fill(screen.begin(), screen.end(), BACKGROUND); }
    ModelPack pack;
};

TEST_F(ModelPackTest, RoundTripThroughTheWriter) {
    PackMesh big;
    for (int i = 0; i < 300; ++i) big.vertices.push_back({i * 0.5f, -i * 1.25f, 1e6f, 0.25f, 1.0f});
    for (int i = 0; i + 2 < 300; i += 3)
        big.indices.insert(big.indices.end(), {uint16_t(i), uint16_t(i + 2), uint16_t(299)});
    const Bytes file = datakit::model_pack_file({triangle(-40), PackMesh{}, big});
    ASSERT_EQ(parse(file), 0);
    EXPECT_EQ(pack.mesh_count, 3);
    EXPECT_EQ(model_pack_bytes(&pack), file);
    // Content, not just the length: the third mesh's vertices and indices.
    const Mesh* m = pack.first->next->next.get();
    ASSERT_EQ(m->vertex_count(), 300u);
    // Vertex 7 has y = -7 * 1.25 = -8.75. Index 4 is the second corner of the second triangle,
    // which starts at i = 3, so it is 3 + 2 = 5.
    EXPECT_EQ(m->vertices[7].y, -8.75f);
    EXPECT_EQ(m->vertices[7].tu, 0.25f);
    EXPECT_EQ(m->indices[4], 5);
    // One more, empty, mesh ends the list.
    ASSERT_TRUE(m->next);
    EXPECT_EQ(m->next->vertex_count(), 0u);
    EXPECT_FALSE(m->next->next);
}

TEST_F(ModelPackTest, FileRoundTripAndSingleMeshFiles) {
    testsupport::TempWorkDir dir;
    std::filesystem::create_directory("BTSRC");
    ASSERT_TRUE(
        datakit::write_file("BTSRC/BBG02.k", datakit::model_pack_file({triangle(1), triangle(2)})));
    // The file was written with a forward slash and is opened here with a backslash; both must
    // name the same file.
    ASSERT_EQ(model_pack_read(&pack, "BTSRC\\BBG02.k"), 0);
    EXPECT_EQ(pack.mesh_count, 2);
    ASSERT_EQ(model_pack_write(&pack, "BTSRC\\copy.k"), 0);
    ModelPack again;
    ASSERT_EQ(model_pack_read(&again, "BTSRC\\copy.k"), 0);
    EXPECT_EQ(model_pack_bytes(&again), model_pack_bytes(&pack));
    Mesh one;
    ASSERT_EQ(mesh_save(pack.first->next.get(), "BTSRC\\one.msh"), 0);
    ASSERT_EQ(mesh_load(&one, "BTSRC\\one.msh"), 0);
    EXPECT_EQ(one.vertices[2].x, 2.0f);
    // Missing files change nothing.
    EXPECT_EQ(model_pack_read(&again, "BTSRC\\BBG99.k"), -1);
    EXPECT_EQ(again.mesh_count, 2);
    EXPECT_EQ(mesh_load(&one, "BTSRC\\none.msh"), -1);
    EXPECT_EQ(one.vertex_count(), 3u);
}

TEST_F(ModelPackTest, DamagedPacksAreRefusedAndLeaveThePack) {
    // Writes a count of the caller's choice over a list of another length; 64 bits leave room for
    // 0xFFFFFFFF.
    auto with_count = [](std::vector<PackMesh> m, int64_t n) {
        return datakit::model_pack_file(m, n);
    };
    PackMesh four = triangle(0);
    four.indices = {0, 1, 2, 0};
    PackMesh past = triangle(0);
    past.indices = {0, 1, 3};
    Bytes cut = datakit::model_pack_file({triangle(0)});
    // Removes one byte, so the last 16-bit index is only half there.
    cut.resize(cut.size() - 1);
    Bytes cut_vertices = datakit::model_pack_file({triangle(0)});
    // Keeps two four-byte fields and two of the three vertices, each 20 bytes for its five floats.
    cut_vertices.resize(4 + 4 + 20 * 2);
    struct {
        const char* name;
        Bytes bytes;
        bool ok;
    } rows[] = {
        {"empty file", {}, false},
        {"three bytes", {1, 0, 0}, false},
        {"count only", with_count({}, 0), true},
        {"count 1, no record", with_count({}, 1), false},
        {"count 1, one empty record", with_count({PackMesh{}}, 1), true},
        {"count 2, room for one record", with_count({PackMesh{}}, 2), false},
        {"count 0xFFFFFFFF", with_count({PackMesh{}}, 0xFFFFFFFF), false},
        {"9999 empty meshes", with_count(std::vector<PackMesh>(9999), 9999), true},
        {"10000 empty meshes", with_count(std::vector<PackMesh>(10000), 10000), false},
        {"index count 4", datakit::model_pack_file({four}), false},
        {"index at the vertex count", datakit::model_pack_file({past}), false},
        {"index one below the vertex count", datakit::model_pack_file({triangle(0)}), true},
        {"last index cut", cut, false},
        {"vertices cut", cut_vertices, false},
    };
    for (const auto& r : rows) {
        pack.first.reset();
        pack.mesh_count = 0;
        // Each row starts from a sound pack of three meshes. Its first vertex has x = 7 - 5 = 2,
        // which is how the checks below tell that a refused parse kept the old list and not just
        // the old count.
        ASSERT_EQ(parse(datakit::model_pack_file({triangle(7), triangle(8), triangle(9)})), 0);
        testsupport::LogCapture log;
        // All rows use the same file name and each refused one must log exactly one text, so the
        // report state is cleared before each parse.
        plat::reset_reports();
        EXPECT_EQ(parse(r.bytes) == 0, r.ok) << r.name;
        if (!r.ok) {
            EXPECT_EQ(pack.mesh_count, 3) << r.name;
            EXPECT_EQ(pack.first->vertices[0].x, 2.0f) << r.name;
            ASSERT_EQ(log.texts.size(), 1u) << r.name;
            // parse passes the name with a backslash, while the report shows it with a forward
            // slash.
            EXPECT_NE(log.texts[0].find("BTSRC/BBG01.k"), std::string::npos) << log.texts[0];
        } else {
            EXPECT_TRUE(log.texts.empty()) << r.name;
        }
    }
}

TEST_F(ModelPackTest, CountZeroHoldsOneEmptyMeshAndDrawsNothing) {
    ASSERT_EQ(parse(datakit::model_pack_file({})), 0);
    EXPECT_EQ(pack.mesh_count, 0);
    ASSERT_TRUE(pack.first);
    EXPECT_FALSE(pack.first->next);
    // The list does hold a mesh here, but number 1 is above the count of 0, so nothing may be
    // drawn.
    model_pack_draw_mesh(&pack, 1, 0, 0, 0);
    model_pack_draw_all_local(&pack);
    model_pack_draw_one_local(&pack, 0);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), BACKGROUND), 640 * 480);
}

TEST_F(ModelPackTest, MeshNumbersCountFromOne) {
    ASSERT_EQ(parse(datakit::model_pack_file({triangle(-40), triangle(0), triangle(40)})), 0);
    const float xs[3] = {-40, 0, 40};
    struct {
        int n;
        int mesh;  // -1 none
    } rows[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {-1, -1}};
    for (auto r : rows) {
        clear();
        model_pack_draw_mesh(&pack, r.n, 0, 0, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(drawn_at(xs[k]), k == r.mesh) << "n " << r.n << " mesh " << k;
    }
    struct {
        int n;
        int mesh;
    } local[] = {{-1, -1}, {0, 0}, {2, 2}, {3, -1}};
    // This call counts from zero, unlike model_pack_draw_mesh: 0 is the first mesh, 2 the last of
    // three, and 3 is already past the end.
    for (auto r : local) {
        clear();
        model_pack_draw_one_local(&pack, r.n);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(drawn_at(xs[k]), k == r.mesh) << "local n " << r.n << " mesh " << k;
    }
    clear();
    model_pack_draw_all_local(&pack);
    for (float x : xs) EXPECT_TRUE(drawn_at(x));
    // The offset moves the mesh: mesh 1 drawn 40 to the right lands where mesh 2 is.
    clear();
    model_pack_draw_mesh(&pack, 2, 40, 0, 0);
    EXPECT_TRUE(drawn_at(40));
    EXPECT_FALSE(drawn_at(0));
}

TEST_F(ModelPackTest, TextureCoordinatesScaleBy255AndTruncate) {
    struct {
        float tu;
        int u;
    } rows[] = {{1.0f, 255}, {0.999f, 254}, {0.0f, 0}, {0.5f, 127}};
    // 0.999 * 255 is 254.745 and gives 254, and 0.5 * 255 is 127.5 and gives 127, so rounding
    // would fail both rows. The fixed tv of 0.2 gives row 51.
    for (auto r : rows) {
        pack.first.reset();
        ASSERT_EQ(parse(datakit::model_pack_file({triangle(0, r.tu, 0.2f)})), 0);
        clear();
        model_pack_draw_mesh(&pack, 1, 0, 0, 0);
        EXPECT_EQ(at(column(0), 240), test_texel(r.u, 51)) << r.tu;
    }
}

TEST_F(ModelPackTest, TrianglesNearOrBehindTheEyeAreDropped) {
    // The eye is at z = 100: a vertex at z 99.5 has view depth 0.5, which truncates to 0.
    PackMesh near_tri = triangle(0);
    // Only one corner is too near, yet the whole triangle must go: it is dropped, not clipped.
    near_tri.vertices[2][2] = 99.5f;
    PackMesh ok_tri = triangle(0);
    // Depth 1.5 truncates to 1, which is enough to be drawn.
    ok_tri.vertices[2][2] = 98.5f;
    PackMesh behind = triangle(0, 0.2f, 0.6f, 150);
    struct {
        const char* name;
        PackMesh m;
        bool drawn;
    } rows[] = {{"depth 0.5", near_tri, false},
                {"depth 1.5", ok_tri, true},
                {"behind", behind, false},
                {"no indices", PackMesh{triangle(0).vertices, {}}, false}};
    for (const auto& r : rows) {
        pack.first.reset();
        ASSERT_EQ(parse(datakit::model_pack_file({r.m})), 0);
        clear();
        model_pack_draw_mesh(&pack, 1, 0, 0, 0);
        EXPECT_EQ(std::count(screen.begin(), screen.end(), BACKGROUND) != 640 * 480, r.drawn)
            << r.name;
    }
}

TEST(Mesh, LongListsAreFreedWithoutDeepRecursion) {
    auto first = std::make_unique<Mesh>();
    Mesh* cur = first.get();
    for (int i = 0; i < 200000; ++i) {
        cur->next = std::make_unique<Mesh>();
        cur = cur->next.get();
    }
    // Each mesh owns the next through a unique_ptr, so plain member destruction would nest one
    // call per mesh and could exhaust the stack at 200000. The list has to be taken apart in a
    // loop.
    first.reset();
    SUCCEED();
}

TEST(Mesh, ConstructedEmptyWithIdentityMatrices) {
    Mesh m;
    EXPECT_EQ(m.vertex_count(), 0u);
    EXPECT_EQ(m.index_count(), 0u);
    EXPECT_TRUE(m.name.empty());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(m.world.m[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(m.base.m[i][j], i == j ? 1.0f : 0.0f);
        }
    ModelPack p;
    EXPECT_TRUE(p.root);
    // There is no mesh until a parse succeeds; after that first is set even for a count of zero.
    EXPECT_FALSE(p.first);
    EXPECT_EQ(p.mesh_count, 0);
}

TEST(MeshWrite, CutsToWholeTrianglesAndKeepsIndicesInRange) {
    Mesh m;
    m.vertices.resize(3);
    m.indices = {0, 1, 2, 2, 9};  // a stray index and an unfinished triangle
    std::vector<uint8_t> out;
    // Five indices hold one whole triangle, so the last two are left out and the stray 9 goes with
    // them. What is written can then be read back, since mesh data with an index past its vertices
    // is refused.
    mesh_write(&m, out);
    plat::ByteReader in(out);
    Mesh back;
    ASSERT_TRUE(mesh_read(&back, in));
    EXPECT_EQ(back.indices, (std::vector<uint16_t>{0, 1, 2}));
}

}  // namespace

namespace {

// Every byte of a sound pack set to 0xFF and to 0 in turn: refused, or accepted with every index
// below its mesh's vertex count.
TEST(ModelPackCorruption, NeverAcceptsABadIndex) {
    PackMesh a = triangle(1), b = triangle(2);
    b.indices = {2, 1, 0, 0, 0, 1};
    const Bytes good = datakit::model_pack_file({a, b});
    for (std::size_t i = 0; i < good.size(); ++i)
        for (uint8_t v : {uint8_t{0}, uint8_t{0xFF}}) {
            Bytes bytes = good;
            bytes[i] = v;
            ModelPack pack;
            // Refusal is a valid outcome for a changed byte; only an accepted pack has to be
            // checked.
            if (model_pack_parse(&pack, bytes, "fuzz") != 0) continue;
            int32_t k = 0;
            // The list has one empty mesh more than the pack counts, so the walk also stops at
            // mesh_count.
            for (const Mesh* m = pack.first.get(); m && k < pack.mesh_count;
                 m = m->next.get(), ++k) {
                EXPECT_EQ(m->index_count() % 3, 0u);
                for (uint16_t ix : m->indices) ASSERT_LT(ix, m->vertex_count()) << i;
            }
        }
}

}  // namespace
