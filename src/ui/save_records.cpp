/*
 * Moves the campaign state between the program's globals, save_buffer and the slot files. Saving
 * packs the globals into the buffer, adds the checksums, then puts a header in front and writes
 * the file. Loading fills the buffer from the file and checks the record before a single global is
 * changed. The steps are joined only by save_buffer and save_record_type, so a caller packs before
 * it writes, reads before it unpacks, and sets the type to match what it packed.
 */
#include "ui/save_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "media/cd_player.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/data_report.h"
#include "platform/files.h"
#include "ui/hero_setup.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/text_tables.h"

// The unit, hero and store records are copied byte for byte; they are the file's little-endian
// layout only on a little-endian host.
static_assert(std::endian::native == std::endian::little);

const char* const save_file_names[SAVE_SLOT_COUNT] = {"kvsave00.dat", "kvsave01.dat",
                                                      "kvsave02.dat", "kvsave03.dat"};
uint8_t save_buffer[SAVE_BATTLE_SIZE];
int save_record_type = 0;
uint16_t save_spare_words[32];

namespace {

// The size is taken from the global itself, so a global that grows or shrinks breaks the
// fields_tile assertions below instead of shifting the file layout unnoticed.
#define SAVE_FIELD(offset, global, width) \
    SaveField { offset, sizeof(global), width, &(global) }

// These offsets are the file format. For example save_spare_words at 2885 takes 32 * 2 = 64 bytes,
// so money must begin at 2949. interlude_fault reads several of the same offsets as plain numbers,
// so a field that moves here must move there too.
constexpr SaveField interlude_fields[] = {
    SAVE_FIELD(0, scenario_number, 1),         SAVE_FIELD(1, hero_table, 1),
    SAVE_FIELD(1749, item_store, 1),           SAVE_FIELD(2261, game_flags, 1),
    SAVE_FIELD(2885, save_spare_words, 2),     SAVE_FIELD(2949, money, 4),
    SAVE_FIELD(2953, option_turn_time, 1),     SAVE_FIELD(2954, option_battle_scene, 1),
    SAVE_FIELD(2955, cleared_scenarios, 4),    SAVE_FIELD(2967, hero_name, 1),
    SAVE_FIELD(2985, hero_story_name_on, 1),   SAVE_FIELD(2986, event_counter_a, 1),
    SAVE_FIELD(2987, event_counter_b, 1),      SAVE_FIELD(2988, main_hero_class_path, 1),
    SAVE_FIELD(2996, option_message_speed, 1), SAVE_FIELD(2997, option_voice, 1),
    SAVE_FIELD(2998, option_bgm_off, 1),       SAVE_FIELD(2999, option_effects, 1),
    SAVE_FIELD(3000, button_assign, 2),        SAVE_FIELD(3016, unit_facing_setting, 1),
};

// Offsets count from the start of the whole record, not of the battle part: the first one equals
// SAVE_INTERLUDE_SIZE, just past the interlude's checksum byte.
constexpr SaveField battle_fields[] = {
    SAVE_FIELD(3018, battle_in_progress, 1),
    SAVE_FIELD(3019, turn_number, 1),
    SAVE_FIELD(3020, unit_table, 1),
    SAVE_FIELD(12588, event_flags, 1),
};

#undef SAVE_FIELD

// Each field follows the one before without a gap, in whole words, and the last ends at the
// part's checksum byte.
template <std::size_t N>
constexpr bool fields_tile(const SaveField (&f)[N], int first, int end) {
    int at = first;
    for (const SaveField& s : f) {
        if (s.offset != at || s.size % s.width != 0) return false;
        at += s.size;
    }
    return at == end;
}
static_assert(fields_tile(interlude_fields, 0, SAVE_INTERLUDE_SUM));
static_assert(fields_tile(battle_fields, SAVE_INTERLUDE_SIZE, SAVE_BATTLE_SUM));

// Writes the fields only; the checksum byte is the caller's to set afterwards. The element count
// comes from size / width, so 64 bytes of width 2 are written as 32 words.
void pack(std::span<const SaveField> fields) {
    plat::ByteWriter w{std::span<uint8_t>(save_buffer)};
    for (const SaveField& f : fields) {
        w.seek(f.offset);
        const int n = f.size / f.width;
        switch (f.width) {
        case 2:
            for (int i = 0; i < n; ++i) w.le16(static_cast<const uint16_t*>(f.data)[i]);
            break;
        case 4:
            for (int i = 0; i < n; ++i) w.le32(static_cast<const uint32_t*>(f.data)[i]);
            break;
        default: w.bytes({static_cast<const uint8_t*>(f.data), f.size}); break;
        }
    }
}

// The reverse of pack, with no checks of its own: it overwrites the globals at once, so the buffer
// must have passed save_record_fault first.
void unpack(std::span<const SaveField> fields) {
    plat::ByteReader r{std::span<const uint8_t>(save_buffer)};
    for (const SaveField& f : fields) {
        r.seek(f.offset);
        const int n = f.size / f.width;
        switch (f.width) {
        case 2:
            for (int i = 0; i < n; ++i) static_cast<uint16_t*>(f.data)[i] = r.le16();
            break;
        case 4:
            for (int i = 0; i < n; ++i) static_cast<uint32_t*>(f.data)[i] = r.le32();
            break;
        default: r.copy(f.data, f.size); break;
        }
    }
}

// Bit 0x8000 chooses the monster table over the class table, and bit 0x2000 is ignored in both. So
// 0xA003 is tested as monster row 3 and 0x2003 as class row 3, while bit 0x4000 stays part of the
// row number.
bool class_code_known(uint16_t code) {
    if (code & 0x8000) return (code & 0x5FFFu) < MONSTER_ROWS;
    return (code & 0xDFFFu) < CLASS_ROWS;
}

// All five ids must be below ITEM_COUNT; there is no exempt value here as ITEM_STORE_EMPTY is for
// the store.
bool equipment_known(const uint8_t (&equipment)[5]) {
    return std::all_of(std::begin(equipment), std::end(equipment),
                       [](uint8_t id) { return id < ITEM_COUNT; });
}

// Copies the record out because it may lie unaligned: the hero records begin at offset 1. There is
// no bounds check, so the caller must know that the span reaches past offset + sizeof(T).
template <class T>
T record_at(std::span<const uint8_t> record, std::size_t offset) {
    T t;
    std::memcpy(&t, record.data() + offset, sizeof t);
    return t;
}

constexpr uint16_t DIRECTION_BITS = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT;

// Returns the first fault found, or null. rec may be longer than the interlude part, since a
// mid-battle record is passed whole, so everything here goes by fixed offsets from its start.
const char* interlude_fault(std::span<const uint8_t> rec) {
    if (save_checksum(rec.first(SAVE_INTERLUDE_SUM)) != rec[SAVE_INTERLUDE_SUM])
        return "bad checksum";
    plat::ByteReader r(rec);
    if (r.u8() >= SCENARIO_COUNT) return "scenario number past the scenario table";
    for (int h = 0; h < HERO_MAX; ++h) {
        const auto hero = record_at<HeroRecord>(rec, 1 + h * sizeof(HeroRecord));
        if (!class_code_known(hero.class_code)) return "hero class code past the class table";
        if (!equipment_known(hero.equipment)) return "hero equipment past the item table";
    }
    for (int i = 0; i < ITEM_STORE_SIZE; ++i) {
        const auto e = record_at<ItemStoreEntry>(rec, 1749 + i * sizeof(ItemStoreEntry));
        if (e.item_id != ITEM_STORE_EMPTY && e.item_id >= ITEM_COUNT)
            return "stored item past the item table";
        if (e.owner != ITEM_NO_OWNER && e.owner >= HERO_MAX) return "item owner is not a hero";
    }
    // The terminator has to lie inside the field's own 18 bytes (2967 to 2984), or a reader of the
    // name would run on into the next global.
    const auto name = rec.subspan(2967, sizeof hero_name);
    if (std::find(name.begin(), name.end(), 0) == name.end()) return "hero name not terminated";
    // The options index their rows of choices: speeds and the battle scene 0..2, switches 0..1.
    struct Range {
        int offset, max;
    };
    for (const Range& o : {Range{2953, 2}, Range{2954, 2}, Range{2996, 2}, Range{2997, 1},
                           Range{2998, 1}, Range{2999, 1}})
        if (rec[o.offset] > o.max) return "option setting out of range";
    r.seek(3000);
    uint16_t buttons[BUTTON_COUNT];
    for (uint16_t& b : buttons) b = r.le16();
    const uint16_t confirm = buttons[BUTTON_CONFIRM];
    const uint16_t cancel = buttons[BUTTON_CANCEL];
    // Both masks must be set, share no bit and hold no direction; otherwise a single press could
    // mean two things in a menu.
    if (confirm == 0 || cancel == 0 || (confirm & cancel) != 0 ||
        ((confirm | cancel) & DIRECTION_BITS) != 0)
        return "button assignment without a confirm or cancel button";
    return nullptr;
}

// Checks what the battle part adds. Its checksum runs over the interlude part as well, including
// that part's own checksum byte, but the interlude fields are left to interlude_fault.
const char* battle_fault(std::span<const uint8_t> rec) {
    if (save_checksum(rec.first(SAVE_BATTLE_SUM)) != rec[SAVE_BATTLE_SUM]) return "bad checksum";
    for (int i = 0; i < UNIT_MAX; ++i) {
        const auto u = record_at<UnitRecord>(rec, 3020 + i * sizeof(UnitRecord));
        // The other fields of an empty row are not checked, so whatever they hold cannot get a
        // record refused.
        if (u.flags & UNIT_F_EMPTY) continue;
        // The summon bit is masked off first, so a summoned unit is judged by the id beneath it.
        if ((u.character_id & ~SUMMON_ID_BIT) >= CHARACTER_NAME_COUNT)
            return "unit character id past the name table";
        if (!class_code_known(u.class_code)) return "unit class code past the class table";
        if (u.troop_class != NO_TROOP && u.troop_class >= TROOP_ROWS)
            return "unit troop class past the troop table";
        if (u.soldier_count > 8) return "unit with more than eight soldiers";
        if (!equipment_known(u.equipment)) return "unit equipment past the item table";
    }
    return nullptr;
}

}  // namespace

