#pragma once
// The equipment screen of the preparation: choose a commander, then dress it slot by slot
// (weapon, armour, shield, helmet, accessory) from the item store, or use an item on it.
#include <cstdint>

#include "combat/item_store.h"
#include "ui/prep_commanders.h"

enum : uint8_t { EQUIP_MODE_EQUIP = 0, EQUIP_MODE_USE = 1 };
constexpr int EQUIP_SLOTS = 5;

// Steps: 0..5 and 21, 22 the item lists, 10..19 the commander choice.
enum : uint8_t {
    EQUIP_LIST_BUILD = 0,
    EQUIP_LIST_FILL = 2,
    EQUIP_LIST_DRAW = 3,
    EQUIP_LIST_INPUT = 4,
    EQUIP_LIST_END = 5,
    EQUIP_CHOOSE_BUILD = 10,
    EQUIP_CHOOSE_INPUT = 14,
    EQUIP_MODE_OPEN = 18,
    EQUIP_MODE_INPUT = 19,
    EQUIP_USE_MESSAGE = 21,
    EQUIP_USE_REPORT = 22,
};

struct EquipState {
    uint8_t step;
    uint8_t mode;
    uint8_t slot;  // 0..4
    // Store indices; position 0 is the "none" row.
    uint8_t list[ITEM_STORE_SIZE + 1];
    uint16_t count;  // items + 1
    uint8_t page;
    uint8_t row;
    uint8_t pages;
    uint8_t used_entry;  // the store entry being used
    uint8_t mode_cursor;
    uint8_t commanders[PREP_LIST_MAX];
    uint8_t commander_count;
    uint8_t commander_row;
};
extern EquipState equip_state;
// The item list (15, 1), 24 x 26, and the attack and defence window drawn over it.
extern WindowBox equip_list_box;
extern WindowBox equip_value_box;

void PREP_EquipReset();
// One frame; 1 when the player leaves the commander choice.
int16_t PREP_EquipMain();
