/*
 * Changes units and heroes on behalf of events. EVT_UnitAppearStep works off unit_appear_request
 * one small stage per call, so it must be called repeatedly until the request is 0.
 * EVT_ParamModify applies a numbered change to the unit record and the hero record together,
 * limiting sums through EVT_ClampAdd. The remaining routines turn a unit towards something, apply
 * the silence requests kept in scenario_block, and check the ground under the members.
 */
#include "core/event_actions_units.h"

#include <algorithm>
#include <cstdlib>

#include "core/core.h"
#include "core/event_interpreter.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"

HeroRecord scratch_hero;
UnitRecord scratch_unit;

namespace {

constexpr uint8_t FULL_SOLDIER_HP = 10;
constexpr uint32_t SOLDIER_LEAVE_SKIP = 0xE2400000;
constexpr int SPELL_BITS = 64;
constexpr int ABILITY_BITS = 32;

bool in_play(const UnitRecord& u) { return (u.flags & UNIT_OUT_OF_PLAY) == 0; }

// Members 1 to 8 are soldiers and member 0 is the leader, so the count is capped at the slots the
// arrays have.
int soldiers_of(const UnitRecord& u) { return std::min<int>(u.soldier_count, 8); }

// Two levels share a byte, the even index in the low half: v = 5 is the high half of byte 2. Only
// a level of 0 is raised to 1; a higher level is kept.
void nibble_set_one(uint8_t* levels, int v) {
    uint8_t& b = levels[v / 2];
    const int shift = (v & 1) ? 4 : 0;
    if (((b >> shift) & 0x0F) == 0) b = static_cast<uint8_t>(b | (1 << shift));
}

// Both fields change by v within 0..limit.
template <typename A, typename B>
void both(A& unit_field, B& hero_field, int v, uint16_t limit) {
    unit_field = static_cast<A>(EVT_ClampAdd(unit_field, v, limit));
    hero_field = static_cast<B>(EVT_ClampAdd(hero_field, v, limit));
}

}  // namespace

// Handles one request bit per call, in the order leader in, soldiers in, soldiers out, leader out.
// A unit number outside the table cancels the request.
void EVT_UnitAppearStep() {
    if (unit_appear_request == 0) return;
    if (appear_unit < 0 || appear_unit >= UNIT_MAX) {
        unit_appear_request = 0;
        return;
    }
    const uint8_t ui = static_cast<uint8_t>(appear_unit);
    UnitRecord& u = unit_table[ui];
    const int8_t req = unit_appear_request;
    if (req & APPEAR_LEADER) {
        u.flags &= ~UNIT_OUT_OF_PLAY;
        UNIT_MemberMapSet(ui, 0, 1);
        unit_event_state[ui] = 0;
        unit_appear_request = static_cast<int8_t>(req & ~APPEAR_LEADER);
    } else if (req & APPEAR_SOLDIERS) {
        // Soldiers cannot appear without their leader in play, so the whole request is dropped.
        if (!in_play(u)) {
            unit_appear_request = 0;
            return;
        }
        u.flags &= ~UNIT_F_LEADER_ONLY;
        const int n = soldiers_of(u);
        int m = 1;
        // Places one soldier per call: members already at full HP are passed over and the first
        // other one is filled and put on the map. With 5 soldiers, five calls place members 1 to
        // 5.
        for (; m <= n; ++m) {
            u.alive_mask |= member_bit_table[m];
            if (u.hp[m] != FULL_SOLDIER_HP) {
                u.hp[m] = FULL_SOLDIER_HP;
                u.facing[m] = u.facing[0];
                UNIT_MemberMapSet(ui, static_cast<uint8_t>(m), 1);
                break;
            }
        }
        // True when the last soldier was just placed (m == n), when all were already full (m == n
        // + 1), and when there are none (m = 1, n = 0).
        if (m >= n) unit_appear_request = 0;
    } else if (req & LEAVE_SOLDIERS) {
        // Soldiers leave from the highest living member down, one per call. When none is left, or
        // the flags exclude it, only this bit is cleared, so a leader request can follow on the
        // next call.
        int m = 8;
        if ((u.flags & SOLDIER_LEAVE_SKIP) == 0)
            while (m >= 1 && (u.alive_mask & member_bit_table[m]) == 0) --m;
        if ((u.flags & SOLDIER_LEAVE_SKIP) != 0 || m < 1) {
            unit_appear_request = static_cast<int8_t>(req & ~LEAVE_SOLDIERS);
            return;
        }
        u.alive_mask &= static_cast<uint8_t>(~member_bit_table[m]);
        u.hp[m] = 0;
        UNIT_MemberMapSet(ui, static_cast<uint8_t>(m), 0);
    } else if (req & LEAVE_LEADER) {
        if (in_play(u)) {
            UNIT_MemberMapSet(ui, 0, 0);
            unit_event_state[ui] = 0;
            u.flags |= UNIT_F_GONE;
        }
        unit_appear_request = 0;
    } else {
        unit_appear_request = 0;
    }
}

