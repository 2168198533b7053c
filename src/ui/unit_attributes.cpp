/*
 * Works out the figures the screens show for a unit and turns ids into display names. PARAM_Get
 * checks its arguments and hands the record to param, which takes a base value from the unit or,
 * for a hero, often from the hero, class and troop tables, applies turn effects and flags, then
 * the equipped items through equipment_step, and for some codes the stance percentage last. The
 * divisions drop their remainders, so the order of these stages is part of the result. The gauge
 * and the highlight pulse keep their state in shared variables; the name, class and status
 * functions only read records and tables.
 */
#include "ui/unit_attributes.h"

#include <algorithm>
#include "battle_scene/behaviour.h"
#include "combat/item_table.h"
#include "core/scenario_flow.h"
#include "map/class_tables.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "platform/table_rows.h"
#include "ui/hero_setup.h"
#include "ui/text_tables.h"
#include "ui/window_prims.h"

const char* const summon_names[SUMMON_NAME_COUNT] = {
    "\xc7\xcf\xc0\xcc\xbf\xa4\xc7\xc1",                  // 0
    "\xc1\xf6\xb4\xcf",                                  // 1
    "\xc0\xcc\xc7\xc1\xb8\xae\xc6\xae",                  // 2
    "\xb9\xdf\xc5\xb0\xb8\xae",                          // 3
    "\xc7\xc1\xb7\xb9\xc0\xcc\xbe\xee",                  // 4
    "\xc5\xe7",                                          // 5
    "\xc8\xa5\xc6\xae",                                  // 6
    "\xb8\xae\xb8\xae\xbd\xba",                          // 7
    "\xb8\xb6\xc8\xa3\xb8\xde\xc6\xae",                  // 8
    "\xb3\xdc\xc5\xf7",                                  // 9
    "\xb5\xe5\xb7\xa1\xb0\xef\xc1\xbb\xba\xf1",          // 10
    "\xba\xa3\xb8\xa3\xc1\xa6\xba\xce\xba\xea",          // 11
    "\xb0\xa1\xb7\xe7\xb4\xd9",                          // 12
    "\xc6\xe6\xb8\xb1",                                  // 13
    "\xb9\xec\xc6\xc4\xc0\xcc\xbe\xee\xb7\xce\xb5\xe5",  // 14
    "\xc7\xc7\xb4\xd0\xbd\xba",                          // 15
    "\xbc\xbc\xb6\xf3\xc7\xcb",                          // 16
    "\xbe\xc6\xc5\xa9\xb5\xa5\xb8\xf3",                  // 17
    "\xc7\xef\xb8\xb6\xbd\xba\xc5\xcd",                  // 18
    "\xb5\xe5\xb7\xa1\xb0\xef\xb7\xce\xb5\xe5",          // 19
    "\xba\xf4\xb4\xf5",                                  // 20
    "",                                                  // 21
};

// Indexed by category number, so neighbouring categories repeat one string: 1 to 4 share a name,
// as do 5 to 8. A name therefore cannot be turned back into its category.
const char* const category_names[CATEGORY_NAME_COUNT] = {
    "\xba\xb8\xba\xb4",  // 0
    "\xbd\xc2\xb7\xc1",  // 1
    "\xbd\xc2\xb7\xc1",  // 2
    "\xbd\xc2\xb7\xc1",  // 3
    "\xbd\xc2\xb7\xc1",  // 4
    "\xb1\xc3\xba\xb4",  // 5
    "\xb1\xc3\xba\xb4",  // 6
    "\xb1\xc3\xba\xb4",  // 7
    "\xb1\xc3\xba\xb4",  // 8
    "\xbc\xf6\xba\xb4",  // 9
    "\xbc\xf6\xba\xb4",  // 10
    "\xbc\xf6\xba\xb4",  // 11
    "\xbc\xf6\xba\xb4",  // 12
    "\xb1\xe2\xb8\xb6",  // 13
    "\xc6\xaf\xb8\xb6",  // 14
    "\xb1\xe2\xb1\xc3",  // 15
    "\xbb\xe7\xb8\xb6",  // 16
    "\xba\xf1\xba\xb4",  // 17
    "\xba\xf1\xba\xb4",  // 18
    "\xba\xf1\xba\xb4",  // 19
    "\xc3\xa2\xba\xb4",  // 20
    "\xb5\xb5\xc0\xfb",  // 21
    "\xb8\xb6\xba\xb8",  // 22
    "\xb8\xb6\xba\xb8",  // 23
    "\xb8\xb6\xc1\xb7",  // 24
    "\xb1\xcd\xbd\xc5",  // 25
    "\xba\xd2\xbb\xe7",  // 26
    "\xb0\xd6",          // 27
    "\xbf\xeb",          // 28
    "\xc1\xa4\xb7\xc9",  // 29
};

