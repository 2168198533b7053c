/*
 * Turns 3D Studio files into packs of meshes and moves those meshes by changing their world
 * matrices. An import fills the pack's materials first, then the list of meshes that refer to
 * them, then puts pivots, parent names and motions on the meshes; it leaves a bare root, and
 * scene_node_add_child builds the tree. Posing starts each mesh from its base matrix, adds its own
 * keyframed change and finally passes the parents' matrices down the tree. Meshes belong to the
 * pack and nodes only borrow them, so a tree must not be used after its meshes are gone.
 */
#include "battle_scene/scene_nodes.h"

#include <algorithm>
#include <cmath>

#include "battle_scene/battle_field.h"
#include "battle_scene/model_packs.h"
#include "platform/data_report.h"
#include "platform/files.h"
#include "platform/matrix3d.h"
#include "platform/studio_file.h"

namespace {

constexpr float DEGREE = 3.141592f / 180;

// The transforms below all change the mesh through this product. It touches world alone, so base
// stays available for starting over.
void apply(Mesh* mesh, const plat::Matrix4& m) {
    mesh->world = plat::matrix_multiply(mesh->world, m);
}

// Node, mesh, parent and motion names are all cut to the same length, which lets them be compared
// for equality. scene_node_find does not cut its argument, so a longer name matches no node named
// through here.
std::string cut_name(std::string_view text) {
    return std::string(text.substr(0, MESH_NAME_LENGTH));
}

}  // namespace

// ---- Nodes ----

void scene_node_set_name(SceneNode* node, std::string_view text) {
    if (node) node->name = cut_name(text);
}

// Names need not be unique; with duplicates the later nodes cannot be reached by name. Empty child
// slots end the recursion through the null test.
SceneNode* scene_node_find(SceneNode* node, std::string_view name) {
    if (!node) return nullptr;
    if (node->name == name) return node;
    for (auto& c : node->children)
        if (SceneNode* hit = scene_node_find(c.get(), name)) return hit;
    return nullptr;
}

int scene_node_add_child(SceneNode* node, std::string_view parent_name, Mesh* mesh) {
    SceneNode* parent = scene_node_find(node, parent_name);
    if (!parent || !mesh) return 0;
    for (auto& c : parent->children) {
        // The first empty slot is taken, wherever it lies, so the slot order need not be the order
        // of adding.
        if (c) continue;
        c = std::make_unique<SceneNode>();
        c->name = cut_name(mesh->name);
        c->mesh = mesh;
        return 1;
    }
    return 0;
}

// Destroys the whole subtree but not the node itself, and leaves the meshes alone because they are
// not owned.
void scene_node_clear(SceneNode* node) {
    if (!node) return;
    node->mesh = nullptr;
    node->name.clear();
    for (auto& c : node->children) c.reset();
}

// A null node is ignored, so the named variant does nothing when its search finds no node. The
// rotations below follow the same rule.
void scene_node_translate(SceneNode* node, const MeshVertex& record) {
    if (node && node->mesh) mesh_translate_by_record(node->mesh, record);
}
void scene_node_translate_named(SceneNode* root, std::string_view name, const MeshVertex& record) {
    scene_node_translate(scene_node_find(root, name), record);
}
void scene_node_rotate(SceneNode* node, float ax, float ay, float az, float degrees) {
    if (node && node->mesh) mesh_rotate_axis_pivot(node->mesh, ax, ay, az, degrees);
}
void scene_node_rotate_named(SceneNode* root, std::string_view name, float ax, float ay, float az,
                             float degrees) {
    scene_node_rotate(scene_node_find(root, name), ax, ay, az, degrees);
}
void scene_node_rotate_about(SceneNode* node, const MeshVertex& point, const MeshVertex& axis,
                             float degrees) {
    if (node && node->mesh) mesh_rotate_axis_about(node->mesh, point, axis, degrees);
}

// Multiplies into the world matrices in place, so a second run without a reset in between would
// apply the ancestors twice.
void scene_node_propagate(SceneNode* root) {
    scene_node_propagate_from(root, plat::matrix_identity());
}

