/*
 * Fills the block of words the battle scene reads, in two halves taken from the units that
 * battle_pair names. AT_SceneSetup has to run before the fight changes any hit points and
 * AT_SceneTroops after it, since both copy straight from the live unit records. If either unit
 * index is out of range, both leave the block as it was.
 */
#include "combat/battle_scene_input.h"

#include "battle_scene/behaviour.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_records.h"

BattleSceneInput battle_input_block;

namespace {

// The fight does not change the soldier count, so both halves agree on it.
bool with_soldiers(const UnitRecord& u) {
    return unit_has_soldiers(u) && u.troop_class != NO_TROOP;
}

void side_before(BattleSceneSide& s, const UnitRecord& u) {
    s.character_id = u.character_id;
    s.category = u.category;
    s.leader_hp_before = u.hp[0];
    for (uint32_t& z : s.zero_before) z = 0;
    if (with_soldiers(u)) {
        s.troop_class = u.troop_class;
        s.troop_category = troop_row(u.troop_class & 0x1FFF).category;
        for (int k = 0; k < 8; ++k) s.soldier_hp_before[k] = u.hp[1 + k];
    } else {
        s.troop_class = 0;
        for (uint32_t& w : s.soldier_hp_before) w = 0;
    }
}

void side_after(BattleSceneSide& s, const UnitRecord& u) {
    s.leader_hp_after = u.hp[0];
    for (int k = 0; k < 8; ++k) s.soldier_hp_after[k] = with_soldiers(u) ? u.hp[1 + k] : 0;
    for (uint32_t& z : s.zero_after) z = 0;
}

}  // namespace

// Similar terrains are first folded into one value, and the scenario then works on that folded
// value, so the order matters: terrain 24 becomes 0, which scenario 1 turns into 30 and scenario
// 27 into 32.
uint32_t AT_SceneBackground(uint8_t terrain, uint8_t scenario) {
    uint32_t b = terrain;
    if (b == 4 || b == 5)
        b = 1;
    else if (b == 21)
        b = 18;
    else if (b >= 7 && b <= 11)
        b = 20;
    else if (b == 13)
        b = 12;
    else if (b >= 24 && b <= 27)
        b = 0;
    switch (scenario) {
    case 1:
        if (b == 0) b = 30;
        break;
    case 12: b = b == 14 ? 31 : 1; break;
    case 10: b = 15; break;
    case 20:
        if (b != 14) b = 18;
        break;
    case 27:
    case 28:
        if (b == 0) b = 32;
        break;
    default: break;
    }
    return b;
}

void AT_SceneSetup() {
    if (battle_pair[0] >= UNIT_MAX || battle_pair[2] >= UNIT_MAX) return;
    BattleSceneInput& in = battle_input_block;
    const UnitRecord& a = unit_table[battle_pair[0]];
    const UnitRecord& d = unit_table[battle_pair[2]];
    in.attacker = battle_pair[0];
    in.defender = battle_pair[2];
    side_before(in.side_a, a);
    side_before(in.side_b, d);
    in.level_a = a.level;
    in.level_b = d.level;
    uint8_t terrain = 0;
    const int x = a.cell_x[0];
    const int y = a.cell_y[0];
    const std::size_t at = static_cast<std::size_t>(y) * map_width + x;
    // The column needs its own check because an x past the end of its row can still give an index
    // inside the map: with a width of 40, x 41 and y 2 give 121, a cell of row 3. Off the map the
    // terrain stays 0.
    if (x < map_width && y < map_height && at < terrain_map.size()) terrain = terrain_map[at];
    in.background = AT_SceneBackground(terrain, scenario_number);
}

void AT_SceneTroops() {
    if (battle_pair[0] >= UNIT_MAX || battle_pair[2] >= UNIT_MAX) return;
    side_after(battle_input_block.side_a, unit_table[battle_pair[0]]);
    side_after(battle_input_block.side_b, unit_table[battle_pair[2]]);
}
