/*
 * Checks the studio file parser against files built in memory. The round trip test turns a
 * filled-in StudioFile into bytes with the datakit writer, parses them and compares the fields;
 * the others damage such bytes or nest chunks by hand, innermost first. A chunk is a two-byte id,
 * a four-byte length that counts these six header bytes too, and then its content, which may be
 * further chunks. The cases expect a damaged file to be refused as a whole, while chunks with
 * unknown ids are passed over.
 */
#include "platform/studio_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "datakit/battle_scene_writer.h"
#include "platform/byte_writer.h"

namespace {

// Pairs a full entry with a sparse one so that defaults are tested too: STONE has just a name, LID
// has no texture coordinates or groups, and its motion has no keys. Several tests change one value
// of a fresh copy, so a change here reaches them all.
plat::StudioFile sample() {
    plat::StudioFile f;
    plat::StudioMaterial wood;
    wood.name = "WOOD";
    wood.ambient = {0.2f, 0.4f, 0.6f};
    wood.diffuse = {1.0f, 0.0f, 0.2f};
    wood.specular = {0.0f, 1.0f, 1.0f};
    wood.shine_strength = 0.25f;
    wood.transparency = 0.5f;
    wood.texture = "wood.tga";
    plat::StudioMaterial stone;
    stone.name = "STONE";
    f.materials = {wood, stone};
    plat::StudioMesh box;
    box.name = "BOX";
    // Flat x, y, z triples, so twelve numbers make four corners; uv holds one pair for each of
    // them.
    box.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    box.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    // Three vertex indices and then the flags. 0x83 has its top bit set, so a reader keeping just
    // the low bits would be noticed.
    box.faces = {{0, 1, 2, 7}, {0, 2, 3, 0x83}};
    // Groups refer to materials by name and to faces by index. Face 1 is in both groups, and their
    // order differs from that of the materials, so the round trip also shows that neither is
    // tidied up.
    box.groups = {{"STONE", {1}}, {"WOOD", {0, 1}}};
    plat::StudioMesh lid;
    lid.name = "LID";
    lid.vertices = {0, 2, 0, 1, 2, 0, 0, 2, 1};
    lid.faces = {{0, 1, 2, 0}};
    f.meshes = {box, lid};
    f.has_keyframer = true;
    f.animation_length = 30;
    plat::StudioMotion mb;
    mb.name = "BOX";
    mb.pivot[0] = 0.5f;
    mb.position = {{0, 0, 0, 0}, {10, 5, 0, 0}};
    // Each key starts with its frame; here the angle follows, and then the three parts of the
    // axis.
    mb.rotation = {{0, 0, 0, 1, 0}, {20, 1.5f, 0, 1, 0}};
    plat::StudioMotion ml;
    ml.name = "LID";
    // The parent is given by name; a motion without one, like BOX, reads back with an empty
    // string.
    ml.parent = "BOX";
    f.motions = {mb, ml};
    return f;
}

TEST(StudioFile, RoundTripThroughTheWriter) {
    const auto bytes = datakit::studio_file(sample());
    plat::StudioFile f;
    ASSERT_TRUE(plat::studio_parse(bytes, &f));
    ASSERT_EQ(f.materials.size(), 2u);
    const auto& w = f.materials[0];
    EXPECT_EQ(w.name, "WOOD");
    // The tolerance of one 255th leaves room for a colour stored in bytes, where 0.4 is 102. The
    // values of 1.0 are compared exactly because 255 / 255 loses nothing.
    EXPECT_NEAR(w.ambient.g, 0.4f, 1.0f / 255);
    EXPECT_EQ(w.diffuse.r, 1.0f);
    EXPECT_EQ(w.specular.b, 1.0f);
    EXPECT_FLOAT_EQ(w.shine_strength, 0.25f);
    EXPECT_FLOAT_EQ(w.transparency, 0.5f);
    EXPECT_EQ(w.texture, "wood.tga");
    EXPECT_EQ(f.materials[1].texture, "");
    ASSERT_EQ(f.meshes.size(), 2u);
    const auto& box = f.meshes[0];
    EXPECT_EQ(box.name, "BOX");
    // Exact comparison: coordinates must come back bit for bit, without rounding.
    EXPECT_EQ(box.vertices, sample().meshes[0].vertices);
    EXPECT_EQ(box.uv, sample().meshes[0].uv);
    ASSERT_EQ(box.faces.size(), 2u);
    EXPECT_EQ(box.faces[1].c, 3);
    EXPECT_EQ(box.faces[1].flags, 0x83);
    ASSERT_EQ(box.groups.size(), 2u);
    EXPECT_EQ(box.groups[1].material, "WOOD");
    EXPECT_EQ(box.groups[1].faces, (std::vector<uint16_t>{0, 1}));
    EXPECT_TRUE(f.meshes[1].uv.empty());
    EXPECT_TRUE(f.has_keyframer);
    EXPECT_EQ(f.animation_length, 30u);
    ASSERT_EQ(f.motions.size(), 2u);
    EXPECT_EQ(f.motions[0].pivot[0], 0.5f);
    EXPECT_EQ(f.motions[0].parent, "");
    EXPECT_EQ(f.motions[1].parent, "BOX");
    ASSERT_EQ(f.motions[0].rotation.size(), 2u);
    EXPECT_EQ(f.motions[0].rotation[1].frame, 20u);
    EXPECT_EQ(f.motions[0].rotation[1].angle, 1.5f);
    EXPECT_EQ(f.motions[0].position[1].x, 5.0f);
}

TEST(StudioFile, EveryPrefixIsRefusedOrReadWithoutFault) {
    const auto bytes = datakit::studio_file(sample());
    int refused = 0;
    // Starts at the empty input and stops one byte short of the whole file, which makes
    // bytes.size() prefixes in all.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        plat::StudioFile f;
        refused += !plat::studio_parse(std::span<const uint8_t>(bytes.data(), n), &f);
    }
    // The main chunk's length covers the whole file, so every shorter prefix is refused.
    EXPECT_EQ(refused, static_cast<int>(bytes.size()));
}

