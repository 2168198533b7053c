/*
 * Works on unit records in place or reads them to derive values. Equipment is first summed into an
 * array of bonus entries, which the maximum HP and MP calculations then add to class-scaled base
 * values. Around a blow the order matters: experience is worked out while the record still holds
 * the old HP, and the defeat step runs once the new HP is stored. Packing and the strength ratio
 * walk the whole unit table.
 */
#include "map/unit_values.h"

#include <algorithm>
#include <cstring>

#include "combat/item_table.h"
#include "combat/spell_table.h"
#include "core/core.h"
#include "map/class_tables.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"

namespace {

// The EquipBonus entry of a stat code, or -1 for codes that add nothing here.
int bonus_entry(int code) {
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 6: return 3;
    case 4: return 4;
    case 10: return 5;
    case 12: return 6;
    case 27: return 14;
    case 28: return 15;
    case 3: return 16;
    case 15: return 17;
    case 17: return 18;
    case 19: return 21;
    default: break;
    }
    if (code >= 20 && code <= 26) return 7 + (code - 20);
    return -1;
}

// Index 0 of hp is the leader, so the sum starts at 1. HP left in a slot whose alive bit is clear
// does not count.
int living_soldier_hp(const UnitRecord& u) {
    int s = 0;
    for (int m = 1; m <= 8; ++m)
        if (u.alive_mask & member_bit_table[m]) s += u.hp[m];
    return s;
}

}  // namespace

void UNIT_EquipBonusGet(const UnitRecord* unit, int8_t bonus[EQUIP_BONUS_SIZE]) {
    int sum[EQUIP_BONUS_SIZE] = {};
    for (uint8_t id : unit->equipment) {
        // 0 is an empty slot; an id past the item table is treated as one.
        if (id == 0 || id >= ITEM_COUNT) continue;
        const ItemRecord& item = item_table[id];
        for (const ItemStat& st : item.stats) {
            if (st.code == -1) break;
            const int v = st.value;
            switch (st.code) {
            // These four codes count carriers: each occurrence adds 1 and the stat's value is
            // ignored.
            case 11: ++sum[19]; continue;
            case 14: ++sum[20]; continue;
            case 39: ++sum[23]; continue;
            case 40: ++sum[24]; continue;
            default: break;
            }
            if (st.code >= 31 && st.code <= 38) {
                // Entry 22 is a bit set, code 31 giving bit 0 and code 38 bit 7, so the same code
                // on two items changes nothing. It also skips the clamp below, which would turn
                // 128 (bit 7 alone) into 127, the other seven bits.
                sum[22] |= 1 << (st.code - 31);
                continue;
            }
            int e = bonus_entry(st.code);
            if (e >= 0) sum[e] += v;
        }
    }
    // Sums are signed and held within the entry's range: a large bonus never turns into a loss.
    for (int i = 0; i < EQUIP_BONUS_SIZE; ++i)
        bonus[i] = i == 22 ? static_cast<int8_t>(sum[i])
                           : static_cast<int8_t>(std::clamp(sum[i], -128, 127));
}

uint8_t UNIT_MaxHpGet(const UnitRecord* unit) {
    const CommanderValues c = commander_values(unit->class_code);
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(unit, b);
    // A negative HP bonus lowers the maximum; it never wraps round to a large one.
    const int r = static_cast<uint8_t>(unit->hp_base * c.hp_percent / 100) + b[5];
    return static_cast<uint8_t>(std::clamp(r, 1, 99));
}

uint8_t UNIT_MaxMpGet(const UnitRecord* unit) {
    const CommanderValues c = commander_values(unit->class_code);
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(unit, b);
    int v = std::max(static_cast<uint8_t>(unit->mp_base * c.mp_percent / 100) + b[6], 0);
    // The half is added once however many items raise entry 19, and before the cap: 70 becomes
    // 105, then 99.
    if (b[19] != 0) v += v / 2;
    if (v > 99) v = 99;
    return static_cast<uint8_t>(v);
}

void unit_fill_hp_mp(UnitRecord& u) {
    u.max_hp = UNIT_MaxHpGet(&u);
    u.hp[0] = u.max_hp;
    u.max_mp = UNIT_MaxMpGet(&u);
    u.mp = u.max_mp;
}

bool bit_of(const uint32_t* banks, int s) { return (banks[s >> 5] >> (s & 31)) & 1u; }

// Even spells use the low nibble, odd ones the high: spell 5 is the high nibble of byte 2. v must
// already be within 0..15.
void set_spell_nibble(uint8_t* levels, int s, int v) {
    uint8_t& b = levels[s >> 1];
    b = (s & 1) ? static_cast<uint8_t>((b & 0x0F) | (v << 4))
                : static_cast<uint8_t>((b & 0xF0) | v);
}

