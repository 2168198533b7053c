#include "core/data_prepare.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/core.h"
#include "core/data_loader.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "core/map_overlay.h"
#include "core/scenario_flow.h"
#include "map/summons.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "media/game_log.h"
#include "media/picture16.h"
#include "media/sound_control.h"
#include "media/sprite_caches.h"
#include "ui/faces.h"
#include "ui/info_window.h"
#include "ui/interface_resets.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"

std::span<uint8_t> event_table;
uint16_t message_base = 0;
std::span<uint8_t> message_table;
std::span<uint8_t> cond_text_ids;
std::span<uint8_t> scenario_face_table;
uint8_t scenario_face_count = 0;
uint32_t shop_stock_bits[8] = {};
uint8_t* sprite_pool = nullptr;

std::span<uint8_t> map_entry;
std::span<uint8_t> map_header;
std::span<uint8_t> map_info;
std::span<uint8_t> map_cells;
std::span<uint8_t> terrain_map;
uint16_t map_width = 0;
uint16_t map_height = 0;
std::span<uint8_t> point_table;
std::span<uint8_t> pc_data;
int32_t map_sprite_offset = 0;
uint8_t map_picture_loaded = 0;
int32_t pending_frame_skip = 0;

std::span<uint8_t> system_data_pointers[SYSTEM_DATA_POINTERS] = {};
char hero_name[18] = {};

