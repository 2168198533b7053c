/*
 * Drives the game's global state to make three saves for the save_records target. The interlude
 * image is taken first, then the unit table is refilled and the battle is packed over the same
 * globals. The money and items set at the start are not set again for the battle.
 */
#include <algorithm>
#include <cstring>

#include "combat/item_store.h"
#include "core/core.h"
#include "core/scenario_flow.h"
#include "make_fuzz_corpus/seeds.h"
#include "map/unit_records.h"
#include "ui/options.h"
#include "ui/save_records.h"

// Saves written by the game's own pack: a new game between scenarios, and a battle with units on
// the map.
KORVANE_FUZZ_SEEDS(save_records) {
    resume_kind = 0;
    play_mode = 1;
    UNIT_GameInit();
    SYS_SaveDefaultSet();
    scenario_number = 2;
    money = 1234;
    item_store[0] = {5, 0};
    item_store[1] = {17, 255};
    save_record_type = 0;
    SAVE_BufferClear();
    SAVE_Pack();
    // Held in its own vector, so packing the battle later leaves it unchanged.
    const std::vector<uint8_t> interlude = SAVE_FileImage();

    UNIT_TableClear();
    // Units 0 to 2 are side 1 with characters 0 to 2, units 3 to 5 side 2 with 23 to 25. Odd units
    // have no troop and no soldiers.
    for (int i = 0; i < 6; ++i) {
        UnitRecord& u = unit_table[i];
        u.flags = 0;
        u.side = i < 3 ? 1 : 2;
        u.character_id = static_cast<uint16_t>(i < 3 ? i : 20 + i);
        u.class_code = static_cast<uint16_t>(1 + i);
        u.troop_class = i % 2 ? NO_TROOP : static_cast<uint16_t>(3 + i);
        u.soldier_count = static_cast<uint8_t>(i % 2 ? 0 : 4);
        u.cell_x[0] = static_cast<uint8_t>(5 + i);
        u.cell_y[0] = static_cast<uint8_t>(9);
    }
    turn_number = 3;
    save_record_type = 1;
    SAVE_PackBattle();
    const std::vector<uint8_t> battle = SAVE_FileImage();
    std::vector<uint8_t> cut = battle;
    cut.resize(3022);
    return {{"interlude", interlude}, {"battle", battle}, {"battle_cut_to_interlude", cut}};
}
