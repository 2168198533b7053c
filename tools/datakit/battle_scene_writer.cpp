/*
 * Builds the bytes of battle scene files in memory: the field grid, sprite lists, model packs and
 * the chunked studio file. Numbers are written little-endian. A studio file is put together from
 * the inside out: each body is finished first and then wrapped by studio_chunk, because the size
 * in front of a chunk counts everything nested in it. studio_file joins materials and meshes into
 * the editor chunk, adds the keyframer chunk if asked, and wraps both in the main chunk.
 */
#include "datakit/battle_scene_writer.h"

#include <bit>
#include <cmath>
#include "platform/studio_file.h"

#include "platform/byte_writer.h"

namespace datakit {

namespace {

// Counts wider than 16 bits keep their low 16, as the format's fields do.
void le16(Bytes& b, uint32_t v) { plat::ByteWriter(b).le16(static_cast<uint16_t>(v)); }
void le32(Bytes& b, uint32_t v) { plat::ByteWriter(b).le32(v); }
void f32(Bytes& b, float v) { le32(b, std::bit_cast<uint32_t>(v)); }
void zstr(Bytes& b, const std::string& s) { plat::ByteWriter(b).text(s).u8(0); }
void append(Bytes& b, const Bytes& more) { plat::ByteWriter(b).bytes(more); }

// Clamps to 0..1 and rounds, so 0.5 gives 127.5 and then 128; values outside the range do not
// wrap, and fmax turns a NaN into 0.
uint8_t colour_byte(float v) {
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
}

Bytes colour_chunk(uint16_t id, const plat::StudioColour& c) {
    Bytes rgb = {colour_byte(c.r), colour_byte(c.g), colour_byte(c.b)};
    // Two chunks deep: 3 colour bytes make an inner chunk of 9 bytes and an outer one of 15.
    return studio_chunk(id, studio_chunk(plat::STUDIO_COLOUR_BYTES, rgb));
}

Bytes percent_chunk(uint16_t id, float v) {
    Bytes p;
    // A share is stored as whole percent: 0.254 becomes 25.
    le16(p, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 100))));
    return studio_chunk(id, studio_chunk(plat::STUDIO_PERCENT_INT, p));
}

Bytes material_chunk(const plat::StudioMaterial& m) {
    Bytes body, name;
    zstr(name, m.name);
    append(body, studio_chunk(plat::STUDIO_MAT_NAME, name));
    append(body, colour_chunk(plat::STUDIO_MAT_AMBIENT, m.ambient));
    append(body, colour_chunk(plat::STUDIO_MAT_DIFFUSE, m.diffuse));
    append(body, colour_chunk(plat::STUDIO_MAT_SPECULAR, m.specular));
    append(body, percent_chunk(plat::STUDIO_MAT_SHINE_STRENGTH, m.shine_strength));
    append(body, percent_chunk(plat::STUDIO_MAT_TRANSPARENCY, m.transparency));
    if (!m.texture.empty()) {
        Bytes map;
        zstr(map, m.texture);
        append(body,
               studio_chunk(plat::STUDIO_MAT_TEXTURE, studio_chunk(plat::STUDIO_MAP_NAME, map)));
    }
    return studio_chunk(plat::STUDIO_MATERIAL, body);
}

Bytes object_chunk(const plat::StudioMesh& m) {
    Bytes mesh;
    Bytes v;
    le16(v, static_cast<uint32_t>(m.vertices.size() / 3));
    for (float f : m.vertices) f32(v, f);
    append(mesh, studio_chunk(plat::STUDIO_VERTICES, v));
    Bytes faces;
    le16(faces, static_cast<uint32_t>(m.faces.size()));
    for (const auto& f : m.faces) {
        le16(faces, f.a);
        le16(faces, f.b);
        le16(faces, f.c);
        le16(faces, f.flags);
    }
    // The material groups go inside the faces chunk, after the face list, so they must be added
    // before it is wrapped.
    for (const auto& g : m.groups) {
        Bytes gb;
        zstr(gb, g.material);
        le16(gb, static_cast<uint32_t>(g.faces.size()));
        for (uint16_t f : g.faces) le16(gb, f);
        append(faces, studio_chunk(plat::STUDIO_FACE_MATERIAL, gb));
    }
    append(mesh, studio_chunk(plat::STUDIO_FACES, faces));
    if (!m.uv.empty()) {
        Bytes uv;
        le16(uv, static_cast<uint32_t>(m.uv.size() / 2));
        for (float f : m.uv) f32(uv, f);
        append(mesh, studio_chunk(plat::STUDIO_UV, uv));
    }
    Bytes body;
    zstr(body, m.name);
    append(body, studio_chunk(plat::STUDIO_TRIMESH, mesh));
    return studio_chunk(plat::STUDIO_OBJECT, body);
}

