/*
 * Builds the unit table at the start of a stage and moves hero values between the unit records and
 * the lasting hero table. Stage set-up reads the scenario's deployment list, makes hero units from
 * it, adds the units of the scenario records, then derives class, level and troop values in passes
 * that build on one another. The deployment entries and squares are filled along the way, and can
 * be rebuilt later from units that already exist. Unit indices, entries and the hero table are
 * shared by these steps, so their order matters.
 */
#include "map/stage_setup.h"

#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_values.h"

uint8_t deploy_unit_count = 0;
// The first deploy_unit_count entries are in use; the rest hold unit 255.
DeployUnit deploy_units[DEPLOY_UNIT_MAX];
uint8_t deploy_square_count = 0;
DeploySquare deploy_squares[DEPLOY_SQUARE_MAX];
// Nonzero mirrors the starting facings of leaders and soldiers.
uint8_t sides_swapped = 0;

namespace {

// Reads the deployment list byte by byte; bytes outside the work memory read as 0, which ends
// every list.
struct ListReader {
    std::span<const uint8_t> data;
    std::size_t pos;
    // The position moves on even outside the data, where a count reads as 0 and its loop does not
    // run.
    uint8_t next() { return peek_u8(data, pos++); }
};

// Offsets in the scenario header count from this entry, so the span runs from here to the end of
// work memory.
std::span<const uint8_t> scenario_entry_bytes() {
    return work_span(SCENARIO_ENTRY_OFFSET, EMU_WORK_RAM_SIZE - SCENARIO_ENTRY_OFFSET);
}

uint32_t header_word(uint32_t off) { return peek_be32(scenario_entry_bytes(), off); }

// Points are stored as x, y byte pairs: point 3 is at bytes 6 and 7. A table that is too short
// gives cell 0, 0. Callers that treat 255 as "no point" must test for it first.
CellXY point_cell(uint8_t point) {
    if (point_table.size() < POINT_TABLE_SIZE) return {0, 0};
    return {point_table[2 * point], point_table[2 * point + 1]};
}

// Hero h owns bit h of this flag byte; the mask 0x3E below covers heroes 1 to 5.
bool story_flag(int hero) { return (game_flags[3] & (1u << hero)) != 0; }
bool any_story_flag() { return (game_flags[3] & 0x3E) != 0; }
bool join_flag() { return (game_flags[2] & 0x40) != 0; }

uint8_t facing_for_side(uint8_t side) {
    // Sides whose low two bits are 0 face 1 and the others 0, before any swap.
    uint8_t f = (side & 3) ? 0 : 1;
    return sides_swapped ? static_cast<uint8_t>(f ^ 1) : f;
}

uint8_t clamp_pct(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 100 ? 100 : v)); }

// Each resistance has a 4-bit bonus worth 4 points a step on top of the class row: a bonus of 3 on
// a row value of 20 gives 32. The result is held within 0 to 100.
void hero_leader_resist(UnitRecord& u, const HeroRecord& h, const ClassRecord& c) {
    const uint8_t* r = resist_row(c.resist_row);
    for (int i = 0; i < 7; ++i)
        u.leader_resist[i] =
            clamp_pct(static_cast<int>((h.resist_bonus >> (4 * i)) & 15) * 4 + r[i]);
}

// Closes the gap so that the used entries stay together at the front. Pass a real unit index,
// since 255 is the mark of a free entry.
void remove_deploy_unit(uint8_t unit) {
    for (int i = 0; i < DEPLOY_UNIT_MAX; ++i) {
        if (deploy_units[i].unit != unit) continue;
        for (int j = i; j + 1 < DEPLOY_UNIT_MAX; ++j) deploy_units[j] = deploy_units[j + 1];
        deploy_units[DEPLOY_UNIT_MAX - 1] = {255, 0};
        if (deploy_unit_count > 0) --deploy_unit_count;
        // The next entry has just moved into slot i, so the same slot is tested again.
        --i;
    }
}

void clear_deploy_units() {
    for (DeployUnit& d : deploy_units) d = {255, 0};
    deploy_unit_count = 0;
}

}  // namespace