// The sum is formed in int, so narrow fields cannot wrap: 95 + 10 with limit 99 gives 99, and 3 -
// 5 gives 0. A value already above the limit comes down to it, even with a small negative delta.
uint16_t EVT_ClampAdd(int value, int delta, uint16_t limit) {
    const int sum = value + delta;
    if (sum >= limit) return limit;
    return sum < 0 ? 0 : static_cast<uint16_t>(sum);
}

int EVT_ParamModify(uint16_t kind, uint16_t id, int v) {
    // The three codes mean the unit that triggered the event. 0xFFFF is used when there is none.
    if (id == 0xFFFC || id == 0xFFFB || id == 0xFFFA)
        id = event_actor < UNIT_MAX ? unit_table[event_actor].character_id : 0xFFFF;
    HeroRecord& h = id < HERO_MAX ? hero_table[id] : scratch_hero;
    const int ui = evt_unit(id);
    UnitRecord& u = ui >= 0 ? unit_table[ui] : scratch_unit;
    switch (kind) {
    case 0: both(u.base_at, h.base_at, v, 99); break;
    case 1: both(u.base_df, h.base_df, v, 99); break;
    case 2: both(u.hp_base, h.hp_base, v, 99); break;
    case 3: both(u.mp_base, h.mp_base, v, 99); break;
    case 4: both(u.command_at, h.command_at, v, 99); break;
    case 5: both(u.command_df, h.command_df, v, 99); break;
    case 6:
    case 23: both(u.movement, h.move_bonus, v, 99); break;
    // The limit is 127 because the field is a signed byte.
    case 7: h.troop_limit = static_cast<int8_t>(EVT_ClampAdd(h.troop_limit, v, 127)); break;
    case 8:
        // The stored byte is read as signed, so 0xFE counts as -2 and adding 5 gives 3.
        u.rest_recovery =
            static_cast<uint8_t>(EVT_ClampAdd(static_cast<int8_t>(u.rest_recovery), v, 99));
        h.rest_recovery =
            static_cast<uint8_t>(EVT_ClampAdd(static_cast<int8_t>(h.rest_recovery), v, 99));
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        // The unit keeps a full byte per resistance, the hero only four bits in one packed word.
        // Kind 11 gives e = 2 and shift 8. Limiting the hero's part to 15 keeps it from spilling
        // into its neighbour.
        const int e = kind - 9;
        u.leader_resist[e] = static_cast<uint8_t>(EVT_ClampAdd(u.leader_resist[e], v, 255));
        const int shift = 4 * e;
        const int nibble = EVT_ClampAdd((h.resist_bonus >> shift) & 0x0F, v, 15);
        h.resist_bonus = (h.resist_bonus & ~(0x0Fu << shift)) | (uint32_t(nibble) << shift);
        break;
    }
    case 16: event_counter_a = static_cast<uint8_t>(EVT_ClampAdd(event_counter_a, v, 255)); break;
    case 17: event_counter_b = static_cast<uint8_t>(EVT_ClampAdd(event_counter_b, v, 255)); break;
    case 19: u.hp[0] = static_cast<uint8_t>(EVT_ClampAdd(u.hp[0], v, 99)); break;
    case 20: u.max_mp = static_cast<uint8_t>(EVT_ClampAdd(u.max_mp, v, 99)); break;
    case 21: u.at = static_cast<uint8_t>(EVT_ClampAdd(u.at, v, 99)); break;
    case 22: u.df = static_cast<uint8_t>(EVT_ClampAdd(u.df, v, 99)); break;
    case 24: h.kills = EVT_ClampAdd(h.kills, v, 65535); break;
    case 25: h.times_down = static_cast<uint8_t>(EVT_ClampAdd(h.times_down, v, 255)); break;
    case 26: both(u.strike_base, h.strike_bonus, v, 99); break;
    case 27:
        if (id >= 1 && id <= 5) {
            uint8_t& value = game_flags[HERO_EVENT_VALUES_OFFSET + id - 1];
            value = static_cast<uint8_t>(EVT_ClampAdd(value, v, 99));
        }
        break;
    case 28:
    case 31:
        if (v < 0 || v >= SPELL_BITS) return -1;
        // Spell 40 is bit 8 of word 1. The hero's copy also moves from the class spells to the
        // spells proper.
        u.spells[v / 32] |= 1u << (v % 32);
        nibble_set_one(u.spell_levels, v);
        h.spells[v / 32] |= 1u << (v % 32);
        h.class_spells[v / 32] &= ~(1u << (v % 32));
        nibble_set_one(h.spell_levels, v);
        break;
    case 29:
        if (v < 0 || v >= ABILITY_BITS) return -1;
        u.abilities |= 1u << v;
        h.abilities |= 1u << v;
        break;
    case 30:
        // Sets the bit of every list position that holds v. The id test is needed because the list
        // is indexed by it directly.
        if (id < HERO_MAX)
            for (int i = 0; i < 32; ++i)
                if (hero_troop_lists[id][i] == v) h.troop_kinds |= 1u << i;
        break;
    case 32:
        u.experience = EVT_ClampAdd(u.experience, v, 65535);
        h.experience = EVT_ClampAdd(h.experience, v, 65535);
        if (event_window_state != EWS_CLOSED) event_window_state = EWS_CLOSE_ALL;
        event_wait_bits |= EVW_EXPERIENCE;
        break;
    case 33: u.side = static_cast<uint8_t>(v); break;
    // Stored as the complement: v = 30 is kept as 70.
    case 34: u.ai_params[5] = static_cast<uint8_t>(100 - v); break;
    case 35: u.formation = static_cast<uint8_t>(v); break;
    // Kinds 36 and 37 set the value instead of adding to it, and change only the unit.
    case 36: u.hp[0] = static_cast<uint8_t>(std::clamp<int>(v, 0, u.max_hp)); break;
    case 37: u.mp = static_cast<uint8_t>(std::clamp<int>(v, 0, u.max_mp)); break;
    default: break;
    }
    return 0;
}

