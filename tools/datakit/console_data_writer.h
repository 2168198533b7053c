#pragma once
// Writers of the big-endian console data files under "orgdata\\": the numbered-entry archives,
// the scenario entry with its event table and message table, the map entry, the sprite-source
// files, the pointer-table system files (SYSWIN.BIN, ANIME.BIN, FNT_SYS.BIN) and the title and
// ending picture data (TITLE.DG2, ENDING.DG2).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_prepare.h"
#include "datakit/datakit.h"

namespace datakit {

constexpr uint32_t CONSOLE_SECTOR = 2048;
// The console address at which the emulated work memory begins.
constexpr uint32_t CONSOLE_WORK_BASE = 0x200000;

// ---- Byte helpers ----
void put_be16(Bytes& b, std::size_t off, uint16_t v);
void put_be32(Bytes& b, std::size_t off, uint32_t v);
void append_be16(Bytes& b, uint16_t v);
void append_be32(Bytes& b, uint32_t v);
void append_bytes(Bytes& b, const Bytes& tail);
// Pads with zero bytes to a multiple of n.
void pad_to(Bytes& b, std::size_t n);

// ---- Archives ----
// A console data archive: a 2048-byte header whose words 1 + 2n and 2 + 2n are the start sector
// and the size of entry n (big-endian), then every entry on its own 2048-byte sectors. Entries
// 0..254 fit in the header; further ones are ignored.
Bytes console_archive(const std::vector<Bytes>& entries);

// ---- Scenario entry (the D-archive entry loaded at work memory + 0x60000) ----

// One computer unit (or scripted hero) of a stage: the 56-byte big-endian record.
struct ScenarioUnitDesc {
    uint16_t character_id = 19;
    uint16_t class_code = 0;
    uint8_t point = 0;
    uint8_t side = 2;
    uint8_t level = 1;
    std::array<uint8_t, 5> equipment{};
    uint16_t experience = 0;
    uint8_t stance = 0;
    uint8_t formation = 0;
    std::array<uint8_t, 8> ai_params{};
    std::array<int8_t, 6> stat_offsets{};
    uint8_t soldier_count = 0;
    uint16_t troop_class = 0xFFFF;
    uint8_t magic_bonus = 0;
    uint8_t spell_chance = 0;
    uint8_t leader_sprite = 0;
    uint8_t soldier_sprite = 0;
    uint32_t spell_bank0 = 0;
    uint32_t spell_bank1 = 0;
    uint32_t abilities = 0;
    uint32_t flags = 0;
};
Bytes scenario_unit_record(const ScenarioUnitDesc& u);

// The deployment list of a stage.
struct DeploymentDesc {
    std::vector<std::array<uint8_t, 2>>
        heroes;                         // {hero id, point}; point 255: placed by the player
    std::vector<uint8_t> squares;       // points of the deployment squares
    std::vector<uint8_t> extra_heroes;  // heroes joining without a square
    uint8_t story_point = 255;
    std::vector<uint8_t> story_guests;
};
Bytes deployment_list(const DeploymentDesc& d);

// One entry of the stage sprite-source list: two colour banks and the sprite-source record it
// names (placed inside the scenario entry by the writer).
struct StageSpriteDesc {
    uint8_t bank_a = 0;
    uint8_t bank_b = 0;
    Bytes record;
};

// One entry of the speaker face table.
struct FaceEntryDesc {
    uint16_t character = 0;
    uint8_t byte2 = 0;
    uint8_t byte3 = 0;
};

// The event data: event records (raw bytes, condition and actions), the twelve trigger lists
// naming them by index, subroutines (raw action bytes), the condition text list and the message
// base. Offsets inside the records are the caller's (relative to the event table's start, use
// ScenarioEntryLayout when needed).
struct EventDataDesc {
    std::vector<Bytes> events;
    std::array<std::vector<int>, 12> triggers;
    std::vector<Bytes> subroutines;
    std::vector<uint16_t> cond_text_ids;
    uint32_t message_base = 0;
};

struct ScenarioEntryDesc {
    uint8_t music = 0;
    DeploymentDesc deployment;
    std::vector<ScenarioUnitDesc> units;
    // Written as the record count at +0x18 when set; else the number of units.
    int32_t unit_count_override = -1;
    std::vector<StageSpriteDesc> stage_sprites;
    std::vector<FaceEntryDesc> faces;
    std::array<uint32_t, 8> shop_stock{};
    EventDataDesc events;
    // Console texts (16-bit character codes) of the message table, in message-number order.
    std::vector<std::vector<uint16_t>> messages;
};

// Where the writer put each part, as offsets from the entry's start.
struct ScenarioEntryLayout {
    uint32_t event_table = 0;
    std::vector<uint32_t> events;       // offset of each event record
    std::vector<uint32_t> subroutines;  // offset of each subroutine
    uint32_t cond_text_ids = 0;
    uint32_t music = 0;
    uint32_t deployment = 0;
    uint32_t units = 0;
    uint32_t stage_sprites = 0;
    uint32_t faces = 0;
    uint32_t message_table = 0;
    uint32_t end = 0;  // the first byte behind the message table: the sprite pool's start
};

// The scenario entry: the 64-byte header (+0x00 event table, +0x04 music byte, +0x08 deployment
// list, +0x0C unit records, +0x10 stage sprite-source list, +0x14 face table, +0x18 unit count,
// +0x1C..+0x38 shop stock words, +0x3C face count), then the event table (17 words), trigger
// lists, event records, subroutine table and subroutines, condition text list, music byte,
// deployment list, unit records, stage sprite list with its records, face table, and last the
// message table (be32 length, be16 text offsets, texts).
Bytes scenario_entry(const ScenarioEntryDesc& s, ScenarioEntryLayout* layout = nullptr);

// ---- Map entry (the S..MAP entry loaded at work memory + 0) ----
struct MapEntryDesc {
    // Raw header bytes (0x60); the writer sets +0x00 (offset of the information record). Byte
    // +0x1E non-zero makes the cell data begin with the offset of the point table.
    std::array<uint8_t, 0x60> header{};
    // Raw information record (0x20); the writer sets +0x00, +0x04, +0x06 and +0x1C.
    std::array<uint8_t, 0x20> info{};
    uint16_t width = 40;
    uint16_t height = 28;
    bool terrain = true;  // a terrain byte map of width x height follows the record
    Bytes terrain_bytes;  // its bytes (padded with 0 to width x height)
    Bytes cells;          // cell bytes placed before the point table (header +0x1E != 0)
    std::array<std::array<uint8_t, 2>, 256> points{};  // (x, y) of each point
    Bytes pc_data;                                     // bytes behind the point table
};

struct MapEntryLayout {
    uint32_t info = 0;
    uint32_t terrain = 0;  // 0 when absent
    uint32_t cells = 0;
    uint32_t points = 0;
    uint32_t pc_data = 0;
};

Bytes map_entry(const MapEntryDesc& m, MapEntryLayout* layout = nullptr);

// ---- Sprite-source files ----
// One sprite-source record: its class key, bank byte and sprite block (the bytes after the
// block's 2-byte length word; the writer pads the block to a multiple of 4 bytes).
struct SpriteSourceDesc {
    uint16_t key = 0;
    uint8_t bank = 0;
    Bytes block;
};
// A sprite block with its length word, padded to a multiple of 4.
Bytes sprite_block(const Bytes& body);
// PC_YOHE.DAT / PCSUMMON.DAT: 256 records of 8 bytes from byte 4 (unused records get key
// 0xFFFF), then the blocks.
Bytes sprite_source_table_file(const std::vector<SpriteSourceDesc>& records);
// One PC_DATA.DAT entry: the record count at byte 4, the records from byte 8, then the blocks.
Bytes sprite_source_entry(const std::vector<SpriteSourceDesc>& records);

// ---- Pointer-table system files ----
// A file whose first pointer_count words are console pointers to offsets (from the file's start)
// of a file loaded at load_offset of the work memory, followed by body.
Bytes console_pointer_file(uint32_t load_offset, std::size_t pointer_count,
                           const std::vector<uint32_t>& target_offsets, const Bytes& body);
// SYSWIN.BIN (30 pointers, loaded at +0x58000) and ANIME.BIN (91 pointers, +0x54400).
Bytes syswin_file(const std::vector<uint32_t>& target_offsets, const Bytes& body);
Bytes anime_file(const std::vector<uint32_t>& target_offsets, const Bytes& body);
// FNT_SYS.BIN (loaded at +0x46000): 31 pointers, then 28340 big-endian glyph words (missing
// ones are 0), then tail.
constexpr std::size_t FNT_SYS_GLYPH_WORDS = 28340;
Bytes fnt_sys_file(const std::vector<uint32_t>& target_offsets,
                   const std::vector<uint16_t>& glyph_words, const Bytes& tail = {});

// PROG_E.DUM, the program overlay (loaded at +0x1F0000): two pointers, to a table of be16
// entries (description n at the descriptions' start + 2 x entry n) and to the descriptions, the
// zero-terminated code-page 949 texts, each starting on an even byte.
Bytes program_overlay_file(const std::vector<std::string>& descriptions);

// ---- Title and ending picture data ----
// TITLE.DG2 / ENDING.DG2: one 16-byte entry per image (be32 at byte 12 the offset of the image
// header), then the images, each a map entry.
Bytes picture_data_file(const std::vector<MapEntryDesc>& images);

}  // namespace datakit
