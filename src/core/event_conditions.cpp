/*
 * Tests whether an event's condition holds. EVT_CondTest reads a condition code, lets the handler
 * from event_conditions read its operands, and the handler sets event_fired when the condition is
 * met. Several handlers also leave the unit that met it in event_actor, which later actions use as
 * the acting unit. Handlers that go through a list keep reading after the outcome is known, so
 * that the reader ends up behind the list.
 */
#include "core/event_conditions.h"

#include <algorithm>
#include <cstdlib>

#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "platform/byte_reader.h"
#include "platform/display.h"

namespace {

// Selector that matches whichever unit is being tested.
constexpr uint16_t SEL_ALL = 0x8000;

bool in_play(const UnitRecord& u) { return (u.flags & UNIT_OUT_OF_PLAY) == 0; }

// The unit of a character id, or -1.
int unit_of(uint16_t id) {
    const int u = UNIT_IdSearch(id);
    return u >= 0 && u < UNIT_MAX ? u : -1;
}

// Handlers only ever set the flag. A condition that does not hold leaves event_fired as it was, so
// it has to be 0 before the test.
void holds() { event_fired = 1; }

void cond_always(plat::ByteReader& r) {
    r.u8();
    holds();
}

void cond_turn(plat::ByteReader& r) {
    const uint8_t t = r.u8();
    // Turn 0 in the operand matches every turn.
    if (t == 0 || t == turn_number) holds();
}

// Units gone: every listed unit gone, at least one defeated.
void cond_gone(plat::ByteReader& r) {
    // Ids without a unit are skipped, and units out of play without being destroyed count as gone
    // but not defeated. One destroyed and one merely departed unit meet the condition; two
    // departed ones do not, nor does an empty list.
    const uint8_t n = r.u8();
    bool all_gone = true;
    bool defeated = false;
    for (int i = 0; i < n; ++i) {
        const int u = unit_of(r.be16());
        if (u < 0) continue;
        const UnitRecord& unit = unit_table[u];
        if ((unit.flags & UNIT_F_DESTROYED) != 0)
            defeated = true;
        else if (in_play(unit) && unit.hp[0] == 0)
            defeated = true;
        else if (in_play(unit))
            all_gone = false;
    }
    if (all_gone && defeated) holds();
}

// One block of the fight condition for unit u: whether it passes.
bool fight_block(plat::ByteReader& r, uint8_t u) {
    // Mode 0 is a list of permitted units, mode 1 a list of excluded ones. The block passes when
    // found differs from mode: in mode 0 one match gives 1 and passes, while in mode 1 a matching
    // id gives 1 and fails, and no match gives 0 and passes.
    const uint8_t n = r.u8();
    const uint8_t mode = r.u8();
    int found = 0;
    const uint8_t side = unit_table[u].side;
    for (int i = 0; i < n; ++i) {
        const uint16_t sel = r.be16();
        // Continues instead of leaving the loop, because the second block starts right after this
        // list.
        if (found != 0) continue;
        switch (sel) {
        case SEL_ALL:
            // Gives 1 in mode 0 and 2 in mode 1, so this selector passes in both.
            found = mode + 1;
            event_actor = u;
            break;
        case 0x8002:
        case 0x8004:
        case 0x8006:
        case 0x8008: {
            static constexpr uint8_t sides[] = {1, 3, 4, 8};
            // The even codes map to the table by half their distance: 0x8006 gives index 2, side
            // 4. Side selectors have no effect in mode 1.
            if (mode == 0 && side == sides[(sel - 0x8002) / 2]) {
                found = 1;
                event_actor = u;
            }
            break;
        }
        case 0x800A:
            if (mode == 0 && (side & 0x0C) != 0) {
                found = 1;
                event_actor = u;
            }
            break;
        default:
            if (UNIT_IdSearch(sel) == u) ++found;
            break;
        }
    }
    return found != mode;
}

void cond_fight(plat::ByteReader& r) {
    r.u8();
    const uint8_t a = battle_units[0];
    const uint8_t d = battle_units[1];
    if (a >= UNIT_MAX || d >= UNIT_MAX || unit_table[a].hp[0] == 0 || unit_table[d].hp[0] == 0)
        return;
    // Both blocks run before the results are combined, since joining the calls with && would skip
    // the second one after a failure. The second block may replace the event_actor set by the
    // first.
    const bool pass_a = fight_block(r, a);
    const bool pass_b = fight_block(r, d);
    if (pass_a && pass_b)
        holds();
    else
        UNIT_SpColRefresh();
}

struct Rect {
    int x0, y0, x1, y1;
    // The rectangle includes its end cells, while a footprint covers x to x + size - 1. For a
    // rectangle starting at 5, a size 2 footprint at x = 3 covers 3 and 4 and misses; size 3
    // touches it.
    bool overlaps(int x, int y, int size) const {
        return x <= x1 && x + size > x0 && y <= y1 && y + size > y0;
    }
};

// The two points may be any opposite corners, as the coordinates are sorted here.
Rect rect_of(uint8_t a, uint8_t b) {
    int ax, ay, bx, by;
    evt_point(a, &ax, &ay);
    evt_point(b, &bx, &by);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// Whether a side code selector selects a unit of this side.
bool code_selects(uint16_t code, uint8_t side) {
    switch (code) {
    case 0x8000: return (side & 0x0F) != 0;
    case 0x8001:
    case 0x8002: return side == 1;
    case 0x8003:
    case 0x8004: return side == 3;
    case 0x8005:
    case 0x8006: return (side & 4) != 0;
    case 0x8007:
    case 0x8008: return (side & 8) != 0;
    default: return (side & 0x0C) != 0;  // 0x8009, 0x800A
    }
}

// Units in a rectangle: any (condition 5) or all (condition 4).
void cond_area(plat::ByteReader& r, bool any) {
    // The order in which the two bytes are read makes no difference, because rect_of gives the
    // same rectangle for swapped points.
    const Rect rc = rect_of(r.u8(), r.u8());
    const uint8_t n = r.u8();
    int absent = 0;
    int satisfied = 0;
    bool done = false;
    for (int i = 0; i < n; ++i) {
        const uint16_t sel = r.be16();
        if (done) continue;
        if (sel < 0x8000 || sel > 0x800A) {
            const int u = unit_of(sel);
            if (u < 0 || !in_play(unit_table[u])) {
                // Absent units do not spoil the condition for all, but they cannot meet it alone,
                // as at least one selector must be satisfied.
                ++absent;
                continue;
            }
            const UnitRecord& unit = unit_table[u];
            if (rc.overlaps(unit.cell_x[0], unit.cell_y[0], unit.leader_size)) {
                event_actor = static_cast<uint16_t>(u);
                if (any) done = true;
                ++satisfied;
            }
            continue;
        }
        // 0x8000 and the odd codes can count soldiers as well; the even codes look at leaders
        // only.
        const bool soldiers = sel == 0x8000 || (sel & 1) != 0;
        int total = 0;
        int inside = 0;
        for (int u = 0; u < UNIT_MAX && !done; ++u) {
            const UnitRecord& unit = unit_table[u];
            if (!in_play(unit) || !code_selects(sel, unit.side)) continue;
            ++total;
            if (rc.overlaps(unit.cell_x[0], unit.cell_y[0], unit.leader_size)) {
                event_actor = static_cast<uint16_t>(u);
                if (any) done = true;
                ++inside;
                // A leader inside settles his unit, so its soldiers are not counted at all.
                continue;
            }
            if (!soldiers || unit.soldier_count == 0 || (unit.flags & UNIT_F_OFF_MAP) == 0)
                continue;
            for (int m = 1; m <= std::min<int>(unit.soldier_count, 8) && !done; ++m) {
                if ((unit.alive_mask & member_bit_table[m]) == 0) continue;
                ++total;
                if (rc.overlaps(unit.cell_x[m], unit.cell_y[m], unit.soldier_size)) {
                    event_actor = static_cast<uint16_t>(u);
                    if (any) done = true;
                    ++inside;
                }
            }
        }
        // A side with no unit in play gives 0 == 0 and counts as satisfied.
        if (total == inside) ++satisfied;
    }
    // With three selectors, one absent and two satisfied meet the condition; three absent do not.
    if (any ? done : absent + satisfied == n && satisfied >= 1) holds();
}

// A selector of the nearness condition: the range of units and the side mask.
struct Group {
    // A single unit is a range of one, with its own side as the mask, so the pair loop treats
    // units and sides alike.
    int first, last;
    uint8_t mask;
    bool several;
};

bool group_of(uint16_t sel, Group* g) {
    static constexpr uint16_t codes[] = {0x8002, 0x8004, 0x8006, 0x8008, 0x800A};
    static constexpr uint8_t masks[] = {1, 3, 4, 8, 0x0C};
    for (int i = 0; i < 5; ++i)
        if (sel == codes[i]) {
            *g = {0, UNIT_MAX - 1, masks[i], true};
            return true;
        }
    const int u = unit_of(sel);
    if (u < 0) return false;
    *g = {u, u, unit_table[u].side, false};
    return true;
}

bool takes_part(const UnitRecord& u, uint8_t mask) {
    // Side 3 shares a bit with mask 1, so the side must equal the mask. Only 0x0C, which joins two
    // sides, accepts a partial match.
    return in_play(u) && (u.side & mask) != 0 && (mask == 0x0C || u.side == mask);
}

// Gap along one axis between two leader footprints.
int gap(int a, int a_size, int b, int b_size) {
    // Subtracts the size of the one at the lower coordinate: size 2 at 2 and a unit at 6 leave 4 -
    // 2 = 2. Touching and overlapping footprints both give 0.
    const int d = std::abs(a - b) - (a < b ? a_size : b_size);
    return d < 0 ? 0 : d;
}

void cond_near(plat::ByteReader& r) {
    const uint8_t d = r.u8();
    const uint16_t sel_a = r.be16();
    const uint16_t sel_b = r.be16();
    Group a, b;
    if (!r.ok() || !group_of(sel_a, &a) || !group_of(sel_b, &b)) return;
    for (int i = a.first; i <= a.last; ++i) {
        const UnitRecord& ui = unit_table[i];
        if (!takes_part(ui, a.mask)) continue;
        for (int j = b.first; j <= b.last; ++j) {
            const UnitRecord& uj = unit_table[j];
            if (j == i || !takes_part(uj, b.mask)) continue;
            const int dx = gap(ui.cell_x[0], ui.leader_size, uj.cell_x[0], uj.leader_size);
            const int dy = gap(ui.cell_y[0], ui.leader_size, uj.cell_y[0], uj.leader_size);
            // The gaps of both axes are added, so 2 across and 1 down is distance 3. The first
            // pair in table order that is close enough ends the search.
            if (dx + dy > d) continue;
            // The actor comes from a side selector, the first one having priority. Two single ids
            // leave event_actor unchanged.
            if (a.several)
                event_actor = static_cast<uint16_t>(i);
            else if (b.several)
                event_actor = static_cast<uint16_t>(j);
            holds();
            return;
        }
    }
}

void cond_strength(plat::ByteReader& r) {
    const uint8_t mode = r.u8();
    const int u = unit_of(r.be16());
    const uint8_t lo = r.u8();
    const uint8_t hi = r.u8();
    if (!r.ok() || u < 0) return;
    const UnitRecord& unit = unit_table[u];
    // Mode 0 compares the leader's HP, other modes the sum over living soldiers: 10, 10 and 4 give
    // 24. Both bounds are inclusive. A unit without a troop class fails, whereas a troop with no
    // one left counts as 0.
    int v = unit.hp[0];
    if (mode != 0) {
        if (unit.troop_class == NO_TROOP) return;
        v = 0;
        for (int m = 1; m <= std::min<int>(unit.soldier_count, 8); ++m)
            if ((unit.alive_mask & member_bit_table[m]) != 0) v += unit.hp[m];
    }
    if (lo <= v && v <= hi) holds();
}

void cond_spell(plat::ByteReader& r) {
    const uint8_t s = r.u8();
    const uint8_t pa = r.u8();
    const uint8_t pb = r.u8();
    const uint16_t id = r.be16();
    if (!r.ok() || cast_spell != s) return;
    const uint8_t actor = battle_pair[0];
    // 0xFFFF accepts any caster.
    if (id != 0xFFFF && UNIT_IdSearch(id) != actor) return;
    // If either point is 255 the place does not matter. Otherwise the caster's first waypoint is
    // tested, not his current cell, and the edges count as inside.
    if (pa != 255 && pb != 255) {
        if (actor >= UNIT_MAX) return;
        const Rect rc = rect_of(pa, pb);
        const int x = unit_table[actor].waypoints[0][0];
        const int y = unit_table[actor].waypoints[0][1];
        if (x < rc.x0 || x > rc.x1 || y < rc.y0 || y > rc.y1) return;
    }
    holds();
}

void cond_all_in(plat::ByteReader& r) { cond_area(r, false); }
void cond_any_in(plat::ByteReader& r) { cond_area(r, true); }

}  // namespace

// The rows must stay in the order of the condition codes, because EVT_CondTest uses the code as
// the index and does not compare it with the one in the row.
constinit const std::array<EventCondition, COND_COUNT> event_conditions = {{
    {COND_ALWAYS, 2, false, cond_always},
    {COND_TURN, 2, false, cond_turn},
    {COND_GONE, 2, true, cond_gone},
    {COND_FIGHT, 2, true, cond_fight},
    {COND_ALL_IN, 4, true, cond_all_in},
    {COND_ANY_IN, 4, true, cond_any_in},
    {COND_NEAR, 6, false, cond_near},
    {COND_STRENGTH, 6, false, cond_strength},
    {COND_SPELL, 6, false, cond_spell},
}};

void EVT_CondTest(plat::ByteReader& r) {
    const uint8_t op = r.u8();
    if (op < COND_COUNT) event_conditions[op].handler(r);
    // Operands that ran past the data cancel the result, even if the handler had already reported
    // that the condition holds.
    if (!r.ok()) event_fired = 0;
}
