/*
 * Turns a cast summon spell into a unit record, lists and retires summoned units, and closes gaps
 * in the memory pool that holds sprite sources. Summons are ordinary unit_table entries told apart
 * by SUMMON_ID_BIT in their character id, which both the list and the clear pass test. Retiring a
 * summon runs the packer with that unit left out, so the sources behind it slide down and every
 * moved pointer is rewritten.
 */
#include "map/summons.h"

#include <cstring>

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "map/unit_values.h"

uint8_t summon_units[52];
uint8_t summon_unit_count = 0;

namespace {

// Both ends are included, so spells 34 to 54 become class codes 0x8000 to 0x8014.
constexpr int FIRST_SUMMON_SPELL = 34;
constexpr int LAST_SUMMON_SPELL = 54;

}  // namespace

// Failure is decided before any record is written. On success the new unit stands on the
// summoner's cell but is still flagged as not deployed.
uint8_t UNIT_SummonMake(uint8_t summoner) {
    if (summoner >= UNIT_MAX || cast_spell < FIRST_SUMMON_SPELL || cast_spell > LAST_SUMMON_SPELL)
        return UNIT_MAX;
    int i = 0;
    while (i < UNIT_MAX && !(unit_table[i].flags & UNIT_F_EMPTY)) ++i;
    if (i == UNIT_MAX) return UNIT_MAX;
    UnitRecord& s = unit_table[summoner];
    UnitRecord& u = unit_table[i];
    u.flags = UNIT_F_NOT_DEPLOYED;
    // Spell 36, for example, gives class code 0x8002, and that code selects the monster row.
    u.class_code = static_cast<uint16_t>(0x8000 | (cast_spell - FIRST_SUMMON_SPELL));
    const MonsterClassRecord& m = monster_row(u.class_code);
    const int8_t* r = npc_base_row(m.category);
    u.character_id = static_cast<uint16_t>(s.character_id | SUMMON_ID_BIT);
    u.category = m.category;
    u.level = s.level;
    u.side = s.side;
    // This field holds the summoner's character id here, not an item.
    u.carried_item = s.character_id;
    std::memset(u.equipment, 0, sizeof u.equipment);
    u.spell_chance = 50;
    u.experience = 0;
    u.next_level_exp = 0;
    u.stance = 0;
    u.formation = 0;
    u.strike_base = m.strike_base;
    u.sure_hit = 0;
    std::memcpy(u.leader_resist, resist_row(m.resist_row), 7);
    // The level's share of 99 as a 16.16 fraction: level 50 gives 33098, so a growth of 40 adds
    // 20. At level 99 the fraction is exactly one and the whole growth is added.
    const int64_t f = u.level * 65536LL / 99;
    // Monster growth columns: AT, DF, command AT, command DF, HP base, MP base.
    u.base_at = static_cast<uint8_t>(r[0] + (f * m.growth[0]) / 65536);
    u.base_df = static_cast<uint8_t>(r[1] + (f * m.growth[1]) / 65536);
    u.hp_base = static_cast<uint8_t>(r[2] + (f * m.growth[4]) / 65536);
    u.mp_base = static_cast<uint8_t>(r[3] + (f * m.growth[5]) / 65536);
    u.command_at = static_cast<uint8_t>(r[4] + (f * m.growth[2]) / 65536);
    u.command_df = static_cast<uint8_t>(r[5] + (f * m.growth[3]) / 65536);
    u.at = u.base_at;
    u.df = u.base_df;
    u.leader_combat_kind = m.combat_kind;
    unit_fill_hp_mp(u);
    unit_spells_from_row(u, m.spell_row);
    unit_abilities_from_row(u, m.ability_row);
    u.movement = m.movement;
    u.leader_size = m.size;
    u.troop_class = m.summon_troop;
    // Members 1 to 8 are soldiers and member 0 is the leader, hence the limit of 8.
    u.soldier_count = m.summon_soldiers <= 8 ? m.summon_soldiers : 8;
    // Without a troop class the count must be zero, because the later category lookup indexes the
    // troop table whenever soldiers exist.
    if (u.troop_class == NO_TROOP) u.soldier_count = 0;
    u.rest_recovery = 0;
    if (u.troop_class != NO_TROOP) {
        const TroopClassRecord& t = troop_row(u.troop_class);
        u.command_at = static_cast<uint8_t>(u.command_at + t.command_at_bonus);
        u.command_df = static_cast<uint8_t>(u.command_df + t.command_df_bonus);
        u.rest_recovery = t.rest_recovery;
        u.soldier_combat_kind = t.combat_kind;
        u.soldier_size = t.size;
        std::memcpy(u.soldier_resist, resist_row(t.resist_row), 7);
    }
    std::memset(u.status_counters, 0, sizeof u.status_counters);
    std::memset(u.ai_params, 0, sizeof u.ai_params);
    std::memset(u.turn_effects, 0, sizeof u.turn_effects);
    u.intent = 0;
    u.intent_code = 0;
    std::memset(u.intent_args, 0, sizeof u.intent_args);
    std::memset(u.waypoints, 0, sizeof u.waypoints);
    u.defeater = -1;
    // A summon with soldiers takes its troop's category; one without keeps the monster's.
    if (u.soldier_count > 0) u.category = troop_row(u.troop_class).category;
    u.alive_mask = 0;
    for (int k = 1; k <= u.soldier_count; ++k) {
        u.hp[k] = 10;
        u.alive_mask |= member_bit_table[k];
    }
    u.leader_hit = 1;
    u.soldier_hit = u.alive_mask;
    unit_spell_levels_by_level(u);

    // The not-deployed flag is off while the occupancy calls run and is put back right after them.
    u.flags = 0;
    u.cell_x[0] = s.cell_x[0];
    u.cell_y[0] = s.cell_y[0];
    UNIT_MapOccupySet(static_cast<uint8_t>(i), 1, 1);
    UNIT_MapOccupySet(static_cast<uint8_t>(i), 1, 0);
    u.flags |= UNIT_F_NOT_DEPLOYED;
    s.waypoints[0][0] = u.cell_x[0];
    s.waypoints[0][1] = u.cell_y[0];
    return static_cast<uint8_t>(i);
}

