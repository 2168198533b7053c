/*
 * Builds the tables one fight works on from the two unit records in battle_pair. AT_AllocTables
 * has to succeed first, as AT_SetupSides returns without touching anything while a table is
 * missing. Each side is then filled from its own unit: base values, equipment, and the groups and
 * figures made from its members. A second pass adds what depends on the opponent, so it can start
 * only when both sides are filled. The division helpers take the divisor as their first argument.
 */
#include "combat/battle_sides.h"

#include <algorithm>
#include <memory>
#include <new>

#include "battle_scene/behaviour.h"
#include "combat/fight_context.h"
#include "combat/item_table.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "platform/table_rows.h"

std::unique_ptr<uint8_t[]> battle_groups[2];
std::unique_ptr<uint8_t[]> battle_figures;

BattleSide battle_sides[2];
int16_t kind_attack_bonus[2][2];

const uint32_t attack_kind_words[4] = {0, 0x300000, 0, 0};

// The last two bytes of a row index strike_pattern_pairs. The first byte is 1 in rows 0 and 3
// only, and there the opponent's attack_kind_word decides which of the two is used; in the other
// rows both are equal.
const uint8_t strike_pattern_table[STRIKE_PATTERN_ROWS][4] = {
    {1, 1, 1, 7},   {0, 1, 33, 33}, {0, 1, 2, 2},   {1, 2, 3, 7},   {0, 2, 4, 4},   {0, 2, 5, 5},
    {0, 2, 6, 6},   {0, 1, 7, 7},   {0, 1, 12, 12}, {0, 1, 13, 13}, {0, 1, 14, 14}, {0, 1, 15, 15},
    {0, 1, 16, 16}, {0, 1, 17, 17}, {0, 1, 18, 18}, {0, 1, 7, 7},   {0, 1, 9, 9},   {0, 1, 10, 10},
    {0, 1, 11, 11}, {0, 1, 8, 8},   {0, 1, 7, 7},   {0, 1, 19, 19}, {0, 1, 20, 20}, {0, 1, 21, 21},
    {0, 1, 22, 22}, {0, 1, 23, 23}, {0, 1, 24, 24}, {0, 1, 25, 25}, {0, 1, 26, 26}, {0, 1, 27, 27},
    {0, 1, 28, 28}, {0, 1, 29, 29}, {0, 1, 30, 30}, {0, 1, 31, 31}, {0, 1, 32, 32},
};

const uint8_t strike_pattern_pairs[34] = {1, 1, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

int AT_AllocTables() {
    // A second call replaces the tables instead of leaking the first ones.
    AT_FreeTables();
    battle_groups[0].reset(new (std::nothrow) uint8_t[BATTLE_GROUP_TABLE_BYTES]());
    battle_groups[1].reset(new (std::nothrow) uint8_t[BATTLE_GROUP_TABLE_BYTES]());
    battle_figures.reset(new (std::nothrow) uint8_t[BATTLE_FIGURE_TABLE_BYTES]());
    // One failed allocation releases the others too, so the tables exist either all together or
    // not at all.
    if (!battle_groups[0] || !battle_groups[1] || !battle_figures) {
        AT_FreeTables();
        return -1;
    }
    return 0;
}

void AT_FreeTables() {
    battle_groups[0].reset();
    battle_groups[1].reset();
    battle_figures.reset();
}

int AT_Div(int divisor, int dividend, int* remainder_out) {
    int q = 0;
    int r = 0;
    if (divisor != 0 && dividend != 0) {
        // Magnitudes in 64 bits, so the most negative operands divide as well.
        const int64_t n = dividend;
        const int64_t d = divisor;
        // The lowest int divided by -1 gives 2147483648, which does not fit an int; the casts keep
        // its low 32 bits, so the result is the lowest int again.
        q = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(n / d)));
        r = static_cast<int>(n % d);
    }
    if (remainder_out) *remainder_out = r;
    return q;
}

