/*
 * Cuts unit sprite sheets into cells and caches them, so that units naming the same sheet share
 * one set. A loader puts the member and archive names into char_sprite_names; get_set then looks
 * for a set with those names and kind, or cuts the sheet into the first free one, and records the
 * outcome in the unit's slot. Slots hold plain pointers into char_sprite_sets, so whoever empties
 * a set must also drop the slots on it. Unit values and layout records come from the host
 * callbacks, so the host has to be set before the loaders are of use.
 */
#include "media/char_sprites.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/game_log.h"
#include "media/picture16.h"

std::array<CharSpriteSet, CHAR_SPRITE_SET_COUNT> char_sprite_sets;
std::array<CharSpriteSlot, CHAR_SPRITE_SLOT_COUNT> char_sprite_slots;
CharSpriteNames char_sprite_names = {};

namespace {

// Both callbacks are null until char_sprites_set_host copies a host in; unit_of and
// char_sprites_load_ss test for that.
CharSpriteHost host;

constexpr int CELLS_PER_ROW = 12;
constexpr int GROUPS_PER_ROW = 4;
constexpr int COLUMNS_PER_GROUP = 3;
// The extra row follows three rows of twelve, and 36 + 12 uses up the 48 cells exactly.
constexpr int EXTRA_ROW_FIRST = 36;
constexpr int EXTRA_ROW_CELLS = 12;

// Names longer than 99 characters are cut short here. get_set compares these stored names, so they
// are the key of the cache as well as the file to load.
void set_names(const char* member, const char* archive) {
    std::snprintf(char_sprite_names.member, sizeof char_sprite_names.member, "%s", member);
    std::snprintf(char_sprite_names.archive, sizeof char_sprite_names.archive, "%s", archive);
}

// The output is reset first, so a caller that ignores the result goes on with zero codes and null
// layouts when there is no host or n is out of range.
bool unit_of(int32_t n, CharSpriteUnit* out) {
    *out = CharSpriteUnit{};
    return host.unit && n >= 0 && n < CHAR_SPRITE_SLOT_COUNT && host.unit(n, out);
}

// The layout record of unit n's variant, or null.
const uint8_t* layout_of(int32_t n, int32_t variant) {
    CharSpriteUnit u;
    if (!unit_of(n, &u) || variant < 0 || variant > 1) return nullptr;
    return u.layout[variant];
}

// A size in units of 16 pixels, at most one cell.
int cell_size(uint8_t units) { return std::min(units * 16, CHAR_SPRITE_CELL_LIMIT); }

// A null set with index -1 marks the variant as empty. Only the fields of the given variant
// change; the other variant and sprite_mode stay as they were.
void record(int32_t n, int32_t variant, CharSpriteSet* set, int32_t index) {
    if (n < 0 || n >= CHAR_SPRITE_SLOT_COUNT) return;
    CharSpriteSlot& slot = char_sprite_slots[static_cast<std::size_t>(n)];
    if (variant == 0) {
        slot.leader = set;
        slot.leader_index = index;
    } else {
        slot.soldier = set;
        slot.soldier_index = index;
    }
}

// Loads a sheet into a picture; false (logged) when it gives no pixels.
bool load_sheet(Picture16* sheet, const char* member, const char* archive) {
    pic_load_pack(sheet, member, archive);
    if (!sheet->empty()) return true;
    log_string("file not opened.    ");
    log_string(member);
    log_string("  ,  ");
    log_string(archive);
    log_string("\n");
    return false;
}

// pic_cut is given the last column and row, not a size, hence the - 1: x = 96 with w = 96 covers
// columns 96 to 191.
void cut(Picture16* cell, const Picture16& sheet, int x, int y, int w, int h) {
    pic_cut(cell, &sheet, x, y, x + w - 1, y + h - 1);
}

// The whole table is searched for a match before a free set is taken, so a sheet is not cut twice
// for one kind. No set is ever evicted to make room. An n or variant out of range returns before
// any slot is touched.
int32_t get_set(int32_t n, int32_t variant, int32_t kind) {
    if (n < 0 || n >= CHAR_SPRITE_SLOT_COUNT || variant < 0 || variant > 1)
        return CHAR_SPRITES_NOT_LOADED;
    for (int i = 0; i < CHAR_SPRITE_SET_COUNT; ++i) {
        CharSpriteSet& s = char_sprite_sets[static_cast<std::size_t>(i)];
        // The kind is part of the key because the two kinds cut a sheet differently; one sheet may
        // therefore be held twice, once full and once small. A free set cannot match, as callers
        // ask only for those two kinds.
        if (s.kind == kind && std::strcmp(s.member, char_sprite_names.member) == 0 &&
            std::strcmp(s.archive, char_sprite_names.archive) == 0) {
            record(n, variant, &s, i);
            return CHAR_SPRITES_OK;
        }
    }
    for (int i = 0; i < CHAR_SPRITE_SET_COUNT; ++i) {
        CharSpriteSet& s = char_sprite_sets[static_cast<std::size_t>(i)];
        if (s.kind != CHAR_SET_FREE) continue;
        // The layout of the unit that first needs the sheet decides the cutting. Later units that
        // match by name share those cells, and their own layout is not consulted.
        const uint8_t* layout = layout_of(n, variant);
        const int32_t loaded = kind == CHAR_SET_FULL
                                   ? char_sprite_set_load(&s, char_sprite_names.member,
                                                          char_sprite_names.archive, layout)
                                   : char_sprite_set_load_small(&s, char_sprite_names.member,
                                                                char_sprite_names.archive, layout);
        // A sheet that did not load leaves the slot empty rather than on a free set, which a
        // later load of another sheet would fill.
        if (loaded != 0) {
            record(n, variant, nullptr, -1);
            return CHAR_SPRITES_NOT_LOADED;
        }
        record(n, variant, &s, i);
        return CHAR_SPRITES_OK;
    }
    record(n, variant, nullptr, -1);
    // Only the small kind logs an overflow; for a full set the return value is the only sign.
    if (kind == CHAR_SET_SMALL) log_string("char sprite overflow!\n");
    return CHAR_SPRITES_OVERFLOW;
}

// The numbers are padded, not limited, in width: a = 3 and b = 12 give "p03a012.pcx". These sheets
// go to the leader, variant 0.
int32_t load_pc(int32_t n, int32_t a, int32_t b, bool small) {
    char member[CHAR_SPRITE_NAME_SIZE];
    std::snprintf(member, sizeof member, "p%02da%03d.pcx", a, b);
    set_names(member, "char\\pc.qk");
    return small ? char_sprites_get_small(n, 0) : char_sprites_get_full(n, 0);
}

int32_t load_yh(int32_t n, bool small) {
    CharSpriteUnit u;
    unit_of(n, &u);
    char member[CHAR_SPRITE_NAME_SIZE];
    // Only the low byte of the troop class counts: 0x0105 gives "yh005.pcx". The set goes to the
    // soldiers, variant 1.
    std::snprintf(member, sizeof member, "yh%03d.pcx", u.troop_class & 0xFF);
    set_names(member, "char\\yh.qk");
    return small ? char_sprites_get_small(n, 1) : char_sprites_get_full(n, 1);
}

}  // namespace

