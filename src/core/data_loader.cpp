/*
 * Queues requests for game data files and serves them one at a time in order of their sequence
 * numbers. DLOAD_Request and DLOAD_RequestUnitData turn a kind into a queue entry with a path and
 * index; repeated calls of DLOAD_main then read it, hand it to DLOAD_Prepare and free it. Several
 * kinds share one destination, which works because a request is prepared before the next one is
 * read. Data passes through a staging buffer and is checked before it reaches emulated memory.
 */
#include "core/data_loader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/console_stubs.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/scenario_flow.h"
#include "map/unit_records.h"
#include "media/game_log.h"
#include "media/sound_control.h"
#include "platform/data_report.h"
#include "platform/files.h"

LoadRequest load_queue[LOAD_QUEUE_SIZE];
// Number of the newest request, or -1 when the queue is idle. With load_seq_next, the number to be
// served next, it describes the run of requests still open.
int8_t load_seq_last = -1;
int8_t load_seq_next = 0;
uint8_t loaded_banks[5] = {};

// Nine bytes per scenario: three parts of three bytes each, fetched by current_scenario_part. A
// value of 255 means the part has no such entry, and DLOAD_Request drops a script or face request
// that meets it.
const uint8_t scenario_part_table[SCENARIO_COUNT * 9] = {
    0,   0,   0,   255, 255, 255, 255, 255, 255,  // 0
    41,  74,  41,  1,   1,   1,   42,  43,  42,   // 1
    43,  74,  43,  2,   2,   2,   44,  65,  44,   // 2
    45,  74,  45,  3,   3,   3,   46,  18,  46,   // 3
    47,  74,  47,  4,   4,   4,   48,  55,  48,   // 4
    49,  74,  49,  5,   5,   5,   50,  64,  50,   // 5
    51,  74,  51,  6,   6,   6,   52,  49,  52,   // 6
    53,  74,  53,  7,   7,   7,   54,  7,   54,   // 7
    55,  74,  55,  8,   8,   8,   56,  8,   56,   // 8
    57,  74,  57,  9,   9,   9,   58,  59,  58,   // 9
    59,  82,  59,  10,  10,  10,  60,  8,   60,   // 10
    61,  82,  61,  11,  11,  11,  62,  37,  62,   // 11
    63,  82,  63,  12,  12,  12,  64,  12,  64,   // 12
    65,  82,  65,  13,  13,  13,  66,  60,  66,   // 13
    67,  55,  67,  14,  14,  14,  68,  68,  68,   // 14
    69,  82,  69,  15,  15,  15,  70,  15,  70,   // 15
    71,  82,  71,  16,  16,  16,  72,  18,  72,   // 16
    73,  82,  73,  17,  17,  17,  74,  65,  74,   // 17
    75,  82,  75,  18,  18,  18,  76,  33,  76,   // 18
    77,  82,  77,  19,  19,  19,  78,  19,  78,   // 19
    79,  82,  79,  20,  20,  20,  80,  20,  80,   // 20
    81,  82,  81,  21,  21,  21,  82,  24,  82,   // 21
    83,  82,  83,  22,  22,  22,  84,  24,  84,   // 22
    85,  82,  85,  23,  23,  23,  86,  23,  86,   // 23
    87,  82,  87,  24,  24,  24,  88,  55,  88,   // 24
    89,  82,  89,  25,  25,  25,  90,  50,  90,   // 25
    91,  82,  91,  26,  26,  26,  92,  66,  92,   // 26
    93,  82,  93,  27,  27,  27,  94,  27,  94,   // 27
    95,  82,  95,  28,  28,  28,  96,  56,  96,   // 28
    97,  82,  97,  29,  29,  29,  98,  29,  98,   // 29
    99,  82,  99,  30,  30,  30,  100, 30,  100,  // 30
    101, 82,  101, 31,  31,  31,  102, 73,  102,  // 31
    103, 82,  103, 32,  32,  32,  104, 32,  104,  // 32
    105, 82,  105, 33,  33,  33,  106, 2,   106,  // 33
    107, 82,  107, 34,  34,  34,  108, 34,  108,  // 34
    109, 52,  109, 35,  35,  35,  110, 36,  110,  // 35
    111, 82,  111, 36,  36,  36,  112, 36,  112,  // 36
    113, 74,  113, 37,  75,  37,  255, 255, 255,  // 37
    115, 74,  115, 38,  76,  38,  255, 255, 255,  // 38
    117, 74,  117, 39,  77,  39,  255, 255, 255,  // 39
    119, 74,  119, 40,  78,  40,  255, 255, 255,  // 40
    121, 74,  121, 255, 255, 255, 255, 255, 255,  // 41
    122, 74,  122, 255, 255, 255, 255, 255, 255,  // 42
    123, 55,  123, 255, 255, 255, 255, 255, 255,  // 43
    255, 255, 255, 124, 81,  124, 255, 255, 255,  // 44
    255, 255, 255, 0,   37,  0,   255, 255, 255,  // 45
    255, 255, 255, 0,   38,  0,   255, 255, 255,  // 46
    255, 255, 255, 0,   39,  0,   255, 255, 255,  // 47
    255, 255, 255, 0,   40,  0,   255, 255, 255,  // 48
    255, 255, 255, 0,   41,  0,   255, 255, 255,  // 49
    255, 255, 255, 0,   42,  0,   255, 255, 255,  // 50
    255, 255, 255, 0,   43,  0,   255, 255, 255,  // 51
    255, 255, 255, 0,   44,  0,   255, 255, 255,  // 52
    255, 255, 255, 0,   45,  0,   255, 255, 255,  // 53
    255, 255, 255, 0,   46,  0,   255, 255, 255,  // 54
    255, 255, 255, 0,   47,  0,   255, 255, 255,  // 55
    255, 255, 255, 0,   48,  0,   255, 255, 255,  // 56
    255, 255, 255, 0,   49,  0,   255, 255, 255,  // 57
    255, 255, 255, 0,   50,  0,   255, 255, 255,  // 58
    255, 255, 255, 0,   51,  0,   255, 255, 255,  // 59
    255, 255, 255, 0,   52,  0,   255, 255, 255,  // 60
    255, 255, 255, 0,   53,  0,   255, 255, 255,  // 61
    255, 255, 255, 0,   54,  0,   255, 255, 255,  // 62
    255, 255, 255, 0,   55,  0,   255, 255, 255,  // 63
    255, 255, 255, 0,   56,  0,   255, 255, 255,  // 64
    255, 255, 255, 0,   57,  0,   255, 255, 255,  // 65
    255, 255, 255, 0,   58,  0,   255, 255, 255,  // 66
    255, 255, 255, 0,   59,  0,   255, 255, 255,  // 67
    255, 255, 255, 0,   60,  0,   255, 255, 255,  // 68
    255, 255, 255, 0,   61,  0,   255, 255, 255,  // 69
    255, 255, 255, 0,   62,  0,   255, 255, 255,  // 70
    255, 255, 255, 0,   63,  0,   255, 255, 255,  // 71
    255, 255, 255, 0,   64,  0,   255, 255, 255,  // 72
    255, 255, 255, 0,   65,  0,   255, 255, 255,  // 73
    255, 255, 255, 0,   66,  0,   255, 255, 255,  // 74
    255, 255, 255, 0,   67,  0,   255, 255, 255,  // 75
    255, 255, 255, 0,   68,  0,   255, 255, 255,  // 76
    255, 255, 255, 0,   69,  0,   255, 255, 255,  // 77
    255, 255, 255, 0,   70,  0,   255, 255, 255,  // 78
    255, 255, 255, 0,   71,  0,   255, 255, 255,  // 79
    255, 255, 255, 0,   72,  0,   255, 255, 255,  // 80
    255, 255, 255, 0,   73,  0,   255, 255, 255,  // 81
    255, 255, 255, 0,   74,  0,   255, 255, 255,  // 82
    255, 255, 255, 0,   79,  0,   255, 255, 255,  // 83
    255, 255, 255, 0,   80,  0,   255, 255, 255,  // 84
};

