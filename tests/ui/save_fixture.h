/*
 * Gives save tests a repeatable game state and a way to compare it. keep_record_globals hands the
 * globals to a snapshot, fill_state overwrites them with values computed from a seed, and
 * state_bytes flattens the saved fields into one vector. The snapshot has to be taken before
 * fill_state runs, or the filled values would be the ones put back. Equal vectors before a save
 * and after a load mean that every listed field survived.
 */
#pragma once
// A game state that every save record field can show: each global the records copy filled with
// values of its own, inside the tables the loader checks, and kept and put back around each test.
#include <algorithm>
#include <cstring>
#include <vector>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "globals_snapshot.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "ui/hero_setup.h"
#include "ui/options.h"
#include "ui/preparation.h"
#include "ui/save_records.h"

namespace savetest {

// Every global that fill_state assigns directly must be listed here, or its value leaks into later
// tests. hero_name_entered, selected_commander and save_record_type are kept too, although
// fill_state does not set them.
inline void keep_record_globals(testsupport::GlobalsSnapshot& s) {
    s.keep(scenario_number);
    s.keep(hero_table);
    s.keep(item_store);
    s.keep(game_flags);
    s.keep(save_spare_words);
    s.keep(money);
    s.keep(option_turn_time);
    s.keep(option_battle_scene);
    s.keep(cleared_scenarios);
    s.keep(hero_name);
    s.keep(hero_story_name_on);
    s.keep(hero_name_entered);
    s.keep(event_counter_a);
    s.keep(event_counter_b);
    s.keep(main_hero_class_path);
    s.keep(option_message_speed);
    s.keep(option_voice);
    s.keep(option_bgm_off);
    s.keep(option_effects);
    s.keep(button_assign);
    s.keep(unit_facing_setting);
    s.keep(battle_in_progress);
    s.keep(turn_number);
    s.keep(unit_table);
    s.keep(event_flags);
    s.keep(selected_commander);
    s.keep(save_record_type);
}

// A state of seed's own: two seeds give records that differ in every field.
inline void fill_state(int seed) {
    rule_tables_load();
    // The result wraps at 256. With seed 1, b(2, 3) is 6 + 3 + 1 = 10. As 3 and 256 share no
    // factor, seeds less than 256 apart give different bytes for the same index.
    const auto b = [seed](int i, int k) { return static_cast<uint8_t>(i * k + seed * 3 + 1); };
    scenario_number = static_cast<uint8_t>(10 + seed);
    // Fields that the loop does not set keep their initial values.
    std::memcpy(hero_table, hero_table_initial, sizeof hero_table);
    for (int h = 0; h < HERO_MAX; ++h) {
        HeroRecord& r = hero_table[h];
        r.experience = static_cast<uint16_t>(1000 * seed + h);
        // Hero 3 with seed 1 gets 0x0307: two different bytes, so a swapped byte order would show.
        r.kills = static_cast<uint16_t>(0x0102 * h + seed);
        r.level = b(h, 3);
        // The remainder keeps item numbers within 0 to 175.
        for (int e = 0; e < 5; ++e) r.equipment[e] = static_cast<uint8_t>((h * 5 + e + seed) % 176);
        for (int s = 0; s < 32; ++s) r.spell_levels[s] = b(s + h, 7);
    }
    // The number of filled entries depends on the seed too: 41 for seed 1, 42 for seed 2. In every
    // fourth entry the second byte is small, elsewhere 255; with seed 1, entry 4 is {5, 4} and
    // entry 5 is {6, 255}.
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        item_store[i] = i < 40 + seed ? ItemStoreEntry{static_cast<uint8_t>((i + seed) % 176),
                                                       static_cast<uint8_t>(i % 4 ? 255 : i % 19)}
                                      : ItemStoreEntry{255, 255};
    for (int i = 0; i < 624; ++i) game_flags[i] = b(i, 13);
    for (int i = 0; i < 32; ++i) save_spare_words[i] = static_cast<uint16_t>(0x1100 * seed + i);
    money = 0x12345678u + static_cast<uint32_t>(seed);
    // This option, the battle scene and the message speed use seed, seed + 1 and seed + 2 modulo
    // 3, so the three always differ and a mix-up between them shows. Seed 1 gives 1, 2 and 0.
    option_turn_time = static_cast<uint8_t>(seed % 3);
    option_battle_scene = static_cast<uint8_t>((seed + 1) % 3);
    cleared_scenarios[0] = 0x01020304u * static_cast<uint32_t>(seed + 1);
    cleared_scenarios[1] = 0x05060708u + static_cast<uint32_t>(seed);
    cleared_scenarios[2] = 0x090A0B0Cu + static_cast<uint32_t>(seed);
    // The copy below brings no terminator, so the zeros written here end the name and fill the
    // rest of the array.
    std::memset(hero_name, 0, sizeof hero_name);
    std::memcpy(hero_name, seed % 2 ? "Arden" : "Beryl-K", seed % 2 ? 5 : 7);
    hero_story_name_on = static_cast<uint8_t>(seed % 2);
    event_counter_a = b(1, 40);
    event_counter_b = b(2, 50);
    for (int i = 0; i < 8; ++i) main_hero_class_path[i] = static_cast<uint8_t>((i + seed) % 8);
    option_message_speed = static_cast<uint8_t>((seed + 2) % 3);
    option_voice = static_cast<uint8_t>(seed % 2);
    option_bgm_off = 0;
    option_effects = static_cast<uint8_t>((seed + 1) % 2);
    std::copy(std::begin(button_assign_defaults), std::end(button_assign_defaults), button_assign);
    // Swapping two defaults keeps the same set of values, so no button is assigned twice.
    std::swap(button_assign[BUTTON_A], button_assign[seed % 2 ? BUTTON_X : BUTTON_Y]);
    unit_facing_setting = static_cast<uint8_t>(seed);
    battle_in_progress = static_cast<uint8_t>(seed % 2);
    turn_number = static_cast<uint8_t>(5 + seed);
    // Fields not set below, and any padding, start as zero, so the raw bytes of a record depend on
    // the seed alone.
    std::memset(unit_table, 0, sizeof unit_table);
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        u.index = static_cast<uint8_t>(i);
        // Units 0 to 2 take the first three character ids; the rest start at 23 + seed, so unit 3
        // with seed 1 has id 24.
        u.character_id = static_cast<uint16_t>(i < 3 ? i : 20 + i + seed);
        u.class_code = static_cast<uint16_t>(1 + (i + seed) % 50);
        u.troop_class = i % 3 ? static_cast<uint16_t>(i) : NO_TROOP;
        u.soldier_count = static_cast<uint8_t>(i % 9);
        u.experience = static_cast<uint16_t>(0x0203 * i + seed);
        // Records from 40 on are empty. Below that the index goes into both halves of the word, as
        // 0x00050005 for unit 5, so losing either half shows.
        u.flags = i >= 40 ? UNIT_F_EMPTY : static_cast<uint32_t>(0x00010001u * i);
        // Cells stay within 40 columns and 30 rows: unit 2, entry 3 with seed 1 stands at x 6, y
        // 7.
        for (int m = 0; m < 9; ++m) {
            u.hp[m] = b(m + i, 5);
            u.cell_x[m] = static_cast<uint8_t>((i + m + seed) % 40);
            u.cell_y[m] = static_cast<uint8_t>((i * 2 + m) % 30);
        }
        // A negative value, -2 for seed 1, so the sign has to survive as well.
        u.defeater = static_cast<int16_t>(-1 - seed);
    }
    for (int i = 0; i < EVENT_AREA_SIZE; ++i) event_flags[i] = b(i, 29);
}

// The bytes of every field the records copy, in the tables' order.
inline std::vector<uint8_t> state_bytes() {
    std::vector<uint8_t> out;
    for (auto fields : {save_interlude_fields(), save_battle_fields()})
        for (const SaveField& f : fields) {
            const auto* p = static_cast<const uint8_t*>(f.data);
            out.insert(out.end(), p, p + f.size);
        }
    return out;
}

}  // namespace savetest