namespace {

// The map's PC picture that screen_picture shows once a map was loaded.
std::unique_ptr<Picture16> map_picture;

// The main hero's default name ("카렌" in code page 949).
constexpr char DEFAULT_HERO_NAME[] = "\xC4\xAB\xB7\xBB";
static_assert(sizeof(DEFAULT_HERO_NAME) <= sizeof(hero_name));

// Scenario entry fields.
constexpr uint32_t SE_EVENT_TABLE = 0x00;
constexpr uint32_t SE_MUSIC = 0x04;
constexpr uint32_t SE_DEPLOYMENT = 0x08;
constexpr uint32_t SE_UNITS = 0x0C;
constexpr uint32_t SE_SPRITES = 0x10;
constexpr uint32_t SE_FACES = 0x14;
constexpr uint32_t SE_UNIT_COUNT = 0x18;
constexpr uint32_t SE_SHOP = 0x1C;
constexpr uint32_t SE_FACE_COUNT = 0x3C;
// Event table fields.
constexpr uint32_t ET_SUBROUTINES = 0x30;
constexpr uint32_t ET_COND_TEXTS = 0x38;
constexpr uint32_t ET_MESSAGE_BASE = 0x3C;
constexpr uint32_t ET_MESSAGES = 0x40;
// Map entry fields.
constexpr uint32_t MH_INFO = 0x00;
constexpr uint32_t MH_SPRITES = 0x08;
constexpr uint32_t MH_POINT_OFFSET_FLAG = 0x1E;
constexpr uint32_t MI_CELLS = 0x00;
constexpr uint32_t MI_WIDTH = 0x04;
constexpr uint32_t MI_HEIGHT = 0x06;
constexpr uint32_t MI_TERRAIN = 0x1C;
constexpr uint32_t CELL_PREFIX_SIZE = 0x10;

constexpr uint32_t SPRITE_RECORD_SIZE = 8;

// Start of the event table, message table and sprite pool inside a scenario entry.
struct ScenarioLayout {
    uint64_t event_table;
    uint64_t message_table;
    uint64_t pool;
};

// Start of the records inside a map entry.
struct MapLayout {
    uint64_t info;
    uint64_t cells;
    uint64_t terrain;  // 0 none
    uint64_t points;
};

bool fits(uint64_t off, uint64_t n, uint64_t size) { return off <= size && n <= size - off; }

bool deployment_list_fits(std::span<const uint8_t> e, uint64_t off) {
    // Heroes (pairs), squares, extra heroes, then the story guests after a count and a point.
    const uint64_t size = e.size();
    for (int part = 0; part < 4; ++part) {
        if (!fits(off, part == 3 ? 2 : 1, size)) return false;
        const uint64_t n = e[off];
        off += part == 3 ? 2 : 1;
        const uint64_t bytes = part == 0 ? 2 * n : n;
        if (!fits(off, bytes, size)) return false;
        off += bytes;
    }
    return true;
}

bool scenario_layout(std::span<const uint8_t> e, ScenarioLayout* out) {
    const uint64_t size = e.size();
    if (size < SCENARIO_HEADER_SIZE) return false;
    const uint64_t et = peek_be32(e, SE_EVENT_TABLE);
    if (!fits(et, EVENT_TABLE_SIZE, size)) return false;
    if (!fits(peek_be32(e, SE_MUSIC), 1, size)) return false;
    if (!deployment_list_fits(e, peek_be32(e, SE_DEPLOYMENT))) return false;
    const int8_t units = static_cast<int8_t>(peek_be32(e, SE_UNIT_COUNT) & 0xFF);
    if (!fits(peek_be32(e, SE_UNITS), units > 0 ? uint64_t(units) * SCENARIO_UNIT_RECORD_SIZE : 0,
              size))
        return false;
    if (!fits(peek_be32(e, SE_SPRITES), 4, size)) return false;
    const uint64_t faces = peek_u8(e, SE_FACE_COUNT + 3);
    if (!fits(peek_be32(e, SE_FACES), 4 * faces, size)) return false;
    for (uint32_t w = 0; w < 12; ++w)
        if (!fits(et + peek_be32(e, et + 4 * w), 2, size)) return false;
    if (!fits(et + peek_be32(e, et + ET_SUBROUTINES), 0, size)) return false;
    if (!fits(et + peek_be32(e, et + ET_COND_TEXTS), 0, size)) return false;
    const uint64_t mt = et + peek_be32(e, et + ET_MESSAGES);
    if (!fits(mt, 4, size)) return false;
    const uint64_t pool = mt + peek_be32(e, mt);
    if (pool < mt + 4 || pool > size) return false;
    *out = {et, mt, pool};
    return true;
}

bool map_layout(std::span<const uint8_t> m, MapLayout* out) {
    const uint64_t size = m.size();
    if (size < MAP_HEADER_SIZE) return false;
    const uint64_t info = peek_be32(m, MH_INFO);
    if (!fits(info, MAP_INFO_SIZE, size)) return false;
    const uint64_t cells = info + peek_be32(m, info + MI_CELLS);
    if (!fits(cells, 0, size)) return false;
    uint64_t terrain = 0;
    if (const uint32_t t = peek_be32(m, info + MI_TERRAIN); t != 0) {
        terrain = info + t;
        const uint64_t cell_count =
            uint64_t(peek_be16(m, info + MI_WIDTH)) * peek_be16(m, info + MI_HEIGHT);
        if (!fits(terrain, cell_count, size)) return false;
    }
    uint64_t points = cells;
    if (m[MH_POINT_OFFSET_FLAG] != 0) {
        if (!fits(cells, CELL_PREFIX_SIZE, size)) return false;
        points = cells + peek_be32(m, cells);
    }
    if (!fits(points, POINT_TABLE_SIZE, size)) return false;
    if (const uint32_t s = peek_be32(m, MH_SPRITES);
        s != 0 && s >= EMU_VIDEO_RAM_SIZE - MAP_SPRITES_VIDEO_OFFSET)
        return false;
    *out = {info, cells, terrain, points};
    return true;
}

// A scenario entry that could not be loaded leaves no trace of the previous scenario: its
// header reads as a stage without units or deployment, and the scenario has no events, texts
// of its own in the entry, faces, shop stock or sprite pool.
void scenario_clear() {
    auto header = work_span(SCENARIO_ENTRY_OFFSET, SCENARIO_HEADER_SIZE);
    if (!header.empty()) std::memset(header.data(), 0, header.size());
    event_table = {};
    message_base = 0;
    message_table = {};
    cond_text_ids = {};
    scenario_face_table = {};
    scenario_face_count = 0;
    for (auto& w : shop_stock_bits) w = 0;
    sprite_pool = nullptr;
}

// Bytes of the program overlay as last read; 0 when it was not.
uint32_t program_overlay_size = 0;

// The information window's description table and descriptions from the program overlay's
// pointer table (console addresses, translated here); null for what the overlay does not hold.
void program_overlay_pointers_set() {
    const auto table = work_span(PROGRAM_OVERLAY_OFFSET, program_overlay_size);
    info_text_offsets = console_span_at(table, 0).data();
    info_text_base = console_span_at(table, 4).data();
}

void scenario_prepare(bool read, uint32_t size) {
    TALK_AllReset();
    program_overlay_pointers_set();
    ScenarioLayout l{};
    const std::span<const uint8_t> e = work_span(SCENARIO_ENTRY_OFFSET, size);
    if (!read || !scenario_layout(e, &l)) {
        scenario_clear();
        return;
    }
    if (battle_in_progress != 1) {
        uint8_t music = e[peek_be32(e, SE_MUSIC)];
        if (static_cast<int8_t>(music) >= 28) music = 0;
        scenario_block[64] = music;
        scenario_block[65] = 255;
    }
    music_request = scenario_block[64];
    DLOAD_Request(LOAD_MUSIC);

    const std::span<uint8_t> entry = work_span(SCENARIO_ENTRY_OFFSET, size);
    event_table = entry.subspan(l.event_table);
    message_base = static_cast<uint16_t>(peek_be32(e, l.event_table + ET_MESSAGE_BASE));
    message_table = entry.subspan(l.message_table, l.pool - l.message_table);
    cond_text_ids = event_table.subspan(peek_be32(e, l.event_table + ET_COND_TEXTS));
    scenario_face_count = peek_u8(e, SE_FACE_COUNT + 3);
    scenario_face_table =
        entry.subspan(peek_be32(e, SE_FACES), 4 * std::size_t{scenario_face_count});
    sprite_pool = entry.data() + l.pool;
    for (int i = 0; i < 8; ++i) shop_stock_bits[i] = peek_be32(e, SE_SHOP + 4 * i);
}

void map_records_set(std::span<const uint8_t> m, const MapLayout& l) {
    const std::span<uint8_t> entry = work_span(MAP_ENTRY_OFFSET, m.size());
    map_entry = entry;
    map_header = entry.first(MAP_HEADER_SIZE);
    map_info = entry.subspan(l.info, MAP_INFO_SIZE);
    map_cells = entry.subspan(l.cells);
    map_width = peek_be16(m, l.info + MI_WIDTH);
    map_height = peek_be16(m, l.info + MI_HEIGHT);
    terrain_map = l.terrain ? entry.subspan(l.terrain, std::size_t{map_width} * map_height)
                            : std::span<uint8_t>{};
    point_table = entry.subspan(l.points, POINT_TABLE_SIZE);
    pc_data = work_tail(MAP_ENTRY_OFFSET + l.points + POINT_TABLE_SIZE);
    if (const uint32_t s = peek_be32(m, MH_SPRITES); s != 0)
        map_sprite_offset = static_cast<int32_t>(MAP_SPRITES_VIDEO_OFFSET + s);
}

// The map entry's records are taken only from an entry that was read; the map sprite cache comes
// from its own archive either way.
void map_prepare(bool read, uint32_t size) {
    MapLayout l{};
    const std::span<const uint8_t> m = work_span(MAP_ENTRY_OFFSET, size);
    if (read && map_layout(m, &l)) map_records_set(m, l);
    if (map_number != 255) map_sprite_cache_load(map_number);
}

// The loaded sprite-source data at pc_data, size bytes.
std::span<const uint8_t> loaded_sources(uint32_t size) {
    const uint32_t address = console_address_of(pc_data.data());
    if (address == 0) return {};
    return work_span(address - EMU_WORK_RAM_BASE, size);
}

// The first record of count records from byte first whose key matches, or -1.
int64_t find_record(std::span<const uint8_t> data, uint32_t first, uint32_t count, uint16_t key) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t r = first + uint64_t(i) * SPRITE_RECORD_SIZE;
        if (!fits(r, SPRITE_RECORD_SIZE, data.size())) return -1;
        if (peek_be16(data, r) == key) return static_cast<int64_t>(r);
    }
    return -1;
}

