#include "combat/spell_costs.h"

#include <algorithm>

#include "combat/spell_exec.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/emu_memory.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "platform/table_rows.h"

namespace {

// n moved by one within its four bits.
int nibble_step(int n, int by) { return (n + by) & 15; }

void buff_tick(UnitRecord& u, uint32_t flag) {
    if (!(u.flags & flag)) return;
    const int n = nibble_step(status_counter(u, flag), -1);
    status_counter_set(u, flag, n);
    if (n == 0) u.flags &= ~flag;
}

void end_status(UnitRecord& u, uint32_t flag) {
    status_counter_set(u, flag, 0);
    u.flags &= ~flag;
}

// Quick and Resist stay while a draw of 1..m beats ten times the counter (always on the first
// turn). A unit without magic power draws nothing (d is 0): the status survives its first turn
// start and ends at the next.
void lasting_tick(UnitRecord& u, uint32_t flag, int m) {
    if (!(u.flags & flag)) return;
    const int n = status_counter(u, flag);
    const int d = m > 0 ? rand16() % m + 1 : 0;
    if (d > 10 * n || n == 1)
        status_counter_set(u, flag, nibble_step(n, 1));
    else
        end_status(u, flag);
}

// The other statuses may end only while the counter is 1; it climbs (and wraps) otherwise.
void chance_tick(UnitRecord& u, uint32_t flag, int base) {
    if (!(u.flags & flag)) return;
    const int n = status_counter(u, flag);
    const int d = rand16() % 50 + 1;
    if (n == 1 && d <= base + 30 * n)
        end_status(u, flag);
    else
        status_counter_set(u, flag, nibble_step(n, 1));
}

}  // namespace

int MAG_SpellCost(uint8_t unit, uint8_t spell) {
    const UnitRecord& u = plat::row_or_first(unit_table, unit);
    int64_t c = spell_record(spell).mp_cost;
    if (u.turn_effects[TURN_CHAIN] != 0) c = ((c * 65536) * 120 / 100 + 52428) >> 16;
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(&u, b);
    if (b[20] != 0) c = c * 3 / 4;
    if (u.ai_params[0] & AI_NO_MP_COST) c = 0;
    return static_cast<int>(c);
}

int MAG_MpCheck(uint8_t unit, uint8_t spell, uint8_t pay) {
    // An unknown unit or spell can never be paid.
    if (unit >= UNIT_MAX || spell >= SPELL_COUNT) return -1;
    UnitRecord& u = unit_table[unit];
    const int left = u.mp - MAG_SpellCost(unit, spell);
    if (pay) u.mp = static_cast<uint8_t>(std::max(left, 0));
    return left;
}

void MAG_StatusTick() {
    for (UnitRecord& u : unit_table) {
        if (u.flags & UNIT_OUT_OF_PLAY_OR_LYING) continue;
        int8_t b[EQUIP_BONUS_SIZE];
        UNIT_EquipBonusGet(&u, b);
        // Magic power with the items' bonus, within 0..255 (a negative bonus never wraps).
        const int m = std::clamp(u.mp_base + b[4], 0, 255);
        buff_tick(u, UNIT_F_AT8);
        buff_tick(u, UNIT_F_AT12);
        buff_tick(u, UNIT_F_DF8);
        buff_tick(u, UNIT_F_DF12);
        lasting_tick(u, UNIT_F_QUICK, m);
        lasting_tick(u, UNIT_F_RESIST, m);
        chance_tick(u, UNIT_F_SLEEP, u.hp_base);
        chance_tick(u, UNIT_F_CONFUSE, u.hp_base);
        chance_tick(u, UNIT_F_ZONE, m);
        chance_tick(u, UNIT_F_MUTE, m);
        chance_tick(u, UNIT_F_DECLINE, m);
        uint8_t& berserk = u.turn_effects[TURN_BERSERK];
        if (berserk != 0) {
            const int v = berserk * 30 + rand16() % 51;
            berserk = v >= 100 ? 0 : static_cast<uint8_t>(berserk + 1);
        }
    }
}
