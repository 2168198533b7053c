#pragma once
// Preparation of loaded console data: the records found inside the scenario and map entries, the
// system data pointers, the system font's byte order, the unit sprite sources copied into the
// pool, and the work of the console program banks. Runs inside DLOAD_main.
//
// Console pointers in the data stay console addresses; the globals below are host pointers into
// the emulated memory, set only from data that was read and checked.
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
constexpr uint32_t MAP_SPRITES_VIDEO_OFFSET = 0x68000;

// ---- The scenario entry (null and 0 after a scenario entry that could not be loaded) ----
extern uint8_t* event_table;
// Bytes of event data from event_table to the end of the message table.
extern uint32_t event_data_size;
extern uint16_t message_base;
extern uint8_t* message_table;
extern uint8_t* cond_text_ids;
extern uint8_t* scenario_face_table;
extern uint8_t scenario_face_count;
extern uint32_t shop_stock_bits[8];
// The next free place of the unit sprite pool.
extern uint8_t* sprite_pool;

// ---- The map entry ----
extern uint8_t* map_header;
extern uint8_t* map_info;
extern uint8_t* map_cells;
extern uint8_t* terrain_map;  // null when the map has none
extern uint16_t map_width;
extern uint16_t map_height;
extern uint8_t* point_table;
extern uint8_t* pc_data;
// Offset into emu_video_ram of the map's sprite data.
extern int32_t map_sprite_offset;
extern uint8_t map_picture_loaded;
// Frames of cleared game area after the next map view is set.
extern int32_t pending_frame_skip;

// ---- System files ----
// The system data pointers of FNT_SYS.BIN, translated (null outside the work memory).
extern uint8_t* system_data_pointers[SYSTEM_DATA_POINTERS];
// The main hero's name, code page 949.
extern char hero_name[18];
// Pointer i of SYSWIN.BIN and ANIME.BIN, translated when read; null outside the work memory.
uint8_t* syswin_pointer(int i);
uint8_t* anime_pointer(int i);

// ---- Steps of the loader ----
// The work of a kind before its file is read.
void DLOAD_PrepareBefore(LoadRequest* request);
// Whether the data read for a kind is whole: the scenario and map entries must hold every record
// they name, the system and sprite files their tables. Data that fails is not put in place.
bool DLOAD_DataCheck(int32_t kind, std::span<const uint8_t> data);
// The work of a kind after its read (read tells whether the data arrived): 1 when a kind 16
// request was set to the next hero and must be read again, else 0.
int32_t DLOAD_Prepare(LoadRequest* request, bool read, uint32_t size);
