#pragma once
// The model module's authoring side: a tree of named scene nodes over the meshes of a pack, mesh
// transforms, the import of a 3D Studio file into a pack, and posing its meshes at a frame of the
// file's keyframe animation. Matrices are row-vector (world := world x M applies M after the
// transforms applied before it); Euler angles are radians, the axis operations take degrees.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "battle_scene/model_packs.h"
#include "platform/matrix3d.h"
#include "platform/studio_file.h"

inline constexpr int NODE_CHILDREN = 64;

struct SceneNode {
    std::string name;      // at most 11 characters
    Mesh* mesh = nullptr;  // not owned; null for the root
    std::array<std::unique_ptr<SceneNode>, NODE_CHILDREN> children;
};

// Largest counts of materials, meshes and object nodes an import takes; a stage whose count lies
// outside 1 .. this is skipped.
inline constexpr int32_t IMPORT_COUNT_LIMIT = 9999;
// Largest 3D Studio file read.
inline constexpr std::size_t STUDIO_FILE_LIMIT = 64u << 20;

// ---- Nodes ----

void scene_node_set_name(SceneNode* node, std::string_view text);
// Depth first: the node itself, else the first hit among its children in slot order.
SceneNode* scene_node_find(SceneNode* node, std::string_view name);
// A new node named after the mesh under the node called parent_name: 1, or 0 when there is no
// such node or all its child slots are taken.
int scene_node_add_child(SceneNode* node, std::string_view parent_name, Mesh* mesh);
void scene_node_clear(SceneNode* node);
void scene_node_translate_named(SceneNode* root, std::string_view name, const MeshVertex& record);
void scene_node_translate(SceneNode* node, const MeshVertex& record);
void scene_node_rotate_named(SceneNode* root, std::string_view name, float ax, float ay, float az,
                             float degrees);
void scene_node_rotate(SceneNode* node, float ax, float ay, float az, float degrees);
void scene_node_rotate_about(SceneNode* node, const MeshVertex& point, const MeshVertex& axis,
                             float degrees);
// Applies to every mesh of the tree the transforms of its ancestors (a node without a mesh
// restarts its children from the identity).
void scene_node_propagate(SceneNode* root);
void scene_node_propagate_from(SceneNode* node, const plat::Matrix4& m);

// ---- Mesh transforms ----

void mesh_reset_transform(Mesh* mesh);
void mesh_update_transform(Mesh* mesh);
void mesh_set_placement(Mesh* mesh, float x, float y, float z, float rx, float ry, float rz);
void mesh_translate(Mesh* mesh, float x, float y, float z);
void mesh_translate_by_record(Mesh* mesh, const MeshVertex& record);
void mesh_rotate_euler(Mesh* mesh, float rx, float ry, float rz);
void mesh_unrotate_euler(Mesh* mesh, float rx, float ry, float rz);
void mesh_rotate_about(Mesh* mesh, const MeshVertex& point, float rx, float ry, float rz);
// The axis rotation about the pivot, or about a point.
void mesh_rotate_axis_pivot(Mesh* mesh, float ax, float ay, float az, float degrees);
void mesh_rotate_axis_about(Mesh* mesh, const MeshVertex& point, const MeshVertex& axis,
                            float degrees);
// The rotation of the axis operations: about x by the angle, then about z by atan(ay / ax) and
// about y by atan(az / ax), or (ax = 0) about x by atan(az / ay).
plat::Matrix4 axis_rotation(float ax, float ay, float az, float degrees);
void mesh_set_pivot(Mesh* mesh, float x, float y, float z);
void mesh_set_pivot_record(Mesh* mesh, const MeshVertex& record);

void model_pack_update_all(ModelPack* pack);
void model_pack_place_all(ModelPack* pack, float x, float y, float z, float rx, float ry, float rz);

// ---- Import and pose ----

MeshVertex vertex_from_position(float x, float y, float z);

// Into the pack when it has no meshes yet, else into a new pack at the end of its chain.
void model_pack_import(ModelPack* pack, const std::string& game_path);
void model_pack_import_next(ModelPack* pack, const std::string& game_path);
// Reads the file and imports it: 0, or -1 when it cannot be opened (the pack unchanged) or is
// not a sound 3D Studio file (one line on standard error, the pack unchanged).
int model_pack_import_file(ModelPack* pack, const std::string& game_path);
// Imports a parsed file, replacing everything the pack held.
void model_pack_import_3ds(ModelPack* pack, const plat::StudioFile& file);
// Builds a mesh from a file mesh; `material_names` are the imported materials in order.
void mesh_from_3ds(Mesh* mesh, const plat::StudioMesh& src,
                   const std::vector<std::string>& material_names, const MaterialTable* materials,
                   const TextureNameTable* texture_names);
void mesh_attach_motion(Mesh* mesh, const plat::StudioMotion& motion);
// Poses every mesh at a frame (clamped to the animation) and propagates through the tree.
void model_pack_pose(ModelPack* pack, int32_t frame);

// The application object of the authoring path: its own camera matrices and a pack.
struct ModelApp {
    plat::Matrix4 projection = plat::matrix_identity();
    plat::Matrix4 view = plat::matrix_identity();
    plat::Matrix4 world = plat::matrix_identity();
    std::unique_ptr<ModelPack> pack;
};
void model_app_setup(ModelApp* app);
void model_app_cleanup(ModelApp* app);
