#pragma once
// The character sprite cache: each unit sprite sheet ("char\\...") cut once into up to 48 cells of
// at most 96 x 96 pixels and shared by name among up to 260 sets; one slot per unit-table index
// points at its leader's set (variant 0) and its soldiers' set (variant 1).
//
// Cells of a full set: row x 12 + group x 3 + column (rows 0..2, groups 0..3, columns 0..2) and
// 36.. for the extra row. Group 0 is cut at x = column x 96, group 2 at 288 + column x 96, group 3
// at 576 + column x 96, all at y = row x 96; group 1 holds group 0's cells mirrored left to right;
// the extra row lies at y = 288. A small set uses cells 0.. of the sheet's top row.
#include <array>
#include <cstdint>

#include "media/picture16.h"

inline constexpr int CHAR_SPRITE_CELLS = 48;
inline constexpr int CHAR_SPRITE_SET_COUNT = 260;
inline constexpr int CHAR_SPRITE_SLOT_COUNT = 52;
inline constexpr int CHAR_SPRITE_NAME_SIZE = 100;
inline constexpr int CHAR_SPRITE_CELL_LIMIT = 96;
// Bytes of a sprite-source record the cutting reads.
inline constexpr int CHAR_SPRITE_LAYOUT_SIZE = 12;

enum : int32_t { CHAR_SET_FREE = 0, CHAR_SET_FULL = 1, CHAR_SET_SMALL = 2 };
// Results of the finding and loading operations.
enum : int32_t { CHAR_SPRITES_OK = 0, CHAR_SPRITES_OVERFLOW = -1, CHAR_SPRITES_NOT_LOADED = -2 };

struct CharSpriteSet {
    Picture16 cells[CHAR_SPRITE_CELLS];
    char member[CHAR_SPRITE_NAME_SIZE] = {};
    char archive[CHAR_SPRITE_NAME_SIZE] = {};
    int32_t kind = CHAR_SET_FREE;
};

struct CharSpriteSlot {
    CharSpriteSet* leader = nullptr;
    CharSpriteSet* soldier = nullptr;
    int32_t sprite_mode = 0;
    int32_t leader_index = -1;
    int32_t soldier_index = -1;
};

struct CharSpriteNames {
    char member[CHAR_SPRITE_NAME_SIZE];
    char archive[CHAR_SPRITE_NAME_SIZE];
};

extern std::array<CharSpriteSet, CHAR_SPRITE_SET_COUNT> char_sprite_sets;
extern std::array<CharSpriteSlot, CHAR_SPRITE_SLOT_COUNT> char_sprite_slots;
extern CharSpriteNames char_sprite_names;

// What the cache needs of a unit, given by the game.
struct CharSpriteUnit {
    uint16_t character_id = 0;
    uint16_t class_code = 0;
    uint16_t troop_class = 0;
    // The sprite-source records of the leader (0) and the soldiers (1), at least
    // CHAR_SPRITE_LAYOUT_SIZE bytes each; null when the unit has none.
    const uint8_t* layout[2] = {nullptr, nullptr};
};

struct CharSpriteHost {
    // The unit's values; false when there is no such unit.
    bool (*unit)(int32_t n, CharSpriteUnit* out) = nullptr;
    // The D-archive entry of the current scenario part.
    int32_t (*scenario_archive)() = nullptr;
};

void char_sprites_set_host(const CharSpriteHost& host);

// The loaders: the names into char_sprite_names, then finding or loading the set for unit n.
// Each gives the result of the finding.
int32_t char_sprites_load_pc(int32_t n);
int32_t char_sprites_load_pc_small(int32_t n);
int32_t char_sprites_load_yh(int32_t n);
int32_t char_sprites_load_yh_small(int32_t n);
int32_t char_sprites_load_sm(int32_t n, int32_t variant);
int32_t char_sprites_load_ss(int32_t n, int32_t sprite, int32_t variant);
int32_t char_sprites_load_pc_as(int32_t n, int32_t a, int32_t b);
int32_t char_sprites_load_pc_as_small(int32_t n, int32_t a, int32_t b);

// Finds the set named in char_sprite_names (or loads it into the first free set) and records it
// in unit n's slot for the variant. CHAR_SPRITES_OVERFLOW when every set is in use and
// CHAR_SPRITES_NOT_LOADED when the sheet could not be loaded; the slot's variant is then empty.
int32_t char_sprites_get_full(int32_t n, int32_t variant);
int32_t char_sprites_get_small(int32_t n, int32_t variant);

// Load and cut a sheet by the layout record: 0, or -1 when the sheet gives no pixels (the set is
// then left as it was).
int32_t char_sprite_set_load(CharSpriteSet* set, const char* member, const char* archive,
                             const uint8_t* layout);
int32_t char_sprite_set_load_small(CharSpriteSet* set, const char* member, const char* archive,
                                   const uint8_t* layout);
void char_sprite_set_reset(CharSpriteSet* set);
void char_sprite_slot_reset(CharSpriteSlot* slot);
void char_sprites_clear();
void char_sprites_clear_small();
