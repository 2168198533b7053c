/*
 * Works out one spell on every unit whose leader_hit or soldier_hit was set by the area marking,
 * which must therefore come first. MAG_Exec copies a target's HP and resistances into a Target,
 * computes the effect there and adds to a score; mode 0 stops at that score, while any other mode
 * writes HP, MP, statuses and experience back to the unit records. Mode 1 also lists each outcome
 * in the buffer behind spell_result_list. Gains of the caster are collected over all targets and
 * applied after the loop. While ai_planning is set, heals measure need by unit_turn_scratch.
 */
#include "combat/spell_exec.h"

#include <algorithm>

#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/emu_memory.h"
#include "map/ai_planning.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "media/sound_control.h"

// The result list borrows the unit_move_plans buffer, so a mode-1 cast overwrites the plans in it.
// The extra byte is for the closing 255.
static_assert(SPELL_RESULT_MAX * 3 + 1 <= UNIT_MOVE_PLANS_BYTES);

namespace {

// Where a status keeps its four-bit counter: the byte in status_counters and the shift within it.
struct CounterSlot {
    uint32_t flag;
    uint8_t byte;
    uint8_t shift;
};

constexpr CounterSlot counter_slots[] = {
    {UNIT_F_AT8, 0, 0},   {UNIT_F_AT12, 0, 4},   {UNIT_F_DF8, 1, 0},     {UNIT_F_DF12, 1, 4},
    {UNIT_F_QUICK, 2, 0}, {UNIT_F_RESIST, 2, 4}, {UNIT_F_SLEEP, 3, 0},   {UNIT_F_CONFUSE, 3, 4},
    {UNIT_F_ZONE, 4, 0},  {UNIT_F_MUTE, 4, 4},   {UNIT_F_DECLINE, 5, 0},
};

// Null for a flag without a counter; the getter then answers 0 and the setter does nothing.
const CounterSlot* slot_of(uint32_t flag) {
    for (const CounterSlot& s : counter_slots)
        if (s.flag == flag) return &s;
    return nullptr;
}

constexpr int clamp_byte(int v) { return std::clamp(v, 0, 255); }

// The result list being written by a mode-1 cast.
struct ResultWriter {
    uint8_t* p = nullptr;
    int n = 0;
    // Member 0 is the leader. A loss is positive and a gain negative, held to a signed byte, so a
    // loss of 200 is listed as 127. Without a list, or with a full one, the entry is dropped.
    void add(int unit, int member, int amount) {
        if (p == nullptr || n >= SPELL_RESULT_MAX) return;
        p[3 * n] = static_cast<uint8_t>(unit);
        p[3 * n + 1] = static_cast<uint8_t>(member);
        p[3 * n + 2] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(amount, -128, 127)));
        ++n;
        // The end mark moves along with each entry, so the list can be read after any of them.
        p[3 * n] = 255;
    }
};

// The values of one target that the spell works on.
struct Target {
    // Index 0 is the leader and 1 to 8 the soldiers; tm is magic power with the item bonus, r and
    // sr the resistances of leader and soldiers.
    int hp[9];
    int tm;
    int r[8];
    int sr[8];
};

Target target_values(const UnitRecord& u) {
    Target t{};
    t.hp[0] = u.hp[0];
    // A soldier outside alive_mask counts as 0, whatever its HP byte still holds.
    for (int j = 1; j <= 8; ++j) t.hp[j] = (u.alive_mask & member_bit_table[j]) ? u.hp[j] : 0;
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(&u, b);
    t.tm = u.mp_base + b[4];
    int rs = 0;
    int ss = 0;
    for (int k = 0; k < 7; ++k) {
        // Negative item values lower a resistance; it never wraps past 0 or 255.
        t.r[k] = clamp_byte(u.leader_resist[k] + b[7 + k]);
        t.sr[k] = clamp_byte(u.soldier_resist[k] + b[7 + k]);
        rs += t.r[k];
        ss += t.sr[k];
    }
    // Slot 7 is the mean of the seven others: a sum of 370 gives 52.
    t.r[7] = rs / 7;
    t.sr[7] = ss / 7;
    // Resist comes before Decline, and the order matters at the cap: 240 goes to 255 and then 240,
    // while the reverse order would end at 255.
    for (int k = 0; k < 8; ++k) {
        if (u.flags & UNIT_F_RESIST) {
            t.r[k] = std::min(t.r[k] + 40, 255);
            t.sr[k] = std::min(t.sr[k] + 40, 255);
        }
        if (u.flags & UNIT_F_DECLINE) {
            t.r[k] = std::max(t.r[k] - 15, 0);
            t.sr[k] = std::max(t.sr[k] - 15, 0);
        }
    }
    return t;
}