// Copies the sprite block of a record to the pool and gives its place; null when the block does
// not lie whole in the loaded data or the pool has no room for it.
uint8_t* copy_to_pool(std::span<const uint8_t> data, uint64_t record) {
    const uint64_t block = peek_be32(data, record + 4);
    const uint16_t length = peek_be16(data, block);
    if (length < 2 || !fits(block, length, data.size())) return nullptr;
    const uint32_t pool = console_address_of(sprite_pool);
    if (pool == 0) return nullptr;
    const auto dest = work_span(pool - EMU_WORK_RAM_BASE, length);
    if (dest.empty()) return nullptr;
    std::memmove(dest.data(), data.data() + block, length);
    sprite_pool += length;
    return dest.data();
}

// Binds a unit's leader or soldier sprite source to a record of the loaded data; false when no
// record has the key (or its block is unusable).
bool bind_source(std::span<const uint8_t> data, uint32_t first, uint32_t count, uint16_t key,
                 uint8_t*& source, uint8_t& source_bank) {
    const int64_t r = find_record(data, first, count, key);
    if (r < 0) return false;
    const uint8_t bank = peek_u8(data, r + 2);
    uint8_t* copied = copy_to_pool(data, r);
    if (!copied) return false;
    source = copied;
    source_bank = bank;
    return true;
}

