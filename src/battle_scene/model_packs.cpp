/*
 * Turns little-endian mesh records into linked lists of meshes and back, and draws those meshes as
 * textured triangles. Loading checks a whole record with mesh_record_fault before mesh_read stores
 * anything, and model_pack_parse hangs the new list on the pack only after its last record has
 * passed. The draw calls end in mesh_draw_soft, which projects through the camera's current
 * matrices and takes its picture from the shared mesh_texture_slot, so set both before drawing.
 */
#include "battle_scene/model_packs.h"

#include <bit>

#include "battle_scene/battle_field.h"
#include "battle_scene/camera.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_nodes.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/data_report.h"
#include "platform/files.h"

int32_t mesh_texture_slot = 120;

// Moving rest->next into rest empties the link before the old mesh is deleted, so each destructor
// run from this loop finds nothing left to free behind it.
Mesh::~Mesh() {
    // Unlinks the list first so that a long list is not freed by deep recursion.
    std::unique_ptr<Mesh> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

ModelPack::ModelPack() : root(std::make_unique<SceneNode>()) {}
ModelPack::~ModelPack() {
    // A long chain of packs is freed one after another.
    std::unique_ptr<ModelPack> rest = std::move(next_pack);
    while (rest) rest = std::move(rest->next_pack);
}

namespace {

// Five four-byte floats; the normals of MeshVertex are not stored, so this is less than its 32
// bytes in memory.
constexpr std::size_t VERTEX_BYTES = 20;

float read_float(plat::ByteReader& in) { return std::bit_cast<float>(in.le32()); }
void put16(std::vector<uint8_t>& out, uint32_t v) {
    plat::ByteWriter(out).le16(static_cast<uint16_t>(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v) { plat::ByteWriter(out).le32(v); }

// Why the record at the reader's position is refused; null when it is sound.
const char* mesh_record_fault(plat::ByteReader in) {
    // The reader came by value, so the check moves a copy and the caller still stands at the start
    // of the record.
    const uint16_t v = in.le16();
    const uint16_t i = in.le16();
    if (!in.ok()) return "mesh record truncated";
    if (i % 3 != 0) return "index count not a multiple of 3";
    // With 3 vertices and 3 indices, 60 + 6 = 66 bytes must follow the counts.
    if (in.remaining() < v * VERTEX_BYTES + std::size_t{i} * 2) return "mesh record truncated";
    in.skip(v * VERTEX_BYTES);
    for (uint16_t k = 0; k < i; ++k)
        if (in.le16() >= v) return "vertex index past the vertex count";
    return nullptr;
}

}  // namespace

bool mesh_read(Mesh* mesh, plat::ByteReader& in) {
    if (mesh_record_fault(in)) {
        in.fail();
        return false;
    }
    const uint16_t v = in.le16();
    const uint16_t i = in.le16();
    mesh->vertices.assign(v, MeshVertex{});
    for (auto& vx : mesh->vertices) {
        vx.x = read_float(in);
        vx.y = read_float(in);
        vx.z = read_float(in);
        vx.tu = read_float(in);
        vx.tv = read_float(in);
    }
    mesh->indices.resize(i);
    for (auto& ix : mesh->indices) ix = in.le16();
    return in.ok();
}

void mesh_write(const Mesh* mesh, std::vector<uint8_t>& out) {
    // Counts are 16-bit; a mesh beyond them is written cut to whole triangles that fit.
    const std::size_t v = std::min<std::size_t>(mesh->vertices.size(), 0xFFFF);
    std::size_t i = std::min<std::size_t>(mesh->indices.size(), 0xFFFF);
    // A list of 10 indices is written as 9, since mesh_read refuses a count that 3 does not
    // divide.
    i -= i % 3;
    put16(out, static_cast<uint32_t>(v));
    put16(out, static_cast<uint32_t>(i));
    for (std::size_t k = 0; k < v; ++k) {
        const MeshVertex& vx = mesh->vertices[k];
        for (float f : {vx.x, vx.y, vx.z, vx.tu, vx.tv}) put32(out, std::bit_cast<uint32_t>(f));
    }
    // Replacing an index at or past the written vertex count by 0 keeps the number of indices
    // equal to the count already written.
    for (std::size_t k = 0; k < i; ++k) put16(out, mesh->indices[k] < v ? mesh->indices[k] : 0);
}

int model_pack_parse(ModelPack* pack, std::span<const uint8_t> bytes, const std::string& name) {
    plat::ByteReader in(bytes);
    const uint32_t n = in.le32();
    if (!in.ok()) {
        plat::report_data_file(name, "model pack shorter than its mesh count");
        return -1;
    }
    if (n > MODEL_PACK_MESH_LIMIT) {
        plat::report_data_file(name, "model pack holds more than 9999 meshes");
        return -1;
    }
    // Every record takes at least its four count bytes.
    if (n > in.remaining() / 4) {
        plat::report_data_file(name, "model pack mesh count past the end of the file");
        return -1;
    }
    // The list has one more mesh than there are records: each pass fills the current one and
    // appends an empty one, so even a pack of 0 meshes has a first. Until the end the list belongs
    // to this function and is freed on a refusal.
    auto first = std::make_unique<Mesh>();
    Mesh* cur = first.get();
    for (uint32_t k = 0; k < n; ++k) {
        if (const char* fault = mesh_record_fault(in)) {
            plat::report_data_file(name, std::string(fault) + " in mesh " + std::to_string(k + 1));
            return -1;
        }
        mesh_read(cur, in);
        cur->next = std::make_unique<Mesh>();
        cur = cur->next.get();
    }
    // The assignment frees the pack's former list; its materials, texture names and nodes stay as
    // they were.
    pack->first = std::move(first);
    pack->mesh_count = static_cast<int32_t>(n);
    return 0;
}

int model_pack_read(ModelPack* pack, const std::string& game_path) {
    if (!pack) return -1;
    auto data = scene_file_read(game_path, MODEL_PACK_LIMIT);
    if (!data) return -1;
    return model_pack_parse(pack, *data, game_path);
}

std::vector<uint8_t> model_pack_bytes(const ModelPack* pack) {
    std::vector<uint8_t> out;
    std::vector<const Mesh*> meshes;
    for (const Mesh* m = pack->first.get();
         m && static_cast<int32_t>(meshes.size()) < pack->mesh_count; m = m->next.get())
        meshes.push_back(m);
    // The count comes from the meshes collected, so it matches the records even when mesh_count
    // exceeds the list's length.
    put32(out, static_cast<uint32_t>(meshes.size()));
    for (const Mesh* m : meshes) mesh_write(m, out);
    return out;
}

int model_pack_write(const ModelPack* pack, const std::string& game_path) {
    if (!pack) return -1;
    const auto bytes = model_pack_bytes(pack);
    return plat::write_file_atomic(game_path, bytes.data(), bytes.size()) ? 0 : -1;
}

int mesh_load(Mesh* mesh, const std::string& game_path) {
    auto data = scene_file_read(game_path, MODEL_PACK_LIMIT);
    if (!data) return -1;
    plat::ByteReader in(*data);
    // Checked here as well as in mesh_read, which returns only false, so that the reason can be
    // reported.
    if (const char* fault = mesh_record_fault(in)) {
        plat::report_data_file(game_path, fault);
        return -1;
    }
    mesh_read(mesh, in);
    return 0;
}

int mesh_save(const Mesh* mesh, const std::string& game_path) {
    std::vector<uint8_t> out;
    mesh_write(mesh, out);
    return plat::write_file_atomic(game_path, out.data(), out.size()) ? 0 : -1;
}

namespace {
const Mesh* nth_mesh(const ModelPack* pack, int32_t n) {
    // Bounding by mesh_count keeps the trailing empty mesh of a parsed pack out of reach.
    if (!pack || n < 0 || n >= pack->mesh_count) return nullptr;
    const Mesh* m = pack->first.get();
    for (int32_t k = 0; m && k < n; ++k) m = m->next.get();
    return m;
}
}  // namespace

void model_pack_draw_mesh(const ModelPack* pack, int32_t n, float x, float y, float z) {
    if (n < 1) return;
    if (const Mesh* m = nth_mesh(pack, n - 1)) mesh_draw_soft(m, x, y, z);
}

void model_pack_draw_all_local(const ModelPack* pack) {
    if (!pack) return;
    int32_t k = 0;
    for (const Mesh* m = pack->first.get(); m && k < pack->mesh_count; m = m->next.get(), ++k)
        mesh_draw_soft_local(m);
}

void model_pack_draw_one_local(const ModelPack* pack, int32_t n) {
    if (const Mesh* m = nth_mesh(pack, n)) mesh_draw_soft_local(m);
}

void mesh_draw_soft(const Mesh* mesh, float x, float y, float z) {
    if (!mesh || mesh->vertices.empty() || mesh->indices.empty()) return;
    const std::size_t nv = mesh->vertices.size();
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        int32_t sx[3], sy[3], su[3], sv[3];
        bool in_front = true;
        for (int k = 0; k < 3; ++k) {
            const uint16_t ix = mesh->indices[i + k];
            if (ix >= nv) {
                in_front = false;
                break;
            }
            const MeshVertex& v = mesh->vertices[ix];
            const ScreenPoint p = battle_project_point(v.x + x, v.y + y, v.z + z);
            sx[k] = p.x;
            sy[k] = p.y;
            // Texture coordinates 0..1 become 0..255, truncated: 0.5 gives 127.
            su[k] = float_to_i32(v.tu * 255);
            sv[k] = float_to_i32(v.tv * 255);
            // Depth is truncated, so a vertex at view depth 0.9 counts as 0; one such vertex drops
            // the whole triangle, as nothing is clipped here.
            if (p.depth <= 0) in_front = false;
        }
        if (in_front) poly_textured(3, sx, sy, su, sv, mesh_texture_slot);
    }
}

void mesh_draw_soft_local(const Mesh* mesh) { mesh_draw_soft(mesh, 0, 0, 0); }

// Only the pointer is kept, so the table must outlive its use by the mesh.
void mesh_set_materials(Mesh* mesh, const MaterialTable* table) { mesh->materials = table; }
void mesh_set_texture_names(Mesh* mesh, const TextureNameTable* table) {
    mesh->texture_names = table;
}
