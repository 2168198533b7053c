/*
 * Holds the unit and hero tables; UNIT_TableClear empties the unit slots, and UNIT_GameInit loads
 * the rule tables and then resets hero, item and event data for a new game.
 */
#include "map/unit_records.h"

#include <cstring>

#include "combat/item_store.h"
#include "core/core.h"
#include "map/class_tables.h"

UnitRecord unit_table[UNIT_MAX];
HeroRecord hero_table[HERO_MAX];
const uint8_t member_bit_table[9] = {0, 1, 2, 4, 8, 16, 32, 64, 128};
uint8_t event_counter_a = 0;
uint8_t event_counter_b = 0;
uint8_t main_hero_class_path[8];

bool unit_has_soldiers(const UnitRecord& u) { return u.soldier_count > 0; }

void UNIT_TableClear() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        u.index = static_cast<uint8_t>(i);
        u.flags = UNIT_F_EMPTY;
        u.alive_mask = 0;
        u.intent = 0;
        u.defeater = -1;
    }
}

void UNIT_GameInit() {
    rule_tables_load();
    // Mode 4 becomes mode 1 with the hero data left untouched.
    if (play_mode == 4) {
        play_mode = 1;
        return;
    }
    // A nonzero resume_kind also keeps the current hero records, items and counters.
    if (resume_kind != 0) return;
    std::memcpy(hero_table, hero_table_initial, sizeof hero_table);
    for (ItemStoreEntry& e : item_store) e = {255, 255};
    event_counter_a = 0;
    event_counter_b = 0;
    for (int h = 0; h < 5; ++h) game_flags[HERO_EVENT_VALUES_OFFSET + h] = 7;
    std::memcpy(main_hero_class_path, hero_class_paths[0], sizeof main_hero_class_path);
}