// Base times (1 + level / 10) in 16.16 arithmetic, rounded down at both divisions. Base 20 at
// level 5 gives 30, but at level 3 it gives 25, not 26, because 3 / 10 is already cut short.
uint16_t class_next_exp(uint8_t exp_base, int level) {
    return static_cast<uint16_t>((exp_base * (65536LL + level * 65536LL / 10)) / 65536);
}

namespace {

// The four parts of the deployment list, read as they are stored: the heroes with their points,
// the points of the deployment squares, the extra heroes joining without a square, and the story
// guests with their common point.
struct DeployList {
    std::vector<std::pair<uint8_t, uint8_t>> heroes;  // {hero id, point}
    std::vector<uint8_t> squares;
    std::vector<uint8_t> extras;
    std::vector<uint8_t> guests;
    // 255 means the guests have no point.
    uint8_t story_point = 255;
};

// Each part starts with its own count, and there are no offsets between parts, so the reads must
// stay in exactly this order. The guest part has its common point between the count and the ids.
DeployList read_deploy_list() {
    DeployList d;
    ListReader rd{scenario_entry_bytes(), header_word(0x08)};
    const uint8_t n = rd.next();
    for (int i = 0; i < n; ++i) {
        // Read into a variable first: as two arguments of one call, the two reads could happen in
        // either order.
        const uint8_t hero = rd.next();
        d.heroes.emplace_back(hero, rd.next());
    }
    const uint8_t m = rd.next();
    for (int i = 0; i < m; ++i) d.squares.push_back(rd.next());
    const uint8_t e = rd.next();
    for (int i = 0; i < e; ++i) d.extras.push_back(rd.next());
    const uint8_t c = rd.next();
    d.story_point = rd.next();
    for (int i = 0; i < c; ++i) d.guests.push_back(rd.next());
    return d;
}

void read_squares(const DeployList& d) {
    const std::size_t m = d.squares.size();
    // Squares beyond the capacity are dropped. A new square has unit 255, meaning nobody stands on
    // it.
    deploy_square_count = static_cast<uint8_t>(m < DEPLOY_SQUARE_MAX ? m : DEPLOY_SQUARE_MAX);
    for (int i = 0; i < deploy_square_count; ++i) {
        const CellXY c = point_cell(d.squares[i]);
        deploy_squares[i] = {c.x, c.y, 255};
    }
}

// A listed guest takes part when its story flag is set; ids outside 1..5 never do.
bool guest_joins(uint8_t hero) { return hero >= 1 && hero <= 5 && story_flag(hero); }

// With the join flag set hero 5 is the one extra who joins; with it clear, hero 5 is the one left
// out.
bool extra_joins(uint8_t hero) { return join_flag() ? hero == 5 : hero != 5; }

}  // namespace

// Fills a unit from its hero record and leaves it undeployed at cell 0, 0 with side 1 and no
// soldiers. Callers must therefore set side, flags, cell and troop afterwards; calling this again
// on a placed unit undoes them.
void UNIT_HeroUnitMake(uint8_t unit, uint8_t hero) {
    if (unit >= UNIT_MAX || hero >= HERO_MAX) return;
    UnitRecord& u = unit_table[unit];
    const HeroRecord& h = hero_table[hero];
    const ClassRecord& c = class_row(h.class_code);
    u.side = 1;
    u.level = h.level;
    u.character_id = hero;
    u.class_code = h.class_code;
    std::memcpy(u.equipment, h.equipment, sizeof u.equipment);
    u.spell_chance = 50;
    u.experience = h.experience;
    u.sure_hit = h.sure_hit;
    hero_leader_resist(u, h, c);
    u.base_at = h.base_at;
    u.base_df = h.base_df;
    u.hp_base = h.hp_base;
    u.mp_base = h.mp_base;
    u.rest_recovery = h.rest_recovery;
    u.movement = h.move_bonus;
    u.spells[0] = h.spells[0];
    u.spells[1] = h.spells[1];
    u.abilities = h.abilities;
    u.magic_bonus = 0;
    // Finds the hero's class in the 32-entry list and picks a troop from the same group of four:
    // index 6 means group 4 to 7. The scan stops at the first kind the hero lacks and keeps the
    // last one with a troop, so owning kinds 4 and 5 but not 6 gives entry 5 if it is filled. If
    // the class is not listed, troop_class keeps its former value.
    for (int i = 0; i < 32; ++i) {
        if (hero_class_lists[hero][i] != static_cast<int16_t>(h.class_code)) continue;
        const int g = i & ~3;
        int pick = 0;
        for (int j = 0; j < 4; ++j) {
            if (!(h.troop_kinds & (1u << (g + j)))) break;
            if (hero_troop_lists[hero][g + j] != -1) pick = j;
        }
        const int16_t t = hero_troop_lists[hero][g + pick];
        u.troop_class = t == -1 ? NO_TROOP : static_cast<uint16_t>(t);
        break;
    }
    u.command_at = h.command_at;
    u.command_df = h.command_df;
    unit_fill_hp_mp(u);
    u.soldier_count = 0;
    u.leader_size = c.size;
    u.soldier_size = 2;
    for (int m = 1; m <= 8; ++m) u.facing[m] = sides_swapped ? 1 : 0;
    // Assigned, not added, so flags from an earlier use of the record are gone before the
    // undeployed flag goes in.
    u.flags = hero_equipment_class[hero] == 1 ? uint32_t{UNIT_F_EQUIP_HERO} : 0u;
    std::memset(u.ai_params, 0, sizeof u.ai_params);
    std::memcpy(u.spell_levels, h.spell_levels, sizeof u.spell_levels);
    u.flags |= UNIT_F_NOT_DEPLOYED;
    u.cell_x[0] = 0;
    u.cell_y[0] = 0;
    u.category = c.category;
}