TEST(StudioFile, DamagedChunksAreRefused) {
    auto bad_face = sample();
    // Indices count from 0, so 2 is the last valid one and 3 the first that must be refused;
    // ok_face tests the valid side.
    bad_face.meshes[1].faces[0].c = 3;  // the lid has 3 vertices
    auto bad_group = sample();
    bad_group.meshes[0].groups[0].faces = {2};  // the box has 2 faces
    auto ok_face = sample();
    ok_face.meshes[1].faces[0].c = 2;
    auto wrong_id = datakit::studio_file(sample());
    wrong_id[0] = 0x4C;
    auto overrun = datakit::studio_file(sample());
    // The main chunk's header fills bytes 0 to 5, so the editor chunk starts at 6 and the low byte
    // of its length is at 6 + 2.
    overrun[6 + 2] += 1;  // the editor chunk claims one byte more than its parent holds
    auto short_chunk = datakit::studio_file(sample());
    // The length includes the six header bytes, so 5 would leave a content of minus one byte.
    short_chunk[6 + 2] = 5, short_chunk[6 + 3] = 0, short_chunk[6 + 4] = 0, short_chunk[6 + 5] = 0;
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
    } rows[] = {
        {"face index at the vertex count", datakit::studio_file(bad_face), false},
        {"face index one below", datakit::studio_file(ok_face), true},
        {"group face past the faces", datakit::studio_file(bad_group), false},
        {"not a main chunk", wrong_id, false},
        {"chunk past its parent", overrun, false},
        {"chunk shorter than its header", short_chunk, false},
        {"main chunk alone", datakit::studio_chunk(plat::STUDIO_MAIN, {}), true},
    };
    for (const auto& r : rows) {
        plat::StudioFile f;
        EXPECT_EQ(plat::studio_parse(r.bytes, &f), r.ok) << r.name;
        if (!r.ok) {
            // In the bad face case the box is sound and comes before the lid, yet it must not be
            // left in the result: a refused file yields no meshes.
            EXPECT_TRUE(f.meshes.empty()) << r.name;
        }
    }
}

TEST(StudioFile, NamesWithoutTerminatorAndHugeKeyCounts) {
    // An object whose name runs to the end of its chunk.
    datakit::Bytes name = {'A', 'B', 'C'};
    const auto obj = datakit::studio_chunk(
        plat::STUDIO_MAIN, datakit::studio_chunk(plat::STUDIO_EDITOR,
                                                 datakit::studio_chunk(plat::STUDIO_OBJECT, name)));
    plat::StudioFile f;
    EXPECT_FALSE(plat::studio_parse(obj, &f));
    // A track claiming 0xFFFFFFFF keys.
    datakit::Bytes track(14, 0);
    // Bytes 10 to 13 hold the key count and the track ends right after them, so not one of the
    // claimed keys is present. Reserving room by the count alone would ask for billions of keys.
    track[10] = track[11] = track[12] = track[13] = 0xFF;
    const auto kf = datakit::studio_chunk(
        plat::STUDIO_MAIN,
        datakit::studio_chunk(
            plat::STUDIO_KEYFRAMER,
            datakit::studio_chunk(plat::STUDIO_KF_OBJECT,
                                  datakit::studio_chunk(plat::STUDIO_KF_POSITION, track))));
    EXPECT_FALSE(plat::studio_parse(kf, &f));
}

}  // namespace

