#include "demo_unit_sprites.h"

#include <cstdio>
#include <filesystem>

#include "canvas.h"
#include "datakit/console_data_writer.h"
#include "datakit/datakit.h"
#include "datakit/qk_writer.h"
#include "demo_media.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

using datakit::Bytes;
using datakit::SpriteSourceDesc;

// Heroes with sprite sources (character ids 0 ..), and the class and troop keys covered: every
// class code the demo's units and class changes use lies below.
constexpr int HERO_SOURCES = 20;
constexpr uint16_t KEYS = 64;

// The layout of a sheet after its two-byte length word: three rows of three 32 x 48 cells, one
// frame group each, no extra row.
Bytes layout_body() { return {3, 3, 3, 0, 0, 1, 0, 0, 2, 3, 0, 0, 0, 0}; }

std::vector<SpriteSourceDesc> records() {
    std::vector<SpriteSourceDesc> r;
    for (uint16_t key = 0; key < KEYS; ++key) r.push_back({key, 0, layout_body()});
    return r;
}

// The hero tables read in place: the offset of the troop table, then one list offset per hero;
// a hero's list is a count and records {key, 0, bank, offset of a layout}; the troop table has
// 256 records {key, bank, 0, offset from the table} from byte 4.
Bytes hero_tables() {
    Bytes layout = datakit::sprite_block(layout_body());
    Bytes b(4 + 4 * HERO_SOURCES, 0);
    const uint32_t layout_at = static_cast<uint32_t>(b.size());
    datakit::append_bytes(b, layout);
    for (int hero = 0; hero < HERO_SOURCES; ++hero) {
        datakit::put_be32(b, 4 + 4 * hero, static_cast<uint32_t>(b.size()));
        datakit::append_be32(b, KEYS);
        for (uint16_t key = 0; key < KEYS; ++key) {
            datakit::append_be16(b, key);
            datakit::append_be16(b, 0);
            datakit::append_be32(b, layout_at);
        }
    }
    const uint32_t table = static_cast<uint32_t>(b.size());
    datakit::put_be32(b, 0, table);
    datakit::append_be32(b, 0);
    const uint32_t layout_from_table = 4 + 8 * 256;
    for (uint32_t i = 0; i < 256; ++i) {
        datakit::append_be16(b, i < KEYS ? static_cast<uint16_t>(i) : 0xFFFF);
        datakit::append_be16(b, 0);
        datakit::append_be32(b, layout_from_table);
    }
    datakit::append_bytes(b, layout);
    return b;
}

bool put(const fs::path& p, const Bytes& data) {
    fs::create_directories(p.parent_path());
    if (datakit::write_file(p.string(), data)) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", p.c_str());
    return false;
}

}  // namespace

bool write_demo_unit_sprites(const std::string& directory,
                             const std::vector<uint8_t>& script_entries) {
    const fs::path dir = fs::path(directory) / "orgdata" / "pc_dat";
    std::vector<Bytes> heroes;
    for (int hero = 0; hero < HERO_SOURCES; ++hero)
        heroes.push_back(datakit::sprite_source_entry(records()));
    bool ok = put(dir / "PC_DATA.DAT", datakit::console_archive(heroes));
    ok = put(dir / "PC_YOHE.DAT", datakit::sprite_source_table_file(records())) && ok;
    ok = put(dir / "PCSUMMON.DAT", datakit::sprite_source_table_file(records())) && ok;
    ok = put(dir / "PC_DATA.CMP", hero_tables()) && ok;
    for (const uint8_t entry : script_entries) {
        char name[32];
        std::snprintf(name, sizeof name, "ssp%03d.qk", entry);
        ok = put(fs::path(directory) / "char" / name,
                 datakit::qk_archive(sprite_sheets("ss%03d.pcx", 0, 3, ORANGE))) &&
             ok;
    }
    return ok;
}

}  // namespace demo
