/*
 * Keeps the party's store as one shared array of item and wearer pairs, and answers who may wear
 * or use an item. The checks combine the item rows with the unit's class, its hero record and its
 * flags; ITEM_ListMake turns their answers into menu lists of store indices. Worn items are
 * recorded in the store entry's owner and in the unit's equipment, and ITEM_UnequipInvalid clears
 * the hero's equipment as well. Run ITEM_UnitRecalc after equipment changes, since it reads the
 * equipped set to bring troops, hit points, magic points and summon spells into line.
 */
#include "combat/item_store.h"

#include <utility>

#include "battle_scene/behaviour.h"
#include "combat/item_table.h"
#include "core/core.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "ui/unit_attributes.h"

ItemStoreEntry item_store[ITEM_STORE_SIZE];

namespace {

constexpr int SLOTS = 5;
constexpr int ACCESSORY_SLOT = 4;

bool is_hero(const UnitRecord& u) { return u.character_id < HERO_MAX; }

uint8_t class_category(const UnitRecord& u) { return class_row(u.class_code & 0x1fff).category; }

bool slot_holds(uint8_t id) { return id != 0 && id != ITEM_STORE_EMPTY; }

bool has_stat(uint8_t item, uint8_t code) {
    for (const ItemStat& s : item_record(item).stats) {
        if (s.code == ITEM_STAT_END) break;
        if (static_cast<uint8_t>(s.code) == code) return true;
    }
    return false;
}

// The first entry of the hero's class path that holds the class group, or -1.
int class_path_entry(int hero, uint8_t group) {
    for (int i = 0; i < 8; ++i)
        if (hero_class_paths[hero][i] == group) return i;
    return -1;
}

// 1 when a rune of the row's class group may still open an entry of the hero's class path.
int rune_check(int hero, uint8_t item) {
    const int code = static_cast<uint8_t>(item_record(item).stats[0].code);
    if (code < ISTAT_RUNE_FIRST || code > ISTAT_RUNE_LAST) return 0;
    const uint8_t group = rune_class_groups[code - ISTAT_RUNE_FIRST];
    // Path entry i owns four bits of class_options, so eight entries fill 32 bits. A non-zero
    // nibble rules that entry out, but the search goes on in case a later entry has the same
    // group.
    for (int i = 0; i < 8; ++i)
        if (hero_class_paths[hero][i] == group &&
            ((hero_table[hero].class_options >> (4 * i)) & 15u) == 0)
            return 1;
    return 0;
}

}  // namespace

int16_t ITEM_UnitStatTotal(uint8_t unit, uint8_t candidate, uint8_t slot, int which) {
    if (unit >= UNIT_MAX) return 0;
    int total = static_cast<int>(PARAM_Get(unit, which == 0 ? 9 : 10));
    for (int s = 0; s < SLOTS; ++s)
        total += ITEM_AtDfGet(s == slot ? candidate : unit_table[unit].equipment[s], which);
    return static_cast<int16_t>(total);
}

int ITEM_CanEquip(uint8_t unit, uint8_t item) {
    // Item 0 stands for an emptied slot, so it passes before the unit is even looked at.
    if (item == 0) return 1;
    if (unit >= UNIT_MAX) return 0;
    const UnitRecord& u = unit_table[unit];
    if (!is_hero(u)) return 0;
    const uint16_t id = u.character_id;
    const uint8_t type = ITEM_TypeGet(item);
    const uint8_t c = class_category(u);
    // The type picks a mask and the class category picks its bit. Testing c below 32 first keeps
    // the shift within the mask's width. A hero ability can still admit a type that this test
    // refuses.
    const bool class_may =
        type < ITEM_TYPE_COUNT && c < 32 && ((equip_type_class_masks[type] >> c) & 1u);
    const int ability = type < ITEM_TYPE_COUNT ? equip_type_ability_bit[type] : -1;
    const bool hero_may = ability >= 0 && ((hero_table[id].abilities >> ability) & 1u);
    if (!class_may && !hero_may) return 0;
    if ((item == 11 || item == 12) && id != 0 && id != 6 && id != 13) return 0;
    if (item == 13 && id != 0 && id != 16) return 0;
    const bool made_for = (u.flags & UNIT_F_EQUIP_HERO) != 0;
    if ((item == 85 || item == 87 || item == 89 || item == 100 || item == 106) && !made_for)
        return 0;
    if (item == 129 && made_for) return 0;
    return 1;
}

int ITEM_ClassUpCheck(uint8_t unit, uint8_t group) {
    if (unit >= UNIT_MAX || !is_hero(unit_table[unit])) return 0;
    const UnitRecord& u = unit_table[unit];
    const int h = u.character_id;
    const int i = class_path_entry(h, group);
    if (i < 0) return 0;
    // Four class codes belong to each path entry, so entry 2 starts at index 8. The check wants
    // the unit on the third code with a fourth one present. A third code of -1 becomes 65535,
    // which a 13-bit class code cannot equal.
    const int16_t* list = &hero_class_lists[h][4 * i];
    return ((u.class_code & 0x1fff) == static_cast<uint16_t>(list[2]) && list[3] != -1) ? 1 : 0;
}