namespace {

constexpr const char* PATH_PC_DATA = "orgdata\\pc_dat\\PC_DATA.DAT";
// Highest entry that DLOAD_LocateEntry looks up; its size field ends at header byte 8 + 8 * 254 +
// 4 = 2044. Number 255 stays free to mean no entry.
constexpr int32_t MAX_ARCHIVE_ENTRY = 254;

// Whether a read of this entry happened and put whole data in place.
bool entry_read[LOAD_QUEUE_SIZE];
// Runs parallel to load_queue by entry position. A refused read leaves the size at 0.
uint32_t entry_size[LOAD_QUEUE_SIZE];

// Gives the path stored in the request. Null marks a kind without a file here, which DLOAD_Request
// then ignores.
const char* kind_path(int32_t kind) {
    switch (kind) {
    case LOAD_FONT: return "orgdata\\FONT.BIN";
    case LOAD_TITLE: return "orgdata\\TITLE.DG2";
    case LOAD_ENDING: return "orgdata\\ENDING.DG2";
    case LOAD_SCENARIO: return "orgdata\\scen\\D00.DAT";
    case LOAD_FACES: return "orgdata\\scen\\F00.DAT";
    case LOAD_MAP: return "orgdata\\scen\\S00.MAP";
    case LOAD_MAP_SPRITES: return "orgdata\\scen\\S00.SP";
    case LOAD_PC_CMP: return "orgdata\\pc_dat\\PC_DATA.CMP";
    case LOAD_HERO_TROOPS: return "orgdata\\pc_dat\\PC_YOHE.DAT";
    case LOAD_SUMMONS: return "orgdata\\pc_dat\\PCSUMMON.DAT";
    case LOAD_HERO_SPRITES:
    case LOAD_UNIT_SPRITES: return PATH_PC_DATA;
    case LOAD_SYSWIN: return "orgdata\\battle\\SYSWIN.BIN";
    case LOAD_ANIME: return "orgdata\\battle\\ANIME.BIN";
    case LOAD_FNT_SYS: return "ORGDATA\\FNT_SYS.BIN";
    case LOAD_PLOT: return "orgdata\\PLOT.DAT";
    case LOAD_OPS: return "orgdata\\OPS.DAT";
    case LOAD_CLEAR: return "orgdata\\CLEAR.DAT";
    default:
        if (kind >= LOAD_BANK_FIRST && kind <= LOAD_BANK_LAST) return "orgdata\\PROG_E.DUM";
        return nullptr;
    }
}

// Files of these kinds begin with an entry table, so their data is found through
// DLOAD_LocateEntry. The other kinds are read whole from offset 0.
bool is_archive_kind(int32_t kind) {
    return kind == LOAD_SCENARIO || kind == LOAD_FACES || kind == LOAD_MAP ||
           kind == LOAD_MAP_SPRITES || kind == LOAD_HERO_SPRITES || kind == LOAD_UNIT_SPRITES;
}

bool is_field_hero(const UnitRecord& u) {
    return !(u.flags & UNIT_F_EMPTY) && u.character_id < HERO_MAX;
}

// Copies at most 39 characters into the zeroed buffer, so the last byte always ends the string.
void copy_path(char (&dest)[40], const char* path) {
    std::memset(dest, 0, sizeof(dest));
    std::strncpy(dest, path, sizeof(dest) - 1);
}

std::string request_path(const LoadRequest* r) {
    return std::string(r->path, strnlen(r->path, sizeof(r->path)));
}

// The sequence number goes up only once a free entry is found. A number without an entry would
// make DLOAD_main take the queue for finished and start its numbering again.
void queue_add(int32_t kind, uint8_t index, const char* path) {
    const int32_t e = DLOAD_NewEntry();
    if (e < 0) return;
    load_seq_last = static_cast<int8_t>(load_seq_last + 1);
    LoadRequest& r = load_queue[e];
    r.sequence = load_seq_last;
    r.kind = static_cast<int8_t>(kind);
    r.state = 0;
    r.index = index;
    copy_path(r.path, path);
}

// The place a kind's data goes: a view from the destination to the end of its block, or empty.
std::span<uint8_t> destination(int32_t kind) {
    // Turns a pointer into an offset in work memory. An address of 0 gives an empty view, which
    // read_request treats as nowhere to put the data.
    auto tail_of = [](const uint8_t* p) -> std::span<uint8_t> {
        const uint32_t address = console_address_of(p);
        if (address == 0) return {};
        return work_tail(address - EMU_WORK_RAM_BASE);
    };
    switch (kind) {
    case LOAD_FONT: return work_tail(FONT_OFFSET);
    case LOAD_TITLE:
    case LOAD_ENDING: return work_tail(TITLE_OFFSET);
    case LOAD_SCENARIO: return work_tail(SCENARIO_ENTRY_OFFSET);
    case LOAD_FACES: return work_tail(FACE_DATA_OFFSET);
    case LOAD_MAP: return work_tail(MAP_ENTRY_OFFSET);
    case LOAD_MAP_SPRITES:
        return video_span(MAP_SPRITES_VIDEO_OFFSET, EMU_VIDEO_RAM_SIZE - MAP_SPRITES_VIDEO_OFFSET);
    case LOAD_PC_CMP:
    case LOAD_HERO_TROOPS:
    case LOAD_SUMMONS:
    case LOAD_HERO_SPRITES:
    case LOAD_UNIT_SPRITES:
    case LOAD_CLEAR: return tail_of(pc_data.data());
    case LOAD_SYSWIN: return work_tail(SYSWIN_OFFSET);
    case LOAD_ANIME: return work_tail(ANIME_OFFSET);
    case LOAD_FNT_SYS: return work_tail(FNT_SYS_OFFSET);
    case LOAD_PLOT: return tail_of(sprite_pool);
    case LOAD_OPS: return work_tail(OPS_OFFSET);
    default:
        if (kind >= LOAD_BANK_FIRST && kind <= LOAD_BANK_LAST)
            return work_span(PROGRAM_OVERLAY_OFFSET, PROGRAM_OVERLAY_SIZE);
        return {};
    }
}

// What a kind's data that fails DLOAD_DataCheck lacks.
const char* damage_text(int32_t kind) {
    switch (kind) {
    case LOAD_TITLE:
    case LOAD_ENDING: return "damaged picture data (its images do not fit in it)";
    case LOAD_SYSWIN:
    case LOAD_ANIME: return "damaged pointer table (it points outside the work memory)";
    default: return "damaged data (its records do not fit in it)";
    }
}

// Reads size bytes of the request's file from its offset into buf; false unless all arrived.
bool read_file_part(const LoadRequest* r, uint32_t size, std::vector<uint8_t>& buf) {
    std::FILE* f = plat::open_file(request_path(r), "rb");
    if (!f) return false;
    bool ok = r->offset >= 0 && std::fseek(f, r->offset, SEEK_SET) == 0;
    if (ok) {
        buf.resize(size);
        ok = std::fread(buf.data(), 1, size, f) == size;
    }
    std::fclose(f);
    return ok;
}

// The read of one request (state 0). The data is read whole and checked before it is put in
// place, so a refused load leaves its destination as it was.
bool read_request(LoadRequest* r, uint32_t* size_out) {
    // Static, so the buffer keeps its capacity between loads; it is overwritten by each read.
    static std::vector<uint8_t> staging;
    static uint8_t header[ARCHIVE_HEADER_SIZE];
    const int32_t kind = r->kind;
    snd_stream_stop();

    int32_t size = 0;
    if (is_archive_kind(kind)) {
        int32_t entry = r->index;
        // For these kinds the index is already the entry number. It was copied before
        // DLOAD_PrepareBefore receives the request, so the lookup uses the value that was queued.
        if (kind == LOAD_SCENARIO || kind == LOAD_FACES || kind == LOAD_MAP ||
            kind == LOAD_MAP_SPRITES) {
            DLOAD_PrepareBefore(r);
        } else {
            r->offset = 0;
            // The index names a unit here, while the archive is looked up by character id. The id
            // is taken at read time, so it is that of whoever holds the unit slot now. An index
            // outside the table becomes -1, which DLOAD_LocateEntry answers with size 0.
            entry = r->index < UNIT_MAX ? unit_table[r->index].character_id : -1;
        }
        size = DLOAD_LocateEntry(r, header, entry);
    } else {
        r->offset = 0;
        size = file_size(request_path(r).c_str());
        if (size == 0) {
            // A size of 0 does not tell a missing file from an empty one; a negative length does.
            const long length = plat::file_length(request_path(r));
            plat::report_data_file(request_path(r), length < 0 ? "not found" : "empty");
        }
    }

    const std::span<uint8_t> dest = destination(kind);
    std::string refusal;
    // The order matters: the size is compared first so that nothing too large is read, and
    // DLOAD_DataCheck sees the staging buffer only after a complete read.
    if (size > 0 && !dest.empty() && static_cast<uint32_t>(size) > dest.size())
        refusal = std::to_string(size) + " bytes, more than the " + std::to_string(dest.size()) +
                  " of its place";
    else if (size > 0 && !dest.empty() && !read_file_part(r, static_cast<uint32_t>(size), staging))
        refusal = "cannot be read";
    else if (size > 0 && !dest.empty() && !DLOAD_DataCheck(kind, staging))
        refusal = damage_text(kind);
    // A size of 0 carries no refusal text, since its cause was reported earlier or the archive
    // entry is simply empty.
    if (size <= 0 || dest.empty() || !refusal.empty()) {
        if (!refusal.empty()) plat::report_data_file(request_path(r), refusal);
        log_string("That file not opened, ignore data.\n");
        return false;
    }
    std::memcpy(dest.data(), staging.data(), staging.size());
    *size_out = static_cast<uint32_t>(size);
    return true;
}

}  // namespace

