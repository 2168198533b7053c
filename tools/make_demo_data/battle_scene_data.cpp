/*
 * Draws and models a small set of battle scene assets for two terrains and returns them as named
 * files. Pictures are painted on canvases, encoded as PCX and packed into one archive; each
 * terrain also gets a field file and a model pack. The picture list names members of that archive,
 * so renaming a picture means changing both places. Everything is computed from fixed formulas, so
 * each run yields the same scene.
 */
#include "battle_scene_data.h"

#include <cstdio>
#include <string>

#include "canvas.h"
#include "datakit/battle_scene_writer.h"

using datakit::Bytes;
using datakit::QkMember;

namespace demo {

namespace {

constexpr int TEXTURE_SIDE = 256;

// Palette indices for one terrain's pictures. The constants in the table below are
// brace-initialised into bytes, so RAMP_START + 200 must not exceed 255.
struct TerrainLook {
    uint8_t ground, speck, object, sky_top, sky_bottom;
};
// Terrain 0 grass, terrain 1 sand.
constexpr TerrainLook terrain_looks[2] = {
    {DARK_GREEN, GREEN, BROWN, RAMP_START, RAMP_START + 90},
    {GOLD, ORANGE, GREY, RAMP_START + 40, RAMP_START + 200},
};

Canvas ground_tile(const TerrainLook& look, int variant) {
    Canvas c(TEXTURE_SIDE, TEXTURE_SIDE, look.ground);
    // Higher variants are busier: 40 specks for variant 0, 115 for variant 3. The steps 97 and 57
    // are odd and the side is a power of two, so no two specks of a tile start in the same column
    // or row.
    for (int i = 0; i < 40 + variant * 25; ++i) {
        const int x = (i * 97 + variant * 31) % TEXTURE_SIDE,
                  y = (i * 57 + variant * 71) % TEXTURE_SIDE;
        c.rect(x, y, 6, 6, look.speck);
    }
    c.frame(0, 0, TEXTURE_SIDE, TEXTURE_SIDE, look.speck, 2);
    return c;
}

Canvas object_texture(const TerrainLook& look, int k) {
    Canvas c(TEXTURE_SIDE, TEXTURE_SIDE, look.object);
    // Bands repeat every 32 pixels and k shifts them by 8, so k = 1 starts at 8 and k = 2 at 16,
    // which tells the textures apart.
    for (int y = 0; y < TEXTURE_SIDE; y += 32) c.rect(0, y + (k * 8) % 32, TEXTURE_SIDE, 6, BLACK);
    return c;
}

Canvas sky(const TerrainLook& look) {
    Canvas c(640, 240);
    c.gradient(look.sky_top, look.sky_bottom);
    return c;
}

Canvas smoke(int frame) {
    Canvas c(32, 32);
    // The puff grows from radius 4 to 14 over frames 0 to 5, the largest still fitting the
    // 32-pixel canvas, and flickers between white and grey.
    c.disc(16, 16, 4 + frame * 2, frame % 2 ? GREY : WHITE);
    return c;
}

Canvas billboard(uint8_t colour) {
    Canvas c(32, 64);
    c.rect(13, 40, 6, 24, BROWN);
    c.disc(16, 24, 14, colour);
    return c;
}

Canvas panel(const char* label) {
    Canvas c(160, 140, NAVY);
    c.frame(0, 0, 160, 140, WHITE, 2);
    c.text(10, 10, label, WHITE, 2);
    return c;
}

void add(std::vector<QkMember>& m, const char* name, const Canvas& c) {
    // The kind is left at its default, so each block of the picture takes the smallest packing.
    m.push_back({name, c.pcx8()});
}

// A pyramid of base w and height h, textured once across, and a box.
datakit::PackMesh pyramid(float w, float h) {
    datakit::PackMesh m;
    const float s = w / 2;
    // Vertices 0 to 3 are the base corners in ring order and 4 is the tip. The corners' u
    // alternates 0, 1, 0, 1, so every side spans the whole texture width without doubled vertices.
    m.vertices = {
        {-s, 0, -s, 0, 1}, {s, 0, -s, 1, 1}, {s, 0, s, 0, 1}, {-s, 0, s, 1, 1}, {0, h, 0, 0.5f, 0}};
    // Four sides only; the base has no triangles.
    m.indices = {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0};
    return m;
}

datakit::PackMesh box(float w, float h) {
    datakit::PackMesh m;
    const float s = w / 2;
    // The bits of i choose the corner: bit 0 for x, bit 1 for height, bit 2 for z. Vertex 5 is
    // thus (s, 0, s) with texture position (1, 1). The index list relies on this numbering.
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? s : -s, (i & 2) ? h : 0, (i & 4) ? s : -s,
                              static_cast<float>(i & 1), (i & 2) ? 0.0f : 1.0f});
    // Six faces of two triangles each: the two z sides, the two x sides, then top and bottom.
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 4, 2, 2, 4, 6,
                 1, 3, 5, 3, 7, 5, 2, 6, 3, 3, 6, 7, 0, 1, 4, 1, 5, 4};
    return m;
}