int ITEM_UseCheck(uint8_t unit, uint8_t item) {
    if (ITEM_Category(item) != ITEM_CAT_USABLE || unit >= UNIT_MAX) return 0;
    const UnitRecord& u = unit_table[unit];
    switch (item) {
    // Refused here, yet ITEM_IsUsable accepts 137 by itself. In list mode 5 it therefore lands in
    // the second group, after the items this unit can use now.
    case 137: return 0;
    case 138: return u.level >= 2 ? 1 : 0;
    case 139: return u.level < 99 ? 1 : 0;
    default: break;
    }
    if (!is_hero(u)) return 0;
    const HeroRecord& h = hero_table[u.character_id];
    switch (item) {
    case 140: return h.troop_limit < 8 ? 1 : 0;
    case 141: return h.command_at < 99 ? 1 : 0;
    case 142: return h.command_df < 99 ? 1 : 0;
    case 143: return h.mp_base < 99 ? 1 : 0;
    case 144: return h.base_at < 99 ? 1 : 0;
    case 145: return h.hp_base < 99 ? 1 : 0;
    case 146: return h.base_df < 99 ? 1 : 0;
    default: break;
    }
    if (item >= 147 && item <= 163) {
        for (const ItemStat& s : item_record(item).stats) {
            const uint8_t code = static_cast<uint8_t>(s.code);
            if (code >= ISTAT_CLASS_ITEM_FIRST && code <= ISTAT_CLASS_ITEM_LAST &&
                ITEM_ClassUpCheck(unit, class_item_groups[code - ISTAT_CLASS_ITEM_FIRST]))
                return 1;
        }
        return 0;
    }
    if (item == 164) {
        const int i = class_path_entry(u.character_id, class_category(u));
        if (i < 0) return 0;
        const int16_t* list = &hero_class_lists[u.character_id][4 * i];
        const uint16_t c = u.class_code & 0x1fff;
        return (c == static_cast<uint16_t>(list[0]) || c == static_cast<uint16_t>(list[1])) ? 1 : 0;
    }
    if (item >= 165 && item <= 172) return unit == 0 ? rune_check(0, item) : 0;
    if (item >= 173 && item <= 175) return u.character_id == 12 ? rune_check(12, item) : 0;
    return 0;
}

int ITEM_IsUsable(uint8_t unit, uint8_t item) {
    if (ITEM_Category(item) == ITEM_CAT_USABLE)
        return (item == 137 || ITEM_UseCheck(unit, item)) ? 1 : 0;
    return item_record(item).spell != ITEM_NO_SPELL ? 1 : 0;
}

uint16_t ITEM_ListMake(int mode, uint8_t unit, uint8_t* list) {
    if (unit >= UNIT_MAX || mode < 0 || mode == 7 || mode > 8) return 0;
    const UnitRecord& u = unit_table[unit];
    const uint16_t owner = u.character_id;
    uint16_t n = 0;
    auto add_if = [&](auto pred) {
        for (int i = 0; i < ITEM_STORE_SIZE; ++i)
            // The list holds at most one entry per store slot, even for damaged equipment.
            if (n < ITEM_STORE_SIZE && pred(item_store[i])) list[n++] = static_cast<uint8_t>(i);
    };
    auto stored = [](const ItemStoreEntry& e) {
        return e.item_id != ITEM_STORE_EMPTY && e.owner == ITEM_NO_OWNER;
    };
    // Modes 0 to 4 serve both as equipment slot and as item category, so the two numberings must
    // agree. The order of the three passes is the menu order: the unit's own item, free items,
    // then items worn by others.
    if (mode <= 4) {
        const uint8_t worn = u.equipment[mode];
        if (slot_holds(worn))
            add_if([&](const ItemStoreEntry& e) { return e.item_id == worn && e.owner == owner; });
        add_if([&](const ItemStoreEntry& e) {
            return stored(e) && ITEM_Category(e.item_id) == mode && ITEM_CanEquip(unit, e.item_id);
        });
        add_if([&](const ItemStoreEntry& e) {
            return e.item_id != ITEM_STORE_EMPTY && e.owner != ITEM_NO_OWNER && e.owner != owner &&
                   ITEM_Category(e.item_id) == mode && ITEM_CanEquip(unit, e.item_id);
        });
    } else if (mode == 5) {
        add_if(
            [&](const ItemStoreEntry& e) { return stored(e) && ITEM_UseCheck(unit, e.item_id); });
        add_if([&](const ItemStoreEntry& e) {
            return stored(e) && !ITEM_UseCheck(unit, e.item_id) &&
                   ITEM_Category(e.item_id) == ITEM_CAT_USABLE;
        });
    } else if (mode == 6) {
        for (int s = 0; s < SLOTS; ++s) {
            const uint8_t worn = u.equipment[s];
            add_if([&](const ItemStoreEntry& e) { return e.item_id == worn && e.owner == owner; });
        }
        add_if(stored);
    } else {
        add_if(stored);
    }
    return n;
}