namespace {

// The steps of the stage set-up. k is the next free unit index: every unit made takes it and it
// grows by one.

// The heroes that take part, each with a deployment entry; those with a point stand on it.
void stage_listed_heroes(const DeployList& d, int& k) {
    for (const auto& [hero, point] : d.heroes) {
        // A skipped hero uses up neither a unit index nor an entry, so indices stay without gaps.
        if (hero >= HERO_MAX || k >= UNIT_MAX || deploy_unit_count >= DEPLOY_UNIT_MAX) continue;
        UNIT_HeroUnitMake(static_cast<uint8_t>(k), hero);
        deploy_units[deploy_unit_count++] = {static_cast<uint8_t>(k), point != 255};
        if (point != 255) {
            UnitRecord& u = unit_table[k];
            // Has to follow UNIT_HeroUnitMake, which sets this flag and resets the cell.
            u.flags &= ~UNIT_F_NOT_DEPLOYED;
            const CellXY c = point_cell(point);
            u.cell_x[0] = c.x;
            u.cell_y[0] = c.y;
        }
        ++k;
    }
}

// The extra heroes joining without a square.
void stage_extra_heroes(const DeployList& d, int& k) {
    for (const uint8_t hero : d.extras) {
        if (!extra_joins(hero) || hero >= HERO_MAX || k >= UNIT_MAX ||
            deploy_unit_count >= DEPLOY_UNIT_MAX)
            continue;
        UNIT_HeroUnitMake(static_cast<uint8_t>(k), hero);
        // The 0 records that the hero has no point; the unit stays undeployed, as it was made.
        deploy_units[deploy_unit_count++] = {static_cast<uint8_t>(k), 0};
        ++k;
    }
}

// A guest hero 3 or 5 outside its usual class group comes back in it: the class its class
// options choose in that group, and the unit made again.
void guest_class_change(uint8_t hero, int ui) {
    const UnitRecord& u = unit_table[ui];
    HeroRecord& h = hero_table[hero];
    // Hero 3 changes when its category is anything but 0, hero 5 only when its category is 14.
    if (hero == 3 && u.category != 0) {
        int j = -1;
        for (int p = 0; p < 8 && hero_class_paths[3][p] != 255; ++p)
            if (hero_class_paths[3][p] == 0) {
                j = p;
                break;
            }
        // Without a path entry of 0 before the 255 end mark the hero keeps its class.
        if (j < 0) return;
        int n = static_cast<int>((h.class_options >> j) & 15);
        if (n == 0) n = 1;
        // A class group is four entries wide, so group 2 with choice 1 is entry 9. The entry must
        // lie inside the 32-entry list and not be -1.
        const int e = j * 4 + n;
        if (e < 32 && hero_class_lists[3][e] != -1) {
            // The class goes into the hero record first because UNIT_HeroUnitMake reads it from
            // there; the change therefore outlasts the stage unit.
            h.class_code = static_cast<uint16_t>(hero_class_lists[3][e]);
            UNIT_HeroUnitMake(static_cast<uint8_t>(ui), hero);
        }
    } else if (hero == 5 && u.category == 14) {
        int n = static_cast<int>(h.class_options & 15);
        if (n == 0) n = 1;
        if (hero_class_lists[5][n] != -1) {
            h.class_code = static_cast<uint16_t>(hero_class_lists[5][n]);
            UNIT_HeroUnitMake(static_cast<uint8_t>(ui), hero);
        }
    }
}

// The story guests: side 3, lying, on the story point or not deployed, and out of the
// deployment entries.
void stage_story_guests(const DeployList& d) {
    // If guests are listed but none of the flags for heroes 1 to 5 is set, hero 1's flag is
    // switched on, and it stays on after the set-up.
    if (!d.guests.empty() && !any_story_flag()) game_flags[3] |= 0x02;
    for (const uint8_t hero : d.guests) {
        if (!guest_joins(hero)) continue;
        // Guests get no unit of their own here; they must already have been made as listed or
        // extra heroes, which is why this step comes after those two.
        const int ui = UNIT_IdSearch(hero);
        if (ui < 0) continue;
        // Comes before the side and flags are set, since a class change makes the unit again and
        // resets both.
        guest_class_change(hero, ui);
        UnitRecord& u = unit_table[ui];
        u.side = 3;
        u.flags |= UNIT_F_LYING;
        if (d.story_point != 255) {
            const CellXY cell = point_cell(d.story_point);
            u.cell_x[0] = cell.x;
            u.cell_y[0] = cell.y;
            u.flags &= ~UNIT_F_NOT_DEPLOYED;
        } else {
            u.flags |= UNIT_F_NOT_DEPLOYED;
        }
        remove_deploy_unit(static_cast<uint8_t>(ui));
    }
}

// A computer unit's own values from its scenario record.
void computer_unit_from_record(UnitRecord& u, uint16_t id, std::span<const uint8_t> rec) {
    u.character_id = id;
    u.class_code = peek_be16(rec, 2);
    u.category = commander_values(u.class_code).category;
    u.level = rec[6];
    std::memcpy(u.equipment, &rec[7], 5);
    u.experience = peek_be16(rec, 12);
    const int8_t* r = npc_base_row(u.category);
    uint8_t* dst[6] = {&u.base_at, &u.base_df,    &u.hp_base,
                       &u.mp_base, &u.command_at, &u.command_df};
    // Each base value is the category's row value plus a signed byte from the record: 10 with
    // 0xFE, which is -2, gives 8.
    for (int s = 0; s < 6; ++s)
        *dst[s] = static_cast<uint8_t>(r[s] + static_cast<int8_t>(rec[24 + s]));
    u.magic_bonus = rec[34];
    u.spell_chance = rec[35];
    u.leader_sprite = rec[38];
    u.soldier_sprite = rec[39];
    u.spells[0] = peek_be32(rec, 40);
    u.spells[1] = peek_be32(rec, 44);
    u.abilities = peek_be32(rec, 48);
    u.sure_hit = 0;
    u.rest_recovery = 0;
    unit_spell_levels_by_level(u);
}

// Computer units and scripted heroes from the scenario's unit records, one unit each.
void stage_unit_records(int& k) {
    // The count is the word's low byte taken as signed, so 0x80 and above read as negative and
    // give no units.
    int count = static_cast<int8_t>(header_word(0x18) & 0xFF);
    if (count < 0) count = 0;
    // Kept in 64 bits so that a large header offset cannot wrap around to a low address.
    const uint64_t base = SCENARIO_ENTRY_OFFSET + static_cast<uint64_t>(header_word(0x0C));
    for (int i = 0; i < count && k < UNIT_MAX; ++i) {
        auto rec =
            work_span(base + static_cast<uint64_t>(i) * SCENARIO_UNIT_SIZE, SCENARIO_UNIT_SIZE);
        // An empty span means the record does not lie in work memory, so reading stops there.
        if (rec.empty()) break;
        UnitRecord& u = unit_table[k];
        const uint16_t id = peek_be16(rec, 0);
        // Low ids are heroes and start from the hero table; other ids take their values from the
        // record. Both then get level limits, side, cell, orders, flags and troop below.
        if (id < HERO_MAX)
            UNIT_HeroUnitMake(static_cast<uint8_t>(k), static_cast<uint8_t>(id));
        else
            computer_unit_from_record(u, id, rec);
        // Values outside their tables are brought back into range.
        if (u.level < 1) u.level = 1;
        if (u.level > 99) u.level = 99;
        u.side = rec[5];
        const CellXY c = point_cell(rec[4]);
        u.cell_x[0] = c.x;
        u.cell_y[0] = c.y;
        // An unknown stance or formation falls back to 0, while a soldier count above 8 is cut to
        // 8.
        u.stance = rec[14] <= 2 ? rec[14] : 0;
        u.formation = rec[15] <= 4 ? rec[15] : 0;
        std::memcpy(u.ai_params, &rec[16], 8);
        // Replaces the whole flag word, including the undeployed flag a hero was just made with,
        // so the record alone decides whether the unit is on the map.
        u.flags = peek_be32(rec, 52);
        u.troop_class = peek_be16(rec, 32);
        u.soldier_count = rec[31] <= 8 ? rec[31] : 8;
        if (u.troop_class == NO_TROOP) u.soldier_count = 0;
        // With soldiers present the unit counts as its troop's category instead of its leader's.
        if (u.soldier_count > 0) u.category = troop_row(u.troop_class).category;
        ++k;
    }
}

// A unit's values from its class or monster row at its level: growth, experience, strike,
// resistances, attack kind, movement and size; a computer unit also grows its six base values.
void class_values_at_level(UnitRecord& u) {
    const int lv = u.level;
    int8_t growth[6];  // AT, DF, HP base, MP base, command AT, command DF
    if (unit_is_monster(u)) {
        const MonsterClassRecord& m = monster_row(u.class_code);
        // The two row types store growth in different orders; these index lists bring both into
        // the order of growth[]. Class rows keep the command values first, monster rows keep them
        // between DF and HP.
        const int order[6] = {0, 1, 4, 5, 2, 3};
        for (int g = 0; g < 6; ++g) growth[g] = static_cast<int8_t>(m.growth[order[g]]);
        u.next_level_exp = 0xFFFF;
        u.strike_base = m.strike_base;
        // A monster's attack and defence start from its base values before the level share.
        u.at = static_cast<uint8_t>(u.base_at + m.growth[0] * lv / 99);
        u.df = static_cast<uint8_t>(u.base_df + m.growth[1] * lv / 99);
        std::memcpy(u.leader_resist, resist_row(m.resist_row), 7);
        u.leader_combat_kind = m.combat_kind;
        unit_spells_from_row(u, m.spell_row);
        unit_abilities_from_row(u, m.ability_row);
        u.movement = m.movement;
        u.leader_size = m.size;
    } else {
        const ClassRecord& c = class_row(u.class_code);
        const int order[6] = {2, 3, 4, 5, 0, 1};
        for (int g = 0; g < 6; ++g) growth[g] = static_cast<int8_t>(c.growth[order[g]]);
        u.next_level_exp = class_next_exp(c.exp_base, lv);
        u.strike_base = c.strike_base;
        u.leader_combat_kind = c.combat_kind;
        // A hero's movement is left alone because UNIT_ClassParamSet has already worked it out.
        if (!unit_is_hero(u)) u.movement = c.movement;
        u.leader_size = c.size;
    }
    if (!unit_is_hero(u)) {
        std::memcpy(u.leader_resist, resist_row(commander_values(u.class_code).resist_row), 7);
        // Level / 99 as a 16.16 fraction, so level 99 receives the full growth. At level 50 a
        // growth of 20 adds 10, turning a base of 12 into 22.
        const int64_t f = lv * 65536LL / 99;
        uint8_t* dst[6] = {&u.base_at, &u.base_df,    &u.hp_base,
                           &u.mp_base, &u.command_at, &u.command_df};
        for (int g = 0; g < 6; ++g)
            *dst[g] = static_cast<uint8_t>(*dst[g] + (growth[g] * f) / 65536);
    }
}

// The troop's share: command, rest recovery, the soldiers' resistances, size and attack kind,
// and the movement limit of the troop.
void troop_values(UnitRecord& u) {
    if (u.troop_class == NO_TROOP || u.soldier_count == 0) return;
    const TroopClassRecord& t = troop_row(u.troop_class);
    u.command_at = static_cast<uint8_t>(u.command_at + t.command_at_bonus);
    u.command_df = static_cast<uint8_t>(u.command_df + t.command_df_bonus);
    u.rest_recovery = static_cast<uint8_t>(u.rest_recovery + t.rest_recovery);
    std::memcpy(u.soldier_resist, resist_row(t.resist_row), 7);
    u.soldier_size = t.size;
    u.soldier_combat_kind = t.combat_kind;
    int v = t.movement;
    if (unit_is_hero(u)) v += hero_table[u.character_id].move_bonus;
    // Units of other sides are slowed to their troop's pace: movement 7 with a limit of 5 becomes
    // 5. Side 1 is exempt here.
    if (u.side != 1 && u.movement > v) u.movement = static_cast<uint8_t>(v);
}

// The members' HP, cells and facings: a battle part (full 1) gives the soldiers 10 HP and the
// leader's facing; a talk part clears all nine members.
void member_start(UnitRecord& u, int full) {
    // Needs facing[0] to be set already, because the soldiers copy it. Slots beyond the soldier
    // count are cleared in a battle part.
    if (full == 1) {
        for (int m = 1; m <= 8; ++m) {
            if (m <= u.soldier_count) {
                u.hp[m] = 10;
                u.facing[m] = u.facing[0];
            } else {
                u.hp[m] = 0;
                u.cell_x[m] = u.cell_y[m] = 0;
                u.facing[m] = 0;
            }
        }
    } else {
        for (int m = 0; m <= 8; ++m) {
            u.hp[m] = 0;
            u.cell_x[m] = u.cell_y[m] = 0;
            u.facing[m] = 0;
        }
    }
    // Any part but 1 gets its HP back even after the clearing above; in part 1 without a full
    // start the leader stays at 0 HP.
    if (scenario_part != 1) {
        u.hp[0] = u.max_hp;
        for (int m = 1; m <= u.soldier_count; ++m) u.hp[m] = 10;
    }
}

// One made unit's values at the start of the stage.
void stage_unit_values(UnitRecord& u, int full) {
    class_values_at_level(u);
    u.max_hp = UNIT_MaxHpGet(&u);
    u.max_mp = UNIT_MaxMpGet(&u);
    // Taken after the level growth, so AT and DF hold the grown bases; monsters got theirs inside
    // class_values_at_level.
    if (!unit_is_monster(u)) {
        u.at = u.base_at;
        u.df = u.base_df;
    }
    u.hp[0] = u.max_hp;
    std::memset(u.status_counters, 0, sizeof u.status_counters);
    u.leader_hit = 0;
    u.soldier_hit = 0;
    std::memset(u.turn_effects, 0, sizeof u.turn_effects);
    u.facing[0] = facing_for_side(u.side);
    troop_values(u);
    member_start(u, full);
}

// The last pass over every record: the movement ability, the soldiers alive, the player's
// stance and formation, full MP and no move directions.
void stage_final_pass() {
    for (UnitRecord& u : unit_table) {
        if (!(u.flags & UNIT_F_EMPTY) && (u.abilities & UNIT_AB_MOVE5))
            u.movement = static_cast<uint8_t>(u.movement + 5 > 99 ? 99 : u.movement + 5);
        // Marks the soldiers alive and restores their 10 HP, also where member_start cleared them.
        // Gone and empty records are passed over.
        if (!(u.flags & (UNIT_F_EMPTY | UNIT_F_GONE)) && u.troop_class != NO_TROOP) {
            const int count = u.soldier_count <= 8 ? u.soldier_count : 8;
            for (int m = 1; m <= count; ++m) {
                u.hp[m] = 10;
                u.alive_mask |= member_bit_table[m];
            }
        }
        // The player's side starts with neutral orders, whatever the scenario record held.
        if (u.side == 1) u.stance = u.formation = 0;
        u.mp = u.max_mp;
        u.move_dirs = 0;
    }
}

}  // namespace