// Scenario 2, part 2 starts at byte 2 * 9 + 2 * 3 = 24 of the table and gives 44, 65, 44. A
// scenario or part out of range gives 255 three times, the same as a part without data.
ScenarioPart current_scenario_part() {
    if (scenario_number >= SCENARIO_COUNT || scenario_part > 2) return {255, 255, 255};
    const uint8_t* p = scenario_part_table + scenario_number * 9 + scenario_part * 3;
    return {p[0], p[1], p[2]};
}

void DLOAD_Reset(int32_t /*any*/) {
    load_seq_last = -1;
    DLOAD_ClearQueue();
}

// Resetting the sequence is enough to free an entry; DLOAD_NewEntry zeroes the rest when it is
// used again.
void DLOAD_ClearQueue() {
    for (auto& r : load_queue) r.sequence = -1;
    load_seq_last = -1;
    load_seq_next = 0;
}

// Finds and clears a free entry but does not reserve it. It stays free until the caller sets its
// sequence, so two calls in a row return the same one. Returns -1 when the queue is full.
int32_t DLOAD_NewEntry() {
    for (int32_t i = 0; i < LOAD_QUEUE_SIZE; ++i) {
        LoadRequest& r = load_queue[i];
        if (r.sequence != -1) continue;
        std::memset(&r, 0, sizeof(r));
        r.sequence = -1;
        entry_read[i] = false;
        entry_size[i] = 0;
        return i;
    }
    return -1;
}