// Takes off what the unit may no longer wear, for instance after its class changed. The store
// owner, hero record and unit record are cleared together so that they keep agreeing. Maxima,
// troops and spells are left for ITEM_UnitRecalc.
void ITEM_UnequipInvalid(uint8_t unit) {
    if (unit >= UNIT_MAX || !is_hero(unit_table[unit])) return;
    UnitRecord& u = unit_table[unit];
    HeroRecord& h = hero_table[u.character_id];
    for (int s = 0; s < SLOTS; ++s) {
        const uint8_t id = u.equipment[s];
        if (!slot_holds(id) || ITEM_CanEquip(unit, id)) continue;
        for (ItemStoreEntry& e : item_store)
            if (e.item_id == id && e.owner == u.character_id) e.owner = ITEM_NO_OWNER;
        h.equipment[s] = 0;
        u.equipment[s] = 0;
    }
}

void ITEM_SummonSpellSet(uint8_t unit) {
    if (unit >= UNIT_MAX) return;
    UnitRecord& u = unit_table[unit];
    uint32_t bank = u.spells[1];
    auto knows = [&](int first, int last) {
        for (int s = first; s <= last; ++s)
            if (bank & (1u << (s - 32))) return true;
        return false;
    };
    // A unit with none of spells 34 to 45 leaves with its bank untouched. Otherwise the mask keeps
    // bits 0 to 13, spells 32 to 45, and drops the higher ones, so a spell given by an item since
    // taken off disappears before the current set grants its own.
    if (!knows(34, 45)) return;
    bank &= (1u << 14) - 1;
    const uint8_t* e = u.equipment;
    auto give = [&](int spell) { bank |= 1u << (spell - 32); };
    if (e[4] == 114) give(46);
    if (e[4] == 116) give(47);
    if (e[4] == 115 && knows(40, 45)) give(48);
    if (e[0] == 45 && e[4] == 119 && knows(34, 39)) give(49);
    if (e[0] == 47 && e[1] == 89 && e[4] == 117 && knows(38, 39)) give(50);
    if (e[0] == 48 && e[1] == 88 && e[4] == 118 && knows(44, 45)) give(51);
    if (e[1] == 88 && knows(40, 45)) give(52);
    if (e[0] == 46 && e[2] == 97) give(53);
    if (e[0] == 35 && e[1] == 84) give(54);
    u.spells[1] = bank;
}

void ITEM_UnitRecalc(uint8_t unit) {
    if (unit >= UNIT_MAX || !is_hero(unit_table[unit])) return;
    UnitRecord& u = unit_table[unit];
    const HeroRecord& h = hero_table[u.character_id];
    int limit = has_stat(u.equipment[ACCESSORY_SLOT], ISTAT_TROOP_LIMIT_8) ? 8 : h.troop_limit;
    if (limit < 0) limit = 0;
    // Soldiers over the limit are paid back at their hire cost: 8 soldiers under a limit of 6
    // return two hire costs. The surplus must be taken before the count is cut.
    if (u.soldier_count > limit) {
        const int surplus = u.soldier_count - limit;
        money += static_cast<uint32_t>(surplus * troop_row(u.troop_class).hire_cost);
        u.soldier_count = static_cast<uint8_t>(limit);
    }
    // Current values move with their maximum; a lowered maximum takes the value down with it,
    // but never below 0 or above the new maximum.
    auto follow = [](uint8_t& current, uint8_t& maximum, int new_max) {
        // With 30 of 40 and a new maximum of 35 the value becomes 25; with a new maximum of 5 it
        // would be -5 and stops at 0.
        int v = current + (new_max - maximum);
        if (v < 0) v = 0;
        if (v > new_max) v = new_max;
        current = static_cast<uint8_t>(v);
        maximum = static_cast<uint8_t>(new_max);
    };
    follow(u.hp[0], u.max_hp, UNIT_MaxHpGet(&u));
    follow(u.mp, u.max_mp, UNIT_MaxMpGet(&u));
    ITEM_SummonSpellSet(unit);
}

// Sorts by item id in place, which puts free entries last because their id is 255. Entries change
// index, so a list made earlier by ITEM_ListMake must be made again.
void ITEM_StoreSort() {
    for (int i = 0; i < ITEM_STORE_SIZE; ++i)
        for (int j = i; j < ITEM_STORE_SIZE; ++j)
            if (item_store[i].item_id > item_store[j].item_id)
                std::swap(item_store[i], item_store[j]);
}
