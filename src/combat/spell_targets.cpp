/*
 * Decides which cells a spell can reach and which units and members it hits. MAG_RangeMark marks
 * the reachable cells in range_grid, MAG_TargetCheck tests a chosen cell against those marks, and
 * MAG_AreaMark marks the affected cells and fills leader_hit and soldier_hit. The functions share
 * their state through that grid and those hit fields. Nothing here clears the grid, so marks left
 * by an earlier call still count in the next one.
 */
#include "combat/spell_targets.h"

#include <algorithm>
#include <cstdlib>

#include "battle_scene/behaviour.h"
#include "combat/spell_table.h"
#include "core/data_prepare.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/move_range.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "platform/table_rows.h"

namespace {

// The 3-cell border of the map is never marked.
constexpr int MAP_BORDER = 3;

// On a map 64 cells wide, columns 3 to 60 pass.
bool inner_cell(int x, int y) {
    return x >= MAP_BORDER && y >= MAP_BORDER && x < map_grid_width() - MAP_BORDER &&
           y < map_grid_height() - MAP_BORDER;
}

void mark_inner(int x, int y) {
    if (!inner_cell(x, y)) return;
    range_grid[y * map_grid_width() + x] |= RANGE_MARK;
    MAP_RangeGridTouched(y * map_grid_width() + x);
}

// Cells off the map read as unmarked, so footprints that hang over the edge need no check of their
// own.
uint16_t grid_at(int x, int y) {
    if (x < 0 || y < 0 || x >= map_grid_width() || y >= map_grid_height()) return 0;
    return range_grid[y * map_grid_width() + x];
}

// Footprint sizes come from the tables (2..4); a damaged record is kept within 1..8, as the
// movement grids keep it.
int member_size(const UnitRecord& u, int member) {
    return std::clamp<int>(member == 0 ? u.leader_size : u.soldier_size, 1, 8);
}

bool shares_side(const UnitRecord& a, const UnitRecord& b) { return (a.side & b.side) != 0; }

bool has_troops(const UnitRecord& u) { return u.troop_class != NO_TROOP && u.soldier_count != 0; }

// Soldiers that stand on the map: alive and not held back by the leader-only or off-map flags.
bool soldier_on_map(const UnitRecord& u, int j) {
    return (u.alive_mask & member_bit_table[j]) != 0 &&
           (u.flags & (UNIT_F_LEADER_ONLY | UNIT_F_OFF_MAP)) == 0;
}

void clear_hit_marks() {
    for (UnitRecord& u : unit_table) u.leader_hit = u.soldier_hit = 0;
}

}  // namespace

// All soldiers share one troop class, so members 1 to 8 get the same answer. For the leader, bit
// 0x8000 of the class code selects the monster table and the low 13 bits the row.
bool member_airborne(const UnitRecord& u, int member) {
    if (member == 0) {
        if (u.class_code & 0x8000) return monster_row(u.class_code & 0x1FFF).draw_layer != 0;
        return class_row(u.class_code & 0x1FFF).draw_layer != 0;
    }
    return u.troop_class != NO_TROOP && troop_row(u.troop_class & 0x1FFF).draw_layer != 0;
}

// An unruly caster loses the distinction between sides in both MAG_TargetCollect and
// MAG_TargetCheck.
bool caster_unruly(const UnitRecord& u) {
    return (u.flags & UNIT_F_CONFUSE) != 0 || u.turn_effects[TURN_BERSERK] != 0;
}

int8_t MAG_RangeGet(uint8_t unit, uint8_t spell) {
    const UnitRecord& u = plat::row_or_first(unit_table, unit);
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(&u, b);
    // Two spell levels add one cell: range 4 at level 5 with a bonus of 1 gives 4 + 2 + 1 = 7. A
    // table range of 255 would wrap to a negative number here, so test for SPELL_RANGE_NONE first,
    // as MAG_RangeMark does.
    return static_cast<int8_t>(spell_record(spell).range + spell_level_of(u, spell) / 2 + b[14]);
}