void DLOAD_Request(int32_t kind) {
    snd_stream_stop();
    // The music kind needs no queue entry, so a full queue does not lose it.
    if (kind == LOAD_MUSIC) {
        bgm_number = music_request;
        return;
    }
    // Numbers are not reused until the queue has run empty, so one run takes at most
    // LOAD_QUEUE_SIZE requests, even if earlier ones have already been served and their entries
    // freed.
    if (load_seq_last >= LOAD_QUEUE_SIZE - 1) return;

    uint8_t index = 0;
    switch (kind) {
    // Asking for either half marks the whole bank as not loaded.
    case LOAD_BANK0_HALF1:
    case LOAD_BANK0_HALF2: loaded_banks[0] = 0; break;
    case LOAD_BANK1_HALF1:
    case LOAD_BANK1_HALF2: loaded_banks[1] = 0; break;
    case LOAD_BANK2_HALF1:
    case LOAD_BANK2_HALF2: loaded_banks[2] = 0; break;
    // Bank 0 keeps its mark when that is 1; entry 3 is left alone.
    case LOAD_BANK_RESET:
        if (loaded_banks[0] != 1) loaded_banks[0] = 0;
        loaded_banks[1] = loaded_banks[2] = loaded_banks[4] = 0;
        break;
    case LOAD_SCENARIO: index = current_scenario_part().script_entry; break;
    case LOAD_FACES: index = current_scenario_part().face_entry; break;
    case LOAD_MAP:
    case LOAD_MAP_SPRITES: index = map_number; break;
    // Uses the first occupied unit slot that holds a hero. Without one there is nothing to load
    // and the request is dropped.
    case LOAD_HERO_SPRITES: {
        int u = 0;
        while (u < UNIT_MAX && !is_field_hero(unit_table[u])) ++u;
        if (u == UNIT_MAX) return;
        index = static_cast<uint8_t>(u);
        break;
    }
    default: break;
    }
    if ((kind == LOAD_SCENARIO || kind == LOAD_FACES || kind == LOAD_MAP ||
         kind == LOAD_MAP_SPRITES) &&
        index == 255)
        return;
    const char* path = kind_path(kind);
    if (!path) return;
    queue_add(kind, index, path);
}