// Strength from level l and magic power m in whole numbers: spell 0 with l 10 and m 22 gives (32 +
// 40) / 12 = 6. Spells that need no strength get 0.
int spell_power(int spell, int l, int m) {
    const int s = l + m;
    switch (spell) {
    case 0:
    case 4: return (s + 40) / 12;
    case 1: return (s + 32) / 16;
    case 2: return (s + 56) / 12;
    case 3: return (s + 80) / 16;
    case 5: return (s + 48) / 16;
    case 6: return (s + 32) / 12;
    case 7: return (s + 26) / 10;
    case 8: return (s + 48) / 11;
    case 9: return (s + 28) / 13;
    case 10: return (s + 34) / 15;
    case 12: return (s + 30) / 35;
    case 13: return (s + 30) / 20;
    case 14: return (s + 60) / 12;
    case 55: return (s + 40) / 6;
    case 26:
    case 29:
    case 27:
    case 30: {
        int p = l + (spell == 26 || spell == 29 ? 15 : 30);
        // Adds 0 to 9 percent, rounded down: 45 becomes at most 49. This branch ignores magic
        // power.
        p += p * (rand16() % 10) / 100;
        return p;
    }
    // Enough to fill eight soldiers of 10 HP each.
    case 28:
    case 31: return 99;
    default: return 0;
    }
}

bool is_damage_spell(int spell) {
    return spell <= 10 || spell == 14 || spell == SPELL_CANNON || spell == SPELL_SELF_DESTRUCT;
}

// 50 is neutral. A d of 20 becomes 30 at resistance 25, 10 at 75 and 0 at 100; above 100 it turns
// negative, so 150 gives -20 and the blow restores HP.
int resisted(int d, int resistance) { return d - d * (resistance - 50) / 50; }

// The bonus rounds down, so values below 12 never change.
int random_increase(int d) { return d + d * (rand16() % 10) / 100; }

int soldier_sum(const int (&hp)[9]) {
    int s = 0;
    for (int j = 1; j <= 8; ++j) s += hp[j];
    return s;
}

// Experience for the blow, the result entries and the write-back of the HP; for spells that
// touch the soldiers only, the leader's HP stays.
int settle_hp(uint8_t i, uint8_t caster, const int (&hp)[9], bool leader_written,
              ResultWriter& out) {
    UnitRecord& u = unit_table[i];
    // The experience and the list entries need the old HP, which u holds only until the write-back
    // below.
    const int exp = UNIT_ExpValueGet(&u, hp[0], soldier_sum(hp));
    if (leader_written && u.leader_hit) out.add(i, 0, u.hp[0] - hp[0]);
    for (int j = 1; j <= 8; ++j)
        if (u.soldier_hit & member_bit_table[j]) out.add(i, j, u.hp[j] - hp[j]);
    for (int j = leader_written ? 0 : 1; j <= 8; ++j) u.hp[j] = static_cast<uint8_t>(hp[j]);
    // This call is given only the records, so the new HP must be stored before it.
    UNIT_DefeatSet(&u, &unit_table[caster]);
    return exp;
}

// Flag and counter change together here and in clear_status, so a cleared status leaves no old
// count behind.
void set_status(UnitRecord& u, uint32_t flag, int n) {
    u.flags |= flag;
    status_counter_set(u, flag, n);
}

void clear_status(UnitRecord& u, uint32_t flag) {
    u.flags &= ~flag;
    status_counter_set(u, flag, 0);
}

int living_soldier_sum(const UnitRecord& u) {
    int s = 0;
    const int count = std::min<int>(u.soldier_count, 8);
    for (int j = 1; j <= count; ++j)
        if (u.alive_mask & member_bit_table[j]) s += u.hp[j];
    return s;
}

}  // namespace

