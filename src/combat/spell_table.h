#pragma once
// The spell table: every spell, summon and special act by id, read from
// data/tables/spell_table.txt.
#include <cstddef>
#include <cstdint>

constexpr int SPELL_COUNT = 59;

#pragma pack(push, 1)
struct SpellRecord {
    uint8_t range;    // cells around the caster's footprint; 255 not marked by range
    uint8_t area;     // 128 whole unit, 129 single member, below 128 a diamond, 255 none
    uint8_t targets;  // 0x80..0x83 the target rule, 0xFF none
    uint8_t mp_cost;
    uint8_t learning_level;  // 255 never learnt by level
    uint8_t initiative;      // added to the action-order score
    uint8_t element;         // 0 fire .. 6 dark, 7 none
    uint8_t heal;            // 1 for the heal spells 26..31
    char name[13];           // code page 949, zero-padded
};
#pragma pack(pop)

static_assert(sizeof(SpellRecord) == 21);
static_assert(offsetof(SpellRecord, area) == 1);
static_assert(offsetof(SpellRecord, mp_cost) == 3);
static_assert(offsetof(SpellRecord, learning_level) == 4);
static_assert(offsetof(SpellRecord, initiative) == 5);
static_assert(offsetof(SpellRecord, heal) == 7);
static_assert(offsetof(SpellRecord, name) == 8);

// Area bytes and target rules.
enum : uint8_t {
    SPELL_AREA_UNIT = 128,
    SPELL_AREA_MEMBER = 129,
    SPELL_RANGE_NONE = 255,
    SPELL_TARGET_OWN = 0x80,
    SPELL_TARGET_ENEMY = 0x81,
    SPELL_TARGET_OWN_TROOPS = 0x82,
    SPELL_TARGET_ENEMY_TROOPS = 0x83,
    SPELL_ELEMENT_EARTH = 2,
    SPELL_ELEMENT_THUNDER = 4,
    SPELL_ELEMENT_DARK = 6,
    SPELL_ELEMENT_NONE = 7,
};

// Spell ids the rules name.
enum : uint8_t {
    SPELL_TURN_UNDEAD = 11,
    SPELL_HP_DRAIN = 12,
    SPELL_MP_DRAIN = 13,
    SPELL_SLEEP = 15,
    SPELL_RESIST = 25,
    SPELL_HEAL_FIRST = 26,
    SPELL_HEAL_LAST = 31,
    SPELL_SUMMON_FIRST = 34,
    SPELL_SUMMON_LAST = 54,
    SPELL_CANNON = 55,
    SPELL_RELOCATE = 56,
    SPELL_SHOT = 57,
    SPELL_SELF_DESTRUCT = 58,
};

// Filled from the text table before main runs; a malformed table leaves every row zero.
extern const SpellRecord (&spell_table)[SPELL_COUNT];

// The row of a spell id; ids past the table give an all-zero row with range and area 255 and
// target rule 0xFF, which marks and hits nothing.
const SpellRecord& spell_record(int spell);

// The unit's level (0..15) in the spell: a nibble per id, odd ids in the high nibble.
struct UnitRecord;
int spell_level_of(const UnitRecord& unit, int spell);