const char* const skill_names[SKILL_NAME_COUNT] = {
    "\xb5\xb5 \xc0\xe5\xba\xf1",                           // 0
    "\xb0\xcb \xc0\xe5\xba\xf1",                           // 1
    "\xc3\xa2 \xc0\xe5\xba\xf1",                           // 2
    "\xb1\xde\xbc\xd3 \xb0\xa9\xbf\xca \xc0\xe5\xba\xf1",  // 3
    "\xb9\xe6\xc6\xd0 \xc0\xe5\xba\xf1",                   // 4
    "\xb8\xb6\xbc\xfa \xb5\xb5\xb1\xb8 \xc0\xe5\xba\xf1",  // 5
    "\xc0\xce\xbc\xfa",                                    // 6
    "\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3",                    // 7
    "\xc0\xe7\xbb\xfd",                                    // 8
    "\xc0\xc0\xb1\xde \xc4\xa1\xb7\xe1",                   // 9
    "\xc1\xd8\xb8\xb6",                                    // 10
    "\xb1\xe2\xc7\xd5",                                    // 11
    "\xb9\xdf\xb5\xb5",                                    // 12
    "\xc0\xe1\xba\xb9",                                    // 13
    "\xb9\xf6\xbc\xad\xc5\xa9",                            // 14
    "\xc0\xda\xc6\xf8",                                    // 15
    "\xb9\xdd\xbb\xe7 \xb4\xc9\xb7\xc2 \xbb\xf3\xbd\xc2",  // 16
    "\xbf\xac\xbc\xd3 \xb8\xb6\xb9\xfd",                   // 17
};

// Borrows the strings of the two tables above entry by entry: summon row r stands at r and ability
// bit b at 24 + b, so ability 11 is entry 35. Entries 21 to 23 hold that offset. A name added to
// either table has to be placed here by hand as well.
const char* const summon_spell_names[SUMMON_SPELL_NAME_COUNT] = {
    summon_names[0],
    summon_names[1],
    summon_names[2],
    summon_names[3],
    summon_names[4],
    summon_names[5],
    summon_names[6],
    summon_names[7],
    summon_names[8],
    summon_names[9],
    summon_names[10],
    summon_names[11],
    summon_names[12],
    summon_names[13],
    summon_names[14],
    summon_names[15],
    summon_names[16],
    summon_names[17],
    summon_names[18],
    summon_names[19],
    summon_names[20],
    "",
    "",
    "",
    skill_names[0],
    skill_names[1],
    skill_names[2],
    skill_names[3],
    skill_names[4],
    skill_names[5],
    skill_names[6],
    skill_names[7],
    skill_names[8],
    skill_names[9],
    skill_names[10],
    skill_names[11],
    skill_names[12],
    skill_names[13],
    skill_names[14],
    skill_names[15],
    skill_names[16],
    skill_names[17],
};

int32_t sheet_values[SHEET_VALUE_COUNT];
// A drawn gauge takes 15 of the 16 bytes: five of heading, eight cells, one end code and the
// closing 0.
uint8_t exp_gauge_codes[16];
// Level and step must start as this pair. The first PARAM_ColorPulse call turns the step round
// because the level is at its top, so 30 with +1 runs down to 29. Starting with -1 would flip to
// +1 and leave the level swinging between 31 and 30.
int pulse_level = 30;
int pulse_step = 1;
uint16_t pulse_colors[2];

