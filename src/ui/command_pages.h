#pragma once
// The spell, skill and item pages and their prompts.
#include <cstdint>

struct UnitRecord;

// Item message and item menu in use mode; applies the item itself. out: the chosen item_store
// index, 0xFFFF for none.
int CMD_ItemUsePrompt(UnitRecord* unit, uint16_t* out);
// Inventory full: the item menu in discard mode with the new item as its extra entry, which
// decides what becomes of the item.
int CMD_ItemDiscardPrompt(UnitRecord* unit, uint8_t item_id);
// Asks whether to cancel the magic; out 1 yes, 2 no.
int CMD_MagicCancelConfirm(int* out);