void char_sprites_set_host(const CharSpriteHost& h) { host = h; }

int32_t char_sprites_load_pc(int32_t n) {
    CharSpriteUnit u;
    unit_of(n, &u);
    return load_pc(n, u.character_id, u.class_code, false);
}

int32_t char_sprites_load_pc_small(int32_t n) {
    CharSpriteUnit u;
    unit_of(n, &u);
    return load_pc(n, u.character_id, u.class_code, true);
}

int32_t char_sprites_load_yh(int32_t n) { return load_yh(n, false); }
int32_t char_sprites_load_yh_small(int32_t n) { return load_yh(n, true); }

int32_t char_sprites_load_sm(int32_t n, int32_t variant) {
    CharSpriteUnit u;
    unit_of(n, &u);
    char member[CHAR_SPRITE_NAME_SIZE];
    // Leaders and soldiers share one archive, kept apart by the offset: class code 7 gives
    // "sm507.pcx" for a leader, troop class 7 gives "sm007.pcx" for soldiers. With one byte each,
    // the ranges 500 to 755 and 0 to 255 cannot meet.
    std::snprintf(member, sizeof member, "sm%03d.pcx",
                  variant == 0 ? (u.class_code & 0xFF) + 500 : u.troop_class & 0xFF);
    set_names(member, "char\\sm.qk");
    return char_sprites_get_full(n, variant);
}

int32_t char_sprites_load_ss(int32_t n, int32_t sprite, int32_t variant) {
    char member[CHAR_SPRITE_NAME_SIZE];
    char archive[CHAR_SPRITE_NAME_SIZE];
    // The archive name is part of the cache key, so the same sprite number under two scenario
    // archives takes two sets. Without the callback the archive number is 0.
    std::snprintf(member, sizeof member, "ss%03d.pcx", sprite);
    std::snprintf(archive, sizeof archive, "char\\ssp%03d.qk",
                  host.scenario_archive ? host.scenario_archive() : 0);
    set_names(member, archive);
    return char_sprites_get_full(n, variant);
}

int32_t char_sprites_load_pc_as(int32_t n, int32_t a, int32_t b) { return load_pc(n, a, b, false); }
int32_t char_sprites_load_pc_as_small(int32_t n, int32_t a, int32_t b) {
    return load_pc(n, a, b, true);
}

int32_t char_sprites_get_full(int32_t n, int32_t variant) {
    return get_set(n, variant, CHAR_SET_FULL);
}
int32_t char_sprites_get_small(int32_t n, int32_t variant) {
    return get_set(n, variant, CHAR_SET_SMALL);
}

// Loads the sheet and empties the set for it under its names and kind; false (the set untouched)
// when the sheet does not load.
static bool begin_set(CharSpriteSet* set, Picture16* sheet, const char* member, const char* archive,
                      int32_t kind) {
    if (!set || !member || !archive || !load_sheet(sheet, member, archive)) return false;
    // The reset must come before the names are written, since it clears them. It also frees the
    // old cells, so those the new layout does not cut stay empty.
    char_sprite_set_reset(set);
    std::snprintf(set->member, sizeof set->member, "%s", member);
    std::snprintf(set->archive, sizeof set->archive, "%s", archive);
    set->kind = kind;
    return true;
}