std::span<const SaveField> save_interlude_fields() { return interlude_fields; }
std::span<const SaveField> save_battle_fields() { return battle_fields; }

// Starting from 1 makes an all-zero part fail: its sum is 1 but its stored byte is 0, so a merely
// cleared buffer is refused. Bytes 200 and 100 give 301, which is kept as 45.
uint8_t save_checksum(std::span<const uint8_t> bytes) {
    unsigned sum = 1;
    for (uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum);
}

// The length is tested before anything else because the checks below index the record at fixed
// offsets.
const char* save_record_fault(std::span<const uint8_t> record, bool battle) {
    if (record.size() < static_cast<std::size_t>(battle ? SAVE_BATTLE_SIZE : SAVE_INTERLUDE_SIZE))
        return "record too short";
    if (battle) {
        if (const char* why = battle_fault(record)) return why;
    }
    return interlude_fault(record);
}

void SAVE_BufferClear() { std::memset(save_buffer, 0, sizeof save_buffer); }

// The checksum is taken last, over the bytes just packed. The fields cover every byte before it,
// so old buffer contents cannot leak into the part.
void SAVE_Pack() {
    pack(interlude_fields);
    save_buffer[SAVE_INTERLUDE_SUM] = save_checksum({save_buffer, SAVE_INTERLUDE_SUM});
}