void scene_node_propagate_from(SceneNode* node, const plat::Matrix4& m) {
    if (!node) return;
    plat::Matrix4 pass = plat::matrix_identity();
    if (node->mesh) {
        apply(node->mesh, m);
        // The children receive the world matrix after the parent's own ancestors were applied. For
        // a chain A, B, C this gives B x A for the second mesh and C x B x A for the third.
        pass = node->mesh->world;
    }
    for (auto& c : node->children) scene_node_propagate_from(c.get(), pass);
}

// ---- Mesh transforms ----

void mesh_reset_transform(Mesh* mesh) { mesh->world = mesh->base; }

// Discards whatever was accumulated in world and rebuilds it from base. The turn comes before the
// shift, so the mesh turns about the origin and then moves; the other way round, the turn would
// swing its position too.
void mesh_update_transform(Mesh* mesh) {
    mesh->world = mesh->base;
    mesh_rotate_euler(mesh, mesh->rotation.x, mesh->rotation.y, mesh->rotation.z);
    mesh_translate(mesh, mesh->position.x, mesh->position.y, mesh->position.z);
}

// Position and rotation are stored as well as applied, so a later mesh_update_transform gives the
// same placement again.
void mesh_set_placement(Mesh* mesh, float x, float y, float z, float rx, float ry, float rz) {
    mesh->position = vertex_from_position(x, y, z);
    mesh->rotation = vertex_from_position(rx, ry, rz);
    mesh_update_transform(mesh);
}

void mesh_translate(Mesh* mesh, float x, float y, float z) {
    apply(mesh, plat::matrix_translation(x, y, z));
}
void mesh_translate_by_record(Mesh* mesh, const MeshVertex& r) {
    mesh_translate(mesh, r.x, r.y, r.z);
}

void mesh_rotate_euler(Mesh* mesh, float rx, float ry, float rz) {
    apply(mesh, plat::matrix_rotation_x(rx));
    apply(mesh, plat::matrix_rotation_y(ry));
    apply(mesh, plat::matrix_rotation_z(rz));
}

// Undoes mesh_rotate_euler with the same angles: the inverse of X x Y x Z is the three opposite
// turns in reverse order. It cancels exactly only when no other transform came in between.
void mesh_unrotate_euler(Mesh* mesh, float rx, float ry, float rz) {
    apply(mesh, plat::matrix_rotation_z(-rz));
    apply(mesh, plat::matrix_rotation_y(-ry));
    apply(mesh, plat::matrix_rotation_x(-rx));
}

// Moves the point to the origin, turns, and moves it back, so the point itself stays where it is.
void mesh_rotate_about(Mesh* mesh, const MeshVertex& p, float rx, float ry, float rz) {
    mesh_translate(mesh, -p.x, -p.y, -p.z);
    mesh_rotate_euler(mesh, rx, ry, rz);
    mesh_translate(mesh, p.x, p.y, p.z);
}

plat::Matrix4 axis_rotation(float ax, float ay, float az, float degrees) {
    // Only this angle is given in degrees; the arctangents below are already radians.
    plat::Matrix4 r = plat::matrix_rotation_x(degrees * DEGREE);
    // Only the ratios of the components count, not the axis length: (2, 2, 0) and (1, 1, 0) both
    // give a z turn of pi / 4. The test keeps a zero ax out of the divisions.
    if (ax != 0) {
        r = plat::matrix_multiply(r, plat::matrix_rotation_z(std::atan(ay / ax)));
        r = plat::matrix_multiply(r, plat::matrix_rotation_y(std::atan(az / ax)));
    } else {
        // An axis along neither x nor y (0 / 0) adds no turn.
        const float t = (ay == 0 && az == 0) ? 0.0f : std::atan(az / ay);
        r = plat::matrix_multiply(r, plat::matrix_rotation_x(t));
    }
    return r;
}

void mesh_rotate_axis_about(Mesh* mesh, const MeshVertex& p, const MeshVertex& axis,
                            float degrees) {
    mesh_translate(mesh, -p.x, -p.y, -p.z);
    apply(mesh, axis_rotation(axis.x, axis.y, axis.z, degrees));
    mesh_translate(mesh, p.x, p.y, p.z);
}

