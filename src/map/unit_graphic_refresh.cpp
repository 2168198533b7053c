/*
 * Compares the sprite keys of each named unit with those stored earlier and replaces only the
 * sources that differ. UNIT_GraphicIdCache has to run before the class change, since
 * UNIT_GraphicRefresh measures against what it stored.
 */
#include "map/unit_graphic_refresh.h"

#include "map/unit_records.h"
#include "map/unit_sprites.h"

uint16_t hero_graphic_ids[19][2] = {};

namespace {

bool named(const UnitRecord& u) { return !(u.flags & UNIT_F_EMPTY) && u.character_id < HERO_MAX; }

}  // namespace

void UNIT_GraphicIdCache() {
    for (const UnitRecord& u : unit_table) {
        if (!named(u)) continue;
        hero_graphic_ids[u.character_id][0] = sprite_class_key(u.class_code);
        hero_graphic_ids[u.character_id][1] = sprite_troop_key(u.troop_class);
    }
}

void UNIT_GraphicRefresh() {
    for (uint8_t i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if (!named(u)) continue;
        UnitSpriteSource& src = unit_sprite_sources[i];
        uint8_t* record = nullptr;
        uint8_t bank = 0;
        if (sprite_class_key(u.class_code) != hero_graphic_ids[u.character_id][0]) {
            // If the lookup fails the old source and bank stay, but the colour set is still
            // called.
            if (hero_class_source(u.character_id, u.class_code, &record, &bank)) {
                src.leader = record;
                src.leader_bank = bank;
            }
            UNIT_SpColSet(i, 0);
        }
        // A unit that now has no troop class keeps its former soldier source.
        if (u.troop_class != NO_TROOP &&
            sprite_troop_key(u.troop_class) != hero_graphic_ids[u.character_id][1]) {
            if (hero_troop_source(u.troop_class, &record, &bank)) {
                src.soldier = record;
                src.soldier_bank = bank;
            }
            UNIT_SpColSet(i, 1);
        }
    }
}
