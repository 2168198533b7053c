#pragma once
// Using a consumable item on a unit: every effect of the item on the unit and on its hero record,
// with the lines the result report shows in unit_message_list.
#include <cstdint>

#include "combat/item_table.h"

struct UnitRecord;

// Class groups of the class items 47..63 and rune groups of the runes 65..75.
extern const int8_t item_class_groups[17];
extern const int8_t item_rune_groups[11];

// 1 when the item was applied; 0 for a missing unit record or an item id past the item table.
int UNIT_ItemUse(UnitRecord* unit, uint8_t item);
// The same with the item's effect pairs given.
int unit_item_effects_apply(UnitRecord* unit, uint8_t item,
                            const ItemStat (&stats)[ITEM_STAT_PAIRS]);
