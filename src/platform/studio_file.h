#pragma once
// A small reader of 3D Studio files (.3ds): the chunks a model import needs. A file is a tree of
// chunks, each a u16 id, a u32 length (header included) and its data; unknown chunks are skipped.
// Read here: materials (name, ambient, diffuse and specular colours, shine strength, transparency,
// texture map name), named triangle meshes (vertices, faces with their flags, material groups,
// texture coordinates) and the keyframer (animation length, object nodes with their parent, pivot
// and position and rotation tracks).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

struct StudioColour {
    float r = 0, g = 0, b = 0;
};

struct StudioMaterial {
    std::string name;  // at most 16 characters
    StudioColour ambient, diffuse, specular;
    float shine_strength = 0;  // 0..1
    float transparency = 0;    // 0..1
    std::string texture;       // texture map file name, empty when none
};

struct StudioFace {
    uint16_t a = 0, b = 0, c = 0;
    uint16_t flags = 0;
};

struct StudioFaceGroup {
    std::string material;
    std::vector<uint16_t> faces;  // indices into the mesh's faces
};

struct StudioMesh {
    std::string name;             // at most 10 characters
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<float> uv;        // u, v per vertex; empty when the mesh has none
    std::vector<StudioFace> faces;
    std::vector<StudioFaceGroup> groups;
};

struct StudioPositionKey {
    uint32_t frame = 0;
    float x = 0, y = 0, z = 0;
};
struct StudioRotationKey {
    uint32_t frame = 0;
    float angle = 0;            // radians
    float x = 0, y = 0, z = 0;  // axis
};

// The motion of one object node of the keyframer.
struct StudioMotion {
    std::string name;
    std::string parent;  // name of the parent node, empty for none
    float pivot[3] = {};
    std::vector<StudioPositionKey> position;
    std::vector<StudioRotationKey> rotation;
};

struct StudioFile {
    std::vector<StudioMaterial> materials;
    std::vector<StudioMesh> meshes;
    bool has_keyframer = false;
    uint32_t animation_length = 0;
    std::vector<StudioMotion> motions;
};

// Chunk ids.
enum StudioChunk : uint16_t {
    STUDIO_MAIN = 0x4D4D,
    STUDIO_EDITOR = 0x3D3D,
    STUDIO_OBJECT = 0x4000,
    STUDIO_TRIMESH = 0x4100,
    STUDIO_VERTICES = 0x4110,
    STUDIO_FACES = 0x4120,
    STUDIO_FACE_MATERIAL = 0x4130,
    STUDIO_UV = 0x4140,
    STUDIO_MATERIAL = 0xAFFF,
    STUDIO_MAT_NAME = 0xA000,
    STUDIO_MAT_AMBIENT = 0xA010,
    STUDIO_MAT_DIFFUSE = 0xA020,
    STUDIO_MAT_SPECULAR = 0xA030,
    STUDIO_MAT_SHINE_STRENGTH = 0xA041,
    STUDIO_MAT_TRANSPARENCY = 0xA050,
    STUDIO_MAT_TEXTURE = 0xA200,
    STUDIO_MAP_NAME = 0xA300,
    STUDIO_COLOUR_FLOAT = 0x0010,
    STUDIO_COLOUR_BYTES = 0x0011,
    STUDIO_PERCENT_INT = 0x0030,
    STUDIO_PERCENT_FLOAT = 0x0031,
    STUDIO_KEYFRAMER = 0xB000,
    STUDIO_KF_HEADER = 0xB00A,
    STUDIO_KF_OBJECT = 0xB002,
    STUDIO_KF_NODE_HEADER = 0xB010,
    STUDIO_KF_PIVOT = 0xB013,
    STUDIO_KF_POSITION = 0xB020,
    STUDIO_KF_ROTATION = 0xB021,
    STUDIO_KF_NODE_ID = 0xB030,
};

// Most materials, meshes and object nodes a file may hold.
inline constexpr std::size_t STUDIO_COUNT_LIMIT = 65535;

// Parses a whole file: true, or false for bytes that are not a 3D Studio file, whose chunks
// overrun their parent or that holds more than STUDIO_COUNT_LIMIT of a kind (out is then empty).
bool studio_parse(std::span<const uint8_t> bytes, StudioFile* out);

}  // namespace plat
