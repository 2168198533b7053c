/*
 * Applies an item's effects to a unit and records results in unit_message_list. UNIT_ItemUse looks
 * the item up and unit_item_effects_apply walks its stat pairs, where the code picks the effect
 * and the value its size. Lasting stat changes go to the unit and, for a hero, also to the hero's
 * own record, each held to its limits. Effects that run a level-up or class change pass through
 * item_level_up, which also sees to the sprites.
 */
#include "map/item_use.h"

#include <algorithm>
#include <cstdlib>

#include "combat/item_table.h"
#include "core/data_loader.h"
#include "core/scenario_flow.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/summons.h"
#include "map/unit_graphic_refresh.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"

const int8_t item_class_groups[17] = {0,  13, 14, 20, 17, 21, 16, 24, 25,
                                      28, 1,  4,  23, 22, 6,  15, 10};
const int8_t item_rune_groups[11] = {13, 22, 20, 17, 10, 6, 4, 25, 28, 24, 0};

namespace {

constexpr int LEVEL_MAX = 99;
constexpr int STAT_MAX = 99;
constexpr int TROOP_LIMIT_MAX = 127;
constexpr int SOLDIER_HP_MAX = 10;
constexpr int8_t NONE = -1;
constexpr int LOAD_WAIT_LIMIT = 1000;

void message(uint16_t code, int value) {
    // Writes both words or neither, and leaves the last slot free for the closing 0xFFFF.
    if (unit_message_count + 2 > UNIT_MESSAGE_MAX - 1) return;
    unit_message_list[unit_message_count++] = code;
    unit_message_list[unit_message_count++] = static_cast<uint16_t>(value);
}

void word(uint16_t w) {
    if (unit_message_count < UNIT_MESSAGE_MAX - 1) unit_message_list[unit_message_count++] = w;
}

// Adds v to a byte kept within lo..hi; gives the change made.
int clamp_add(uint8_t* field, int v, int lo, int hi) {
    // The sum is made in int, so it cannot wrap in the byte. The result is the change that fitted:
    // 95 plus 10 with a limit of 99 gives 4.
    const int before = *field;
    *field = static_cast<uint8_t>(std::clamp(before + v, lo, hi));
    return *field - before;
}

int clamp_add(int8_t* field, int v, int lo, int hi) {
    const int before = *field;
    *field = static_cast<int8_t>(std::clamp(before + v, lo, hi));
    return *field - before;
}

void heal(UnitRecord& u, uint8_t n, int v) {
    // A negative heal takes the leader's HP down to 0 at most and touches no soldier.
    clamp_add(&u.hp[0], v, 0, u.max_hp);
    // The leader's gain is not taken off v, so the soldiers share the full amount again.
    if (v <= 0 || (u.flags & UNIT_F_LEADER_ONLY)) return;
    const int count = std::min<int>(u.soldier_count, 8);
    for (int m = 1; m <= count && v > 0; ++m) {
        // Soldiers are filled in order until v runs out: 12 points on soldiers at 7, 10 and 4 HP
        // give 3, 0 and 6, with 3 left over.
        const int got = std::min(v, std::max(0, SOLDIER_HP_MAX - u.hp[m]));
        if (got == 0) continue;
        u.hp[m] = static_cast<uint8_t>(u.hp[m] + got);
        v -= got;
        // A fallen soldier who gains HP counts as alive again; in stance 2 it goes onto the map at
        // once, otherwise the unit gets the off-map flag.
        if (!(u.alive_mask & member_bit_table[m])) {
            u.alive_mask = static_cast<uint8_t>(u.alive_mask | member_bit_table[m]);
            if (u.stance == 2)
                UNIT_MemberMapSet(n, static_cast<uint8_t>(m), 1);
            else
                u.flags |= UNIT_F_OFF_MAP;
        }
    }
}

void next_exp_set(UnitRecord& u) {
    if (unit_is_monster(u)) return;
    u.next_level_exp = class_next_exp(class_row(u.class_code).exp_base, u.level);
}

// Changes only the level number, the hero's copy and the next threshold, with no level-up run,
// unlike level_grow.
void level_shift(UnitRecord& u, HeroRecord* h, int v) {
    const int s = v < 0 ? -1 : 1;
    int n = 0;
    for (int i = 0; i < std::abs(v); ++i) {
        if (u.level <= 1 || (s > 0 && u.level >= LEVEL_MAX)) break;
        u.level = static_cast<uint8_t>(u.level + s);
        ++n;
    }
    // n counts the steps really taken: from level 97 a value of 5 gives 2.
    if (n == 0) return;
    message(18, u.character_id);
    word(static_cast<uint16_t>(n));
    if (h) h->level = u.level;
    next_exp_set(u);
}

// A level-up from an item. When it changes a hero into a class whose sprite set must be loaded
// again, the set is loaded at once during a battle, else re-pointed from the ids cached before.
void item_level_up(uint8_t n, int8_t a, int8_t v) {
    // The ids must be cached before the level-up, which may change the class.
    if (battle_in_progress == 0) UNIT_GraphicIdCache();
    if (level_up_marked(n, a, v) == 255) return;
    if (battle_in_progress) {
        DLOAD_RequestUnitData(LOAD_UNIT_SPRITES, n);
        // Polls the loader until it reports 1; the limit ends the wait when a load does not
        // complete.
        for (int i = 0; i < LOAD_WAIT_LIMIT && DLOAD_main() != 1; ++i) {}
    } else {
        UNIT_GraphicRefresh();
    }
}

void level_grow(UnitRecord& u, uint8_t n, HeroRecord* h, int v) {
    const int s = v < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(v); ++i) {
        if (s > 0 && u.level >= LEVEL_MAX) break;
        u.level = static_cast<uint8_t>(u.level + s);
        // Written before the level-up runs, so the unit and the hero record agree on the level by
        // then.
        if (h) h->level = u.level;
        item_level_up(n, NONE, NONE);
        if (u.level <= 1) break;
    }
}