// Tables are loaded and old units cleared before anything is made. The running index k numbers
// listed heroes, then extras, then scenario units, while guests reuse units made earlier.
void UNIT_StageUnitSet(int full) {
    rule_tables_load();
    UNIT_TableClear();
    clear_deploy_units();
    int k = 0;
    const DeployList d = read_deploy_list();
    stage_listed_heroes(d, k);
    read_squares(d);
    stage_extra_heroes(d, k);
    stage_story_guests(d);
    stage_unit_records(k);
    // Needs the troop classes and soldier counts from the scenario records, and must come before
    // the per-unit values, which rely on hero movement.
    UNIT_ClassParamSet();
    // Only the k units just made are worked on; the final pass then goes over the whole table.
    for (int i = 0; i < k; ++i) stage_unit_values(unit_table[i], full);
    stage_final_pass();
}

// Rebuilds hero units' derived values from the hero record and the class and troop rows instead of
// adding to what the unit holds, so repeated calls give the same result. Without a troop, the
// command values and rest recovery are left as they are.
void UNIT_ClassParamSet() {
    for (UnitRecord& u : unit_table) {
        if ((u.flags & UNIT_F_EMPTY) || !unit_is_hero(u)) continue;
        const HeroRecord& h = hero_table[u.character_id];
        const ClassRecord& c = class_row(u.class_code);
        u.category = c.category;
        int move = c.movement;
        if (u.troop_class != NO_TROOP) {
            const TroopClassRecord& t = troop_row(u.troop_class);
            if (u.soldier_count > 0) u.category = t.category;
            u.command_at = static_cast<uint8_t>(t.command_at_bonus + h.command_at);
            u.command_df = static_cast<uint8_t>(t.command_df_bonus + h.command_df);
            u.rest_recovery =
                static_cast<uint8_t>(t.rest_recovery + static_cast<int8_t>(h.rest_recovery));
            std::memcpy(u.soldier_resist, resist_row(t.resist_row), 7);
            u.soldier_size = t.size;
            u.soldier_combat_kind = t.combat_kind;
            for (int m = 1; m < u.soldier_count && m <= 8; ++m) u.facing[m] = sides_swapped ? 1 : 0;
            // The slower of class and troop sets the pace, and bonuses come on top: class 6, troop
            // 5, bonus 1 and the movement ability give 5 + 1 + 5 = 11, with 99 as the limit.
            if (t.movement < move) move = t.movement;
        }
        move += h.move_bonus;
        if (u.abilities & UNIT_AB_MOVE5) move += 5;
        u.movement = static_cast<uint8_t>(move > 99 ? 99 : move);
    }
}

