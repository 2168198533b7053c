#pragma once
// Re-pointing a named character's sprites after a class change in the middle of a stage: the
// graphic ids are recorded first, the class changed, then the units whose ids changed get their
// new sprite sources and colour banks.
#include <cstdint>

// Per named character the class and troop graphic ids (sprite_class_key, sprite_troop_key).
extern uint16_t hero_graphic_ids[19][2];

void UNIT_GraphicIdCache();
void UNIT_GraphicRefresh();