int8_t MAG_AreaGet(uint8_t unit, uint8_t spell) {
    const int area = spell_record(spell).area;
    if (area >= SPELL_AREA_UNIT) return 0;
    const UnitRecord& u = plat::row_or_first(unit_table, unit);
    int8_t b[EQUIP_BONUS_SIZE];
    UNIT_EquipBonusGet(&u, b);
    // The result is a radius, hence the - 1: area 1 at level 0 without a bonus gives 0, the target
    // cell alone, and area 3 at level 4 gives 4.
    return static_cast<int8_t>(area + spell_level_of(u, spell) / 2 + b[15] - 1);
}

void MAG_RangeMark(uint8_t unit, uint8_t spell) {
    if (unit >= UNIT_MAX || spell >= SPELL_COUNT) return;
    // Summons and the shot effect have no casting range.
    if (spell_record(spell).range == SPELL_RANGE_NONE) return;
    const UnitRecord& u = unit_table[unit];
    const int x = u.cell_x[0];
    const int y = u.cell_y[0];
    const int s = u.leader_size;
    const int r = MAG_RangeGet(unit, spell);
    for (int row = y - r; row <= y + s + r - 1; ++row) {
        // Distance is measured from the nearest footprint row, so the diamond grows out of the
        // whole footprint. With y = 10, s = 2 and r = 3, rows 7 to 14 are visited; row 7 has w = 0
        // and marks just the two footprint columns, while row 10 reaches three cells to either
        // side.
        const int dy = row < y ? y - row : (row > y + s - 1 ? row - (y + s - 1) : 0);
        const int w = r - dy;
        // Reached with a negative range alone, since otherwise dy cannot exceed r.
        if (w < 0) continue;
        for (int col = x - w; col <= x + s - 1 + w; ++col) mark_inner(col, row);
    }
    // The range itself is the blast here, so the hits are collected at once, without a chosen
    // cell. Hit marks are not cleared first on this path.
    if (spell == SPELL_SELF_DESTRUCT) MAG_TargetCollect(unit, spell);
}

// Marks the member's full footprint up to the map edge, without the border rule of mark_inner, so
// a unit standing in the border is still marked.
void MAG_MemberMark(uint8_t unit, uint8_t member) {
    if (unit >= UNIT_MAX || member > 8) return;
    const UnitRecord& u = unit_table[unit];
    const int s = member_size(u, member);
    for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx) {
            const int cx = u.cell_x[member] + dx;
            const int cy = u.cell_y[member] + dy;
            if (cx >= map_grid_width() || cy >= map_grid_height()) continue;
            range_grid[cy * map_grid_width() + cx] |= RANGE_MARK;
            MAP_RangeGridTouched(cy * map_grid_width() + cx);
        }
}

// Counts the footprint cells with any nonzero grid value. With water set, a cell must also have
// terrain 6 or 19, and airborne members count 0. A 2x2 member with three marked cells, one of them
// on terrain 6, gives 3 without water and 1 with it.
uint8_t MAG_CellCount(uint8_t unit, uint8_t member, uint8_t water) {
    if (unit >= UNIT_MAX || member > 8) return 0;
    const UnitRecord& u = unit_table[unit];
    if (water && (terrain_map.empty() || member_airborne(u, member))) return 0;
    const int s = member_size(u, member);
    int n = 0;
    for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx) {
            const int cx = u.cell_x[member] + dx;
            const int cy = u.cell_y[member] + dy;
            if (grid_at(cx, cy) == 0) continue;
            if (water) {
                // Terrain is indexed by map_width, the range grid by map_grid_width().
                const std::size_t at = static_cast<std::size_t>(cy) * map_width + cx;
                const uint8_t t = at < terrain_map.size() ? terrain_map[at] : 0;
                if (t != 6 && t != 19) continue;
            }
            ++n;
        }
    return static_cast<uint8_t>(n);
}

