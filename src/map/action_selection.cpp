/*
 * Chooses which unit acts next in the action phase and what it does. A call of THINK_NpcActSelect
 * ranks the units afresh, turns their intents into an attack, a spell or an item, and stops at the
 * first that succeeds, leaving the result in ai_decision and the battle globals. For an attack,
 * the occupied cells in reach are boiled down to one candidate per defender, and
 * THINK_BattleEstimate picks among them. attack_is_ranged must be settled before candidates are
 * collected or estimated, because both steps compare differently for adjacent and ranged fights.
 * When no unit has a decision left, the intents are cleared and the phase ends.
 */
#include "map/action_selection.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "combat/fight_context.h"
#include "combat/spell_choice.h"
#include "combat/spell_costs.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/data_prepare.h"
#include "core/turn_steps.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/unit_params.h"
#include "map/unit_records.h"

uint8_t battle_pair[4];
uint8_t cast_spell = 0;
uint8_t battle_units[2];
uint8_t battle_terrain;
uint8_t attack_is_ranged;

AttackCandidate attack_candidates[UNIT_MAX];
int16_t attack_candidate_count = 0;
uint8_t candidate_attacker = 255;

const uint8_t ai_special_scores[20] = {0, 0, 0,  0,  0,  0,  0, 0, 0, 0,
                                       0, 0, 12, 30, 30, 10, 0, 0, 0, 0};

// The first number is the row the category uses for itself, the second the column it presents to
// an opponent. Category 2 against category 5 reads row 2, column 6: attack 12, defence 0.
const uint8_t matchup_index[32][2] = {
    {0, 0}, {1, 0}, {2, 10}, {3, 10}, {1, 0}, {9, 6},  {9, 6},  {15, 6}, {10, 6}, {9, 6}, {4, 0},
    {4, 0}, {4, 0}, {6, 2},  {6, 2},  {9, 6}, {6, 3},  {15, 7}, {11, 7}, {12, 7}, {5, 1}, {0, 0},
    {0, 0}, {0, 0}, {13, 8}, {8, 5},  {7, 4}, {14, 8}, {15, 9}, {15, 9}, {0, 0},  {0, 0},
};

