#pragma once
// Preparation of loaded console data: the records found inside the scenario and map entries, the
// system data pointers, the system font's byte order, the unit sprite sources copied into the
// pool, and the work of the console program banks. Runs inside DLOAD_main.
//
// Console pointers in the data stay console addresses; the globals below are views of the
// emulated memory, set only from data that was read and checked, each as long as the check made
// it (the rest of its entry where only its start was checked), and empty when not loaded.
#include <cstddef>
#include <cstdint>
#include <span>

struct LoadRequest;

// Sizes of the records the loader reads.
constexpr uint32_t SCENARIO_HEADER_SIZE = 0x40;
constexpr uint32_t EVENT_TABLE_SIZE = 0x44;
constexpr uint32_t MAP_HEADER_SIZE = 0x59;
constexpr uint32_t MAP_INFO_SIZE = 0x20;
constexpr uint32_t POINT_TABLE_SIZE = 512;
constexpr uint32_t SCENARIO_UNIT_RECORD_SIZE = 56;
constexpr int SYSWIN_POINTERS = 30;
constexpr int ANIME_POINTERS = 91;
constexpr int SYSTEM_DATA_POINTERS = 31;
constexpr int FNT_SYS_GLYPH_WORDS = 28340;
constexpr uint32_t SPRITE_TABLE_RECORDS = 256;

// Fixed places of the load kinds in the work memory (the map sprites in the video memory).
constexpr uint32_t TITLE_OFFSET = 0x0;
constexpr uint32_t MAP_ENTRY_OFFSET = 0x0;
constexpr uint32_t OPS_OFFSET = 0x12000;
constexpr uint32_t FNT_SYS_OFFSET = 0x46000;
constexpr uint32_t ANIME_OFFSET = 0x54400;
constexpr uint32_t SYSWIN_OFFSET = 0x58000;
constexpr uint32_t SCENARIO_ENTRY_OFFSET = 0x60000;
constexpr uint32_t FONT_OFFSET = 0x88000;
constexpr uint32_t FACE_DATA_OFFSET = 0x96000;
// The program overlay file, read by every program bank kind; its pointer table names the
// information window's descriptions.
constexpr uint32_t PROGRAM_OVERLAY_OFFSET = 0x1F0000;
constexpr uint32_t PROGRAM_OVERLAY_SIZE = 0x10000;
constexpr int PROGRAM_OVERLAY_POINTERS = 2;  // the description table, the descriptions
constexpr uint32_t MAP_SPRITES_VIDEO_OFFSET = 0x68000;

// ---- The scenario entry (empty and 0 after a scenario entry that could not be loaded) ----
// From the event table to the end of the entry.
extern std::span<uint8_t> event_table;
extern uint16_t message_base;
// The message table up to the sprite pool its first word points at.
extern std::span<uint8_t> message_table;
// To the end of the entry.
extern std::span<uint8_t> cond_text_ids;
// The scenario_face_count u32 entries.
extern std::span<uint8_t> scenario_face_table;
extern uint8_t scenario_face_count;
extern uint32_t shop_stock_bits[8];
// The next free place of the unit sprite pool.
extern uint8_t* sprite_pool;

// ---- The map entry ----
extern std::span<uint8_t> map_entry;    // the whole entry
extern std::span<uint8_t> map_header;   // MAP_HEADER_SIZE bytes
extern std::span<uint8_t> map_info;     // MAP_INFO_SIZE bytes
extern std::span<uint8_t> map_cells;    // to the end of the entry
extern std::span<uint8_t> terrain_map;  // map_width x map_height; empty when the map has none
extern uint16_t map_width;
extern uint16_t map_height;
extern std::span<uint8_t> point_table;  // POINT_TABLE_SIZE bytes
// Where the sprite sources are loaded: after the point table to the end of the work memory.
extern std::span<uint8_t> pc_data;
// Offset into emu_video_ram of the map's sprite data.
extern int32_t map_sprite_offset;
extern uint8_t map_picture_loaded;
// Frames of cleared game area after the next map view is set.
extern int32_t pending_frame_skip;

// ---- System files ----
// The system data pointers of FNT_SYS.BIN, translated: each a view to the end of the work memory
// (empty outside it).
extern std::span<uint8_t> system_data_pointers[SYSTEM_DATA_POINTERS];
// The main hero's name, code page 949.
extern char hero_name[18];
// Pointer i of SYSWIN.BIN and ANIME.BIN, translated when read: a view to the end of the work
// memory, empty outside it.
std::span<uint8_t> syswin_pointer(int i);
std::span<uint8_t> anime_pointer(int i);

// ---- Steps of the loader ----
// The work of a kind before its file is read.
void DLOAD_PrepareBefore(LoadRequest* request);
// Whether the data read for a kind is whole: the scenario and map entries must hold every record
// they name, the system and sprite files their tables, the pointer tables of SYSWIN.BIN and
// ANIME.BIN point into the work memory, and the title and ending picture data name images with
// the layout of a map header. Data that fails is not put in place.
bool DLOAD_DataCheck(int32_t kind, std::span<const uint8_t> data);
// The work of a kind after its read (read tells whether the data arrived): 1 when a kind 16
// request was set to the next hero and must be read again, else 0.
int32_t DLOAD_Prepare(LoadRequest* request, bool read, uint32_t size);
