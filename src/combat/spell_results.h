#pragma once
// The numbers and marks that rise over the hit members after a cast, one entry every 3 frames.
#include <cstdint>

struct ActionSlot;

struct SpellResultWork {
    uint32_t frame;  // frames since the start
    uint32_t shown;  // index of the last entry that has appeared
};

// Starts MAG_ResultDispAct on the result list; null when the list is empty.
ActionSlot* MAG_ResultDispStart();
void MAG_ResultDispAct(ActionSlot* slot);