namespace {

// The main hero's story name, shown for ids 0 and 48 while both story-name flags are set.
const char* const hero_story_name = "\xc4\xab\xc0\xcc\xbf\xa3";  // "카이엔"

// Guards the hero tables: hero_table and hero_class_lists are indexed by character_id, so each
// lookup in this file comes after this test.
bool is_hero(const UnitRecord& u) { return u.character_id < HERO_MAX; }

// Stance rows past the table (from a save) read as the normal stance.
int stance_percent(const UnitRecord& u, int column) {
    // Column 0 scales attack, 1 defence and 2 movement, for the leader and the troops alike.
    return plat::row_or_first(stance_percent_table, u.stance)[column];
}

// Adds the first pair of each equipped item whose code is the stat; code 9's stat is a percentage.
int equipment_step(const UnitRecord& u, int value, int stat) {
    for (uint8_t id : u.equipment) {
        // 255 marks an empty equipment slot and has no item record to look up.
        if (id == 255) continue;
        for (const ItemStat& s : item_record(id).stats) {
            if (s.code == ITEM_STAT_END) break;
            if (static_cast<uint8_t>(s.code) != stat) continue;
            // The percentage works on the running value, so several items compound and each step
            // truncates: 55 with two items of 10 gives 60, then 66. The unsigned product needs
            // both the value and 100 + s.value to be non-negative.
            if (stat == 6)
                value = static_cast<int>(static_cast<unsigned>(value) *
                                         static_cast<unsigned>(100 + s.value) / 100u);
            else
                value += s.value;
            // One item counts once for a stat, even if a later pair carries the same code.
            break;
        }
    }
    return value;
}

// A hero's movement is built from class and troop rows, while another unit's is stored in its
// record. The result is still without items and stance, which param adds.
int movement_of(const UnitRecord& u) {
    int m;
    if (!is_hero(u)) {
        m = u.movement;
    } else {
        const HeroRecord& h = hero_table[u.character_id];
        m = class_row(u.class_code & 0x1fff).movement + h.move_bonus;
        // A hero leading soldiers goes at the pace of the slower side, and the bonus counts for
        // both: class 6, troop 4 and bonus 1 give 5. Without soldiers the troop row is left out
        // and the same hero gets 7.
        if (u.soldier_count > 0) {
            const int t = troop_row(u.troop_class).movement + h.move_bonus;
            if (t < m) m = t;
        }
        if (u.abilities & UNIT_AB_MOVE5) m += 5;
        m += u.turn_effects[4];
    }
    if (u.flags & UNIT_F_QUICK) m += 8;
    return m;
}

// Takes the base from the caller so that percentage items are already in it. The flat item bonus
// comes after the turn effects and is not scaled by them.
int attack_of(const UnitRecord& u, int base_at) {
    int v = base_at;
    if (u.flags & UNIT_F_AT12)
        v += 8;
    else if (u.flags & UNIT_F_AT8)
        v += 12;
    // The effects multiply one after the other: 50 becomes 65 here, and 78 if turn_effects[3] is
    // set too.
    if (u.turn_effects[0] == 1) v = v * 130 / 100;
    if (u.turn_effects[3] != 0) v = v * 120 / 100;
    return equipment_step(u, v, ISTAT_ATTACK);
}

int defence_of(const UnitRecord& u) {
    int v = u.base_df;
    if (u.flags & UNIT_F_DF12)
        v += 8;
    else if (u.flags & UNIT_F_DF8)
        v += 12;
    if (u.turn_effects[0] == 1) v = v * 130 / 100;
    // The same turn_effects[3] that raises attack to 120 percent cuts defence to 60 percent, so 50
    // drops to 30.
    if (u.turn_effects[3] != 0) v = v * 60 / 100;
    return equipment_step(u, v, ISTAT_DEFENCE);
}

// A hero's troops fight with the sum of the troop row's bonus and the hero's own command value,
// and the turn effects scale that sum. Another unit uses its stored command value, which the
// effects leave alone. The flag bonus is added after the scaling.
int troop_attack_of(const UnitRecord& u) {
    int v;
    if (is_hero(u)) {
        v = troop_row(u.troop_class).command_at_bonus + hero_table[u.character_id].command_at;
        if (u.turn_effects[0] == 1) v = v * 130 / 100;
        if (u.turn_effects[3] != 0) v = v * 120 / 100;
    } else {
        v = u.command_at;
    }
    if (u.flags & UNIT_F_AT8)
        v += 8;
    else if (u.flags & UNIT_F_AT12)
        v += 12;
    return equipment_step(u, v, ISTAT_COMMAND_AT);
}

int troop_defence_of(const UnitRecord& u) {
    int v;
    if (is_hero(u)) {
        // Follows troop_attack_of in its stages, with the defence columns and 60 instead of 120
        // percent for turn_effects[3].
        v = troop_row(u.troop_class).command_df_bonus + hero_table[u.character_id].command_df;
        if (u.turn_effects[0] == 1) v = v * 130 / 100;
        if (u.turn_effects[3] != 0) v = v * 60 / 100;
    } else {
        v = u.command_df;
    }
    if (u.flags & UNIT_F_DF8)
        v += 8;
    else if (u.flags & UNIT_F_DF12)
        v += 12;
    return equipment_step(u, v, ISTAT_COMMAND_DF);
}

int base_attack_of(const UnitRecord& u) {
    return equipment_step(u, u.base_at, ISTAT_BASE_AT_PERCENT);
}

// For a hero the class row scales the personal base: 40 at 150 percent gives 60. Other units carry
// a finished maximum in the record.
int max_mp_of(const UnitRecord& u) {
    const int v = is_hero(u) ? hero_table[u.character_id].mp_base *
                                   class_row(u.class_code & 0x1fff).mp_percent / 100
                             : u.max_mp;
    return equipment_step(u, v, ISTAT_MAX_MP);
}

// The switch takes the irregular codes; the two resistance ranges follow it. Codes 13, 14, 17 and
// 18 are 29, 30, 32 and 33 with the stance percentage applied, and 15 is 31 with the stance and a
// ceiling. A caller that wants to try another stance must start from the plain codes, or the
// present one is counted too.
int param(const UnitRecord& u, int code) {
    switch (code) {
    case 0: return u.strike_base;
    case 1: return u.max_hp;
    case 9: return base_attack_of(u);
    case 10: return u.base_df;
    case 11: return u.hp_base;
    case 12: return equipment_step(u, u.mp_base, ISTAT_MAGIC);
    case 13: return stance_percent(u, 0) * attack_of(u, base_attack_of(u)) / 100;
    case 14: return stance_percent(u, 1) * defence_of(u) / 100;
    case 15: {
        const int m = stance_percent(u, 2) * equipment_step(u, movement_of(u), ISTAT_MOVE) / 100;
        // Stance movement stops at 50; code 31 has no such ceiling.
        return m > 50 ? 50 : m;
    }
    case 16:
        if (is_hero(u))
            return troop_row(u.troop_class).rest_recovery +
                   static_cast<int8_t>(hero_table[u.character_id].rest_recovery);
        return u.rest_recovery;
    case 17: return stance_percent(u, 0) * troop_attack_of(u) / 100;
    case 18: return stance_percent(u, 1) * troop_defence_of(u) / 100;
    // Only hero records hold these; another unit shows its own command values.
    case 19:
        return equipment_step(u, is_hero(u) ? hero_table[u.character_id].command_at : u.command_at,
                              ISTAT_COMMAND_AT);
    case 20:
        return equipment_step(u, is_hero(u) ? hero_table[u.character_id].command_df : u.command_df,
                              ISTAT_COMMAND_DF);
    case 21: return u.max_mp;
    case 29: return attack_of(u, base_attack_of(u));
    case 30: return defence_of(u);
    case 31: return equipment_step(u, movement_of(u), ISTAT_MOVE);
    case 32: return troop_attack_of(u);
    case 33: return troop_defence_of(u);
    // Outside battle a hero is shown at full strength, whatever hp[0] holds. Other units show
    // hp[0] at all times.
    case 34: return (!is_hero(u) || battle_in_progress == 1) ? u.hp[0] : u.max_hp;
    case 35: return battle_in_progress == 1 ? u.mp : u.max_mp;
    case 36:
        // In battle the living soldiers' points are summed, bit k - 1 of alive_mask standing for
        // hp[k]. Otherwise each soldier counts as 10, so six soldiers give 60.
        if (battle_in_progress == 1) {
            int s = 0;
            for (int k = 1; k <= 8; ++k)
                if (u.alive_mask & (1u << (k - 1))) s += u.hp[k];
            return s;
        }
        return u.soldier_count * 10;
    case 37: return max_mp_of(u);
    case 38: return equipment_step(u, max_mp_of(u), ISTAT_MAX_MP_X15);
    // Two item stats stack here, as max_mp_of has already added the ISTAT_MAX_MP items.
    case 39: {
        const int v =
            is_hero(u) ? u.hp_base * class_row(u.class_code & 0x1fff).hp_percent / 100 : u.max_hp;
        return equipment_step(u, v, ISTAT_MAX_HP);
    }
    default: break;
    }
    // A resistance lowered by an item stops at 0 instead of wrapping.
    if (code >= 2 && code <= 8)
        return std::clamp(equipment_step(u, u.leader_resist[code - 2], 18 + code), 0, 255);
    // Codes 22 to 28 map to entries 0 to 6 and to item stats 20 to 26, the same stats codes 2 to 8
    // use. One item therefore shifts the leader's and the soldiers' resistance together.
    if (code >= 22 && code <= 28)
        return std::clamp(equipment_step(u, u.soldier_resist[code - 22], code - 2), 0, 255);
    return 0;
}

}  // namespace

