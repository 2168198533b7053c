#pragma once
// Model packs: lists of triangle meshes read from the terrain's file "BBG%02d.k" and drawn in
// software at field cells. A pack file is little-endian with no header: a u32 mesh count N, then
// N records of a u16 vertex count V, a u16 index count I (a multiple of 3), V vertices of five
// floats (x, y, z, tu, tv) and I u16 indices each below V.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/matrix3d.h"
#include "platform/studio_file.h"

struct SceneNode;

struct MeshVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;  // 0..1 across the texture
};
static_assert(sizeof(MeshVertex) == 32);

// The triangles of one material (import only).
struct MaterialGroup {
    uint16_t material = 0;          // 0..127 into the pack's tables
    std::vector<uint16_t> indices;  // three per triangle
};

// A material of an imported file.
struct SceneMaterial {
    float diffuse[4] = {}, ambient[4] = {}, specular[4] = {}, emissive[4] = {};
    float power = 0;
};

inline constexpr int PACK_MATERIALS = 128;
inline constexpr std::size_t MESH_NAME_LENGTH = 11;

using MaterialTable = std::array<std::unique_ptr<SceneMaterial>, PACK_MATERIALS>;
using TextureNameTable = std::array<std::string, PACK_MATERIALS>;  // empty when absent

struct Mesh {
    int32_t flags = 0;  // the imported mesh's first flag byte
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;             // three per triangle, each below the vertex count
    const MaterialTable* materials = nullptr;  // the pack's tables (import only)
    const TextureNameTable* texture_names = nullptr;
    std::vector<MaterialGroup> groups;
    std::unique_ptr<plat::StudioMotion> motion;  // keyframe motion (import only)
    MeshVertex pivot, position, rotation;
    MeshVertex bounds_min, bounds_max, bounds_half;
    plat::Matrix4 world = plat::matrix_identity();
    plat::Matrix4 base = plat::matrix_identity();
    std::string name;         // at most 11 characters
    std::string parent_name;  // at most 11 characters (import only)
    std::unique_ptr<Mesh> next;

    Mesh() = default;
    // Frees the whole list behind it, one mesh after another.
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::size_t vertex_count() const { return vertices.size(); }
    std::size_t index_count() const { return indices.size(); }
};

struct ModelPack {
    std::unique_ptr<Mesh> first;
    MaterialTable materials;
    TextureNameTable texture_names;
    std::unique_ptr<SceneNode> root;
    int32_t node_count = 0;
    int32_t mesh_count = 0;  // a pack read from a file holds one more, empty, mesh
    int32_t material_count = 0;
    int32_t frame_count = 0;
    std::unique_ptr<ModelPack> next_pack;

    ModelPack();  // no meshes, an empty root node
    ~ModelPack();
    ModelPack(const ModelPack&) = delete;
    ModelPack& operator=(const ModelPack&) = delete;
};

// The sprite slot whose picture textures the software draw.
extern int32_t mesh_texture_slot;

// Largest pack file read, and most meshes a pack may hold; larger ones are refused.
inline constexpr std::size_t MODEL_PACK_LIMIT = 64u << 20;
inline constexpr uint32_t MODEL_PACK_MESH_LIMIT = 9999;

// Replaces the pack's meshes with those of a pack file: 0, or -1 when it cannot be opened or is
// refused (one line on standard error), the pack then unchanged.
int model_pack_read(ModelPack* pack, const std::string& game_path);
// The same from bytes in memory; `name` names the data in the message of a refusal.
int model_pack_parse(ModelPack* pack, std::span<const uint8_t> bytes, const std::string& name);
// Writes the first mesh_count meshes as a pack file: 0, or -1.
int model_pack_write(const ModelPack* pack, const std::string& game_path);
// The pack file's bytes.
std::vector<uint8_t> model_pack_bytes(const ModelPack* pack);

// Draws mesh n, counted from 1, at world offset (x, y, z); nothing when n - 1 is negative or not
// below mesh_count.
void model_pack_draw_mesh(const ModelPack* pack, int32_t n, float x, float y, float z);
void model_pack_draw_all_local(const ModelPack* pack);
// Mesh n counted from 0.
void model_pack_draw_one_local(const ModelPack* pack, int32_t n);

// One mesh record: true, or false (the mesh unchanged, the reader failed) for a truncated record,
// an index count not a multiple of 3 or an index at or past the vertex count.
bool mesh_read(Mesh* mesh, plat::ByteReader& in);
void mesh_write(const Mesh* mesh, std::vector<uint8_t>& out);
// A file holding one mesh record: 0, or -1 (nothing changes when it cannot be read).
int mesh_load(Mesh* mesh, const std::string& game_path);
int mesh_save(const Mesh* mesh, const std::string& game_path);

// Projects every triangle (file coordinates plus the offset) and fills those whose three depths
// are above 0 from the texture in mesh_texture_slot.
void mesh_draw_soft(const Mesh* mesh, float x, float y, float z);
void mesh_draw_soft_local(const Mesh* mesh);

void mesh_set_materials(Mesh* mesh, const MaterialTable* table);
void mesh_set_texture_names(Mesh* mesh, const TextureNameTable* table);