// Turns the current grid marks into hits, so the area must be marked beforehand. Soldier bits are
// added to those already set; MAG_AreaMark clears them before it calls this.
void MAG_TargetCollect(uint8_t caster, uint8_t spell) {
    if (caster >= UNIT_MAX) return;
    const SpellRecord& sp = spell_record(spell);
    const UnitRecord& c = unit_table[caster];
    const bool unruly = caster_unruly(c);
    const bool earth = sp.element == SPELL_ELEMENT_EARTH;
    for (int i = 0; i < UNIT_MAX; ++i) {
        UnitRecord& t = unit_table[i];
        if (t.flags & UNIT_OUT_OF_PLAY_OR_LYING) continue;
        switch (sp.targets) {
        case SPELL_TARGET_OWN:
        case SPELL_TARGET_OWN_TROOPS:
            // An unruly caster's support reaches units of every side, itself included.
            if (!unruly && !shares_side(c, t)) continue;
            break;
        case SPELL_TARGET_ENEMY:
        case SPELL_TARGET_ENEMY_TROOPS:
            if (unit_spares(c, t)) continue;
            // An unruly caster's attack can hit its own side, but not the caster itself.
            if (unruly ? i == caster : shares_side(c, t)) continue;
            break;
        default: break;
        }
        // An airborne leader spares the whole unit from earth spells, soldiers included; airborne
        // troops, tested further down, spare the soldiers alone.
        if (earth && member_airborne(t, 0)) continue;
        // This branch sets no leader_hit; it just lets units of these three categories go on to
        // the soldier test.
        if (spell == SPELL_TURN_UNDEAD) {
            if (t.category != 16 && t.category != 25 && t.category != 26) continue;
        } else {
            // Holds the number of covered cells, not a flag: a fully covered 2x2 leader gets 4.
            // Soldiers get a single bit however many of their cells are covered.
            t.leader_hit = MAG_CellCount(static_cast<uint8_t>(i), 0, 0);
        }
        const bool troops_rule =
            sp.targets == SPELL_TARGET_OWN_TROOPS || sp.targets == SPELL_TARGET_ENEMY_TROOPS;
        if (!troops_rule || (earth && member_airborne(t, 1)) || !has_troops(t)) continue;
        for (int j = 1; j <= 8; ++j)
            if (soldier_on_map(t, j) &&
                MAG_CellCount(static_cast<uint8_t>(i), static_cast<uint8_t>(j), 0) > 0)
                t.soldier_hit |= member_bit_table[j];
    }
}

void MAG_AreaMark(uint8_t caster, uint8_t spell, uint8_t x, uint8_t y) {
    // Clearing comes before the argument checks, so a rejected call leaves no hits from the
    // previous cast.
    clear_hit_marks();
    if (caster >= UNIT_MAX || spell >= SPELL_COUNT) return;
    const SpellRecord& sp = spell_record(spell);
    const UnitRecord& c = unit_table[caster];
    if (sp.area == SPELL_AREA_UNIT || sp.area == SPELL_AREA_MEMBER) {
        // An empty cell (or a free deployment square) has no target.
        const uint8_t ti = UNIT_PosSearch(x, y);
        if (ti >= UNIT_MAX) return;
        // Belongs to the search just made, so it is copied before anything can search again.
        const uint8_t m = pos_member;
        UnitRecord& t = unit_table[ti];
        if (unit_spares(c, t) && sp.targets != SPELL_TARGET_OWN &&
            sp.targets != SPELL_TARGET_OWN_TROOPS)
            return;
        // A soldier is hit alone. Member 0 falls through to the leader code below, where the area
        // test keeps the soldiers out.
        if (sp.area == SPELL_AREA_MEMBER && m != 0) {
            t.soldier_hit |= member_bit_table[m];
            MAG_MemberMark(ti, m);
            return;
        }
        t.leader_hit = 1;
        MAG_MemberMark(ti, 0);
        if (sp.area == SPELL_AREA_UNIT && t.troop_class != NO_TROOP &&
            (t.flags & (UNIT_F_LEADER_ONLY | UNIT_F_OFF_MAP)) == 0) {
            for (int j = 1; j <= 8; ++j) {
                if (!(t.alive_mask & member_bit_table[j])) continue;
                t.soldier_hit |= member_bit_table[j];
                MAG_MemberMark(ti, static_cast<uint8_t>(j));
            }
        }
        return;
    }
    if (spell == SPELL_CANNON) {
        // Centres a band of 16 columns on a footprint of the caster's size: with leader_size 2 it
        // runs from x - 7 to x + 8, seven cells on either side. It extends from row y to the last
        // row inside the border.
        const int g = x - (16 - c.leader_size) / 2;
        for (int row = y; row <= map_grid_height() - 4; ++row)
            for (int col = g; col < g + 16; ++col) mark_inner(col, row);
    } else {
        const int h = MAG_AreaGet(caster, spell);
        for (int dy = -h; dy <= h; ++dy) {
            // Each row narrows by one cell per side as it leaves the centre; h = 2 covers 1 + 3 +
            // 5 + 3 + 1 = 13 cells.
            const int w = h - std::abs(dy);
            for (int dx = -w; dx <= w; ++dx) mark_inner(x + dx, y + dy);
        }
    }
    MAG_TargetCollect(caster, spell);
}