void hero_troops_prepare(uint32_t size) {
    const auto data = loaded_sources(size);
    for (int u = 0; u < UNIT_MAX; ++u) {
        const UnitRecord& unit = unit_table[u];
        if ((unit.flags & UNIT_F_EMPTY) || unit.troop_class == NO_TROOP || !unit_is_hero(unit))
            continue;
        const uint16_t key = sprite_troop_key(unit.troop_class);
        if (!bind_source(data, 4, SPRITE_TABLE_RECORDS, key, unit_sprite_sources[u].soldier,
                         unit_sprite_sources[u].soldier_bank))
            log_string("DLOAD_main ld_ysp spsrc not found.\n");
    }
}

void summons_prepare(uint32_t size) {
    const auto data = loaded_sources(size);
    const int count = summon_unit_count < UNIT_MAX ? summon_unit_count : UNIT_MAX;
    for (int i = 0; i < count; ++i) {
        const uint8_t u = summon_units[i];
        if (u >= UNIT_MAX) continue;
        const UnitRecord& unit = unit_table[u];
        if (!bind_source(data, 4, SPRITE_TABLE_RECORDS, sprite_class_key(unit.class_code),
                         unit_sprite_sources[u].leader, unit_sprite_sources[u].leader_bank))
            log_string("DLOAD_main ld_ssp spsrc not found.\n");
        if (!unit_has_soldiers(unit)) continue;
        if (!bind_source(data, 4, SPRITE_TABLE_RECORDS, sprite_class_key(unit.troop_class),
                         unit_sprite_sources[u].soldier, unit_sprite_sources[u].soldier_bank))
            log_string("DLOAD_main ld_ssp spsrc not found.\n");
    }
}

void commander_prepare(uint8_t u, uint32_t size) {
    const auto data = loaded_sources(size);
    const uint32_t count = peek_be32(data, 4);
    if (!bind_source(data, 8, count, sprite_class_key(unit_table[u].class_code),
                     unit_sprite_sources[u].leader, unit_sprite_sources[u].leader_bank))
        log_string("DLOAD_main ld_pcsp spsrc not found.\n");
}

void fnt_sys_prepare() {
    const auto data = work_span(FNT_SYS_OFFSET, 4 * SYSTEM_DATA_POINTERS + 2 * FNT_SYS_GLYPH_WORDS);
    if (data.empty()) return;
    for (int i = 0; i < SYSTEM_DATA_POINTERS; ++i)
        system_data_pointers[i] = console_span_at(data, 4 * std::size_t(i));
    for (std::size_t w = 0; w < FNT_SYS_GLYPH_WORDS; ++w) {
        uint8_t* p = data.data() + 4 * SYSTEM_DATA_POINTERS + 2 * w;
        const uint8_t hi = p[0];
        p[0] = p[1];
        p[1] = hi;
    }
    std::memset(hero_name, 0, sizeof(hero_name));
    std::memcpy(hero_name, DEFAULT_HERO_NAME, sizeof(DEFAULT_HERO_NAME));
}

}  // namespace

std::span<uint8_t> syswin_pointer(int i) {
    if (i < 0 || i >= SYSWIN_POINTERS) return {};
    return console_span_at(work_span(SYSWIN_OFFSET, 4 * SYSWIN_POINTERS), 4 * std::size_t(i));
}

std::span<uint8_t> anime_pointer(int i) {
    if (i < 0 || i >= ANIME_POINTERS) return {};
    return console_span_at(work_span(ANIME_OFFSET, 4 * ANIME_POINTERS), 4 * std::size_t(i));
}

void DLOAD_PrepareBefore(LoadRequest* request) {
    const uint8_t n = request->index;
    char path[40];
    switch (request->kind) {
    case LOAD_SCENARIO:
        std::snprintf(path, sizeof(path), "tdt\\sibr\\sibr%03d.tdt", n);
        fm_text_load(path);
        std::snprintf(path, sizeof(path), "tdt\\tlnk\\tlnk%03d.tdt", n);
        load_text_links(path);
        break;
    case LOAD_FACES: voice_scenario_number = n; break;
    case LOAD_MAP:
        map_header = work_span(MAP_ENTRY_OFFSET, MAP_HEADER_SIZE);
        if (!screen_picture) {
            map_picture = std::make_unique<Picture16>();
            screen_picture = map_picture.get();
        }
        std::snprintf(path, sizeof(path), "map\\sma%02d.pct", n);
        pic_load_pcx(screen_picture, path);
        map_picture_loaded = 1;
        pending_frame_skip = 10;
        MAP_OverlayLoad(n);
        break;
    default: break;
    }
}