void class_raise(UnitRecord& u, uint8_t n) {
    // Bit 0x80 sets the class's own category apart from the plain group numbers in the tables
    // above: category 5 goes as 0x85.
    item_level_up(n, static_cast<int8_t>(class_row(u.class_code).category | 0x80), NONE);
}

}  // namespace

int UNIT_ItemUse(UnitRecord* unit, uint8_t item) {
    if (!unit || item >= ITEM_COUNT) {
        unit_message_count = 0;
        return 0;
    }
    return unit_item_effects_apply(unit, item, item_table[item].stats);
}

int unit_item_effects_apply(UnitRecord* unit, uint8_t item,
                            const ItemStat (&stats)[ITEM_STAT_PAIRS]) {
    unit_message_count = 0;
    if (!unit) return 0;
    UnitRecord& u = *unit;
    // A unit inside unit_table is numbered by its place there, one held elsewhere by its index
    // field.
    const uint8_t n = static_cast<uint8_t>(
        unit >= unit_table && unit < unit_table + UNIT_MAX ? unit - unit_table : u.index);
    HeroRecord* h = u.character_id < HERO_MAX ? &hero_table[u.character_id] : nullptr;
    message(19, u.character_id);
    word(item);
    // Item 0 applies no effects, yet the list still gets its first entry and the result is 1.
    if (item != 0) {
        for (const ItemStat& st : stats) {
            const int code = static_cast<uint8_t>(st.code);
            const int v = st.value;
            if (code < 5 || code > 75) continue;
            switch (code) {
            case 5:
                message(7, clamp_add(&u.mp_base, v, 0, STAT_MAX));
                if (h) clamp_add(&h->mp_base, v, 0, STAT_MAX);
                break;
            case 7:
                message(2, clamp_add(&u.base_at, v, 0, STAT_MAX));
                if (h) clamp_add(&h->base_at, v, 0, STAT_MAX);
                break;
            case 8:
                message(6, clamp_add(&u.hp_base, v, 0, STAT_MAX));
                if (h) clamp_add(&h->hp_base, v, 0, STAT_MAX);
                break;
            case 9:
                message(3, clamp_add(&u.base_df, v, 0, STAT_MAX));
                if (h) clamp_add(&h->base_df, v, 0, STAT_MAX);
                break;
            case 13: message(21, clamp_add(&u.mp, v, 0, u.max_mp)); break;
            case 16:
                message(8, clamp_add(&u.command_at, v, 0, STAT_MAX));
                if (h) clamp_add(&h->command_at, v, 0, STAT_MAX);
                break;
            case 18:
                message(9, clamp_add(&u.command_df, v, 0, STAT_MAX));
                if (h) clamp_add(&h->command_df, v, 0, STAT_MAX);
                break;
            case 30:
                if (h) {
                    // Read before the change, as a limit already at 8 or more changes without a
                    // message: 7 plus 3 reports 3, 8 plus 3 nothing.
                    const bool below = h->troop_limit < 8;
                    const int d = clamp_add(&h->troop_limit, v, 0, TROOP_LIMIT_MAX);
                    if (below) message(20, d);
                }
                break;
            case 41: heal(u, n, v); break;
            case 45: level_shift(u, h, v); break;
            case 46: level_grow(u, n, h, v); break;
            case 64: class_raise(u, n); break;
            default:
                // Code 50 takes entry 3 of its table, which is 20. The skip of codes past 75 keeps
                // the second lookup within its 11 entries.
                if (code >= 47 && code <= 63) item_level_up(n, item_class_groups[code - 47], NONE);
                if (code >= 65) item_level_up(n, NONE, item_rune_groups[code - 65]);
                break;
            }
        }
    }
    if (unit_message_count < UNIT_MESSAGE_MAX) unit_message_list[unit_message_count] = 0xFFFF;
    return 1;
}