datakit::FieldCells field(int terrain) {
    datakit::FieldCells cells{};
    // The low two bits form a diagonal pattern of 0 to 3, and the terrain number shifts it by one,
    // so the two fields differ.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 18; ++c) cells[r][c] = static_cast<uint8_t>((r * 3 + c + terrain) % 4);
    // A few objects away from the armies' starting rows: meshes 1 and 2 and a billboard.
    cells[3][8] |= 0x10;
    cells[12][9] |= 0x20;
    cells[7][4] |= 0xA0;
    cells[9][13] |= 0xA0;
    return cells;
}

}  // namespace

std::vector<QkMember> battle_picture_members() {
    std::vector<QkMember> m;
    char name[32];
    for (int f = 0; f < 6; ++f) {
        std::snprintf(name, sizeof name, "smoke%02d.pcx", f);
        add(m, name, smoke(f));
    }
    add(m, "tree.pcx", billboard(GREEN));
    add(m, "bush.pcx", billboard(DARK_GREEN));
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "att%02d.pcx", i);
        Canvas c(64, 64);
        // Radii 12, 20 and 28 all stay inside the 64-pixel canvas.
        c.disc(32, 32, 12 + i * 8, i == 0 ? YELLOW : i == 1 ? ORANGE : RED);
        add(m, name, c);
    }
    // The panels' digits 0-9 in cells of 16 x 16 pixels.
    Canvas digits(160, 16, NAVY);
    // Each digit starts 3 pixels into its cell, so 7 is drawn at x = 115.
    for (int d = 0; d < 10; ++d)
        digits.text(d * 16 + 3, 1, std::string(1, static_cast<char>('0' + d)), WHITE, 2);
    add(m, "hpnum.pcx", digits);
    add(m, "atl.pcx", panel("A"));
    add(m, "atr.pcx", panel("B"));
    for (int t = 0; t < 2; ++t) {
        const TerrainLook& look = terrain_looks[t];
        std::snprintf(name, sizeof name, "back%02d.pcx", t);
        add(m, name, sky(look));
        std::snprintf(name, sizeof name, "tile%02d.pcx", t);
        // The terrain's plain object texture uses shift 0; the numbered ones below add k to the
        // name, as in tile0001.pcx and tile0002.pcx for terrain 0.
        add(m, name, object_texture(look, 0));
        for (int k = 1; k <= 2; ++k) {
            std::snprintf(name, sizeof name, "tile%02d%02d.pcx", t, k);
            add(m, name, object_texture(look, k));
        }
        // Four variants, as many as the values in the low bits of the field's cells.
        for (int j = 0; j < 4; ++j) {
            std::snprintf(name, sizeof name, "gr%02d%02d.pcx", t, j);
            add(m, name, ground_tile(look, j));
        }
    }
    return m;
}

std::vector<SceneFile> battle_scene_files() {
    // Slots 0-5 smoke, 6-10 the tree again (unused), 11 and 13 bushes, 15-17 trees.
    std::vector<std::string> lines = {"; battle scene pictures, one per slot"};
    // Slots follow line order, so these must come first; the name is built with a single digit,
    // which holds for f below 10.
    for (int f = 0; f < 6; ++f) lines.push_back("smoke0" + std::to_string(f) + ".pcx");
    // Apart from the two bushes, odd slots (7, 9, 15, 17) get the name with a leading "-" and even
    // slots the plain one.
    for (int s = 6; s <= 17; ++s)
        lines.push_back((s == 11 || s == 13) ? "bush.pcx" : (s % 2 ? "-tree.pcx" : "tree.pcx"));
    lines.push_back("!");
    std::vector<SceneFile> files = {{"sprite.dat", datakit::sprite_list(lines)},
                                    {"battle.qk", datakit::qk_archive(battle_picture_members())}};
    for (int t = 0; t < 2; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "MAP%02d.dat", t);
        files.push_back({name, datakit::field_file(field(t))});
        std::snprintf(name, sizeof name, "BBG%02d.k", t);
        // The field's objects use meshes 1 and 2, so each pack needs two entries and their order
        // matters: terrain 0 has the pyramid first, terrain 1 the box.
        const auto pack = t == 0 ? std::vector<datakit::PackMesh>{pyramid(40, 50), box(30, 20)}
                                 : std::vector<datakit::PackMesh>{box(40, 30), pyramid(30, 20)};
        files.push_back({name, datakit::model_pack_file(pack)});
    }
    return files;
}

}  // namespace demo