// The shift to the pivot is applied after the current world matrix, so the pivot counts as a point
// in the space the mesh has already been moved into. Moving the mesh does not move its pivot.
void mesh_rotate_axis_pivot(Mesh* mesh, float ax, float ay, float az, float degrees) {
    mesh_rotate_axis_about(mesh, mesh->pivot, vertex_from_position(ax, ay, az), degrees);
}

void mesh_set_pivot(Mesh* mesh, float x, float y, float z) {
    mesh->pivot = vertex_from_position(x, y, z);
}
void mesh_set_pivot_record(Mesh* mesh, const MeshVertex& record) { mesh->pivot = record; }

// Covers the meshes of this pack only, not those of packs chained behind it.
void model_pack_update_all(ModelPack* pack) {
    int32_t k = 0;
    for (Mesh* m = pack->first.get(); m && k < pack->mesh_count; m = m->next.get(), ++k)
        mesh_update_transform(m);
}

void model_pack_place_all(ModelPack* pack, float x, float y, float z, float rx, float ry,
                          float rz) {
    int32_t k = 0;
    for (Mesh* m = pack->first.get(); m && k < pack->mesh_count; m = m->next.get(), ++k)
        mesh_set_placement(m, x, y, z, rx, ry, rz);
}

// ---- Import and pose ----

