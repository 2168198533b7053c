#pragma once
// Writers of the battle scene's files in the directory "BTSRC": the field file "MAP%02d.dat", the
// sprite list "sprite.dat", the model pack "BBG%02d.k" and a minimal 3D Studio file. The picture
// archive "battle.qk" is a .qk archive of PCX members (qk_writer.h, pcx_writer.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "platform/studio_file.h"

namespace datakit {

// The 16 x 18 field: cells[row][col], each cell's bits 0-7 (ground tile, object kind).
using FieldCells = std::array<std::array<uint8_t, 18>, 16>;

// 288 bytes, column-major: byte column x 16 + row.
Bytes field_file(const FieldCells& cells);

// The lines as given, each ended by a line feed.
Bytes sprite_list(const std::vector<std::string>& lines);

// One mesh of a model pack as written: vertices (x, y, z, tu, tv) and u16 indices. The counts are
// written as the arrays' sizes (cut to 16 bits), unchecked, so that damaged packs can be made.
struct PackMesh {
    std::vector<std::array<float, 5>> vertices;
    std::vector<uint16_t> indices;
};
// A u32 mesh count, then the meshes; `count` overrides the count written when not negative.
Bytes model_pack_file(const std::vector<PackMesh>& meshes, int64_t count = -1);

// A 3D Studio file of the file's materials (name, colours as bytes, shine strength and
// transparency as integer percents, texture map name), meshes (vertices, faces, material groups,
// texture coordinates) and, when it has a keyframer, its animation length and object nodes (node
// id, name, parent id, pivot, position and rotation tracks).
Bytes studio_file(const plat::StudioFile& file);

// One chunk: u16 id, u32 length including the header, the body.
Bytes studio_chunk(uint16_t id, const Bytes& body);

}  // namespace datakit