// For example AT_FixedDiv(2, 3) is 3 * 65536 / 2 = 98304, that is 1.5. A quotient of 32768 or more
// does not fit 16.16 and keeps just its low 32 bits, so 40000 / 1 comes out negative.
int AT_FixedDiv(int divisor, int dividend) {
    if (divisor == 0 || dividend == 0) return 0;
    const int64_t q = (static_cast<int64_t>(dividend) * 65536) / divisor;
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

namespace {

// Category tables are 32 entries long; a category past them (from a save) reads as 0.
uint8_t table_category(uint8_t category) { return category < 32 ? category : 0; }

// The category picks the row and battle_terrain the column; a row or terrain outside the table
// gives no bonus.
uint8_t terrain_defence_of(uint8_t category) {
    const uint8_t row = terrain_bonus_row[table_category(category)];
    if (row >= TERRAIN_BONUS_ROWS || battle_terrain >= TERRAIN_KINDS) return 0;
    return static_cast<uint8_t>(terrain_bonus_table[row][battle_terrain]);
}

// Items of negative value (resistances of -10 or -15) lower a byte value down to 0, never past it.
uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Adds the stats of the five equipped items to values already in the side, so the base values must
// be in place before the call. The sums in kind_attack_bonus are only collected here;
// opponent_and_status applies them once the opponent's category is known.
void add_equipment(int s, BattleSide& b, const UnitRecord& u) {
    b.weapon_element = -1;
    b.flags &= ~(SIDE_F_DRAIN | SIDE_F_DOUBLE_EXP);
    kind_attack_bonus[s][0] = 0;
    kind_attack_bonus[s][1] = 0;
    // Sums first, held within a byte at the end, so the order of the items does not matter.
    int sure_hit = b.sure_hit;
    int magic = b.magic;
    // With a base of 250 and items of +10 and -15 the sum is 245; clamping after each item would
    // give 255 and then 240.
    int resist[7];
    for (int k = 0; k < 7; ++k) resist[k] = b.resistances[k];
    for (int slot = 0; slot < 5; ++slot) {
        const ItemRecord& item = item_record(u.equipment[slot]);
        // Only the first slot can give the weapon element, and only with an item type below 9; an
        // element above 6 counts as none.
        if (slot == 0 && item.type < 9)
            b.weapon_element = item.element <= 6 ? static_cast<int8_t>(item.element) : -1;
        for (const ItemStat& st : item.stats) {
            const uint8_t code = static_cast<uint8_t>(st.code);
            // A code with its top bit set ends the item's list, and the entries behind it are not
            // read.
            if (code & 0x80) break;
            const int v = st.value;
            switch (code) {
            case 0: b.attack[0] = static_cast<int16_t>(b.attack[0] + v); break;
            case 1: b.defence[0] = static_cast<int16_t>(b.defence[0] + v); break;
            case 3: sure_hit += v; break;
            case 4: magic += v; break;
            case 15: b.attack[1] = static_cast<int16_t>(b.attack[1] + v); break;
            case 17: b.defence[1] = static_cast<int16_t>(b.defence[1] + v); break;
            case 19: b.flags |= SIDE_F_DOUBLE_EXP; break;
            case 33: b.flags |= SIDE_F_DRAIN; break;
            case 39:
                kind_attack_bonus[s][0] = static_cast<int16_t>(kind_attack_bonus[s][0] + v);
                break;
            case 40:
                kind_attack_bonus[s][1] = static_cast<int16_t>(kind_attack_bonus[s][1] + v);
                break;
            default:
                // Codes 20 to 26 map onto resistances 0 to 6, so code 23 raises resist[3].
                if (code >= 20 && code <= 26) resist[code - 20] += v;
                break;
            }
        }
    }
    b.sure_hit = clamp_byte(sure_hit);
    b.magic = clamp_byte(magic);
    for (int k = 0; k < 7; ++k) b.resistances[k] = clamp_byte(resist[k]);
}

// For 1, 2 and 5 hit points per figure the figures of a soldier add up to 10 hit points; any other
// value gives a single figure. The maximum of 10 fits GROUP_MAX_FIGURES, and a commander plus
// eight soldiers of 10 figures fill exactly the 81 figures of a side.
int figures_per_soldier(int hp_per_figure) {
    switch (hp_per_figure) {
    case 1: return 10;
    case 2: return 5;
    case 5: return 2;
    default: return 1;
    }
}

// The table row of a class code in the fight: its low 13 bits, whatever the flag bits above say.
uint16_t low_row(uint16_t code) { return static_cast<uint16_t>(code & 0x1FFF); }

// Turns the leader and each soldier into a group and cuts its hit points into figures. A soldier
// with 7 hit points and 2 per figure becomes four figures of 2, 2, 2 and 1. Side 0 uses figures
// from 0 and side 1 from 81, packed without gaps. It reads the class codes and attack types of the
// side, so those must be set before.
void make_figures(int s, BattleSide& b, const UnitRecord& u) {
    BattleGroup* groups = battle_group_table(s);
    BattleFigure* figs = battle_figure_table();
    const bool has_troops = b.troop_class_code != BATTLE_NO_CLASS;
    // A soldier count past the eight soldier slots (from a save) counts as eight.
    const int members = has_troops ? 1 + std::min<int>(u.soldier_count, 8) : 1;
    const int base = SIDE_FIGURES * s;
    int next = base;
    int j = 0;
    bool troop_figure_made = false;
    const TroopClassRecord& troop = troop_row(low_row(u.troop_class));
    // In a ranged attack only the striking side gets strikes; bit 1 of the first AI parameter
    // takes them from a unit in any fight.
    const bool holds_back =
        (attack_is_ranged == 1 && s != striking_side) || (u.ai_params[0] & 0x02);
    for (int k = 0; k < members; ++k) {
        int g_hp;
        int f_hp;
        int n;
        uint8_t type;
        uint16_t code;
        const bool troop_group = k != 0;
        if (!troop_group) {
            g_hp = u.hp[0];
            f_hp = g_hp;
            n = 1;
            type = b.attack_type[0];
            code = b.class_code;
        } else {
            // Catches codes such as 0x7FFF, whose low 14 bits are all set although the code
            // differs from BATTLE_NO_CLASS.
            if ((b.troop_class_code & 0x3FFF) == 0x3FFF) break;
            g_hp = (u.alive_mask & member_bit_table[k]) ? u.hp[k] : 0;
            f_hp = troop.figure_hp;
            n = figures_per_soldier(f_hp);
            type = troop.combat_kind;
            code = b.troop_class_code;
        }
        BattleGroup& grp = groups[j];
        grp.code = code;
        grp.max_figures = static_cast<uint8_t>(n);
        grp.facing = u.facing[k];
        grp.member = static_cast<uint8_t>(k);
        int m = 0;
        while (g_hp > 0 && m < n) {
            BattleFigure& f = figs[next];
            f.flags = FIG_F_IN_PLAY | static_cast<uint32_t>(s) |
                      (troop_group ? uint32_t{FIG_F_TROOP} : 0u);
            f.group = static_cast<uint8_t>(j);
            f.index = static_cast<uint8_t>(m);
            f.facing = u.facing[k];
            f.hp = static_cast<int16_t>(std::min(g_hp, f_hp));
            f.pending = 0;
            if (holds_back || type == ATTACK_TYPE_NO_STRIKES) {
                f.strikes_left = 0;
            } else if (troop_group) {
                // A troop figure gets strikes by its full hit points, so the last, partly wounded
                // figure of a soldier strikes as often as the others.
                f.strikes_left = static_cast<int16_t>(f_hp);
            } else {
                // Half of the base is fixed and the other half shrinks with the leader's wounds.
                // With base 5 and 20 of 40 hit points, 100 / 40 gives 2, halved to 1, plus 6 / 2 =
                // 3, so 4 strikes; at full health it is 2 + 3 = 5. A maximum of 0 leaves just the
                // fixed half, because AT_Div returns 0.
                const int base_strikes = u.strike_base;
                f.strikes_left =
                    static_cast<int16_t>(AT_Div(2, AT_Div(u.max_hp, base_strikes * u.hp[0])) +
                                         AT_Div(2, base_strikes + 1));
            }
            grp.figures[m] = static_cast<uint8_t>(next);
            ++next;
            ++m;
            g_hp -= f_hp;
            if (troop_group) troop_figure_made = true;
        }
        if (!troop_group && m == 0) {
            // A leader without hit points (only a damaged save holds one) still takes figure
            // 81s, out of play, so the commander figure is always where the fight looks for it.
            BattleFigure& f = figs[next];
            f = BattleFigure{};
            f.flags = static_cast<uint32_t>(s);
            f.facing = u.facing[0];
            grp.figures[0] = static_cast<uint8_t>(next);
            ++next;
            m = 1;
        }
        grp.figure_count = static_cast<uint8_t>(m);
        // The index moves on only past a group with figures, so a dead soldier's entry is
        // overwritten by the next member. Group and soldier numbers can therefore differ, and
        // member tells which soldier a group came from.
        if (m > 0) ++j;
    }
    b.group_count = static_cast<uint8_t>(j);
    // The tables may still hold an earlier fight. Unused groups lose only their figure count and
    // unused figures only their in-play bit, so the other fields there must not be read.
    for (int g = j; g < BATTLE_GROUPS; ++g) groups[g].figure_count = 0;
    for (int i = next; i < base + SIDE_FIGURES; ++i) figs[i].flags &= ~FIG_F_IN_PLAY;
    // Soldiers on record but none with hit points count as no troops, which also makes round_bits
    // skip them.
    if (!troop_figure_made) b.troop_class_code = BATTLE_NO_CLASS;
}

// Fills a side from its own unit alone. The steps build on each other: the base values come first,
// add_equipment adds to them, and make_figures needs the class codes and attack types.
void setup_side(int s) {
    const UnitRecord& u = unit_table[battle_pair[2 * s]];
    BattleSide& b = battle_sides[s];
    b = BattleSide{};
    b.unit = battle_pair[2 * s];
    b.category = u.category;
    b.level = u.level;
    b.terrain_defence = terrain_defence_of(u.category);

    b.flags = static_cast<uint32_t>(u.stance & 7) << SIDE_STANCE_SHIFT;
    b.sure_hit = u.sure_hit;
    if (u.abilities & 0x80) b.sure_hit = clamp_byte(b.sure_hit + 6);
    if (u.turn_effects[2] != 0) b.sure_hit = clamp_byte(b.sure_hit + 30);
    b.magic = u.mp_base;
    b.class_code = u.class_code;
    b.troop_class_code = u.soldier_count == 0 ? BATTLE_NO_CLASS : u.troop_class;
    std::copy(u.leader_resist, u.leader_resist + 7, b.resistances);

    uint8_t kind_index;
    b.summoner = 255;
    if (u.class_code & 0x8000) {
        b.flags |= SIDE_F_MONSTER;
        if (u.character_id & SUMMON_ID_BIT) b.flags |= SIDE_F_SUMMONED;
        // With the monster bit set, carried_item is read as the ID of the summoner. The search
        // runs for every such unit, summoned or not, and a negative result is stored as 255.
        const int summoner = UNIT_IdSearch(u.carried_item);
        b.summoner = summoner < 0 ? 255 : static_cast<uint8_t>(summoner);
        const MonsterClassRecord& m = monster_row(low_row(u.class_code));
        b.attack_type[0] = m.combat_kind;
        kind_index = m.draw_layer;
    } else {
        const ClassRecord& c = class_row(low_row(u.class_code));
        // Kind 20 becomes 7 for ordinary classes only; a monster keeps its kind unchanged.
        b.attack_type[0] = c.combat_kind == 20 ? 7 : c.combat_kind;
        kind_index = c.draw_layer;
    }
    b.attack[0] = u.at;
    b.defence[0] = u.df;
    b.attack[1] = u.command_at;
    b.defence[1] = u.command_df;
    b.figure_max[0] = u.max_hp;

    if (b.troop_class_code == BATTLE_NO_CLASS) {
        b.attack_type[1] = 255;
        b.figure_max[1] = 0;
    } else {
        const TroopClassRecord& t = troop_row(low_row(b.troop_class_code));
        b.attack_type[1] = t.combat_kind;
        b.figure_max[1] = t.figure_hp;
    }

    add_equipment(s, b, u);
    b.attack_kind_word = plat::row_or_first(attack_kind_words, kind_index);
    make_figures(s, b, u);
}

// Writes two round bits per attacker, the commander's at 24 and the troops' at 26. Attack type 3
// has the row {1, 2, 3, 7}: against an opponent whose attack_kind_word is 0 it takes pair 3 and
// gets 2, otherwise pair 7 and gets 1.
void round_bits(int s) {
    BattleSide& b = battle_sides[s];
    const BattleSide& o = battle_sides[1 - s];
    const uint16_t codes[2] = {b.class_code, b.troop_class_code};
    for (int a = 0; a < 2; ++a) {
        if (codes[a] == BATTLE_NO_CLASS) continue;
        const uint32_t shift = SIDE_ROUND_SHIFT + 2 * a;
        b.flags &= ~(3u << shift);
        // Attack types past the table (35 among them) have no strike pattern: their round bits
        // stay clear.
        if (b.attack_type[a] >= STRIKE_PATTERN_ROWS) continue;
        const uint8_t* t = strike_pattern_table[b.attack_type[a]];
        const int f = (t[0] == 1 && o.attack_kind_word != 0) ? 1 : 0;
        const uint8_t d = t[2 + f];
        b.flags |= static_cast<uint32_t>(strike_pattern_pairs[d] & 3) << shift;
    }
}

// Applies what depends on the opponent's category, then the unit's status flags. The category
// bonus goes to the commander's attack alone, while the attack and defence flags raise the troops
// as well and add up: both attack flags together give 20.
void opponent_and_status(int s) {
    BattleSide& b = battle_sides[s];
    const BattleSide& o = battle_sides[1 - s];
    const uint8_t oc = o.category;
    if (oc <= 12 || oc == 20 || oc == 21)
        b.attack[0] = static_cast<int16_t>(b.attack[0] + kind_attack_bonus[s][0]);
    else if (oc == 28)
        b.attack[0] = static_cast<int16_t>(b.attack[0] + kind_attack_bonus[s][1]);

    const uint32_t fl = unit_table[b.unit].flags;
    auto add_both = [](int16_t(&v)[2], int n) {
        v[0] = static_cast<int16_t>(v[0] + n);
        v[1] = static_cast<int16_t>(v[1] + n);
    };
    if (fl & UNIT_F_AT8) add_both(b.attack, 8);
    if (fl & UNIT_F_AT12) add_both(b.attack, 12);
    if (fl & UNIT_F_DF8) add_both(b.defence, 8);
    if (fl & UNIT_F_DF12) add_both(b.defence, 12);
    if (fl & UNIT_F_RESIST)
        for (uint8_t& r : b.resistances) r = static_cast<uint8_t>(std::min(r + 40, 255));
    // Cuts only the troops' values to three quarters, and does so after the flags above: an attack
    // of 20 with the +8 flag becomes 28 and then 21.
    if (fl & UNIT_F_ZONE) {
        b.attack[1] = static_cast<int16_t>((b.attack[1] * 3) >> 2);
        b.defence[1] = static_cast<int16_t>((b.defence[1] * 3) >> 2);
    }
    // Comes after the raise and its cap, so a resistance of 250 with both flags goes to 255 and
    // then 240.
    if (fl & UNIT_F_DECLINE)
        for (uint8_t& r : b.resistances) r = static_cast<uint8_t>(std::max(r - 15, 0));
}

}  // namespace

void AT_SetupSides() {
    if (!battle_groups[0] || !battle_groups[1] || !battle_figures) return;
    if (battle_pair[0] >= UNIT_MAX || battle_pair[2] >= UNIT_MAX) return;
    setup_side(0);
    setup_side(1);
    // round_bits and opponent_and_status read the other side's attack kind and category, so
    // neither may run before both setup_side calls are done.
    for (int s = 0; s < 2; ++s) {
        round_bits(s);
        opponent_and_status(s);
    }
}
