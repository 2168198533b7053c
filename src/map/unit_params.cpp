/*
 * Works out a unit's effective values, carries out level-ups and evens out soldiers' hit points
 * after a battle. UNIT_LevelUpCheck spends experience and calls UNIT_LevelUp, which applies growth
 * first, then class groups, class advance and spell learning. What happened is queued in
 * unit_message_list as code and value pairs, and a hero's lasting changes go to its HeroRecord as
 * well as to the unit. UNIT_BtlHpSave has to run before the battle changes any hit points, because
 * UNIT_BtlHpPool compares against its copy.
 */
#include "map/unit_params.h"

#include "combat/spell_table.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/summons.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_values.h"

uint16_t unit_message_list[UNIT_MESSAGE_MAX];
int unit_message_count = 0;
// First index is the side in the battle pair, second is the soldier's member number less one.
uint8_t battle_soldier_hp_saved[2][8];

namespace {

// A full list drops further entries but always keeps room for the closing 0xFFFF.
void message_add(uint16_t code, uint16_t value) {
    if (unit_message_count + 2 > UNIT_MESSAGE_MAX - 1) return;
    unit_message_list[unit_message_count++] = code;
    unit_message_list[unit_message_count++] = value;
}

void message_end() {
    if (unit_message_count < UNIT_MESSAGE_MAX) unit_message_list[unit_message_count++] = 0xFFFF;
}

// Two spells share a byte, the even one in the low half: spell 5 is the high half of byte 2.
int spell_nibble(const uint8_t* levels, int s) {
    return (s & 1) ? levels[s >> 1] >> 4 : levels[s >> 1] & 15;
}

uint8_t cap99(int v) { return static_cast<uint8_t>(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// Troop kinds, class spells and abilities a class gives a hero (group opening and advance).
void class_gifts(UnitRecord& u, HeroRecord& h, int hero, const ClassRecord& c, bool ability_move) {
    const uint8_t* troops = troop_kind_row(c.troop_row);
    for (int e = 0; e < 2; ++e) {
        const uint8_t k = troops[e];
        if (k == 255) continue;
        bool newly = false;
        // A kind may stand at several places in the hero's list. Every matching bit is set, but
        // one message is queued, and only if some bit was new.
        for (int j = 0; j < 32; ++j) {
            if (hero_troop_lists[hero][j] != k) continue;
            if (!(h.troop_kinds & (1u << j))) newly = true;
            h.troop_kinds |= 1u << j;
        }
        if (newly) message_add(13, k);
    }
    const uint8_t* spells = spell_row(c.spell_row);
    for (int e = 0; e < 8; ++e) {
        const uint8_t s = spells[e];
        if (s == 255 || s >= 64) continue;
        // class_spells holds spells still to be learned, so one the hero already knows is not put
        // back.
        if (!bit_of(h.spells, s)) h.class_spells[s >> 5] |= 1u << (s & 31);
    }
    const uint8_t* abilities = ability_row(c.ability_row);
    for (int e = 0; e < 4; ++e) {
        const uint8_t a = abilities[e];
        if (a == 255 || a >= 32) continue;
        if (h.abilities & (1u << a)) continue;
        h.abilities |= 1u << a;
        u.abilities |= 1u << a;
        message_add(11, a);
        // advance_class passes false, as it derives movement from the new class itself.
        if (ability_move && a == 10) u.movement = cap99(u.movement + 5);
    }
}

int path_position(int hero, int group) {
    for (int p = 0; p < 8; ++p)
        if (hero_class_paths[hero][p] == group) return p;
    return -1;
}

// With v at -1 the level picks the path position: 10, 30 and 50 give 1, 2 and 3, and hero 0 goes
// through main_hero_class_path. Any other v is a group number looked up in the hero's path.
void open_group(UnitRecord& u, HeroRecord& h, int hero, int l, int8_t v) {
    int p = -1;
    if (v == -1) {
        p = l == 10 ? 1 : l == 30 ? 2 : l == 50 ? 3 : -1;
        if (p >= 0 && hero == 0) p = path_position(0, main_hero_class_path[p]);
    } else {
        p = path_position(hero, static_cast<uint8_t>(v));
    }
    if (p < 0 || p > 7 || hero_class_paths[hero][p] == 255) return;
    // Each position owns four option bits, the lowest for its first class, so position 2 tests bit
    // 8. Leaving when it is set keeps the troop limit and gifts from being granted twice.
    if (h.class_options & (1u << (4 * p))) return;
    h.class_options |= 1u << (4 * p);
    const int16_t e = hero_class_lists[hero][4 * p];
    message_add(14, static_cast<uint16_t>(e));
    if (e < 0) return;
    const ClassRecord& c = class_row(static_cast<uint16_t>(e));
    h.troop_limit = static_cast<int8_t>(h.troop_limit + c.troop_limit_step);
    class_gifts(u, h, hero, c, true);
}

void advance_class(uint8_t unit, UnitRecord& u, HeroRecord& h, int hero, int8_t a) {
    int i = -1;
    for (int j = 0; j < 32; ++j)
        if (hero_class_lists[hero][j] == static_cast<int16_t>(u.class_code)) {
            i = j;
            break;
        }
    if (i < 0) return;
    // The class list runs in groups of four: index 6 is group 1, tier 2.
    const int g = i / 4;
    const int tier = i % 4;
    const int n = static_cast<int>((h.group_counters >> (4 * g)) & 15) + 1;
    const bool next_exists = tier < 3 && hero_class_lists[hero][i + 1] != -1;
    bool advance = false;
    if (next_exists) {
        // An ordinary level-up (a is -1) moves tiers 0 and 1 on at the fifteenth count. Other
        // negative values advance any of the first three tiers at once, and values from 0 up
        // advance tier 2 only.
        if (a == -1)
            advance = tier <= 1 && n >= 15;
        else if (a < 0)
            advance = tier <= 2;
        else
            advance = tier == 2;
    }
    const uint32_t counter_mask = 15u << (4 * g);
    if (!advance) {
        // The mask keeps the count within its own four bits: a stored 15 becomes 16 and is written
        // as 0 instead of spilling into the next group's counter.
        h.group_counters =
            (h.group_counters & ~counter_mask) | ((static_cast<uint32_t>(n) & 15) << (4 * g));
        return;
    }
    h.class_options |= 1u << (i + 1);
    // Here summon_unit_count is not a count: it names the unit whose sprites must be reloaded.
    if (hero_class_sprite_reload[hero][i + 1] != 0) summon_unit_count = unit;
    const uint16_t code = static_cast<uint16_t>(hero_class_lists[hero][i + 1]);
    message_add(12, code);
    h.class_code = code;
    u.class_code = code;
    const ClassRecord& c = class_row(code);
    const uint8_t* r = resist_row(c.resist_row);
    for (int e = 0; e < 7; ++e) {
        // Each bonus step is worth 4 points: a step of 3 on a class value of 20 gives 32.
        const int v = static_cast<int>((h.resist_bonus >> (4 * e)) & 15) * 4 + r[e];
        u.leader_resist[e] = static_cast<uint8_t>(v < 0 ? 0 : (v > 100 ? 100 : v));
    }
    const uint8_t hp = UNIT_MaxHpGet(&u);
    const uint8_t mp = UNIT_MaxMpGet(&u);
    // Current points move by the same amount as the maximum, so damage already taken is kept: 30
    // of 40 becomes 36 of 46. The old maximum must therefore be read before it is replaced.
    u.hp[0] = static_cast<uint8_t>(u.hp[0] + (hp - u.max_hp));
    u.mp = static_cast<uint8_t>(u.mp + (mp - u.max_mp));
    u.max_hp = hp;
    u.max_mp = mp;
    // This call has to see the old leader size and the one after the assignment the new size.
    UNIT_MapOccupySet(unit, 1, 0);
    u.leader_size = c.size;
    UNIT_MapOccupySet(unit, 1, 3);
    h.troop_limit = static_cast<int8_t>(h.troop_limit + c.troop_limit_step);
    class_gifts(u, h, hero, c, false);
    if (u.abilities & UNIT_AB_MOVE5) {
        int move = c.movement;
        // With soldiers the unit goes at the slower of class and troop speed before the bonus of
        // 5.
        if (u.soldier_count > 0 && u.troop_class != NO_TROOP) {
            const int tm = troop_row(u.troop_class).movement;
            if (tm < move) move = tm;
        }
        u.movement = cap99(move + 5);
    }
    // The count starts again from zero for the new tier.
    h.group_counters &= ~counter_mask;
}

void learn_class_spells(UnitRecord& u, HeroRecord& h, int l) {
    for (int s = 0; s < 64; ++s) {
        if (!bit_of(h.class_spells, s)) continue;
        const int learn = s < SPELL_COUNT ? spell_table[s].learning_level : 255;
        // With MP base 40, level 20 and learning level 30 the chance is 20. Two failed tries add
        // 16, so rolls 0 to 36 succeed.
        const int chance = h.mp_base + l / 2 - learn;
        if (chance <= 0) continue;
        const int q = spell_nibble(u.spell_levels, s);
        const int roll = rand16() % 100;
        if (chance + 8 * q >= roll) {
            message_add(s < 34 ? 10 : 17, static_cast<uint16_t>(s));
            // Learning moves the spell from the pending set to the known set. Its nibble, which
            // counted failed tries until now, restarts at 1 as the spell's level.
            h.class_spells[s >> 5] &= ~(1u << (s & 31));
            h.spells[s >> 5] |= 1u << (s & 31);
            u.spells[0] = h.spells[0];
            u.spells[1] = h.spells[1];
            set_spell_nibble(u.spell_levels, s, 1);
        } else if (q < 15) {
            set_spell_nibble(u.spell_levels, s, q + 1);
        }
        h.spell_levels[s >> 1] = u.spell_levels[s >> 1];
    }
}

}  // namespace

// A summon is not found under its summoner's plain id, because its own id carries the extra bit.
int UNIT_IdSearch(uint16_t id) {
    for (int i = 0; i < UNIT_MAX; ++i)
        if (!(unit_table[i].flags & UNIT_F_EMPTY) && unit_table[i].character_id == id) return i;
    return -1;
}

int UNIT_ParamGet(uint8_t unit, int kind) {
    if (unit >= UNIT_MAX || kind < 0 || kind > 4) return 0;
    const UnitRecord& u = unit_table[unit];
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(&u, b);
    int value = 0;
    int column = 0;
    const uint32_t f = u.flags;
    // If both flags are set, the raise of 8 wins over 12.
    auto attack_up = [&] { return (f & UNIT_F_AT8) ? 8 : (f & UNIT_F_AT12) ? 12 : 0; };
    auto defence_up = [&] { return (f & UNIT_F_DF8) ? 8 : (f & UNIT_F_DF12) ? 12 : 0; };
    switch (kind) {
    case 0:
        value = u.at + b[0] + attack_up();
        column = 0;
        break;
    case 1:
        value = u.df + b[1] + defence_up();
        column = 1;
        break;
    case 2:
        value = u.movement + b[2] + ((f & UNIT_F_QUICK) ? 8 : 0);
        column = 2;
        break;
    case 3:
        value = u.command_at + b[17] + attack_up();
        column = 0;
        break;
    default:
        value = u.command_df + b[18] + defence_up();
        column = 1;
        break;
    }
    // An unknown stance counts as stance 0. The percentage covers equipment and raises too, and
    // the division drops the fraction: 120 percent of 37 is 44.
    const int stance = u.stance <= 2 ? u.stance : 0;
    return stance_percent_table[stance][column] * value / 100;
}

// Gives one level's share of a growth total spread over 99 levels, as the difference of two
// rounded-up running sums. A total of 50 yields 1, 1 and 0 at levels 1, 2 and 3, and the steps
// from 1 to 99 add up to exactly 50.
int UNIT_GrowthStep(int level, int total) {
    const int64_t c = static_cast<int64_t>(total) * 65536 / 99;
    auto round_up = [](int64_t v) { return (v + 65535) / 65536 * 65536; };
    const int64_t a = round_up((level - 1) * c);
    const int64_t b = round_up(level * c);
    return static_cast<int>(b / 65536 - a / 65536);
}

// UNIT_LevelUp reports through summon_unit_count, so the real count is set aside and restored
// around the call.
uint8_t level_up_marked(uint8_t unit, int8_t a, int8_t v) {
    const uint8_t kept = summon_unit_count;
    summon_unit_count = 255;  // a monster's level-up leaves it untouched
    UNIT_LevelUp(unit, a, v);
    const uint8_t marked = summon_unit_count;
    summon_unit_count = kept;
    return marked;
}

// Stops after a single level of a side 1 hero, with its messages closed and ready to show. Another
// call goes on with the remaining experience, and 255 means no such level-up is left. Other units
// level within the loop, and their messages are discarded by the next reset.
uint8_t UNIT_LevelUpCheck(uint8_t* reload) {
    // A mark of an earlier level-up in the same call is not lost to a later one.
    uint8_t marked = 255;
    auto report = [&](uint8_t result) {
        if (reload) *reload = marked;
        return result;
    };
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        if ((u.flags & UNIT_F_EMPTY) || u.hp[0] == 0 || unit_is_monster(u)) continue;
        while (u.level < 99 && u.experience >= u.next_level_exp) {
            unit_message_count = 0;
            ++u.level;
            // The threshold is taken off before UNIT_LevelUp replaces it, and the surplus stays:
            // 130 against 100 leaves 30.
            u.experience = static_cast<uint16_t>(u.experience - u.next_level_exp);
            if (const uint8_t m = level_up_marked(static_cast<uint8_t>(i), -1, -1); m != 255)
                marked = m;
            if (unit_is_hero(u) && u.side == 1) {
                message_end();
                return report(static_cast<uint8_t>(i));
            }
        }
    }
    return report(255);
}

// The caller must have raised u.level already. Both a and v at -1 mean an ordinary level-up;
// otherwise a decides whether a group may open and v whether the class may advance.
void UNIT_LevelUp(uint8_t unit, int8_t a, int8_t v) {
    if (unit >= UNIT_MAX) return;
    UnitRecord& u = unit_table[unit];
    if (unit_is_monster(u)) return;
    summon_unit_count = 255;
    const int l = u.level;
    const bool hero = unit_is_hero(u);
    // For a unit that is no hero, h refers to entry 0, so it may be used only under the hero
    // checks.
    const int hid = hero ? u.character_id : 0;
    HeroRecord& h = hero_table[hid];
    {
        const ClassRecord& c = class_row(u.class_code);
        // Growth columns: command AT, command DF, AT, DF, HP base, MP base.
        int8_t gain[6];
        uint8_t* value[6] = {&u.base_at, &u.base_df,    &u.hp_base,
                             &u.mp_base, &u.command_at, &u.command_df};
        const int column[6] = {2, 3, 4, 5, 0, 1};
        for (int k = 0; k < 6; ++k) {
            gain[k] = static_cast<int8_t>(UNIT_GrowthStep(l, c.growth[column[k]]));
            *value[k] = static_cast<uint8_t>(*value[k] + gain[k]);
        }
        if (a == -1 && v == -1) {
            if (hero) {
                h.command_at = static_cast<uint8_t>(h.command_at + gain[4]);
                h.command_df = static_cast<uint8_t>(h.command_df + gain[5]);
                const int8_t* row =
                    hero_min_growth[category_stat_row[c.category & 31] % NPC_BASE_ROWS];
                // A hero lagging behind its category's minimum curve gains one extra point per
                // level. With a row value of 60 at level 33 the minimum is 19, so 18 is raised to
                // 19.
                const int64_t t = l * 65536LL / 99;
                for (int k = 0; k < 6; ++k) {
                    uint8_t* amount = k < 4 ? value[k] : (k == 4 ? &h.command_at : &h.command_df);
                    if (*amount < (row[k] * t) / 65536) {
                        ++*amount;
                        ++gain[k];
                        // Command values are tested on the hero record, so the unit's copy needs
                        // its own increment.
                        if (k >= 4) ++*value[k];
                    }
                }
                h.base_at = u.base_at;
                h.base_df = u.base_df;
                h.hp_base = u.hp_base;
                h.mp_base = u.mp_base;
                message_add(1, u.character_id);
                const uint16_t codes[6] = {2, 3, 6, 7, 8, 9};
                for (int k = 0; k < 6; ++k)
                    if (gain[k] != 0) message_add(codes[k], static_cast<uint16_t>(gain[k]));
            }
            const uint8_t hp = UNIT_MaxHpGet(&u);
            if (hp != u.max_hp) {
                const int d = hp - u.max_hp;
                u.hp[0] = static_cast<uint8_t>(u.hp[0] + d);
                u.max_hp = hp;
                message_add(4, static_cast<uint16_t>(d));
            }
            const uint8_t mp = UNIT_MaxMpGet(&u);
            if (mp != u.max_mp) {
                const int d = mp - u.max_mp;
                u.mp = static_cast<uint8_t>(u.mp + d);
                u.max_mp = mp;
                message_add(5, static_cast<uint16_t>(d));
            }
            u.at = u.base_at;
            u.df = u.base_df;
            for (int s = 0; s < 64; ++s) {
                if (!bit_of(u.spells, s)) continue;
                const int q = spell_nibble(u.spell_levels, s);
                if (q < 15) set_spell_nibble(u.spell_levels, s, q + 1);
                if (hero) h.spell_levels[s >> 1] = u.spell_levels[s >> 1];
            }
        }
    }
    // Learning comes last so that spells granted by a newly opened group or class get their first
    // try in this same level-up.
    if (hero) {
        if (a == -1) open_group(u, h, hid, l, v);
        if (v == -1) advance_class(unit, u, h, hid, a);
        learn_class_spells(u, h, l);
    }
    // The row is fetched again because advance_class may have changed the class.
    const ClassRecord& c = class_row(u.class_code);
    // The need grows by a tenth of the base per level: base 100 gives 150 at level 6.
    u.next_level_exp =
        static_cast<uint16_t>((c.exp_base * (65536LL + (l - 1) * 65536LL / 10)) / 65536);
}

void UNIT_BtlHpSave() {
    const uint8_t units[2] = {battle_pair[0], battle_pair[2]};
    for (int s = 0; s < 2; ++s) {
        if (units[s] >= UNIT_MAX) continue;
        for (int m = 1; m <= 8; ++m) battle_soldier_hp_saved[s][m - 1] = unit_table[units[s]].hp[m];
    }
}

// Gathers the living soldiers' points and deals them out in tens from member 1: 7, 4 and 10 become
// 10, 10 and 1. Soldiers left with 0 keep their alive bit, which is how the burst code recognises
// the fallen.
void UNIT_BtlHpPool() {
    const uint8_t units[2] = {battle_pair[0], battle_pair[2]};
    for (int s = 0; s < 2; ++s) {
        if (units[s] >= UNIT_MAX) continue;
        UnitRecord& u = unit_table[units[s]];
        if (u.troop_class == NO_TROOP) continue;
        bool changed = false;
        for (int m = 1; m <= 8; ++m)
            if (u.hp[m] != battle_soldier_hp_saved[s][m - 1]) changed = true;
        if (!changed) continue;
        int sum = 0;
        for (int m = 1; m <= 8; ++m)
            if (u.alive_mask & member_bit_table[m]) sum += u.hp[m];
        for (int m = 1; m <= 8; ++m) {
            const int hp = sum >= 10 ? 10 : sum;
            u.hp[m] = static_cast<uint8_t>(hp);
            sum -= hp;
        }
    }
}