template <typename Key, typename F>
Bytes track_chunk(uint16_t id, const std::vector<Key>& keys, F value) {
    // The head is 2 + 4 + 4 + 4 = 14 bytes, and each key adds 6 bytes before its values. Two
    // position keys of three floats give 14 + 2 * 18 = 50 bytes, 56 with the chunk header.
    Bytes b;
    le16(b, 0);
    le32(b, 0);
    le32(b, 0);
    le32(b, static_cast<uint32_t>(keys.size()));
    for (const auto& k : keys) {
        le32(b, k.frame);
        le16(b, 0);
        value(b, k);
    }
    return studio_chunk(id, b);
}

// parent_id is the parent's node id, or 0xFFFF for a motion without one.
Bytes node_chunk(const plat::StudioMotion& m, uint16_t node_id, uint16_t parent_id) {
    Bytes body, idb, hdr, pivot;
    le16(idb, node_id);
    append(body, studio_chunk(plat::STUDIO_KF_NODE_ID, idb));
    zstr(hdr, m.name);
    le16(hdr, 0);
    le16(hdr, 0);
    le16(hdr, parent_id);
    append(body, studio_chunk(plat::STUDIO_KF_NODE_HEADER, hdr));
    for (float p : m.pivot) f32(pivot, p);
    append(body, studio_chunk(plat::STUDIO_KF_PIVOT, pivot));
    append(body, track_chunk(plat::STUDIO_KF_POSITION, m.position,
                             [](Bytes& b, const plat::StudioPositionKey& k) {
                                 f32(b, k.x);
                                 f32(b, k.y);
                                 f32(b, k.z);
                             }));
    append(body, track_chunk(plat::STUDIO_KF_ROTATION, m.rotation,
                             [](Bytes& b, const plat::StudioRotationKey& k) {
                                 f32(b, k.angle);
                                 f32(b, k.x);
                                 f32(b, k.y);
                                 f32(b, k.z);
                             }));
    return studio_chunk(plat::STUDIO_KF_OBJECT, body);
}

}  // namespace

Bytes field_file(const FieldCells& cells) {
    Bytes b;
    // Stored column by column, though cells is indexed by row first: row 3 of column 2 is byte 2 *
    // 16 + 3 = 35 of 288.
    for (int col = 0; col < 18; ++col)
        for (int row = 0; row < 16; ++row) b.push_back(cells[row][col]);
    return b;
}

Bytes sprite_list(const std::vector<std::string>& lines) {
    Bytes b;
    for (const auto& l : lines) {
        b.insert(b.end(), l.begin(), l.end());
        b.push_back('\n');
    }
    return b;
}

Bytes model_pack_file(const std::vector<PackMesh>& meshes, int64_t count) {
    Bytes b;
    // A count of 0 or more is written as given, even if it differs from the meshes that follow; a
    // negative one stands for the real number.
    le32(b, static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(meshes.size())));
    for (const auto& m : meshes) {
        le16(b, static_cast<uint32_t>(m.vertices.size()));
        le16(b, static_cast<uint32_t>(m.indices.size()));
        for (const auto& v : m.vertices)
            for (float f : v) f32(b, f);
        for (uint16_t i : m.indices) le16(b, i);
    }
    return b;
}

Bytes studio_chunk(uint16_t id, const Bytes& body) {
    Bytes b;
    le16(b, id);
    // The size includes the 6 bytes of id and size, so an empty body gives 6.
    le32(b, static_cast<uint32_t>(body.size() + 6));
    append(b, body);
    return b;
}

Bytes studio_file(const plat::StudioFile& file) {
    Bytes editor;
    for (const auto& m : file.materials) append(editor, material_chunk(m));
    for (const auto& m : file.meshes) append(editor, object_chunk(m));
    Bytes main = studio_chunk(plat::STUDIO_EDITOR, editor);
    // Without the flag the motions are left out, even if there are some.
    if (file.has_keyframer) {
        Bytes kf, hdr;
        le16(hdr, 5);
        zstr(hdr, "");
        le32(hdr, file.animation_length);
        append(kf, studio_chunk(plat::STUDIO_KF_HEADER, hdr));
        for (std::size_t i = 0; i < file.motions.size(); ++i) {
            // A parent is found by name and written as its index, the same number its own node
            // gets as id, so it may come later in the list. With motions a and b, where b names a,
            // b is node 1 with parent 0. An unknown name stays 0xFFFF, and among equal names the
            // last wins.
            uint16_t parent = 0xFFFF;
            for (std::size_t j = 0; j < file.motions.size(); ++j)
                if (!file.motions[i].parent.empty() &&
                    file.motions[j].name == file.motions[i].parent)
                    parent = static_cast<uint16_t>(j);
            append(kf, node_chunk(file.motions[i], static_cast<uint16_t>(i), parent));
        }
        append(main, studio_chunk(plat::STUDIO_KEYFRAMER, kf));
    }
    return studio_chunk(plat::STUDIO_MAIN, main);
}

}  // namespace datakit
