#pragma once
// The load queue: game modules ask for console data by load kind and poll DLOAD_main once a
// frame until everything asked for has been read into its fixed place in the emulated memory and
// prepared. One file is read per call.
#include <cstdint>

struct LoadRequest;

constexpr int LOAD_QUEUE_SIZE = 24;
// Size of the header of a console data archive, and of its sectors.
constexpr int32_t ARCHIVE_HEADER_SIZE = 2048;
constexpr int32_t ARCHIVE_SECTOR_SIZE = 2048;

// The load kinds: what DLOAD_Request is asked for.
enum : int8_t {
    LOAD_FONT = 0,
    LOAD_MUSIC_DRIVER = 1,   // no file: a request does nothing
    LOAD_MUSIC_DATA = 2,     // no file: a request does nothing
    LOAD_MUSIC = 3,          // no file: sets the music number at once
    LOAD_SOUND_SAMPLES = 4,  // no file: a request does nothing
    LOAD_SOUND_BANK = 5,     // no file: a request does nothing
    LOAD_TITLE = 6,
    LOAD_ENDING = 7,
    LOAD_SCENARIO = 8,
    LOAD_FACES = 9,
    LOAD_UNUSED = 10,  // no file: a request does nothing
    LOAD_MAP = 11,
    LOAD_MAP_SPRITES = 12,
    LOAD_PC_CMP = 13,
    LOAD_HERO_TROOPS = 14,
    LOAD_SUMMONS = 15,
    LOAD_HERO_SPRITES = 16,
    LOAD_UNIT_SPRITES = 17,
    LOAD_SYSWIN = 18,
    LOAD_ANIME = 19,
    LOAD_FNT_SYS = 20,
    // The console program banks: the two halves of banks 0, 1 and 2, and the reset of them all.
    LOAD_BANK0_HALF1 = 21,
    LOAD_BANK0_HALF2 = 22,
    LOAD_BANK1_HALF1 = 23,
    LOAD_BANK1_HALF2 = 24,
    LOAD_BANK2_HALF1 = 25,
    LOAD_BANK2_HALF2 = 26,
    LOAD_BANK_RESET = 27,
    LOAD_BANK_FIRST = LOAD_BANK0_HALF1,
    LOAD_BANK_LAST = LOAD_BANK_RESET,
    LOAD_PLOT = 28,
    LOAD_OPS = 29,
    LOAD_NOTHING = 30,  // no file: a request queues nothing
    LOAD_CLEAR = 31,
};

extern LoadRequest load_queue[LOAD_QUEUE_SIZE];
extern int8_t load_seq_last;
extern int8_t load_seq_next;
// Which half of each console program bank was loaded last (1 or 2; 0 none).
extern uint8_t loaded_banks[5];

// A scenario part: D-archive entry, map number, F-archive entry; 255 = none.
struct ScenarioPart {
    uint8_t script_entry;
    uint8_t map;
    uint8_t face_entry;
};
static_assert(sizeof(ScenarioPart) == 3);
constexpr int SCENARIO_COUNT = 85;
// Three parts per scenario number: the record of scenario s, part p is at byte s * 9 + p * 3.
extern const uint8_t scenario_part_table[SCENARIO_COUNT * 9];
// The current scenario's part (scenario_number, scenario_part); all 255 outside the table.
ScenarioPart current_scenario_part();

void DLOAD_Reset(int32_t any = 0);
void DLOAD_ClearQueue();
// Queues the load of one kind; kinds without a file act at once or do nothing. Dropped when 24
// requests have been made since the queue last ran empty.
void DLOAD_Request(int32_t kind);
// Queues a load of kind 16 or 17 of "orgdata\\pc_dat\\PC_DATA.DAT" for one unit.
void DLOAD_RequestUnitData(int32_t kind, uint8_t unit);
// 1 when the queue is empty (everything requested has arrived and been prepared), 0 while work
// remains.
int32_t DLOAD_main();
// The first free entry with its fields cleared, or -1 when none is free.
int32_t DLOAD_NewEntry();
// Reads the archive header of the request's file into header (ARCHIVE_HEADER_SIZE bytes), stores
// the byte offset of the entry in the request and returns its size. 0 when the file cannot be
// opened (logged) or the entry is not a whole part of the file: a file shorter than its header,
// an entry number past the header, an empty entry or one that runs past the end of the file.
int32_t DLOAD_LocateEntry(LoadRequest* request, uint8_t* header, int32_t entry);
