#pragma once
// The party's item store and the rules of who may wear and use which item, what an equipped set
// adds to a unit, and which item lists the menus show.
#include <cstdint>

constexpr int ITEM_STORE_SIZE = 256;
constexpr uint8_t ITEM_STORE_EMPTY = 255;
constexpr uint8_t ITEM_NO_OWNER = 255;

#pragma pack(push, 1)
struct ItemStoreEntry {
    uint8_t item_id;  // 255 free entry
    uint8_t owner;    // character id of the hero who wears it; 255 nobody
};
#pragma pack(pop)
static_assert(sizeof(ItemStoreEntry) == 2);

extern ItemStoreEntry item_store[ITEM_STORE_SIZE];

// The unit's attack (which 0) or defence (which non-zero) with equipment, the item of the slot
// replaced by the candidate (slot 5 or more replaces nothing).
int16_t ITEM_UnitStatTotal(uint8_t unit, uint8_t candidate, uint8_t slot, int which);
int ITEM_CanEquip(uint8_t unit, uint8_t item);
int ITEM_IsUsable(uint8_t unit, uint8_t item);
int ITEM_UseCheck(uint8_t unit, uint8_t item);
int ITEM_ClassUpCheck(uint8_t unit, uint8_t group);
// Fills list with store indices by mode (0..4 equipment of a slot, 5 usable, 6 worn and stored,
// 8 stored); returns their number. The list must hold 256 entries.
uint16_t ITEM_ListMake(int mode, uint8_t unit, uint8_t* list);
void ITEM_UnequipInvalid(uint8_t unit);
void ITEM_UnitRecalc(uint8_t unit);
void ITEM_SummonSpellSet(uint8_t unit);
void ITEM_StoreSort();