// Destroyed summons are listed too until UNIT_SummonClear empties their records.
uint8_t UNIT_SummonList() {
    summon_unit_count = 0;
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if (!(u.flags & UNIT_F_EMPTY) && (u.character_id & SUMMON_ID_BIT))
            summon_units[summon_unit_count++] = static_cast<uint8_t>(i);
    }
    return summon_unit_count;
}

void UNIT_SummonClear() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        if ((u.flags & UNIT_F_EMPTY) || !(u.character_id & SUMMON_ID_BIT)) continue;
        if (!(u.flags & UNIT_F_DESTROYED)) continue;
        UNIT_SpMemPack(static_cast<uint8_t>(i), 1);
        u.flags = UNIT_F_EMPTY;
    }
}

// Sources are handled from the lowest address up, so a copy downwards does not overwrite one still
// waiting. If a dropped 0x100-byte source lies first and one of 0x80 follows, the latter moves to
// offset 0 and the next goes to 0x80.
int UNIT_SpMemPack(uint8_t unit, int drop_soldiers) {
    // The pool starts where the message table ends (its first word points there) and runs to the
    // end of the work memory.
    if (message_table.size() < 4) return 0;
    const uint32_t last = console_address_of(&message_table.back());
    if (last == 0) return 0;
    const std::span<uint8_t> pool = work_tail(last + 1 - EMU_WORK_RAM_BASE);
    if (pool.empty()) return 0;
    uint8_t* const end = pool.data() + pool.size();
    uint8_t* const pool_start = pool.data();
    // The shared pointer serves as the write position during packing and ends just past the last
    // packed source. The early returns above leave it unchanged.
    sprite_pool = pool_start;

    // Holds the addresses of the pointers, at most leader and soldier for each unit, so a move can
    // update the unit's source in place.
    uint8_t** listed[2 * UNIT_MAX];
    int n = 0;
    auto in_pool = [&](const uint8_t* p) { return p && p >= pool_start && p < end; };
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if (u.flags & UNIT_F_EMPTY) continue;
        UnitSpriteSource& src = unit_sprite_sources[i];
        if (i != unit && in_pool(src.leader)) listed[n++] = &src.leader;
        // A troop class alone keeps the soldier source: a hero is given its troop's sprites
        // before it hires any soldiers.
        const bool soldier_half = unit_has_soldiers(u) || u.troop_class != NO_TROOP;
        if (soldier_half && !(drop_soldiers && i == unit) && in_pool(src.soldier))
            listed[n++] = &src.soldier;
    }
    int moved = 0;
    // Taking the lowest address each time brings equal pointers out one after another, so
    // remembering only the latest move is enough to spot a shared source.
    uint8_t* last_from = nullptr;
    uint8_t* last_to = nullptr;
    while (n > 0) {
        int lowest = 0;
        for (int k = 1; k < n; ++k)
            if (*listed[k] < *listed[lowest]) lowest = k;
        uint8_t** p = listed[lowest];
        listed[lowest] = listed[--n];
        uint8_t* from = *p;
        // A source shared by two units is moved once; both then point at its new place.
        if (from == last_from) {
            *p = last_to;
            continue;
        }
        if (end - from < 2) continue;
        // The record's first two bytes are its big-endian size, rounded down to a multiple of
        // four: 0x146 counts as 0x144.
        const uint32_t size = peek_be16(std::span<const uint8_t>(from, 2), 0) & ~3u;
        // A record whose size runs past the work memory is left where it is.
        if (static_cast<uint64_t>(end - from) < size) continue;
        // Overlapping records (a size from damaged data) can leave a source below the pool's
        // next place; it stays where it is rather than be copied past the memory's end.
        if (from < sprite_pool || static_cast<uint64_t>(end - sprite_pool) < size) continue;
        // Old and new places overlap when the gap is smaller than the record, which memcpy would
        // not allow.
        if (from != sprite_pool) std::memmove(sprite_pool, from, size);
        last_from = from;
        last_to = sprite_pool;
        *p = sprite_pool;
        sprite_pool += size;
        // A source already in its right place is counted as well.
        ++moved;
    }
    return moved;
}