namespace {

// Copies the float's bits unchanged and stores them low byte first: 1.0f is 0x3F800000 and becomes
// 00 00 80 3F.
datakit::Bytes f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    datakit::Bytes b;
    plat::ByteWriter(b).le32(u);
    return b;
}

// Joins chunks in the order given, to serve as siblings inside one parent.
datakit::Bytes cat(std::initializer_list<datakit::Bytes> parts) {
    datakit::Bytes b;
    for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Colours and percents stored as floats, as other writers store them; unknown chunks are passed.
TEST(StudioFile, FloatColoursAndPercentsAndUnknownChunks) {
    using datakit::studio_chunk;
    const auto colour =
        studio_chunk(plat::STUDIO_COLOUR_FLOAT, cat({f32(0.25f), f32(0.5f), f32(0.75f)}));
    // The unknown chunk 0xA0FF sits between known ones, so the reader has to skip it by its length
    // to find the rest. The diffuse chunk holds a float colour and then white in bytes; if the
    // later one won, red would be 1 and not 0.25.
    const auto material = studio_chunk(
        plat::STUDIO_MATERIAL,
        cat({studio_chunk(plat::STUDIO_MAT_NAME, {'M', 0}), studio_chunk(0xA0FF, {1, 2, 3}),
             studio_chunk(plat::STUDIO_MAT_DIFFUSE,
                          cat({colour, studio_chunk(plat::STUDIO_COLOUR_BYTES, {255, 255, 255})})),
             studio_chunk(plat::STUDIO_MAT_TRANSPARENCY,
                          studio_chunk(plat::STUDIO_PERCENT_FLOAT, f32(40.0f))),
             studio_chunk(plat::STUDIO_MAT_SHINE_STRENGTH,
                          studio_chunk(plat::STUDIO_PERCENT_INT, {0x0C, 0}))}));
    // Another chunk stands ahead of the editor chunk, so the editor cannot be assumed to come
    // first.
    const auto file = studio_chunk(
        plat::STUDIO_MAIN,
        cat({studio_chunk(0x0002, {3, 0, 0, 0}), studio_chunk(plat::STUDIO_EDITOR, material)}));
    plat::StudioFile f;
    ASSERT_TRUE(plat::studio_parse(file, &f));
    ASSERT_EQ(f.materials.size(), 1u);
    // The first colour given counts.
    EXPECT_EQ(f.materials[0].diffuse.r, 0.25f);
    EXPECT_EQ(f.materials[0].diffuse.b, 0.75f);
    // Both percent forms are divided by 100: the float 40.0 gives 0.4, and the integer bytes 0C
    // 00, which are 12, give 0.12.
    EXPECT_FLOAT_EQ(f.materials[0].transparency, 0.4f);
    EXPECT_FLOAT_EQ(f.materials[0].shine_strength, 0.12f);
    EXPECT_FALSE(f.has_keyframer);
    // A colour chunk cut short is refused.
    const auto short_colour = studio_chunk(
        plat::STUDIO_MAIN,
        studio_chunk(plat::STUDIO_EDITOR,
                     studio_chunk(plat::STUDIO_MATERIAL,
                                  studio_chunk(plat::STUDIO_MAT_AMBIENT,
                                               studio_chunk(plat::STUDIO_COLOUR_FLOAT, f32(1))))));
    EXPECT_FALSE(plat::studio_parse(short_colour, &f));
}

}  // namespace

namespace {

TEST(StudioFile, MaterialCountLimit) {
    // Tests both sides of the boundary: the limit itself is accepted, one more is refused.
    for (std::size_t n : {plat::STUDIO_COUNT_LIMIT, plat::STUDIO_COUNT_LIMIT + 1}) {
        datakit::Bytes editor;
        // A material chunk with no content is valid, so each copy costs just its six header bytes
        // and the count is the one thing that differs.
        const auto one = datakit::studio_chunk(plat::STUDIO_MATERIAL, {});
        for (std::size_t i = 0; i < n; ++i) editor.insert(editor.end(), one.begin(), one.end());
        const auto file = datakit::studio_chunk(plat::STUDIO_MAIN,
                                                datakit::studio_chunk(plat::STUDIO_EDITOR, editor));
        plat::StudioFile f;
        EXPECT_EQ(plat::studio_parse(file, &f), n == plat::STUDIO_COUNT_LIMIT) << n;
        // On refusal the materials already read before the limit was passed must be gone too.
        EXPECT_EQ(f.materials.size(), n == plat::STUDIO_COUNT_LIMIT ? n : 0u);
    }
}

}  // namespace