// The interlude part must be complete, checksum included, before the battle checksum is taken,
// because that sum covers byte 3017 too.
void SAVE_PackBattle() {
    SAVE_BufferClear();
    SAVE_Pack();
    pack(battle_fields);
    save_buffer[SAVE_BATTLE_SUM] = save_checksum({save_buffer, SAVE_BATTLE_SUM});
}

namespace {

// Puts back the interlude part, with the side effects of two of its fields.
void restore_interlude() {
    // The commander choice is not in the record, so one made before the load is dropped here.
    selected_commander = 0;
    unpack(interlude_fields);
    // hero_name_entered is not saved either; it is derived from the restored flag, and is left as
    // it was when the flag is not 1.
    if (hero_story_name_on == 1) hero_name_entered = 1;
    if (option_bgm_off != 0) cd_stop();
}

}  // namespace

// Looks at the first 3018 bytes only, so it can also restore the interlude part of a mid-battle
// record.
int SAVE_Unpack() {
    if (const char* why = save_record_fault({save_buffer, SAVE_INTERLUDE_SIZE}, false)) {
        plat::report_problem(std::string("save record refused: ") + why);
        return -1;
    }
    restore_interlude();
    return 0;
}

int SAVE_UnpackBattle() {
    if (const char* why = save_record_fault(save_buffer, true)) {
        plat::report_problem(std::string("save record refused: ") + why);
        return -1;
    }
    // Both parts have passed by now, so a fault in the units cannot leave the party restored
    // without its battle.
    restore_interlude();
    unpack(battle_fields);
    return 0;
}