// Queues sprite data for a given unit, where DLOAD_Request would pick the first hero itself. The
// unit index is not checked until read_request looks up its character.
void DLOAD_RequestUnitData(int32_t kind, uint8_t unit) {
    snd_stream_stop();
    if (kind != LOAD_HERO_SPRITES && kind != LOAD_UNIT_SPRITES) return;
    if (load_seq_last >= LOAD_QUEUE_SIZE - 1) return;
    queue_add(kind, unit, PATH_PC_DATA);
}

// Finds an entry in the archive's table, stores its byte offset in the request and returns its
// size. On failure it returns 0 and leaves the offset unchanged.
int32_t DLOAD_LocateEntry(LoadRequest* request, uint8_t* header, int32_t entry) {
    const std::string path = request_path(request);
    std::FILE* f = plat::open_data_file(path);
    if (!f) {
        log_string("Original data file was not opened. \"" + path + "\"\n");
        return 0;
    }
    const bool have_header = std::fread(header, 1, ARCHIVE_HEADER_SIZE, f) ==
                             static_cast<std::size_t>(ARCHIVE_HEADER_SIZE);
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::fclose(f);
    if (!have_header) plat::report_data_file(path, "too short for a console data archive");
    if (!have_header || length < 0 || entry < 0 || entry > MAX_ARCHIVE_ENTRY) return 0;

    const std::span<const uint8_t> h(header, ARCHIVE_HEADER_SIZE);
    // Each entry has two big-endian words: the start in sectors at 4 + 8 * entry and the size in
    // bytes 4 bytes later. For entry 2 these lie at header bytes 20 and 24. The product is taken
    // in 64 bits because a 32-bit sector number times the sector size could overflow.
    const uint64_t start = uint64_t(peek_be32(h, 4 + 8 * entry)) * ARCHIVE_SECTOR_SIZE;
    const uint64_t size = peek_be32(h, 8 + 8 * entry);
    if (size == 0) return 0;
    // The INT32_MAX limits must hold before the casts below, as the request keeps its offset in a
    // signed 32-bit field.
    if (start + size > static_cast<uint64_t>(length) || start > INT32_MAX || size > INT32_MAX) {
        plat::report_data_file(path,
                               "entry " + std::to_string(entry) + " past the end of the file");
        return 0;
    }
    request->offset = static_cast<int32_t>(start);
    return static_cast<int32_t>(size);
}