namespace {

// Whether the file starts with count words that are each a console pointer into the work memory
// or 0 (no pointer). Console data may point past its own file, at data placed beside it.
bool pointer_table_fits(std::span<const uint8_t> data, std::size_t count) {
    if (data.size() < 4 * count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t p = peek_be32(data, 4 * i);
        if (p != 0 &&
            (p < EMU_WORK_RAM_BASE || p >= uint64_t(EMU_WORK_RAM_BASE) + EMU_WORK_RAM_SIZE))
            return false;
    }
    return true;
}

// Whether the picture data holds a first entry whose image has the layout of a map header, and
// every entry before that image's header names an image inside the file.
bool picture_data_fits(std::span<const uint8_t> data) {
    if (data.size() < 16) return false;
    const uint64_t first = peek_be32(data, 12);
    if (first < 16 || first >= data.size()) return false;
    for (uint64_t e = 0; e + 16 <= first; e += 16) {
        const uint64_t image = peek_be32(data, e + 12);
        MapLayout m;
        if (image < first || image >= data.size() || !map_layout(data.subspan(image), &m))
            return false;
    }
    return true;
}

}  // namespace

bool DLOAD_DataCheck(int32_t kind, std::span<const uint8_t> data) {
    ScenarioLayout s;
    MapLayout m;
    switch (kind) {
    case LOAD_SCENARIO: return scenario_layout(data, &s);
    case LOAD_MAP: return map_layout(data, &m);
    case LOAD_HERO_TROOPS:
    case LOAD_SUMMONS: return data.size() >= 4 + SPRITE_TABLE_RECORDS * SPRITE_RECORD_SIZE;
    case LOAD_HERO_SPRITES:
    case LOAD_UNIT_SPRITES:
        return data.size() >= 8 &&
               uint64_t(peek_be32(data, 4)) * SPRITE_RECORD_SIZE <= data.size() - 8;
    case LOAD_TITLE:
    case LOAD_ENDING: return picture_data_fits(data);
    case LOAD_SYSWIN: return pointer_table_fits(data, SYSWIN_POINTERS);
    case LOAD_ANIME: return pointer_table_fits(data, ANIME_POINTERS);
    case LOAD_FNT_SYS: return data.size() >= 4u * SYSTEM_DATA_POINTERS + 2u * FNT_SYS_GLYPH_WORDS;
    default: return true;
    }
}

int32_t DLOAD_Prepare(LoadRequest* request, bool read, uint32_t size) {
    const uint8_t u = request->index;
    // After a refused read there is no data to look into: every sprite source is then missing,
    // and the steps that need no data run as after a read.
    const uint32_t data_size = read ? size : 0;
    if (request->kind >= LOAD_BANK_FIRST && request->kind <= LOAD_BANK_LAST) {
        program_overlay_size = data_size;
        program_overlay_pointers_set();
    }
    switch (request->kind) {
    case LOAD_SCENARIO: scenario_prepare(read, size); break;
    case LOAD_FACES: FACE_OffsetTableSet(); break;
    case LOAD_MAP: map_prepare(read, data_size); break;
    case LOAD_HERO_TROOPS: hero_troops_prepare(data_size); break;
    case LOAD_SUMMONS: summons_prepare(data_size); break;
    case LOAD_HERO_SPRITES: {
        if (u < UNIT_MAX) commander_prepare(u, data_size);
        for (int next = u + 1; next < UNIT_MAX; ++next) {
            const UnitRecord& unit = unit_table[next];
            if (!(unit.flags & UNIT_F_EMPTY) && unit_is_hero(unit)) {
                request->index = static_cast<uint8_t>(next);
                return 1;
            }
        }
        break;
    }
    case LOAD_UNIT_SPRITES:
        if (u >= UNIT_MAX) break;
        UNIT_SpMemPack(u, 0);
        commander_prepare(u, data_size);
        UNIT_SpModeSet(u, 0, unit_table[u].facing[0]);
        break;
    case LOAD_SYSWIN: break;
    case LOAD_ANIME: loaded_banks[4] = 1; break;
    case LOAD_FNT_SYS:
        if (read) fnt_sys_prepare();
        break;
    case 21: loaded_banks[0] = 1; break;
    case 22:
        loaded_banks[0] = 2;
        UNIT_GameInit();
        EVT_Reset(0);
        TALK_AllReset();
        break;
    case 23:
        loaded_banks[1] = 1;
        PREP_Init();
        break;
    case 24:
        loaded_banks[1] = 2;
        SYS_MenuAllReset();
        break;
    case 25: loaded_banks[2] = 1; break;
    case 26: loaded_banks[2] = 2; break;
    default: break;
    }
    return 0;
}
