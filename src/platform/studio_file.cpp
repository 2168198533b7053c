/*
 * Turns the bytes of a 3D Studio file into a StudioFile by walking its tree of chunks.
 * studio_parse checks the outermost chunk, then hands the editor part to the material and object
 * readers and the keyframer part to read_keyframer. Nested levels go through for_each_chunk, whose
 * callback gets a chunk's id and body; a false from it travels up through the levels and ends the
 * parse. Counts found in the data are checked against the bytes left before a list is sized by
 * them. The result grows in a local StudioFile that reaches the caller only on success.
 */
#include "platform/studio_file.h"

#include <bit>
#include <map>

#include "platform/byte_reader.h"

namespace plat {

namespace {

// Two bytes of id and four of length; the stored length counts these six as well.
constexpr std::size_t CHUNK_HEADER = 6;

// Calls f(id, body) for each chunk of a run of chunks; false when a chunk's length is below its
// header or runs past the run (or f refuses).
template <typename F>
bool for_each_chunk(std::span<const uint8_t> run, F f) {
    ByteReader in(run);
    while (in.remaining() >= CHUNK_HEADER) {
        const uint16_t id = in.le16();
        const uint32_t len = in.le32();
        // A length of 10 leaves a body of 4 bytes, and a length of 6 an empty one.
        if (len < CHUNK_HEADER || len - CHUNK_HEADER > in.remaining()) return false;
        auto body = in.bytes(len - CHUNK_HEADER);
        if (!f(id, body)) return false;
    }
    // Fewer than six bytes left over cannot hold a header; they are ignored, so an empty run also
    // succeeds.
    return true;
}

float read_float(ByteReader& in) { return std::bit_cast<float>(in.le32()); }

// A zero-terminated text inside the reader's view; fails when it has no terminator.
std::string read_zstring(ByteReader& in) {
    // Scans a view of the unread bytes, so the reader itself has not moved when the terminator is
    // looked for.
    auto rest = in.data().subspan(in.pos());
    std::size_t len = 0;
    while (len < rest.size() && rest[len] != 0) ++len;
    if (len == rest.size()) {
        in.fail();
        return {};
    }
    // The terminator is taken along with the text: "abc" uses up 4 bytes, and what follows the
    // text is read from there.
    return in.name(len + 1);
}

// The first colour chunk wins, in bytes or floats, and later ones are passed over. A body with no
// colour chunk succeeds and leaves the colour as it was.
bool read_colour(std::span<const uint8_t> body, StudioColour* out) {
    bool have = false;
    const bool ok = for_each_chunk(body, [&](uint16_t id, std::span<const uint8_t> c) {
        ByteReader in(c);
        if (id == STUDIO_COLOUR_BYTES && !have) {
            // Bytes are scaled to the range of the float form: 255 becomes 1.0 and 51 becomes 0.2.
            out->r = in.u8() / 255.0f;
            out->g = in.u8() / 255.0f;
            out->b = in.u8() / 255.0f;
            have = true;
        } else if (id == STUDIO_COLOUR_FLOAT && !have) {
            out->r = read_float(in);
            out->g = read_float(in);
            out->b = read_float(in);
            have = true;
        }
        return in.ok();
    });
    return ok;
}

// Both forms are divided by 100, so 50 gives 0.5. Unlike in read_colour, the last value present
// wins.
bool read_percent(std::span<const uint8_t> body, float* out) {
    return for_each_chunk(body, [&](uint16_t id, std::span<const uint8_t> c) {
        ByteReader in(c);
        if (id == STUDIO_PERCENT_INT) *out = in.sle16() / 100.0f;
        if (id == STUDIO_PERCENT_FLOAT) *out = read_float(in) / 100.0f;
        return in.ok();
    });
}

// Chunks may come in any order, and a property without a chunk keeps its default from
// StudioMaterial.
bool read_material(std::span<const uint8_t> body, StudioMaterial* m) {
    return for_each_chunk(body, [&](uint16_t id, std::span<const uint8_t> c) {
        ByteReader in(c);
        switch (id) {
        case STUDIO_MAT_NAME: m->name = read_zstring(in); return in.ok();
        case STUDIO_MAT_AMBIENT: return read_colour(c, &m->ambient);
        case STUDIO_MAT_DIFFUSE: return read_colour(c, &m->diffuse);
        case STUDIO_MAT_SPECULAR: return read_colour(c, &m->specular);
        case STUDIO_MAT_SHINE_STRENGTH: return read_percent(c, &m->shine_strength);
        case STUDIO_MAT_TRANSPARENCY: return read_percent(c, &m->transparency);
        case STUDIO_MAT_TEXTURE:
            return for_each_chunk(c, [&](uint16_t sid, std::span<const uint8_t> s) {
                if (sid != STUDIO_MAP_NAME) return true;
                ByteReader t(s);
                m->texture = read_zstring(t);
                return t.ok();
            });
        default: return true;
        }
    });
}

// The body is a count, that many faces of 8 bytes, and then a run of chunks, of which the material
// groups are read.
bool read_faces(std::span<const uint8_t> body, StudioMesh* mesh) {
    ByteReader in(body);
    const uint16_t n = in.le16();
    // Tested before the resize, so the list never outgrows the data: 12 faces need 96 bytes here.
    if (in.remaining() < std::size_t{n} * 8) return false;
    mesh->faces.resize(n);
    for (auto& f : mesh->faces) {
        f.a = in.le16();
        f.b = in.le16();
        f.c = in.le16();
        f.flags = in.le16();
    }
    if (!in.ok()) return false;
    // The reader now stands just past the last face, where the nested chunks begin: offset 98 for
    // 12 faces (2 + 12 * 8).
    return for_each_chunk(body.subspan(in.pos()), [&](uint16_t id, std::span<const uint8_t> c) {
        if (id != STUDIO_FACE_MATERIAL) return true;
        ByteReader g(c);
        StudioFaceGroup group;
        group.material = read_zstring(g);
        const uint16_t count = g.le16();
        if (!g.ok() || g.remaining() < std::size_t{count} * 2) return false;
        group.faces.resize(count);
        for (auto& f : group.faces) {
            f = g.le16();
            // Group entries are indices into the face list filled above; with 12 faces, 0 to 11
            // are accepted.
            if (f >= mesh->faces.size()) return false;
        }
        mesh->groups.push_back(std::move(group));
        return true;
    });
}

// The vertex and face chunks may come in either order, so face corners can be checked only after
// the whole run has been read.
bool read_trimesh(std::span<const uint8_t> body, StudioMesh* mesh) {
    const bool ok = for_each_chunk(body, [&](uint16_t id, std::span<const uint8_t> c) {
        ByteReader in(c);
        if (id == STUDIO_VERTICES) {
            const uint16_t n = in.le16();
            // A vertex is three floats, 12 bytes: 8 vertices need 96 bytes and become 24 entries.
            if (in.remaining() < std::size_t{n} * 12) return false;
            mesh->vertices.resize(std::size_t{n} * 3);
            for (auto& v : mesh->vertices) v = read_float(in);
        } else if (id == STUDIO_UV) {
            const uint16_t n = in.le16();
            if (in.remaining() < std::size_t{n} * 8) return false;
            mesh->uv.resize(std::size_t{n} * 2);
            for (auto& v : mesh->uv) v = read_float(in);
        } else if (id == STUDIO_FACES) {
            return read_faces(c, mesh);
        }
        return in.ok();
    });
    if (!ok) return false;
    // Every face must name vertices the mesh has.
    const std::size_t nv = mesh->vertices.size() / 3;
    // A mesh with faces but no vertices fails here too, since no index is below zero vertices.
    for (const auto& f : mesh->faces)
        if (f.a >= nv || f.b >= nv || f.c >= nv) return false;
    return true;
}

// The object's name stands before its chunks and is given to the mesh. An object without a
// triangle mesh adds nothing and is no error.
bool read_object(std::span<const uint8_t> body, StudioFile* out) {
    ByteReader in(body);
    const std::string name = read_zstring(in);
    if (!in.ok()) return false;
    return for_each_chunk(body.subspan(in.pos()), [&](uint16_t id, std::span<const uint8_t> c) {
        if (id != STUDIO_TRIMESH) return true;
        StudioMesh mesh;
        mesh.name = name;
        if (!read_trimesh(c, &mesh)) return false;
        out->meshes.push_back(std::move(mesh));
        return true;
    });
}

// Reads the frame and spline part that position and rotation keys share, then lets read_value take
// the part that differs.
template <typename Key, typename F>
bool read_track(std::span<const uint8_t> body, std::vector<Key>* keys, F read_value) {
    ByteReader in(body);
    in.skip(10);  // flags and two unused words
    const uint32_t n = in.le32();
    // Every key takes at least its frame, its spline flags and its value.
    if (!in.ok() || n > in.remaining() / 18) return false;
    // The 18 bytes are 4 + 2 + 12 for a position key, so 36 bytes allow at most 2 keys. A rotation
    // key takes 22, so a list of them can pass that test and still run short; the final ok()
    // catches it.
    keys->resize(n);
    for (auto& k : *keys) {
        k.frame = in.le32();
        const uint16_t spline = in.le16();
        // Each of the low five bits set announces one 4-byte spline value, which must be stepped
        // over to reach the key's own value: flags of 0x05 skip 8 bytes.
        for (int bit = 0; bit < 5; ++bit)
            if (spline & (1u << bit)) in.skip(4);
        read_value(in, k);
    }
    return in.ok();
}

// Nodes name their parent by id, and the parent may come later in the run, so ids are collected
// first and turned into names once every node has been read.
bool read_keyframer(std::span<const uint8_t> body, StudioFile* out) {
    out->has_keyframer = true;
    std::vector<std::pair<int, uint16_t>> parents;  // per motion: node id and parent id
    std::map<int, std::string> names_by_id;
    const bool ok = for_each_chunk(body, [&](uint16_t id, std::span<const uint8_t> c) {
        if (id == STUDIO_KF_HEADER) {
            ByteReader in(c);
            // The leading word and the text are read only to reach the animation length behind
            // them.
            in.le16();
            read_zstring(in);
            out->animation_length = in.le32();
            return in.ok();
        }
        if (id != STUDIO_KF_OBJECT) return true;
        if (out->motions.size() >= STUDIO_COUNT_LIMIT) return false;
        StudioMotion motion;
        // A node without an id chunk goes by its position: the third node read gets id 2.
        int node_id = static_cast<int>(out->motions.size());
        uint16_t parent = 0xFFFF;
        const bool node_ok = for_each_chunk(c, [&](uint16_t sid, std::span<const uint8_t> s) {
            ByteReader in(s);
            switch (sid) {
            case STUDIO_KF_NODE_ID: node_id = in.le16(); break;
            case STUDIO_KF_NODE_HEADER:
                motion.name = read_zstring(in);
                // These two words are not kept, but the parent id lies behind them.
                in.le16();
                in.le16();
                parent = in.le16();
                break;
            case STUDIO_KF_PIVOT:
                for (float& p : motion.pivot) p = read_float(in);
                break;
            case STUDIO_KF_POSITION:
                // read_track opens its own reader on the chunk, so its result is returned directly
                // and the reader above stays unused.
                return read_track(s, &motion.position, [](ByteReader& r, StudioPositionKey& k) {
                    k.x = read_float(r);
                    k.y = read_float(r);
                    k.z = read_float(r);
                });
            case STUDIO_KF_ROTATION:
                return read_track(s, &motion.rotation, [](ByteReader& r, StudioRotationKey& k) {
                    // The angle comes before the axis in the data.
                    k.angle = read_float(r);
                    k.x = read_float(r);
                    k.y = read_float(r);
                    k.z = read_float(r);
                });
            default: break;
            }
            return in.ok();
        });
        if (!node_ok) return false;
        // The name must be noted before the motion is moved away below. If two nodes share an id,
        // the later name stands.
        names_by_id[node_id] = motion.name;
        parents.emplace_back(node_id, parent);
        out->motions.push_back(std::move(motion));
        return true;
    });
    if (!ok) return false;
    for (std::size_t i = 0; i < out->motions.size(); ++i) {
        auto it = names_by_id.find(parents[i].second);
        // 0xFFFF means no parent; that and an id no node carries both leave the parent name empty.
        if (parents[i].second != 0xFFFF && it != names_by_id.end())
            out->motions[i].parent = it->second;
    }
    return true;
}

}  // namespace

bool studio_parse(std::span<const uint8_t> bytes, StudioFile* out) {
    *out = StudioFile{};
    ByteReader in(bytes);
    const uint16_t id = in.le16();
    const uint32_t len = in.le32();
    // The outer chunk may be shorter than the buffer, and bytes after it are not looked at: a
    // length of 100 in 120 bytes gives 94 bytes of chunks.
    if (!in.ok() || id != STUDIO_MAIN || len < CHUNK_HEADER || len > bytes.size()) return false;
    StudioFile file;
    const bool ok = for_each_chunk(
        bytes.subspan(CHUNK_HEADER, len - CHUNK_HEADER),
        [&](uint16_t cid, std::span<const uint8_t> c) {
            if (cid == STUDIO_EDITOR)
                return for_each_chunk(c, [&](uint16_t eid, std::span<const uint8_t> e) {
                    if (file.materials.size() >= STUDIO_COUNT_LIMIT ||
                        file.meshes.size() >= STUDIO_COUNT_LIMIT)
                        return false;
                    if (eid == STUDIO_MATERIAL) {
                        StudioMaterial m;
                        if (!read_material(e, &m)) return false;
                        file.materials.push_back(std::move(m));
                    } else if (eid == STUDIO_OBJECT) {
                        return read_object(e, &file);
                    }
                    return true;
                });
            if (cid == STUDIO_KEYFRAMER) return read_keyframer(c, &file);
            return true;
        });
    if (!ok) return false;
    *out = std::move(file);
    return true;
}

}  // namespace plat
