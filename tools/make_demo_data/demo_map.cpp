/*
 * Builds battle map 0 from a few formulas and a small object table: the binary map entry, a
 * picture of the ground and the sprites of its objects. terrain_at is the single source for the
 * ground, read by both map_desc and map_picture, so data and picture agree. demo_map_entry lays
 * the entry out twice, because the block from object_block holds addresses that depend on where
 * the entry puts it. Sprite numbers from 1 to SPRITE_COUNT tie the records in that block to the
 * file names from map_sprites.
 */
#include "demo_map.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "canvas.h"
#include "core/data_prepare.h"
#include "datakit/qk_writer.h"
#include "platform/byte_writer.h"

namespace fs = std::filesystem;
using datakit::Bytes;

namespace demo {
namespace {

constexpr int CELL_PIXELS = 16;  // a map cell on the PC picture
constexpr int SPRITE_COUNT = 6;

void header_be16(datakit::MapEntryDesc& m, std::size_t off, uint16_t v) {
    plat::ByteWriter(m.header, off).be16(v);
}

void header_be32(datakit::MapEntryDesc& m, std::size_t off, uint32_t v) {
    plat::ByteWriter(m.header, off).be32(v);
}

// River and wood are tested first so that the diagonal stripes of kind 1 do not cut through them:
// (3, 4) sums to 7 and is 1, while (2, 19) sums to 21 but is river.
uint8_t terrain_at(int x, int y) {
    if (y >= 18 && y <= 20) return 3;                       // a river across the map
    if (x >= 40 && x <= 46 && y >= 4 && y <= 12) return 2;  // a wood
    return (x + y) % 7 == 0 ? 1 : 0;
}

uint8_t terrain_colour(uint8_t t) {
    switch (t) {
    case 1: return BROWN;
    case 2: return DARK_GREEN;
    case 3: return BLUE;
    default: return GREEN;
    }
}

// The object, script and visibility lists, placed at base in the entry.
Bytes object_block(uint32_t base, uint32_t* objects, uint32_t* scripts, uint32_t* visibility) {
    Bytes b;
    plat::ByteWriter w(b);
    // Address of the next byte to be written, counted from the start of the entry and not of the
    // block. It has to be taken just before its record is written.
    auto at = [&] { return static_cast<uint32_t>(base + w.pos()); };
    struct Object {
        uint8_t kind;
        int8_t step_x, step_y;
        uint8_t frames_x, frames_y;
        uint16_t length_x, length_y;
        int16_t x, y;
        uint8_t first_sprite, frames, duration;
    };
    const Object list[DEMO_MAP_OBJECTS] = {
        {0, 1, 0, 2, 1, 24, 0, 96, 48, 1, 2, 8},   // banner
        {0, 0, 0, 1, 1, 0, 0, 200, 120, 3, 3, 6},  // torch
        {4, 0, 1, 1, 3, 0, 40, 260, 20, 6, 1, 0},  // bird, held on its one frame
    };
    // Sprite records first, then animations, then objects.
    uint32_t sprite_at[SPRITE_COUNT + 1] = {};
    // Later records point back to earlier ones, so sprites have to come first. A sprite record
    // takes 12 bytes, which puts sprite 1 at base and sprite 3 at base + 24. Slot 0 of sprite_at
    // stays unused.
    for (int s = 1; s <= SPRITE_COUNT; ++s) {
        sprite_at[s] = at();
        w.be16(static_cast<uint16_t>(s)).be16(0);
        w.be16(0x0210);  // 16 console pixels wide, 16 high
        w.be16(0).be16(0).be16(0);
    }
    uint32_t anim_at[DEMO_MAP_OBJECTS];
    for (int i = 0; i < DEMO_MAP_OBJECTS; ++i) {
        anim_at[i] = at();
        // A frame count, then 4 bytes per frame. The torch, with first_sprite 3 and 3 frames,
        // points at sprites 3, 4 and 5; a run must not go past SPRITE_COUNT.
        w.be16(list[i].frames);
        for (int f = 0; f < list[i].frames; ++f)
            w.u8(list[i].duration)
                .u8(1)
                .be16(static_cast<uint16_t>(sprite_at[list[i].first_sprite + f]));
    }
    uint32_t object_at[DEMO_MAP_OBJECTS];
    for (int i = 0; i < DEMO_MAP_OBJECTS; ++i) {
        const Object& o = list[i];
        object_at[i] = at();
        w.be16(1).u8(o.kind).u8(0).s8(o.step_x).s8(o.step_y).u8(o.frames_x).u8(o.frames_y);
        w.be16(o.length_x).be16(o.length_y).sbe16(o.x).sbe16(o.y);
        w.u8(0);  // layer 0
        w.u8(0).be16(0).u8(0).u8(0);
        // Addresses inside the block are stored in 16 bits, so the block has to end below 0x10000
        // in the entry.
        w.be16(static_cast<uint16_t>(anim_at[i]));
    }
    *objects = at();
    w.be16(DEMO_MAP_OBJECTS);
    for (uint32_t o : object_at) w.be16(static_cast<uint16_t>(o));
    // One script: shows the bird again and waits for it (started by the scenario's events).
    const uint32_t script = at();
    w.bytes(std::array<uint8_t, 5>{1, 2, 2, 2, 255});
    *scripts = at();
    w.be16(1).be16(static_cast<uint16_t>(script));
    *visibility = at();
    w.u8(DEMO_MAP_OBJECTS).fill(DEMO_MAP_OBJECTS, 1);
    return b;
}

datakit::MapEntryDesc map_desc() {
    datakit::MapEntryDesc m;
    m.width = DEMO_MAP_WIDTH;
    m.height = DEMO_MAP_HEIGHT;
    m.terrain = true;
    // Row by row, so cell (x, y) is byte y * 60 + x.
    for (int y = 0; y < DEMO_MAP_HEIGHT; ++y)
        for (int x = 0; x < DEMO_MAP_WIDTH; ++x) m.terrain_bytes.push_back(terrain_at(x, y));
    for (int p = 0; p < 6; ++p) {
        header_be16(m, 0x26 + 6 * p, 0x100);
        header_be16(m, 0x28 + 6 * p, 0x100);
    }
    m.header[0x1f] = 2;  // object layer 0
    m.header[0x22] = 1;  // upper unit layer
    m.header[0x23] = 2;  // ground units
    // Points run along the rows of the 60-cell-wide map: point 16 is (16, 0) and point 61 is (1,
    // 1).
    for (int i = 0; i < 256; ++i)
        m.points[i] = {static_cast<uint8_t>(i % 60), static_cast<uint8_t>(i / 60)};
    return m;
}

Bytes map_picture() {
    Canvas c(DEMO_MAP_WIDTH * CELL_PIXELS, DEMO_MAP_HEIGHT * CELL_PIXELS);
    for (int y = 0; y < DEMO_MAP_HEIGHT; ++y)
        for (int x = 0; x < DEMO_MAP_WIDTH; ++x) {
            c.rect(x * CELL_PIXELS, y * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS,
                   terrain_colour(terrain_at(x, y)));
            c.pixel(x * CELL_PIXELS, y * CELL_PIXELS, DARK_GREY);
        }
    return c.pcx8();
}

std::vector<datakit::QkMember> map_sprites() {
    std::vector<datakit::QkMember> m;
    const uint8_t colours[SPRITE_COUNT] = {RED, MAGENTA, ORANGE, YELLOW, GOLD, WHITE};
    for (int s = 1; s <= SPRITE_COUNT; ++s) {
        Canvas c(32, 32);
        c.disc(16, 16, 6 + 2 * (s % 3), colours[s - 1]);
        c.rect(14, 24, 4, 8, BROWN);
        char name[16];
        // The number in the name is the one object_block writes at the start of the sprite's
        // record.
        std::snprintf(name, sizeof name, "mspr%04x.pcx", s);
        m.push_back({name, c.pcx8()});
    }
    return m;
}

bool put(const fs::path& p, const Bytes& data) {
    fs::create_directories(p.parent_path());
    if (datakit::write_file(p.string(), data)) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", p.c_str());
    return false;
}

}  // namespace

Bytes demo_map_entry() {
    datakit::MapEntryDesc m = map_desc();
    datakit::MapEntryLayout layout;
    // This first pass serves to learn where pc_data will lie. Whatever shifts that offset, such as
    // the terrain, has to be set before it, or the addresses built below would be wrong.
    datakit::map_entry(m, &layout);
    uint32_t objects = 0, scripts = 0, visibility = 0;
    m.pc_data = object_block(layout.pc_data, &objects, &scripts, &visibility);
    header_be32(m, 0x08, 1);
    header_be32(m, 0x10, scripts);
    header_be32(m, 0x14, visibility);
    header_be32(m, 0x18, objects);
    // The second pass produces the real bytes, now with the object block and the header's pointers
    // to its lists in place.
    return datakit::map_entry(m);
}

bool write_demo_map(const std::string& directory) {
    const fs::path dir = directory;
    bool ok = put(dir / "map" / "sma00.pct", map_picture());
    // put comes before && so that the sprites are written even if the picture failed.
    ok = put(dir / "mapsp" / "s000.qk", datakit::qk_archive(map_sprites())) && ok;
    return ok;
}

}  // namespace demo