// A negative figure comes back as a large unsigned number; a caller that does arithmetic with it
// has to cast it to int first, as the stance preview does.
unsigned int PARAM_Get(uint8_t unit, int code) {
    if (unit >= UNIT_MAX || code < 0 || code >= PARAM_CODE_COUNT) return 0;
    return static_cast<unsigned int>(param(unit_table[unit], code));
}

const char* PARAM_NameGet(uint16_t character_id) {
    // A summon has no name of its own id: the name comes from the class of the unit carrying that
    // id, so it is found only while UNIT_IdSearch knows such a unit.
    if (character_id & SUMMON_ID_BIT) {
        const int u = UNIT_IdSearch(character_id);
        if (u < 0) return "";
        const unsigned row = unit_table[u].class_code & 0x1fffu;
        return row < SUMMON_NAME_COUNT ? summon_names[row] : "";
    }
    if ((character_id == 0 || character_id == 48) && hero_name_entered == 1 &&
        hero_story_name_on == 1)
        return hero_story_name;
    if (character_id >= CHARACTER_NAME_COUNT) return "";
    const char* t = character_names[character_id].text();
    return t ? t : "";
}

// class_options holds eight groups of four bits, one group for each line of classes. Only the
// highest set bit of a group counts: options 0x52 offer list entry 1 from group 0 and entry 6 from
// group 1. Empty groups and the present class are passed over without using up a number. An n
// below 1 matches nothing and gives 0xffff.
uint16_t PARAM_ClassChoiceGet(uint8_t unit, int n) {
    if (unit >= UNIT_MAX || !is_hero(unit_table[unit])) return 0xffff;
    const UnitRecord& u = unit_table[unit];
    const uint16_t h = u.character_id;
    const uint32_t options = hero_table[h].class_options;
    int counted = 0;
    for (int g = 0; g < 8; ++g) {
        const uint32_t bits = (options >> (4 * g)) & 15u;
        if (bits == 0) continue;
        // Ends at bit 0 at the latest, because the zero group was skipped above.
        int t = 3;
        while (!(bits & (1u << t))) --t;
        const uint16_t c = static_cast<uint16_t>(hero_class_lists[h][4 * g + t]);
        // Only the low 13 bits name the class, so the upper ones are masked for the comparison but
        // stay in the returned code.
        if ((c & 0x1fff) == (u.class_code & 0x1fff)) continue;
        if (++counted == n) return c;
    }
    return 0xffff;
}