MeshVertex vertex_from_position(float x, float y, float z) {
    // The normal and texture fields keep their defaults; positions, angles, axes and pivots are
    // all carried in this record type.
    MeshVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

void model_pack_import(ModelPack* pack, const std::string& game_path) {
    if (!pack) return;
    // The test is on meshes, not on earlier imports: after a file without meshes, the next import
    // goes into the same pack and replaces its materials.
    if (!pack->first)
        model_pack_import_file(pack, game_path);
    else
        model_pack_import_next(pack, game_path);
}

void model_pack_import_next(ModelPack* pack, const std::string& game_path) {
    if (!pack) return;
    while (pack->next_pack) pack = pack->next_pack.get();
    auto next = std::make_unique<ModelPack>();
    // The new pack joins the chain only after a successful import, so a failed file leaves no
    // empty pack at the end.
    if (model_pack_import_file(next.get(), game_path) == 0) pack->next_pack = std::move(next);
}

int model_pack_import_file(ModelPack* pack, const std::string& game_path) {
    auto data = scene_file_read(game_path, STUDIO_FILE_LIMIT);
    if (!data) return -1;
    plat::StudioFile file;
    if (!plat::studio_parse(*data, &file)) {
        plat::report_data_file(game_path, "not a sound 3D Studio file");
        return -1;
    }
    // The pack is first touched here, after both failure exits, which is how it stays unchanged on
    // an error.
    model_pack_import_3ds(pack, file);
    return 0;
}

namespace {

// The file's texture name with what follows its first "." (within 70 characters) replaced by
// "bmp"; kept when that file exists inside the data directory.
std::string texture_file(const std::string& name) {
    if (name.empty()) return {};
    std::string t = name;
    const std::size_t dot = t.find('.');
    // "wall.tga" has its dot at index 4, so the first 5 characters are kept and the result is
    // "wall.bmp". A name without a dot is used as it is.
    if (dot != std::string::npos && dot < 70) t = t.substr(0, dot + 1) + "bmp";
    // Opened only to learn whether it exists; an empty result stands for no texture.
    std::FILE* f = plat::open_file(t, "rb");
    if (!f) return {};
    std::fclose(f);
    return t;
}

}  // namespace

// Frees the old meshes, so pointers to them held elsewhere become invalid. Packs chained behind
// this one are kept.
void model_pack_import_3ds(ModelPack* pack, const plat::StudioFile& file) {
    for (auto& m : pack->materials) m.reset();
    for (auto& t : pack->texture_names) t.clear();
    pack->first.reset();
    pack->root = std::make_unique<SceneNode>();
    pack->mesh_count = pack->node_count = pack->material_count = pack->frame_count = 0;

    std::vector<std::string> material_names;
    // This keeps the number in the file, not the number stored: 200 materials give a count of 200
    // with 128 table entries filled. It is therefore no bound for loops over the tables.
    pack->material_count =
        static_cast<int32_t>(std::min<std::size_t>(file.materials.size(), INT32_MAX));
    if (pack->material_count >= 1 && pack->material_count <= IMPORT_COUNT_LIMIT) {
        for (const auto& src : file.materials) {
            // The tables hold 128 materials; the rest are not stored.
            const std::size_t i = material_names.size();
            if (i >= PACK_MATERIALS) break;
            // The place in this list equals the slot in the pack's tables, and mesh_from_3ds
            // relies on that to turn a material name into a slot number. It cuts the names it
            // looks up to the same 16 characters.
            material_names.push_back(src.name.substr(0, 16));
            auto m = std::make_unique<SceneMaterial>();
            const float one[4] = {0.1f, 0.1f, 0.1f, 1};
            std::copy(one, one + 4, m->emissive);
            m->ambient[0] = src.ambient.r, m->ambient[1] = src.ambient.g,
            m->ambient[2] = src.ambient.b;
            m->ambient[3] = 1;
            m->diffuse[0] = src.diffuse.r, m->diffuse[1] = src.diffuse.g,
            m->diffuse[2] = src.diffuse.b;
            m->diffuse[3] = src.transparency;
            m->specular[0] = src.specular.r, m->specular[1] = src.specular.g,
            m->specular[2] = src.specular.b;
            m->specular[3] = 1;
            m->power = src.shine_strength;
            pack->materials[i] = std::move(m);
            pack->texture_names[i] = texture_file(src.texture);
        }
    }

    const std::size_t meshes = file.meshes.size();
    // Compared before narrowing to 32 bits. Outside the range mesh_count stays 0 and the list
    // stays empty.
    if (meshes >= 1 && meshes <= static_cast<std::size_t>(IMPORT_COUNT_LIMIT)) {
        pack->mesh_count = static_cast<int32_t>(meshes);
        pack->first = std::make_unique<Mesh>();
        Mesh* cur = pack->first.get();
        for (std::size_t l = 0; l < meshes; ++l) {
            if (l > 0) {
                cur->next = std::make_unique<Mesh>();
                cur = cur->next.get();
            }
            // Each mesh keeps the addresses of the pack's own tables, so the pack must stay in
            // place while its meshes live. The materials have to be imported before this, since
            // their names are looked up here.
            mesh_from_3ds(cur, file.meshes[l], material_names, &pack->materials,
                          &pack->texture_names);
        }
    }

    const std::size_t nodes = file.motions.size();
    // Set even when the keyframe stage below is skipped, whereas frame_count then stays 0.
    pack->node_count = static_cast<int32_t>(nodes);
    if (file.has_keyframer && nodes >= 1 && nodes <= static_cast<std::size_t>(IMPORT_COUNT_LIMIT)) {
        pack->frame_count =
            static_cast<int32_t>(std::min<uint32_t>(file.animation_length, INT32_MAX));
        for (const auto& motion : file.motions) {
            const std::string name = cut_name(motion.name);
            int32_t k = 0;
            for (Mesh* m = pack->first.get(); m && k < pack->mesh_count; m = m->next.get(), ++k) {
                // The first mesh with the name gets the motion. A motion that names no mesh is
                // dropped, and a later motion of the same name replaces an earlier one.
                if (m->name != name) continue;
                mesh_set_pivot(m, motion.pivot[0], motion.pivot[1], motion.pivot[2]);
                // Only the parent's name is recorded; no node is created here.
                m->parent_name = cut_name(motion.parent);
                mesh_attach_motion(m, motion);
                break;
            }
        }
    }
}

void mesh_from_3ds(Mesh* mesh, const plat::StudioMesh& src,
                   const std::vector<std::string>& material_names, const MaterialTable* materials,
                   const TextureNameTable* texture_names) {
    mesh->indices.clear();
    mesh->vertices.clear();
    mesh->groups.clear();
    mesh->name = cut_name(src.name);
    mesh->materials = materials;
    mesh->texture_names = texture_names;
    // Coordinates lie flat, three to a vertex, so 12 floats make 4 vertices.
    const std::size_t nv = src.vertices.size() / 3;
    mesh->vertices.resize(nv);
    for (std::size_t i = 0; i < nv; ++i) {
        MeshVertex& v = mesh->vertices[i];
        v.x = src.vertices[3 * i];
        v.y = src.vertices[3 * i + 1];
        v.z = src.vertices[3 * i + 2];
        // A file may hold fewer texture pairs than vertices: vertex 2 needs entries 4 and 5, and
        // without them its coordinates keep their defaults.
        if (2 * i + 1 < src.uv.size()) {
            // Both directions are mirrored: (0.25, 0) in the file becomes (0.75, 1).
            v.tu = 1 - src.uv[2 * i];
            v.tv = 1 - src.uv[2 * i + 1];
        }
        // Normals are not taken from the faces but point from the model's origin to the vertex:
        // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A vertex at the origin has no direction from it: its normal points up.
        if (len > 0 && std::isfinite(len)) {
            v.nx = v.x / len, v.ny = v.y / len, v.nz = v.z / len;
        } else {
            v.nx = 0, v.ny = 1, v.nz = 0;
        }
        // The first vertex starts the box, so the origin is not included unless the mesh reaches
        // it.
        if (i == 0) {
            mesh->bounds_min = mesh->bounds_max = vertex_from_position(v.x, v.y, v.z);
        } else {
            mesh->bounds_min.x = std::min(mesh->bounds_min.x, v.x);
            mesh->bounds_min.y = std::min(mesh->bounds_min.y, v.y);
            mesh->bounds_min.z = std::min(mesh->bounds_min.z, v.z);
            mesh->bounds_max.x = std::max(mesh->bounds_max.x, v.x);
            mesh->bounds_max.y = std::max(mesh->bounds_max.y, v.y);
            mesh->bounds_max.z = std::max(mesh->bounds_max.z, v.z);
        }
    }
    // Minimum minus maximum, so the components are zero or negative: x from -2 to 4 gives -3.
    mesh->bounds_half = vertex_from_position((mesh->bounds_min.x - mesh->bounds_max.x) / 2,
                                             (mesh->bounds_min.y - mesh->bounds_max.y) / 2,
                                             (mesh->bounds_min.z - mesh->bounds_max.z) / 2);
    mesh->indices.reserve(src.faces.size() * 3);
    for (const auto& f : src.faces) mesh->indices.insert(mesh->indices.end(), {f.a, f.b, f.c});
    for (const auto& g : src.groups) {
        MaterialGroup group;
        // A group whose material is not among the stored names falls back to slot 0.
        const auto it =
            std::find(material_names.begin(), material_names.end(), g.material.substr(0, 16));
        group.material =
            it == material_names.end() ? 0 : static_cast<uint16_t>(it - material_names.begin());
        group.indices.reserve(g.faces.size() * 3);
        for (uint16_t fi : g.faces) {
            // Group entries are face numbers, which must lie below the face count; the group gets
            // its own copy of each face's corners.
            const auto& f = src.faces[fi];
            group.indices.insert(group.indices.end(), {f.a, f.b, f.c});
        }
        mesh->groups.push_back(std::move(group));
    }
    // The first face speaks for the whole mesh, and only its low byte is kept: 0x0107 gives 7.
    mesh->flags = src.faces.empty() ? 0 : static_cast<int8_t>(src.faces[0].flags & 0xFF);
}

void mesh_attach_motion(Mesh* mesh, const plat::StudioMotion& motion) {
    // The mesh holds its own motion object, so the parsed file can be released after the import.
    mesh->motion = std::make_unique<plat::StudioMotion>(motion);
}

namespace {

// The first key at or after the frame; keys.size() when every key lies before it.
template <typename Key>
std::size_t bracket(const std::vector<Key>& keys, int32_t frame) {
    // Needs keys in rising frame order. With keys at 0, 10 and 20, frame 10 gives 1, frame 15
    // gives 2 and frame 25 gives 3. Comparing in 64 bits keeps large key frames from changing
    // sign.
    std::size_t i = 0;
    while (i < keys.size() && static_cast<int64_t>(keys[i].frame) < frame) ++i;
    return i;
}

template <typename Key>
float fraction(const std::vector<Key>& keys, std::size_t i, int32_t frame) {
    // Needs a key on both sides, so i must be at least 1 and below the size. Keys at 10 and 20
    // give 0.5 for frame 15; two keys on the same frame give 0 instead of a division by zero.
    const float span = static_cast<float>(keys[i].frame) - static_cast<float>(keys[i - 1].frame);
    return span > 0 ? (static_cast<float>(frame) - static_cast<float>(keys[i - 1].frame)) / span
                    : 0.0f;
}

}  // namespace

void model_pack_pose(ModelPack* pack, int32_t frame) {
    if (!pack) return;
    // With 30 frames the range is 0 to 29. Without an animation the inner minimum is at most -1
    // and the outer maximum lifts it to 0.
    frame = std::max(0, std::min(frame, pack->frame_count - 1));
    for (Mesh* m = pack->first.get(); m; m = m->next.get()) {
        // Starting from base each time keeps poses independent, so frames may be asked for in any
        // order.
        mesh_reset_transform(m);
        if (!m->motion) continue;
        const auto& rot = m->motion->rotation;
        const std::size_t ri = bracket(rot, frame);
        // Holds only after the first key and up to the last one; elsewhere the mesh keeps the
        // rotation in its base matrix.
        if (ri < rot.size() && ri > 0) {
            const auto& k0 = rot[0];
            // Takes the first key's turn out before the interpolated one goes in, so the two do
            // not add up. Each key's angle times its axis components serves as three Euler angles.
            mesh_unrotate_euler(m, k0.angle * k0.x, k0.angle * k0.y, k0.angle * k0.z);
            const float f = fraction(rot, ri, frame);
            const auto& a = rot[ri - 1];
            const auto& b = rot[ri];
            auto lerp = [f](float p, float q) { return p + (q - p) * f; };
            mesh_rotate_about(m, vertex_from_position(0, 0, -4), lerp(a.angle * a.x, b.angle * b.x),
                              lerp(a.angle * a.y, b.angle * b.y),
                              lerp(a.angle * a.z, b.angle * b.z));
        }
        const auto& pos = m->motion->position;
        const std::size_t pi = bracket(pos, frame);
        if (pi < pos.size() && pi > 0) {
            const float f = fraction(pos, pi, frame);
            const auto& a = pos[pi - 1];
            const auto& b = pos[pi];
            const auto& k0 = pos[0];
            // Positions count from the first key: with x = 5 at frame 0 and x = 9 at frame 10,
            // frame 5 interpolates to 7 and moves the mesh by 2.
            mesh_translate(m, a.x + (b.x - a.x) * f - k0.x, a.y + (b.y - a.y) * f - k0.y,
                           a.z + (b.z - a.z) * f - k0.z);
        }
    }
    // Must wait until every mesh has its own pose, because a child takes in its parent's finished
    // matrix. Meshes without a node keep just their own pose.
    scene_node_propagate(pack->root.get());
}

// Sets the three matrices only and creates no pack. The eye stands 100 units from the origin on
// the negative z side, with y up.
void model_app_setup(ModelApp* app) {
    plat::matrix_look_at(&app->view, {0, 0, -100}, {0, 0, 0}, {0, 1, 0});
    // Field of view pi / 4, square aspect, near plane 1 and far plane 1000.
    plat::matrix_perspective(&app->projection, 0.785398f, 1.0f, 1.0f, 1000.0f);
    app->world = plat::matrix_identity();
}

// Releases the pack together with the meshes it owns; the matrices keep their values.
void model_app_cleanup(ModelApp* app) { app->pack.reset(); }