// Mode 0 takes the direction from the high byte of a, mode 1 turns towards the unit with id a, and
// mode 2 towards the event point in the high byte.
void EVT_UnitFace(uint16_t mode, uint16_t a, uint16_t id) {
    const int ui = evt_unit(id);
    if (ui < 0 || !in_play(unit_table[ui])) return;
    UnitRecord& u = unit_table[ui];
    int facing = -1;
    if (mode == 0) {
        facing = a >> 8;
        if (facing > 3) return;
    } else if (mode == 1 || mode == 2) {
        int tx, ty, tsize;
        if (mode == 1) {
            const int ti = evt_unit(a);
            if (ti < 0 || !in_play(unit_table[ti])) return;
            tx = unit_table[ti].cell_x[0];
            ty = unit_table[ti].cell_y[0];
            tsize = unit_table[ti].leader_size;
        } else {
            evt_point(static_cast<uint8_t>(a >> 8), &tx, &ty);
            tsize = 0;
        }
        const int ux = u.cell_x[0];
        const int uy = u.cell_y[0];
        const int half = u.leader_size / 2;
        // The distance is shortened by half the size of whichever stands at the lower coordinate.
        // A unit of size 4 at x = 10 and a target at 15 give 5 - 2 = 3.
        const int dx = std::max(0, std::abs(ux - tx) - (ux < tx ? half : tx < ux ? tsize / 2 : 0));
        const int dy = std::max(0, std::abs(uy - ty) - (uy < ty ? half : ty < uy ? tsize / 2 : 0));
        // The axis with the larger distance decides, and a tie goes to x. If the target has the
        // same coordinate on that axis, facing stays -1 and the unit does not turn.
        if (dx < dy) {
            if (ty < uy) facing = 3;
            if (ty > uy) facing = 2;
        } else {
            if (tx < ux) facing = 1;
            if (tx > ux) facing = 0;
        }
    }
    if (facing < 0) return;
    u.facing[0] = static_cast<uint8_t>(facing);
    UNIT_SpModeSet(static_cast<uint8_t>(ui), 0, static_cast<uint8_t>(facing));
    for (int m = 1; m <= 8; ++m) u.facing[m] = static_cast<uint8_t>(facing);
}

void EVT_ArmyStatusApply() {
    static constexpr uint8_t sides[4] = {1, 3, 4, 8};
    // Four request bytes, one per side in the order of sides. 1 silences and remains set, so it is
    // applied again on each call; 2 lifts the silence once.
    uint8_t* requests = scenario_block + 76;
    for (UnitRecord& u : unit_table) {
        if (!in_play(u)) continue;
        for (int a = 0; a < 4; ++a) {
            if (u.side != sides[a]) continue;
            if (requests[a] == 2) {
                u.flags &= ~UNIT_F_MUTE;
                u.status_counters[4] &= 0x0F;
            } else if (requests[a] == 1) {
                u.flags |= UNIT_F_MUTE;
            }
        }
    }
    // Cleared only after the loop over the units, so that every unit of the side sees the request.
    for (int a = 0; a < 4; ++a)
        if (requests[a] == 2) requests[a] = 0;
}

void EVT_SoldierTerrainCheck() {
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& u = unit_table[i];
        if (!in_play(u)) continue;
        for (int m = 0; m <= 8; ++m) {
            // Soldiers count only while alive; the leader is checked for every unit in play.
            if (m > 0 && (u.alive_mask & member_bit_table[m]) == 0) continue;
            if (MAP_FootprintCheck(static_cast<uint8_t>(i), static_cast<uint8_t>(m), u.cell_x[m],
                                   u.cell_y[m]) == 3)
                u.hp[m] = 0;
        }
    }
}