void PARAM_ExpGaugeDisp(int8_t x, int8_t y, int max, int value) {
    static const uint8_t head[] = {'E', 'X', 'P', ' ', 0x80};
    int i = 0;
    for (uint8_t c : head) exp_gauge_codes[i++] = c;
    for (int k = 0; k < 8; ++k) exp_gauge_codes[i + k] = 0x81;
    if (max > 0) {
        if (value > max) value = max;
        if (value < 0) value = 0;
        // The gauge has 64 steps, eight to a cell. A value of 30 out of 100 gives 19: two full
        // cells and a rest of 3, which puts 0x83 in the third. Any rest from 1 to 7 looks the
        // same. The clamps above keep a full gauge at exactly eight cells, so the end code's place
        // is never overrun.
        int f = value * 64 / max;
        int k = 0;
        for (; f >= 8; f -= 8) exp_gauge_codes[i + k++] = 0x8a;
        if (f > 0) exp_gauge_codes[i + k] = 0x83;
    }
    i += 8;
    exp_gauge_codes[i++] = 0x82;
    exp_gauge_codes[i] = 0;
    WIN_ItemCodesPut(x, y, exp_gauge_codes, 1);
}

// Each status has a fixed place, with 0 where it is absent, so a reader must step over zeros and
// stop only at 0xffff. Where one place serves several flags the first test wins: UNIT_F_ZONE shows
// only without either attack flag. A unit index out of range reads as no status.
bool PARAM_StatusCodeSet(uint8_t unit, uint16_t out[9]) {
    const uint32_t f = unit < UNIT_MAX ? unit_table[unit].flags : 0;
    out[0] = (f & 0x4000) ? 208 : 0;
    out[1] = (f & UNIT_F_SLEEP) ? 210 : 0;
    out[2] = (f & UNIT_F_MUTE) ? 211 : 0;
    out[3] = (f & UNIT_F_DECLINE) ? 212 : (f & UNIT_F_RESIST) ? 213 : 0;
    out[4] = (f & UNIT_F_CONFUSE) ? 214 : 0;
    out[5] = (f & UNIT_F_AT12) ? 17 : (f & UNIT_F_AT8) ? 43 : (f & UNIT_F_ZONE) ? 218 : 0;
    out[6] = (f & UNIT_F_DF12) ? 32 : (f & UNIT_F_DF8) ? 45 : 0;
    out[7] = (f & UNIT_F_QUICK) ? 216 : 0;
    out[8] = 0xffff;
    for (int i = 0; i < 8; ++i)
        if (out[i]) return true;
    return false;
}

void PARAM_ColorPulse() {
    // The step turns at both ends before it is added, so the level runs 30, 29 down to 0 and back
    // up to 30.
    if (pulse_level >= 30 || pulse_level == 0) pulse_step = -pulse_step;
    pulse_level += pulse_step;
    const uint16_t l = static_cast<uint16_t>(pulse_level & 31);
    // Repeats the level in three five-bit fields for a grey. The second word keeps the upper two
    // fields but moves the lowest into 16 to 31: level 29 gives 14 + 16 = 30 there.
    pulse_colors[0] = static_cast<uint16_t>(l | l << 5 | l << 10);
    pulse_colors[1] = static_cast<uint16_t>((pulse_colors[0] & ~31u) | ((l / 2 + 16) & 31));
}

void PARAM_MarkReset() {}
void PARAM_MarkEnable(int) {}
void PARAM_MarkPut(int, int, int) {}