// Returns 2 when the spell may be cast at the cell and 0 when not. Area spells need a marked cell;
// single-target spells need a unit there whose side fits the target rule. Summons pass before the
// cell is looked at.
uint8_t MAG_TargetCheck(uint8_t caster, uint8_t spell, uint8_t x, uint8_t y) {
    if (caster >= UNIT_MAX || spell >= SPELL_COUNT) return 0;
    if (spell >= SPELL_SUMMON_FIRST && spell <= SPELL_SUMMON_LAST) return 2;
    const SpellRecord& sp = spell_record(spell);
    const UnitRecord& c = unit_table[caster];
    if (sp.area < SPELL_AREA_UNIT) {
        if (spell != SPELL_RELOCATE) return grid_at(x, y) != 0 ? 2 : 0;
        // The caster's second waypoint entry holds the index of the unit to be moved, not a
        // coordinate. One marked cell under its footprint is enough, but MAP_FootprintCheck must
        // return 0 for the new position.
        const uint8_t moved = c.waypoints[1][0];
        if (moved >= UNIT_MAX) return 0;
        const int s = unit_table[moved].leader_size;
        bool marked = false;
        for (int dy = 0; dy < s && !marked; ++dy)
            for (int dx = 0; dx < s && !marked; ++dx) marked = grid_at(x + dx, y + dy) != 0;
        return marked && MAP_FootprintCheck(moved, 0, x, y) == 0 ? 2 : 0;
    }
    // A single target needs a unit on the cell: an empty cell is never unit 0.
    const uint8_t ti = UNIT_PosSearch(x, y);
    if (ti >= UNIT_MAX) return 0;
    const uint8_t m = pos_member;
    // The member standing on the cell must itself touch a marked cell; marks under the rest of its
    // unit do not help.
    if (MAG_CellCount(ti, m, 0) == 0) return 0;
    const UnitRecord& t = unit_table[ti];
    const bool unruly = caster_unruly(c);
    // Side 0 shares no bit with any unit, so an unruly caster has no allies and the enemy rules
    // accept every unit but itself.
    const uint8_t own_side = unruly ? 0 : c.side;
    const bool allied = (own_side & t.side) != 0;
    // While the AI plans, a caster with the hide effect may also pick allies under the enemy
    // rules.
    const bool hidden_ally_ok = ai_planning != 0 && c.turn_effects[TURN_HIDE] != 0;
    switch (sp.targets) {
    case SPELL_TARGET_ENEMY:
        // This rule needs the leader's cell; SPELL_TARGET_ENEMY_TROOPS accepts a soldier's cell as
        // well.
        if (ti == caster || m != 0) return 0;
        return !allied || hidden_ally_ok ? 2 : 0;
    case SPELL_TARGET_OWN_TROOPS: return allied || unruly ? 2 : 0;
    case SPELL_TARGET_ENEMY_TROOPS:
        if (ti == caster) return 0;
        return !allied || hidden_ally_ok ? 2 : 0;
    default: return 0;
    }
}

// The test is one-way: a must carry the respecting flag and d the protected one, so swapping the
// arguments can change the answer.
bool unit_spares(const UnitRecord& a, const UnitRecord& d) {
    return (a.ai_params[0] & AI_RESPECTS_PROTECTED) && (d.ai_params[0] & AI_PROTECTED);
}