uint8_t* spell_result_list() { return unit_move_plans; }

// With the first byte at 0x31, AT8 reads 1 and AT12 reads 3.
int status_counter(const UnitRecord& u, uint32_t flag) {
    const CounterSlot* s = slot_of(flag);
    return s ? (u.status_counters[s->byte] >> s->shift) & 15 : 0;
}

void status_counter_set(UnitRecord& u, uint32_t flag, int n) {
    const CounterSlot* s = slot_of(flag);
    if (!s) return;
    uint8_t& b = u.status_counters[s->byte];
    // Only this status's four bits are replaced, and n is cut to them: 16 would store 0.
    b = static_cast<uint8_t>((b & ~(15u << s->shift)) |
                             ((static_cast<unsigned>(n) & 15u) << s->shift));
}

uint32_t spell_status_flag(int spell) {
    switch (spell) {
    case 15: return UNIT_F_SLEEP;
    case 16: return UNIT_F_CONFUSE;
    case 17: return UNIT_F_ZONE;
    case 18: return UNIT_F_MUTE;
    case 19: return UNIT_F_DECLINE;
    case 20: return UNIT_F_DF8;
    case 21: return UNIT_F_DF12;
    case 22: return UNIT_F_AT8;
    case 23: return UNIT_F_AT12;
    case 24: return UNIT_F_QUICK;
    case 25: return UNIT_F_RESIST;
    default: return 0;
    }
}

void MAG_SleepClear(uint8_t unit) {
    if (unit >= UNIT_MAX) return;
    clear_status(unit_table[unit], UNIT_F_SLEEP);
    clear_status(unit_table[unit], UNIT_F_CONFUSE);
}

// Weighs how closely opponents stand around the unit; the trial scores of status spells are
// multiples of it.
uint8_t MAG_ThreatCount(uint8_t unit, uint8_t casters_only) {
    if (unit >= UNIT_MAX) return 0;
    const UnitRecord& u = unit_table[unit];
    int n = 0;
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& o = unit_table[i];
        // Sides are compared as bits: units sharing one are not opponents.
        if (i == unit || (o.flags & UNIT_OUT_OF_PLAY_OR_LYING) || (o.side & u.side)) continue;
        if (casters_only && (o.spells[0] == 0 || o.mp == 0)) continue;
        auto axis = [&](int other, int self) {
            const int d = other - self;
            if (d < 0) return o.leader_size - d;
            if (d > 0) return d + u.leader_size;
            return 0;
        };
        const int d = axis(o.cell_x[0], u.cell_x[0]) + axis(o.cell_y[0], u.cell_y[0]);
        // A distance of 4 counts 3, 9 counts 2, 19 counts 1, and 20 or more nothing.
        if (d < 5)
            n += 3;
        else if (d < 10)
            n += 2;
        else if (d < 20)
            n += 1;
    }
    return static_cast<uint8_t>(std::min(n, 255));
}