// Brings a unit into line with its hero record, which must already hold the new class.
void UNIT_ClassChangeSet(uint8_t unit) {
    if (unit >= UNIT_MAX) return;
    UnitRecord& u = unit_table[unit];
    const uint8_t hero = static_cast<uint8_t>(u.character_id & 0xFF);
    if (hero >= HERO_MAX) return;
    const HeroRecord& h = hero_table[hero];
    const ClassRecord& c = class_row(h.class_code);
    u.class_code = h.class_code;
    const uint8_t* r = resist_row(c.resist_row);
    for (int i = 0; i < 7; ++i) {
        const int v = static_cast<int>((h.resist_bonus >> (4 * i)) & 15) * 4 + r[i];
        u.leader_resist[i] = static_cast<uint8_t>(v > 100 ? 100 : v);
    }
    // This is the hero's bonus alone; UNIT_ClassParamSet works out the complete movement from
    // class, troop and bonus.
    u.movement = h.move_bonus;
    u.rest_recovery = h.rest_recovery;
    u.command_at = h.command_at;
    u.command_df = h.command_df;
    unit_fill_hp_mp(u);
    const uint32_t off = UNIT_F_GONE | UNIT_F_NOT_DEPLOYED;
    // Living soldiers leave the map before the leader's size changes, so that the leader is placed
    // again without them in its way.
    if (!(u.flags & (off | UNIT_F_LEADER_ONLY))) {
        for (int m = 1; m <= 8; ++m) {
            if (!(u.alive_mask & member_bit_table[m])) continue;
            UNIT_MemberMapSet(unit, static_cast<uint8_t>(m), 0);
            u.hp[m] = 0;
            u.alive_mask &= static_cast<uint8_t>(~member_bit_table[m]);
        }
    }
    if (!(u.flags & off)) {
        // Must run while leader_size still has the old value, so that the cells cleared are those
        // the leader occupied; it is placed again with the new size.
        UNIT_MemberMapSet(unit, 0, 0);
        u.leader_size = c.size;
        UNIT_MemberMapSet(unit, 0, 3);
    }
    // The troop comes back at full strength, fallen soldiers included. They return to the map only
    // if the unit is deployed, not gone and not a lone leader.
    const int count = u.soldier_count <= 8 ? u.soldier_count : 8;
    for (int m = 1; m <= count; ++m) {
        u.alive_mask |= member_bit_table[m];
        u.hp[m] = 10;
        if (!(u.flags & (off | UNIT_F_LEADER_ONLY)))
            UNIT_MemberMapSet(unit, static_cast<uint8_t>(m), 1);
    }
    u.turn_scratch = u.soldier_count;
    u.category = c.category;
    u.next_level_exp = class_next_exp(c.exp_base, u.level);
}