// Advances the queue and returns 1 when it is empty, 0 while work remains, so it has to be called
// until it returns 1. One call reads a request; the next prepares it and goes straight on to read
// the following one. Two requests thus take three calls, unless DLOAD_Prepare asks for a repeat.
int32_t DLOAD_main() {
    for (;;) {
        emu_stub_gfs_a();
        if (load_seq_last == -1) return 1;
        int32_t e = 0;
        while (e < LOAD_QUEUE_SIZE && load_queue[e].sequence != load_seq_next) ++e;
        // No entry holds the next number, so all have been served and numbering restarts at 0.
        if (e == LOAD_QUEUE_SIZE) {
            load_seq_next = 0;
            load_seq_last = -1;
            return 1;
        }
        LoadRequest& r = load_queue[e];
        if (r.state == 0) {
            uint32_t size = 0;
            entry_read[e] = read_request(&r, &size);
            entry_size[e] = size;
            r.state = 1;
        } else if (r.state == 1) {
            r.state = 2;
        }
        if (r.state < 2) return 0;

        // A true result sends the same request back to the read step. It keeps its number, so the
        // loop finds it again and reads it within this call.
        if (DLOAD_Prepare(&r, entry_read[e], entry_size[e])) {
            r.state = 0;
            continue;
        }
        // Frees the entry and moves to the next number. The loop then looks for that request at
        // once instead of waiting for another call.
        r.sequence = -1;
        load_seq_next = static_cast<int8_t>(load_seq_next + 1);
    }
}