int MAG_Exec(uint8_t caster, uint8_t spell, uint8_t mode) {
    ResultWriter out;
    if (mode == 1) {
        out.p = spell_result_list();
        // The list is made empty before the arguments are checked, so a refused cast leaves no old
        // entries.
        out.p[0] = 255;
    }
    if (caster >= UNIT_MAX || spell >= SPELL_COUNT) return 0;
    UnitRecord& c = unit_table[caster];
    const SpellRecord& sp = spell_record(spell);
    const bool real = mode != 0;
    const int l = spell_level_of(c, spell);
    const int m = c.mp_base;
    // Rolled once per cast, so the random part of a heal is the same for every target.
    const int p = spell_power(spell, l, m);
    // Keeps the index into the eight resistance slots within range.
    const int e = sp.element < 8 ? int{sp.element} : int{SPELL_ELEMENT_NONE};
    int score = 0;
    int exp = 0;
    int drained = 0;
    for (int ii = 0; ii < UNIT_MAX; ++ii) {
        const uint8_t i = static_cast<uint8_t>(ii);
        UnitRecord& u = unit_table[i];
        if (u.leader_hit == 0 && u.soldier_hit == 0) continue;
        // Spells 0 to 18 end Sleep and Confuse on the target first; 15 and 16 may then set one
        // anew.
        if (real && spell < 19) MAG_SleepClear(i);
        Target t = target_values(u);
        // Sizes are divisors below, so 0 is raised to 1.
        const int size = std::max<int>(u.leader_size, 1);
        const int ssize = std::max<int>(u.soldier_size, 1);
        const int max_hp = u.max_hp;
        auto cells = [&](int member) {
            return static_cast<int>(MAG_CellCount(i, static_cast<uint8_t>(member), 0));
        };
        auto wet = [&](int member) {
            return static_cast<int>(MAG_CellCount(i, static_cast<uint8_t>(member), 1));
        };
        if (is_damage_spell(spell)) {
            const bool blast = spell == SPELL_SELF_DESTRUCT;
            // With p 6, l 10, m 22 and a target tm of 20 this is 6 + 12 / 4 = 9. Self-destruction
            // starts from the caster's HP and skips the resistances.
            int d = blast ? c.hp[0] : p + (l + m - t.tm) / 4;
            if (u.leader_hit) {
                if (!blast) d = resisted(d, t.r[e]);
                // Damage follows the covered part of the footprint: 20 on 3 of the 4 cells of a
                // size-2 leader gives 15.
                d = d * cells(0) / (size * size);
                if (d != 0 && e == SPELL_ELEMENT_THUNDER) {
                    // If the count takes in the whole footprint, thunder gains a fifth, so 20
                    // becomes 24 before the random part.
                    d += d * wet(0) / (size * size * 5);
                    d = random_increase(d);
                }
                // The upper bound matters when d is negative, as the HP then rise.
                t.hp[0] = std::clamp(t.hp[0] - d, 0, max_hp);
                // The score uses the damage before clamping, so overkill counts in full and a
                // negative d lowers it.
                score += 2 * d;
            }
            if (u.soldier_hit) {
                if (!blast) d = resisted(d, t.sr[e]);
                for (int j = 1; j <= 8; ++j) {
                    if (!(u.soldier_hit & member_bit_table[j])) continue;
                    // A soldier takes a third of the share, except from self-destruction: 30 on a
                    // fully covered soldier gives 10.
                    int dj =
                        blast ? d * cells(j) / (ssize * ssize) : d * cells(j) / (ssize * ssize * 3);
                    if (dj != 0 && e == SPELL_ELEMENT_THUNDER) {
                        dj += dj * wet(j) / (ssize * ssize * 5);
                        dj = random_increase(dj);
                    }
                    t.hp[j] = std::clamp(t.hp[j] - dj, 0, 10);
                    score += 2 * dj;
                }
            }
            if (real) exp += settle_hp(i, caster, t.hp, true, out);
        } else if (spell == SPELL_TURN_UNDEAD) {
            for (int j = 1; j <= 8; ++j) {
                if (!(u.soldier_hit & member_bit_table[j])) continue;
                // Neither power nor resistance counts: full cover takes all 10 HP, half of a
                // size-2 soldier takes 5.
                const int dj = 10 * cells(j) / (ssize * ssize);
                t.hp[j] = std::max(t.hp[j] - dj, 0);
                score += 2 * dj;
            }
            if (real) exp += settle_hp(i, caster, t.hp, false, out);
        } else if (spell == SPELL_HP_DRAIN) {
            // The leader's share is divided by the size once, not by the footprint's area.
            int d = p;
            int taken = 0;
            if (u.leader_hit) {
                d = resisted(d, t.r[e]);
                d = d * cells(0) / size;
                if (d != 0) d = random_increase(d);
                const int old = t.hp[0];
                t.hp[0] = std::clamp(t.hp[0] - d, 0, max_hp);
                taken += old - t.hp[0];
                // A real cast scores the HP really taken, a trial twice the unclamped damage.
                score += real ? old - t.hp[0] : 2 * d;
            }
            if (u.soldier_hit) {
                d = resisted(d, t.sr[e]);
                for (int j = 1; j <= 8; ++j) {
                    if (!(u.soldier_hit & member_bit_table[j])) continue;
                    int dj = d * cells(j) / (ssize * ssize * 3);
                    if (dj != 0) dj = random_increase(dj);
                    const int old = t.hp[j];
                    t.hp[j] = std::clamp(t.hp[j] - dj, 0, 10);
                    taken += old - t.hp[j];
                    score += real ? old - t.hp[j] : 2 * dj;
                }
            }
            if (real) {
                // Summed over all targets; the caster receives it after the loop.
                drained += taken;
                exp += settle_hp(i, caster, t.hp, true, out);
            }
        } else if (spell == SPELL_MP_DRAIN) {
            if (u.leader_hit) {
                int d = resisted(p, t.r[e]);
                d = d * cells(0) / size;
                if (d != 0) d = random_increase(d);
                // Drained MP stop at 0, and a negative d cannot lift the target above max_mp.
                const int left = std::clamp(u.mp - d, 0, static_cast<int>(u.max_mp));
                const int taken = u.mp - left;
                score += real ? taken : 2 * d;
                if (real) {
                    out.add(i, 0, taken);
                    u.mp = static_cast<uint8_t>(left);
                    drained += taken;
                }
            }
        } else if (spell >= 15 && spell <= 19) {
            // A higher dark resistance of the target raises the chance, as the game has it.
            const int chance = u.leader_resist[SPELL_ELEMENT_DARK] - 2 * (l + m - u.level - t.tm);
            if (real) {
                // The roll is 0 to 100: a chance of 42 succeeds on 43 of 101 values, a negative
                // one never.
                const int r = rand16() % 101;
                if (chance >= r) {
                    // The counter starts at 1, the value at which MAG_StatusTick may end these
                    // statuses.
                    set_status(u, spell_status_flag(spell), 1);
                    out.add(i, 0, 0);
                    se_play(0x210);
                } else {
                    // An amount of -1 marks a failed attempt, 0 a success.
                    out.add(i, 0, -1);
                    se_play(0x211);
                }
            } else if (spell == 17) {
                // Zone is worth trying only on a unit with living soldiers, and Mute below only on
                // one with spells and MP.
                if (u.soldier_count != 0 && u.alive_mask != 0)
                    score += MAG_ThreatCount(i, 0) * chance / 10;
            } else if (spell == 18) {
                if (u.spells[0] != 0 && u.mp != 0) score += MAG_ThreatCount(i, 1) * chance / 10;
            } else {
                score += MAG_ThreatCount(i, 0) * chance / 10;
            }
        } else if (spell >= 20 && spell <= 23) {
            const int s = living_soldier_sum(u) / 10;
            const int threat = MAG_ThreatCount(i, 0);
            // A buff cast on a unit under Zone lifts the Zone instead and sets no buff.
            if (u.flags & UNIT_F_ZONE) {
                if (real) clear_status(u, UNIT_F_ZONE);
                score += threat * s;
            } else {
                int n = 2;
                if (real) {
                    // With m 40 a draw of 79 or more out of 99 gives three turns, so 21 draws in
                    // 99.
                    n = m / 2 + rand16() % 99 + 1 > 98 ? 3 : 2;
                    out.add(i, 0, 0);
                    se_play(0x210);
                }
                score += (spell == 20 || spell == 22) ? threat * s / 2 : threat * s;
                const uint32_t flag = spell_status_flag(spell);
                // A new cast never shortens a buff that still has more turns left.
                if (u.flags & flag) n = std::max(n, status_counter(u, flag));
                if (real) set_status(u, flag, n);
            }
        } else if (spell == 24) {
            // A trial of Quick scores 0, so MAG_ThinkSelectRoll never picks it.
            if (real) {
                set_status(u, UNIT_F_QUICK, 1);
                se_play(0x210);
                out.add(i, 0, 0);
            }
        } else if (spell == SPELL_RESIST) {
            // Resist first cancels Decline; only a unit without Decline gains the status.
            if (u.flags & UNIT_F_DECLINE) {
                if (real) clear_status(u, UNIT_F_DECLINE);
                score += MAG_ThreatCount(i, 1);
            } else {
                if (real) set_status(u, UNIT_F_RESIST, 1);
                // Holds for 15 of 32 draws, so repeated trials of one cell can score differently.
                if (rand16() % 32 > 16) score += MAG_ThreatCount(i, 1) / 2;
            }
            out.add(i, 0, 0);
            if (real) se_play(0x210);
        } else if (spell >= SPELL_HEAL_FIRST && spell <= SPELL_HEAL_LAST) {
            if (u.leader_hit) {
                // Planning reads the HP expected after earlier plans, so a wound already provided
                // for earns no second heal.
                const int cur = ai_planning ? unit_turn_scratch[i][0] : u.hp[0];
                const int h = std::max(std::min(p, max_hp - cur), 0);
                if (real) {
                    u.hp[0] = static_cast<uint8_t>(clamp_byte(u.hp[0] + h));
                    out.add(i, 0, -h);
                }
                score += h;
                if (ai_planning == 2)
                    unit_turn_scratch[i][0] = static_cast<uint8_t>(clamp_byte(cur + h));
            }
            if (!(u.flags & UNIT_F_LEADER_ONLY)) {
                int h = p;
                const int count = std::min<int>(u.soldier_count, 8);
                if (ai_planning) {
                    // Planning knows only the soldiers' HP sum: five soldiers at 38 leave room for
                    // 12.
                    const int room = std::max(count * 10 - unit_turn_scratch[i][1], 0);
                    h = std::min(h, room);
                    score += h;
                    if (ai_planning == 2)
                        unit_turn_scratch[i][1] =
                            static_cast<uint8_t>(clamp_byte(unit_turn_scratch[i][1] + h));
                } else {
                    // The heal is one pool, spent from soldier 1 onwards: 15 points on soldiers at
                    // 4, 0 and 10 HP give 6 to the first and 9 to the second.
                    for (int j = 1; j <= count && h > 0; ++j) {
                        const int g = std::min(10 - t.hp[j], h);
                        h -= g;
                        score += g;
                        if (!real) continue;
                        // A marked soldier is listed even with no gain, and spells from 29 up list
                        // each soldier reached while points remain.
                        if ((u.soldier_hit & member_bit_table[j]) || g != 0 || spell >= 29)
                            out.add(i, j, -g);
                        u.hp[j] = static_cast<uint8_t>(t.hp[j] + g);
                        // A dead soldier that gains HP returns to alive_mask and is set on the map
                        // as well; both must agree.
                        if (!(u.alive_mask & member_bit_table[j]) && u.hp[j] > 0) {
                            u.alive_mask |= member_bit_table[j];
                            UNIT_MemberMapSet(i, static_cast<uint8_t>(j), 1);
                        }
                    }
                }
            }
        }
    }
    if (real) {
        if (spell == SPELL_HP_DRAIN) {
            const int old = c.hp[0];
            c.hp[0] =
                static_cast<uint8_t>(std::clamp(old + drained, 0, static_cast<int>(c.max_hp)));
            out.add(caster, 0, old - c.hp[0]);
            // Resistances above 100 make the drained sum negative, so the caster can fall to its
            // own spell and is then its own defeater.
            if (c.hp[0] == 0) c.defeater = static_cast<int16_t>(c.character_id);
        } else if (spell == SPELL_MP_DRAIN) {
            const int old = c.mp;
            c.mp = static_cast<uint8_t>(std::clamp(old + drained, 0, static_cast<int>(c.max_mp)));
            out.add(caster, 0, old - c.mp);
        } else if (spell == SPELL_SELF_DESTRUCT) {
            const int old = c.hp[0];
            // Cleared only after the loop, because each target's damage is read from these HP.
            c.hp[0] = 0;
            c.defeater = static_cast<int16_t>(c.character_id);
            out.add(caster, 0, old);
        }
        // For heals a tenth of the score replaces the experience from blows: 45 gives 4.
        if (sp.heal) exp = score / 10;
        // A summoned unit passes its experience to the unit whose id it keeps in carried_item; if
        // that unit is not found, nobody earns it.
        UnitRecord* earner = &c;
        if (c.character_id & SUMMON_ID_BIT) {
            const int s = UNIT_IdSearch(c.carried_item);
            earner = s >= 0 && s < UNIT_MAX ? &unit_table[s] : nullptr;
        }
        if (earner != nullptr && exp > 0)
            earner->experience = static_cast<uint16_t>(std::min(earner->experience + exp, 65535));
    }
    return score;
}