void unit_spell_levels_by_level(UnitRecord& u) {
    std::memset(u.spell_levels, 0, sizeof u.spell_levels);
    for (int s = 0; s < 64 && s < SPELL_COUNT; ++s) {
        if (!bit_of(u.spells, s)) continue;
        int lv = u.level - spell_table[s].learning_level;
        if (lv < 0) lv = 1;
        // A level of 20 (0x14) would spill into the neighbouring spell's nibble.
        if (lv > 15) lv = 15;
        set_spell_nibble(u.spell_levels, s, lv);
    }
}

// When the leader falls, all living soldiers' HP counts as lost and soldier_hp_after is ignored. A
// leader value of 20 at level 5 gives 20 + 5 * 20 / 10 = 30.
int UNIT_ExpValueGet(const UnitRecord* unit, int leader_alive, int soldier_hp_after) {
    const int c = unit->troop_class == NO_TROOP ? 0 : troop_row(unit->troop_class).exp_value;
    const int s = living_soldier_hp(*unit);
    int b = 0;
    int d = 0;
    if (leader_alive != 0) {
        b = s - soldier_hp_after;
    } else {
        b = s;
        const int v = commander_values(unit->class_code).exp_value;
        d = v + unit->level * v / 10;
    }
    int part = 0;
    if (b >= 0) {
        part = c * b / 10;
        // Small losses still earn something: value 3 with 2 HP lost is 6 / 10 = 0, raised to 1.
        if (c > 0 && b > 0 && part < 1) part = 1;
    }
    return d + part;
}

void UNIT_KillCount(const UnitRecord* defeater, const UnitRecord* defeated) {
    // With the bit removed, a summoned creature's kills go to the hero whose id remains.
    const uint16_t id = defeater->character_id & static_cast<uint16_t>(~SUMMON_ID_BIT);
    if (id >= HERO_MAX || defeated->hp[0] != 0) return;
    HeroRecord& h = hero_table[id];
    if (h.kills < 65535) ++h.kills;
}

void UNIT_DefeatSet(UnitRecord* unit, const UnitRecord* defeater) {
    unit->turn_effects[2] = 0;
    if (unit->intent == 5 && unit->intent_code == 11) unit->intent_args[0] = 1;
    // The two changes above apply even when the leader survives; everything below needs leader HP
    // of 0. Each further call on a fallen unit would count the kill and pay again.
    if (unit->hp[0] != 0) return;
    UNIT_KillCount(defeater, unit);
    unit->defeater = static_cast<int16_t>(defeater->character_id);
    if (defeater->side == 1) {
        money += commander_values(unit->class_code).gold_value;
        if (money > 999999) money = 999999;
    }
}

void UNIT_MemberPack() {
    for (UnitRecord& u : unit_table) {
        if (u.flags & 0xE2400000u) continue;
        const int count = u.soldier_count <= 8 ? u.soldier_count : 8;
        for (int m = 1; m <= count; ++m)
            if (!(u.alive_mask & member_bit_table[m])) u.hp[m] = 0;
        u.alive_mask = 0;
        bool moved = true;
        // Each pass moves one soldier into the first gap and starts over, until a pass moves
        // nothing. HP 5, 0, 3, 4 becomes 5, 3, 0, 4, then 5, 3, 4, 0, with alive bits 1 to 3 set.
        while (moved) {
            moved = false;
            int gap = 0;
            for (int m = 1; m <= count; ++m) {
                if (u.hp[m] == 0) {
                    if (gap == 0) gap = m;
                } else if (gap != 0) {
                    u.hp[gap] = u.hp[m];
                    u.cell_x[gap] = u.cell_x[m];
                    u.cell_y[gap] = u.cell_y[m];
                    u.hp[m] = 0;
                    u.alive_mask |= member_bit_table[gap];
                    moved = true;
                    break;
                } else {
                    u.alive_mask |= member_bit_table[m];
                }
            }
        }
    }
}

int UNIT_PowerRatioGet() {
    int64_t p = 0;
    int64_t o = 0;
    for (const UnitRecord& u : unit_table) {
        if (u.flags & UNIT_OUT_OF_PLAY) continue;
        int64_t sum = u.hp[0];
        if (!(u.flags & UNIT_F_LEADER_ONLY)) sum += living_soldier_hp(u);
        if (u.side & 3)
            p += sum;
        else
            o += sum;
    }
    // With nothing left on the other side the player's camp counts as overwhelming.
    if (o == 0) return 0;
    // The ratio is in 1/65536 steps, so the limits are 2.5, 1.5 and two thirds. 200 against 300
    // gives 43690, exactly 0xAAAA, hence 2.
    const int64_t r = p * 65536 / o;
    if (r >= 0x28000) return 0;
    if (r >= 0x18000) return 1;
    if (r >= 0xAAAA) return 2;
    return 3;
}

bool UNIT_AltMoveCheck(const UnitRecord* unit) {
    return unit->category == 21 && (unit->abilities & UNIT_AB_ALT_MOVE) != 0;
}
