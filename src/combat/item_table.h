#pragma once
// The read-only item table: 176 items with their names, equipment types, elements, the spell
// they cast and their stat lists, and the plain accessors over it.
#include <cstddef>
#include <cstdint>

constexpr int ITEM_COUNT = 176;
constexpr int ITEM_STAT_PAIRS = 11;

#pragma pack(push, 1)
struct ItemStat {
    int8_t code;  // -1 ends the list
    int8_t value;
};

struct ItemRecord {
    uint16_t price;   // money units
    uint8_t type;     // equipment type 0..20; 20 usable
    uint8_t element;  // weapon element, 7 none
    uint8_t spell;    // cast when used; 255 none
    uint8_t byte_5;
    uint8_t byte_6;
    ItemStat stats[ITEM_STAT_PAIRS];
};
#pragma pack(pop)

static_assert(sizeof(ItemRecord) == 29);
static_assert(offsetof(ItemRecord, spell) == 4);
static_assert(offsetof(ItemRecord, stats) == 7);

extern const ItemRecord item_table[ITEM_COUNT];

// Menu categories of an item id (the equipment slot it goes to; 5 usable items).
enum : uint8_t {
    ITEM_CAT_WEAPON = 0,
    ITEM_CAT_ARMOUR = 1,
    ITEM_CAT_SHIELD = 2,
    ITEM_CAT_HELMET = 3,
    ITEM_CAT_ACCESSORY = 4,
    ITEM_CAT_USABLE = 5,
    ITEM_CAT_NONE = 255,
};

constexpr uint8_t ITEM_TYPE_USABLE = 20;
constexpr int ITEM_TYPE_COUNT = 21;
constexpr uint8_t ITEM_ELEMENT_NONE = 7;
constexpr uint8_t ITEM_NO_SPELL = 255;
constexpr int8_t ITEM_STAT_END = -1;

// Stat codes the rules name.
enum : uint8_t {
    ISTAT_ATTACK = 0,
    ISTAT_DEFENCE = 1,
    ISTAT_MOVE = 2,
    ISTAT_SURE_HIT = 3,
    ISTAT_MAGIC = 4,
    ISTAT_BASE_AT_PERCENT = 6,
    ISTAT_MAX_HP = 10,
    ISTAT_MAX_MP_X15 = 11,
    ISTAT_MAX_MP = 12,
    ISTAT_COMMAND_AT = 15,
    ISTAT_COMMAND_DF = 17,
    ISTAT_DOUBLE_EXP = 19,
    ISTAT_RESIST_FIRST = 20,
    ISTAT_RESIST_LAST = 26,
    ISTAT_TROOP_LIMIT_8 = 29,
    ISTAT_DRAIN = 33,
    ISTAT_KIND_BONUS_A = 39,
    ISTAT_KIND_BONUS_B = 40,
    ISTAT_CLASS_ITEM_FIRST = 47,
    ISTAT_CLASS_ITEM_LAST = 63,
    ISTAT_CLASS_TIER_UP = 64,
    ISTAT_RUNE_FIRST = 65,
    ISTAT_RUNE_LAST = 75,
};

// cp949 item names by item id.
extern const char* const item_names[ITEM_COUNT];
// Per equipment type, bit c set: members of class category c may wear it.
extern const uint32_t equip_type_class_masks[ITEM_TYPE_COUNT];
// Per equipment type, the hero ability bit that also gives the right to wear it; -1 none.
extern const int8_t equip_type_ability_bit[ITEM_TYPE_COUNT];
// Class groups of the class-change items (codes 47..63) and of the runes (codes 65..75).
extern const uint8_t class_item_groups[17];
extern const uint8_t rune_class_groups[11];

// The record of an item id; an id past the table (from data or a save) reads as item 0, which has
// no effects.
const ItemRecord& item_record(uint8_t item);

uint8_t ITEM_TypeGet(uint8_t item);
// Menu category 0..5, or 255 for item 0 and ids past the table.
uint8_t ITEM_Category(uint8_t item);
// The value byte of the first of the eleven stat pairs with the code; 255 (-1) when none has it.
uint8_t ITEM_StatGet(uint8_t item, uint8_t code);
// The signed value of stat code 0 (which 0) or 1 (which non-zero); 0 when the item has none.
int ITEM_AtDfGet(uint8_t item, int which);