int32_t char_sprite_set_load(CharSpriteSet* set, const char* member, const char* archive,
                             const uint8_t* layout) {
    Picture16 sheet;
    if (!begin_set(set, &sheet, member, archive, CHAR_SET_FULL)) return -1;
    // Without a layout the set still counts as loaded: its names and kind stand, so later lookups
    // find it, but it has no cells.
    if (!layout) return 0;
    // Sizes are in 16-pixel units: 4 gives 64, while 8 would give 128 and is held to 96. Cells lie
    // 96 pixels apart on the sheet whatever their size.
    const int w = cell_size(layout[10]);
    const int h = cell_size(layout[11]);
    for (int r = 0; r < 3; ++r) {
        // Bytes 2 to 4 give the column count of each row; the limit of 3 keeps a group from
        // running into the next one's cells.
        const int columns = std::min<int>(layout[2 + r], COLUMNS_PER_GROUP);
        for (int c = 0; c < columns; ++c) {
            Picture16* row = set->cells + r * CELLS_PER_ROW;
            const int x = c * CHAR_SPRITE_CELL_LIMIT;
            const int y = r * CHAR_SPRITE_CELL_LIMIT;
            cut(&row[c], sheet, x, y, w, h);
            cut(&row[COLUMNS_PER_GROUP + c], sheet, x, y, w, h);
            pic_mirror(&row[COLUMNS_PER_GROUP + c]);
            // For r = 1 and c = 2 this cuts from x = 288 + 192 = 480, y = 96 into cell 12 + 6 + 2
            // = 20.
            cut(&row[2 * COLUMNS_PER_GROUP + c], sheet, 288 + x, y, w, h);
            cut(&row[3 * COLUMNS_PER_GROUP + c], sheet, 576 + x, y, w, h);
        }
    }
    // The extra row has its own cell size in bytes 8 and 9, and its count in byte 5.
    const int ew = cell_size(layout[8]);
    const int eh = cell_size(layout[9]);
    const int extra = std::min<int>(layout[5], EXTRA_ROW_CELLS);
    for (int c = 0; c < extra; ++c)
        cut(&set->cells[EXTRA_ROW_FIRST + c], sheet, c * CHAR_SPRITE_CELL_LIMIT, 288, ew, eh);
    static_assert(GROUPS_PER_ROW * COLUMNS_PER_GROUP == CELLS_PER_ROW);
    return 0;
}

int32_t char_sprite_set_load_small(CharSpriteSet* set, const char* member, const char* archive,
                                   const uint8_t* layout) {
    Picture16 sheet;
    if (!begin_set(set, &sheet, member, archive, CHAR_SET_SMALL)) return -1;
    if (!layout) return 0;
    // The record is read differently here: byte 2 is the cell count and bytes 4 and 5 the cell
    // size, where the full cutting takes column counts and the extra-row count from them.
    const int w = cell_size(layout[4]);
    const int h = cell_size(layout[5]);
    const int count = std::min<int>(layout[2], CHAR_SPRITE_CELLS);
    for (int c = 0; c < count; ++c) cut(&set->cells[c], sheet, c * CHAR_SPRITE_CELL_LIMIT, 0, w, h);
    return 0;
}

// Setting the kind to free is what offers the set to get_set again. Slots that point at it are not
// changed; that is left to the caller.
void char_sprite_set_reset(CharSpriteSet* set) {
    if (!set) return;
    for (Picture16& cell : set->cells) pic_free(&cell);
    set->kind = CHAR_SET_FREE;
    set->member[0] = 0;
    set->archive[0] = 0;
}

void char_sprite_slot_reset(CharSpriteSlot* slot) {
    if (slot) *slot = CharSpriteSlot{};
}

void char_sprites_clear() {
    for (CharSpriteSet& s : char_sprite_sets) char_sprite_set_reset(&s);
    for (CharSpriteSlot& s : char_sprite_slots) char_sprite_slot_reset(&s);
}

// Slots are handled before sets because the test reads the kind through the slot's pointer, and a
// reset set no longer says it was small.
void char_sprites_clear_small() {
    auto small = [](const CharSpriteSet* s) { return s && s->kind == CHAR_SET_SMALL; };
    for (CharSpriteSlot& slot : char_sprite_slots) {
        // A small leader set clears the whole slot, including a full soldier set's pointer and
        // sprite_mode. That full set stays cached and can be found again by name.
        if (small(slot.leader)) {
            char_sprite_slot_reset(&slot);
            continue;
        }
        // A soldier variant on a small set would otherwise point at a reset set.
        if (small(slot.soldier)) {
            slot.soldier = nullptr;
            slot.soldier_index = -1;
        }
    }
    for (CharSpriteSet& s : char_sprite_sets)
        if (s.kind == CHAR_SET_SMALL) char_sprite_set_reset(&s);
}