const uint8_t matchup_attack_table[16][11] = {
    {0, 10, 0, 0, 0, 0, 12, 0, 0, 0, 0},     {0, 10, 0, 16, 16, 16, 12, 0, 24, 0, 0},
    {0, 10, 0, 20, 20, 20, 12, 0, 31, 0, 0}, {0, 10, 0, 12, 12, 12, 12, 0, 20, 0, 0},
    {0, 10, 0, 0, 0, 0, 10, 0, 0, 0, 0},     {0, 0, 7, 7, 0, 0, 12, 0, 0, 0, 0},
    {4, 0, 0, 0, 4, 0, 8, 0, 0, 0, 0},       {0, 10, 0, 0, 0, 0, 4, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0},      {0, 0, 0, 0, 0, 3, 0, 3, 0, 3, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

const uint8_t matchup_defence_table[16][11] = {
    {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},    {0, 5, 0, 9, 9, 9, 0, 0, 0, 0, 0},
    {0, 5, 0, 13, 13, 13, 0, 0, 3, 0, 0}, {0, 5, 0, 3, 3, 3, 0, 0, 0, 0, 0},
    {0, 5, 0, 0, 0, 0, 2, 0, 0, 0, 0},    {0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0},
    {11, 0, 0, 0, 11, 0, 4, 0, 0, 0, 0},  {0, 5, 0, 0, 0, 0, 4, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0},    {0, 0, 0, 0, 0, 8, 0, 15, 0, 8, 0},
    {8, 8, 8, 8, 8, 0, 8, 0, 8, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

constexpr uint8_t NO_UNIT = 255;
// Member 0 is the leader, members 1 to 8 are soldiers.
constexpr int MEMBERS = 9;

enum : uint8_t {
    DECIDE_NONE = 0,
    DECIDE_ATTACK = 1,
    DECIDE_PLAYER_SPELL = 2,
    DECIDE_SPELL = 3,
    DECIDE_ITEM = 4,
};

// Category tables are 32 entries long; a category past them reads as 0.
uint8_t cat(uint8_t category) { return category < 32 ? category : 0; }

// Confused units and those with turn_effects[3] set, as planning does for ACT_ALONE, may strike
// their own side.
bool ignores_allies(const UnitRecord& u) {
    return (u.flags & UNIT_F_CONFUSE) != 0 || u.turn_effects[3] != 0;
}

// The spell's computer priority plus the unit's level in it (none for the support spells).
int spell_priority(const UnitRecord& u, uint8_t spell) {
    const int level = (spell >= 20 && spell <= 31) ? 0 : spell_level_of(u, spell);
    return spell_record(spell).initiative + level;
}

int order_score(uint8_t unit) {
    const UnitRecord& u = unit_table[unit];
    uint8_t intent = u.intent;
    // Strengthening does not replace the unit's attack, so it is ranked by movement like a unit
    // without orders.
    if (intent == INTENT_SPECIAL && u.intent_code == ACT_STRENGTHEN) intent = INTENT_NONE;
    int score = 0;
    switch (intent) {
    case INTENT_NONE:
    case INTENT_MOVE: score = UNIT_ParamGet(unit, 2) + u.turn_effects[4]; break;
    case INTENT_MAGIC:
    case INTENT_MAGIC_ALT: score = spell_priority(u, u.intent_code); break;
    case INTENT_ITEM: score = 100; break;
    case INTENT_SPECIAL:
        // A stored spell counts only once planning has set turn_effects[5] to 1; before that the
        // unit scores 0.
        if (u.intent_code == ACT_STORED_SPELL)
            score = u.turn_effects[5] == 1 ? spell_priority(u, u.intent_args[0]) : 0;
        else if (u.intent_code < 20)
            score = ai_special_scores[u.intent_code];
        break;
    default: break;
    }
    if (u.flags & UNIT_F_QUICK) score += 8;
    // move_order keeps the score in a byte, so an unclamped 260 would wrap to 4 and rank near the
    // end.
    return std::clamp(score, 0, 255);
}

// The units that may act, as (score, unit) pairs in move_order, highest score first; equal
// scores keep unit order.
int build_order() {
    int n = 0;
    for (int i = 0; i < UNIT_MAX; ++i) {
        const UnitRecord& u = unit_table[i];
        if (!unit_standing(u) || (u.flags & (UNIT_F_NO_PLAN | UNIT_F_SLEEP)) || u.hp[0] == 0)
            continue;
        move_order[n][0] = static_cast<uint8_t>(order_score(static_cast<uint8_t>(i)));
        move_order[n][1] = static_cast<uint8_t>(i);
        ++n;
    }
    // After a swap the scan restarts at the front, so a high score can climb past several entries:
    // 3, 5, 5 becomes 5, 3, 5 and then 5, 5, 3. The strict comparison is what keeps equal scores
    // in unit order.
    for (int k = 0; k + 1 < n;) {
        if (move_order[k][0] < move_order[k + 1][0]) {
            std::swap(move_order[k][0], move_order[k + 1][0]);
            std::swap(move_order[k][1], move_order[k + 1][1]);
            k = 0;
        } else {
            ++k;
        }
    }
    return n;
}

// The members that take part in an attack: those with HP, soldiers also alive and on the map.
bool member_acts(const UnitRecord& u, int m) {
    if (u.hp[m] == 0) return false;
    if (m == 0) return true;
    return m <= std::min<int>(u.soldier_count, 8) && (u.alive_mask & member_bit_table[m]) &&
           !(u.flags & UNIT_F_LEADER_ONLY);
}

int member_size(const UnitRecord& u, int m) {
    const int s = m == 0 ? u.leader_size : u.soldier_size;
    return std::clamp(s, 1, 8);
}

// The grid size, taken once per decision: the candidate search looks at thousands of cells.
int grid_w = 0;
int grid_h = 0;

// Must run before occupant is used, which checks its bounds against these two values.
void take_grid_size() {
    grid_w = map_grid_width();
    grid_h = map_grid_height();
}

// Cells off the grid read as empty, so callers may probe around a footprint at the map edge
// without checks of their own.
uint8_t occupant(int x, int y) {
    if (x < 0 || y < 0 || x >= grid_w || y >= grid_h) return NO_UNIT;
    return occupancy_map[y * grid_w + x];
}

void candidate_add(uint8_t attacker, uint8_t member, uint8_t x, uint8_t y);

// True when a unit the attacker may strike stands next to one of its members.
bool enemy_adjacent(uint8_t unit) {
    const UnitRecord& u = unit_table[unit];
    const bool ignore = ignores_allies(u);
    // Sides are bit masks: two units are hostile when they share no bit. The unit's own members
    // never count, even for one that ignores its allies.
    auto hostile = [&](int x, int y) {
        const uint8_t d = occupant(x, y);
        if (d >= UNIT_MAX || d == unit) return false;
        return ignore || (unit_table[d].side & u.side) == 0;
    };
    for (int m = 0; m < MEMBERS; ++m) {
        if (!member_acts(u, m)) continue;
        const int s = member_size(u, m), mx = u.cell_x[m], my = u.cell_y[m];
        // Walks the four edges of the footprint without the diagonal corners. A size 2 member at
        // (5, 5) tests (5, 4) and (6, 4) above, (5, 7) and (6, 7) below, and columns 4 and 7
        // beside it.
        for (int t = 0; t < s; ++t)
            if (hostile(mx + t, my - 1) || hostile(mx + t, my + s) || hostile(mx - 1, my + t) ||
                hostile(mx + s, my + t))
                return true;
    }
    return false;
}

int attack_range(const UnitRecord& u, bool close_range) {
    switch (u.category) {
    case 5:
    case 9:
    case 15: return 6;
    case 6:
    case 8: return 9;
    case 7: return 18;
    default:
        if (close_range) return 3;
        // Categories without a reach of their own fight adjacent, so this also changes the flag
        // the caller set. With close_range they reach 3 cells and the fight stays ranged.
        attack_is_ranged = 0;
        return 1;
    }
}

void collect_candidates(uint8_t unit, int range) {
    const UnitRecord& u = unit_table[unit];
    // Cells in the outer border of the map are not searched; the limits are inclusive.
    const int y_lo = 3, y_hi = map_height - 3, x_lo = 3, x_hi = map_width - 3;
    for (int m = 0; m < MEMBERS; ++m) {
        if (!member_acts(u, m)) continue;
        const int s = member_size(u, m), mx = u.cell_x[m], my = u.cell_y[m];
        for (int y = std::max(my - range, y_lo); y <= std::min(my + s - 1 + range, y_hi); ++y) {
            // Distance is counted from the nearest edge of the footprint and is 0 inside its span.
            // For a size 2 member at row 10, row 13 is 2 away; adding the column distance gives a
            // diamond-shaped reach.
            const int dy = y < my ? my - y : (y > my + s - 1 ? y - (my + s - 1) : 0);
            for (int x = std::max(mx - range, x_lo); x <= std::min(mx + s - 1 + range, x_hi); ++x) {
                const int dx = x < mx ? mx - x : (x > mx + s - 1 ? x - (mx + s - 1) : 0);
                if (dx + dy > range || occupant(x, y) >= UNIT_MAX) continue;
                candidate_add(unit, static_cast<uint8_t>(m), static_cast<uint8_t>(x),
                              static_cast<uint8_t>(y));
            }
        }
    }
}

bool decide_attack(uint8_t unit, bool close_range) {
    UnitRecord& u = unit_table[unit];
    // A protected unit starts no attack unless it ignores its allies.
    if (!ignores_allies(u) && (u.ai_params[0] & AI_PROTECTED)) return false;
    // candidate_add takes an entry with any other attacker as filled, so leftovers of the previous
    // decision must go first.
    for (AttackCandidate& c : attack_candidates) c.attacker = NO_UNIT;
    attack_candidate_count = 0;
    attack_is_ranged = 1;
    if (enemy_adjacent(unit)) attack_is_ranged = 0;
    int range = attack_range(u, close_range);
    // Tested after attack_range, which may clear the flag itself. An enemy next to the unit also
    // forces a category with reach 6, 9 or 18 to fight at distance 1.
    if (attack_is_ranged == 0) range = 1;
    candidate_attacker = unit;
    collect_candidates(unit, range);
    if (attack_candidate_count == 0) return false;
    int n = 0;
    // Entries were stored under the defender's unit number. Packing them to the front makes 0 to n
    // - 1 valid for the estimate, but from here on the index no longer names the defender.
    for (int d = 0; d < UNIT_MAX; ++d)
        if (attack_candidates[d].attacker != NO_UNIT) attack_candidates[n++] = attack_candidates[d];
    for (int k = n; k < UNIT_MAX; ++k) attack_candidates[k].attacker = NO_UNIT;
    int chosen = 0;
    int best = THINK_BattleEstimate(0);
    for (int k = 1; k < n; ++k) {
        const int e = THINK_BattleEstimate(k);
        // The estimate means different sides: adjacent, it is what the acting unit keeps, so more
        // is better; ranged, it is what the target keeps, so less is better. Ties stay with the
        // lower unit number.
        if (attack_is_ranged == 0 ? e > best : e < best) {
            best = e;
            chosen = k;
        }
    }
    if (u.ai_params[1] & AI_GOAL_FORCED) {
        // The low byte comes first: 0x34 and 0x12 give character 0x1234. If that character is not
        // among the candidates, the estimate's choice stands.
        const uint16_t goal = static_cast<uint16_t>(u.ai_params[2] | u.ai_params[3] << 8);
        for (int k = 0; k < n; ++k)
            if (unit_table[attack_candidates[k].defender].character_id == goal) {
                chosen = k;
                break;
            }
    }
    std::swap(attack_candidates[0], attack_candidates[chosen]);
    const AttackCandidate& c = attack_candidates[0];
    battle_pair[0] = c.attacker;
    battle_pair[1] = c.attacker_member;
    battle_pair[2] = c.defender;
    battle_pair[3] = c.defender_member;
    battle_units[0] = c.attacker;
    battle_units[1] = c.defender;
    // Later calls pass the unit over while this flag is set.
    u.flags |= UNIT_F_ACTED;
    battle_terrain = c.attacker_terrain;
    ai_decision = DECIDE_ATTACK;
    return true;
}

bool decide_spell(uint8_t unit) {
    UnitRecord& u = unit_table[unit];
    // For a special act the caller has already put the spell into cast_spell.
    if (u.intent != INTENT_SPECIAL) cast_spell = u.intent_code;
    const uint8_t spell = cast_spell;
    if ((u.flags & UNIT_F_MUTE) && spell != SPELL_SELF_DESTRUCT) return false;
    if (MAG_MpCheck(unit, spell, 0) < 0) return false;
    battle_pair[0] = unit;
    battle_units[0] = unit;
    // For side 1 no target is looked for here; the separate decision code tells the receiver so.
    if (u.side == 1 && !ignores_allies(u)) {
        ai_decision = DECIDE_PLAYER_SPELL;
        return true;
    }
    // Only a healing spell asks who needs it: 1 for a weak leader, 2 for weak soldiers, 0 for
    // neither. Outside planning, a leader with 6 of 10 hit points gives 1, being below 70 percent.
    const uint8_t need =
        spell_record(spell).heal ? static_cast<uint8_t>(THINK_RetreatCheck(unit)) : 0;
    uint8_t* wp = u.waypoints[0];
    if (u.ai_params[0] & AI_AIM_WAYPOINT) {
        // The aim holds for one attempt. If its target unit is out of play, the general target
        // search below takes over.
        u.ai_params[0] = static_cast<uint8_t>(u.ai_params[0] & ~AI_AIM_WAYPOINT);
        if (wp[0] != 255) {
            ai_decision = DECIDE_SPELL;
            return true;
        }
        // A column of 255 names the target unit in the row byte.
        const uint8_t t = wp[1];
        if (t < UNIT_MAX && (unit_table[t].flags & UNIT_OUT_OF_PLAY) == 0) {
            wp[0] = unit_table[t].cell_x[0];
            wp[1] = unit_table[t].cell_y[0];
            ai_decision = DECIDE_SPELL;
            return true;
        }
    }
    if (MAG_ThinkTargetEval(unit, spell, &wp[0], &wp[1], need) > 0) {
        ai_decision = DECIDE_SPELL;
        return true;
    }
    return false;
}

void end_action_phase() {
    for (UnitRecord& u : unit_table) {
        if (u.intent == INTENT_SPECIAL) {
            // Haste granted this turn must last into the next planning, where it adds to the move
            // allowance, so only units without that act lose the extra movement.
            if (u.intent_code != ACT_HASTE) u.turn_effects[4] = 0;
            if (u.intent_code == ACT_STRENGTHEN) u.turn_effects[0] = u.intent_args[0] ? 2 : 0;
        } else {
            u.turn_effects[4] = 0;
        }
        // Cleared last, because the tests above still read the intent.
        u.intent = INTENT_NONE;
    }
    move_phase_tick = MOVE_PHASE_DONE;
}

}  // namespace

int terrain_bonus_of(uint8_t category, uint8_t kind) {
    // Terrain kinds outside the table also give no bonus, so callers need not check the kind.
    if (terrain_map.empty() || kind >= TERRAIN_KINDS) return 0;
    const uint8_t row = terrain_bonus_row[cat(category)];
    return row < TERRAIN_BONUS_ROWS ? terrain_bonus_table[row][kind] : 0;
}

void THINK_NpcActSelect() {
    ai_decision = DECIDE_NONE;
    take_grid_size();
    const int n = build_order();
    for (int k = 0; k < n; ++k) {
        const uint8_t i = move_order[k][1];
        UnitRecord& u = unit_table[i];
        // build_order does not filter out units that have acted, so they are skipped here.
        if (u.flags & (UNIT_F_ACTED | UNIT_F_SLEEP)) continue;
        uint8_t kind = u.intent;
        bool close_range = false;
        // Special acts that end in an attack or a spell are mapped onto those intents; the others
        // keep INTENT_SPECIAL and yield no decision.
        if (kind == INTENT_SPECIAL) {
            switch (u.intent_code) {
            case ACT_STRENGTHEN: kind = INTENT_NONE; break;
            case ACT_CLOSE_RANGE:
                kind = INTENT_NONE;
                close_range = true;
                break;
            case ACT_SELF_DESTRUCT:
                kind = INTENT_MAGIC;
                cast_spell = SPELL_SELF_DESTRUCT;
                break;
            case ACT_STORED_SPELL:
                kind = INTENT_MAGIC;
                cast_spell = u.turn_effects[5] == 1 ? u.intent_args[0] : uint8_t{ACT_STORED_SPELL};
                break;
            default: break;
            }
        }
        switch (kind) {
        case INTENT_NONE:
        case INTENT_MOVE:
            // A unit that finds no target is not marked as acted, so a later call in the phase
            // tries it again.
            if (decide_attack(i, close_range)) return;
            break;
        case INTENT_MAGIC:
        case INTENT_MAGIC_ALT:
            if (decide_spell(i)) return;
            break;
        case INTENT_ITEM:
            battle_pair[0] = i;
            battle_units[0] = i;
            ai_decision = DECIDE_ITEM;
            return;
        case INTENT_SPECIAL: break;
        default: u.flags |= UNIT_F_ACTED; break;
        }
    }
    // Reached only when the whole order yields no decision; ai_decision is then still DECIDE_NONE.
    end_action_phase();
}

void THINK_AttackCandidateAdd(uint8_t attacker, uint8_t member, uint8_t mx, uint8_t my, uint8_t x,
                              uint8_t y) {
    (void)mx;
    (void)my;
    // Callers from outside may arrive before any decision has taken the grid size.
    take_grid_size();
    candidate_add(attacker, member, x, y);
}

namespace {

void candidate_add(uint8_t attacker, uint8_t member, uint8_t x, uint8_t y) {
    if (attacker >= UNIT_MAX) return;
    const uint8_t d = occupant(x, y);
    if (d >= UNIT_MAX || d == attacker) return;
    const UnitRecord& a = unit_table[attacker];
    const UnitRecord& t = unit_table[d];
    const bool ignore = ignores_allies(a);
    if ((t.side & a.side) != 0 && !ignore) return;
    // The position search must agree with the occupancy map; pos_member is then read at once for
    // the member on that cell.
    if (UNIT_PosSearch(x, y) != d) return;
    const uint8_t dm = pos_member;
    if (!ignore && unit_spares(a, t)) return;
    // turn_effects[2], set in planning by ACT_UNTARGETABLE, protects against ranged attacks only;
    // an adjacent strike still finds the unit.
    if (attack_is_ranged == 1 && t.turn_effects[2] != 0) return;
    const std::size_t cell = static_cast<std::size_t>(y) * map_width + x;
    const uint8_t kind = cell < terrain_map.size() ? terrain_map[cell] : 0;
    // Both bonuses use the defender's cell, each through its own unit's category.
    const int ba = terrain_bonus_of(a.category, kind);
    const int bd = terrain_bonus_of(t.category, kind);
    AttackCandidate& c = attack_candidates[d];
    if (c.attacker == NO_UNIT) {
        ++attack_candidate_count;
    } else {
        // One entry per defender is kept, for its best cell: adjacent, the largest lead of the
        // attacker's bonus over the defender's; ranged, the lowest defender bonus. On a tie the
        // cell found first stays.
        const bool better = attack_is_ranged == 0 ? ba - bd > c.attacker_bonus - c.defender_bonus
                                                  : bd < c.defender_bonus;
        if (!better) return;
    }
    c = {attacker, member, kind, static_cast<int8_t>(ba), d, dm, kind, static_cast<int8_t>(bd)};
}

}  // namespace

int THINK_BattleEstimate(int candidate) {
    if (candidate < 0 || candidate >= UNIT_MAX) return 0;
    const AttackCandidate& c = attack_candidates[candidate];
    if (c.attacker >= UNIT_MAX || c.defender >= UNIT_MAX) return 0;
    const uint8_t ids[2] = {c.attacker, c.defender};
    const int bonus[2] = {c.attacker_bonus, c.defender_bonus};
    // The defender's leader-only flag governs the soldiers of both sides.
    const bool soldiers_count = (unit_table[c.defender].flags & UNIT_F_LEADER_ONLY) == 0;
    int lead[2], sold[2], at[2], ca[2], df[2], cd[2];
    for (int s = 0; s < 2; ++s) {
        const UnitRecord& u = unit_table[ids[s]];
        const UnitRecord& o = unit_table[ids[1 - s]];
        const int strike = u.strike_base;
        // A record without maximum HP counts its leader at half strength.
        const int scaled = u.max_hp != 0 ? strike * u.hp[0] / u.max_hp : 0;
        // Half the strike value is fixed and half follows the leader's health. A strike of 41
        // gives 41 at full health and 10 + 21 = 31 at half.
        lead[s] = scaled / 2 + (strike + 1) / 2;
        sold[s] = 0;
        if (unit_has_soldiers(u) && soldiers_count) {
            const int n = std::min<int>(u.soldier_count, 8);
            for (int m = 1; m <= n; ++m)
                if ((u.alive_mask & member_bit_table[m]) && u.hp[m] != 0) sold[s] += u.hp[m];
        }
        const uint8_t row = matchup_index[cat(u.category)][0];
        const uint8_t col = matchup_index[cat(o.category)][1];
        const int ma = matchup_attack_table[row][col];
        const int md = matchup_defence_table[row][col];
        // Parameters 0 and 1 serve the leader, 3 and 4 the soldiers. The terrain bonus raises only
        // the defence values: (40 + 5) at 20 percent becomes 54.
        at[s] = UNIT_ParamGet(ids[s], 0) + ma;
        ca[s] = UNIT_ParamGet(ids[s], 3) + ma;
        df[s] = (UNIT_ParamGet(ids[s], 1) + md) * (100 + bonus[s]) / 100;
        cd[s] = (UNIT_ParamGet(ids[s], 4) + md) * (100 + bonus[s]) / 100;
    }
    // Adjacent: what the attacker keeps after the defender's blow; ranged: what the defender
    // keeps after the volley.
    const int x = attack_is_ranged == 0 ? 1 : 0;
    const int y = 1 - x;
    const int delta = (unit_table[ids[x]].level - unit_table[ids[y]].level) / 2;
    // The square keeps its sign, so an advantage of 20 gives 25, an even match 5 and a deficit of
    // 10 gives 0.
    auto f = [](int t) { return t * std::abs(t) / 20 + 5; };
    // The products are in hundredths: 25 times a leader strength of 40 is 1000, or 10 points. t0
    // and t1 fall on the struck leader, t2 and t3 on its soldiers, and a side without soldiers
    // adds nothing.
    const int t0 = lead[x] != 0 ? f(at[x] - df[y] + delta) * lead[x] : 0;
    const int t1 = sold[x] != 0 ? f(ca[x] - df[y] + delta) * sold[x] : 0;
    const int t2 = sold[y] != 0 && lead[x] != 0 ? f(at[x] - cd[y] + delta) * lead[x] : 0;
    const int t3 = sold[y] != 0 && sold[x] != 0 ? f(ca[x] - cd[y] + delta) * sold[x] : 0;
    return (unit_table[ids[y]].hp[0] - (t0 + t1) / 100) + (sold[y] - (t2 + t3) / 100);
}