// Carries level, experience, equipment and spell levels back to the hero table. Base values and
// class are not written back.
void UNIT_HeroRecordStore() {
    for (const UnitRecord& u : unit_table) {
        if ((u.flags & UNIT_F_EMPTY) || !unit_is_hero(u)) continue;
        HeroRecord& h = hero_table[u.character_id];
        h.level = u.level;
        h.experience = u.experience;
        std::memcpy(h.equipment, u.equipment, sizeof h.equipment);
        const bool down = (u.flags & (UNIT_F_DESTROYED | UNIT_F_LYING)) || u.hp[0] == 0;
        // Guests are set lying by the stage set-up itself, so in these two scenarios that state
        // does not count as a defeat for heroes 1 to 5 whose flag is set.
        const bool story_exempt = (scenario_number == 35 || scenario_number == 36) &&
                                  u.character_id >= 1 && u.character_id <= 5 &&
                                  story_flag(u.character_id);
        // Stops at 255 instead of wrapping to 0.
        if (down && !story_exempt && h.times_down < 255) ++h.times_down;
        std::memcpy(h.spell_levels, u.spell_levels, sizeof h.spell_levels);
    }
}

// Rebuilds the deployment entries and squares for units that already exist; it makes no units and
// moves none.
void UNIT_DeployPointSet() {
    rule_tables_load();
    clear_deploy_units();
    const DeployList d = read_deploy_list();
    for (const auto& [hero, point] : d.heroes) {
        if (deploy_unit_count >= DEPLOY_UNIT_MAX) continue;
        const int ui = UNIT_IdSearch(hero);
        // A hero without a unit still takes an entry, marked 255.
        deploy_units[deploy_unit_count++] = {static_cast<uint8_t>(ui < 0 ? 255 : ui), point != 255};
    }
    read_squares(d);
    for (const uint8_t hero : d.extras) {
        if (!extra_joins(hero) || deploy_unit_count >= DEPLOY_UNIT_MAX) continue;
        const int ui = UNIT_IdSearch(hero);
        deploy_units[deploy_unit_count++] = {static_cast<uint8_t>(ui < 0 ? 255 : ui), 0};
    }
    for (const uint8_t hero : d.guests) {
        if (!guest_joins(hero)) continue;
        const int ui = UNIT_IdSearch(hero);
        // A guest without a unit is skipped, which keeps the 255 entries out of the removal.
        if (ui >= 0) remove_deploy_unit(static_cast<uint8_t>(ui));
    }
    for (int i = 0; i < deploy_unit_count; ++i) {
        const uint8_t ui = deploy_units[i].unit;
        if (ui >= UNIT_MAX) continue;
        const UnitRecord& u = unit_table[ui];
        if (u.flags & UNIT_F_NOT_DEPLOYED) continue;
        for (int s = 0; s < deploy_square_count; ++s) {
            DeploySquare& q = deploy_squares[s];
            // A unit stands on a square that lies anywhere in its footprint: a size 2 leader at 4,
            // 6 covers x 4 to 5 and y 6 to 7. The first such square is taken, and the unit claims
            // no second one.
            if (q.x >= u.cell_x[0] && q.x < u.cell_x[0] + u.leader_size && q.y >= u.cell_y[0] &&
                q.y < u.cell_y[0] + u.leader_size) {
                q.unit = ui;
                break;
            }
        }
    }
}