std::vector<uint8_t> SAVE_FileImage() {
    const bool battle = save_record_type != 0;
    std::vector<uint8_t> file;
    plat::ByteWriter w(file);
    // The scenario number comes from the global, not from the buffer. Any nonzero save_record_type
    // is written as SAVE_TYPE_BATTLE, and the file is 3022 or 13105 bytes long.
    w.u8(scenario_number).u8(battle ? SAVE_TYPE_BATTLE : SAVE_TYPE_INTERLUDE).u8(0).u8(0);
    w.bytes(
        {save_buffer, static_cast<std::size_t>(battle ? SAVE_BATTLE_SIZE : SAVE_INTERLUDE_SIZE)});
    return file;
}

int SAVE_FileWrite(int slot) {
    if (slot < 0 || slot >= SAVE_SLOT_COUNT) return -1;
    const std::vector<uint8_t> file = SAVE_FileImage();
    std::string why;
    if (!plat::write_file_atomic(save_file_names[slot], file.data(), file.size(), &why)) {
        plat::report_write_failure(save_file_names[slot], why);
        return -1;
    }
    return 0;
}

int SAVE_FileRead(int slot) {
    // Cleared first, so a failed read leaves zeros that the checksum refuses, not the record of an
    // earlier slot. save_record_type keeps its old value on failure.
    SAVE_BufferClear();
    if (slot < 0 || slot >= SAVE_SLOT_COUNT) return SAVE_READ_FAILED;
    const char* name = save_file_names[slot];
    const long length = plat::file_length(name);
    // A slot without a file is an ordinary case and is not reported, unlike the failures below.
    if (length < 0) return SAVE_READ_FAILED;
    // Only the two record lengths are read; anything longer is refused unread.
    if (length > SAVE_HEADER_SIZE + SAVE_BATTLE_SIZE) {
        plat::report_data_file(name, "not a save record (wrong length)");
        return SAVE_READ_DAMAGED;
    }
    const auto bytes = plat::read_file(name);
    if (!bytes) {
        plat::report_data_file(name, "cannot be read");
        return SAVE_READ_FAILED;
    }
    const std::size_t size = bytes->size();
    if (size < SAVE_HEADER_SIZE) {
        plat::report_data_file(name, "not a save record (wrong length)");
        return SAVE_READ_DAMAGED;
    }
    const uint8_t type = (*bytes)[1];
    const std::size_t want = type == SAVE_TYPE_INTERLUDE ? SAVE_INTERLUDE_SIZE
                             : type == SAVE_TYPE_BATTLE  ? SAVE_BATTLE_SIZE
                                                         : 0;
    if (want == 0) {
        plat::report_data_file(name, "not a save record (unknown record type)");
        return SAVE_READ_DAMAGED;
    }
    // The length must match exactly: one byte too many is refused just as one too few is.
    if (size != SAVE_HEADER_SIZE + want) {
        plat::report_data_file(name, "not a save record (wrong length)");
        return SAVE_READ_DAMAGED;
    }
    std::memcpy(save_buffer, bytes->data() + SAVE_HEADER_SIZE, want);
    save_record_type = static_cast<int8_t>(type);
    return 0;
}
