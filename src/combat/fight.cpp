/*
 * Resolves a fight figure by figure with random rolls. AT_Resolve sets up the sides, runs AT_Fight
 * and then has AT_Settle write the outcome into the unit records. In each round AT_FigureTurn
 * picks targets for a striker and AT_FigureAttack rolls its strikes. Damage and healing gather in
 * each figure's pending value and reach hp only when the round closes, yet the living test already
 * counts them. The living lists are built once per fight and shrink as troop figures fall, so they
 * must be built before the first round.
 */
#include "combat/fight.h"

#include <algorithm>
#include <cstdlib>

#include "battle_scene/scene_draw.h"
#include "combat/battle_sides.h"
#include "core/emu_memory.h"
#include "map/action_selection.h"
#include "map/unit_records.h"
#include "map/unit_values.h"

uint8_t living_lists[2][SIDE_FIGURES];
int living_counts[2];
int8_t strike_rounds[2][2];

// Maps the striker's category to a row of atk_match_table; match_column maps the opponent's
// category to the column. Category 2 striking category 24 reads row 2, column 8, which adds 31 to
// the attack value.
const int8_t atk_match_row[32] = {0, 1,  2,  3,  1, 9, 9, 14, 10, 9, 4, 4,  4,  6,  6, 9,
                                  6, 14, 11, 14, 5, 0, 0, 0,  12, 8, 7, 13, 14, 14, 0, 0};
const int8_t match_column[32] = {0, 0, 0, 0, 0, 6, 6, 6, 6, 6, 0, 0, 0, 2, 2, 6,
                                 3, 7, 7, 7, 1, 0, 0, 0, 8, 5, 4, 8, 9, 9, 0, 0};
const int8_t atk_match_table[15][10] = {
    {0, 10, 0, 0, 0, 0, 12, 0, 0, 0},     {0, 10, 0, 16, 16, 16, 12, 0, 24, 0},
    {0, 10, 0, 20, 20, 20, 12, 0, 31, 0}, {0, 10, 0, 12, 12, 12, 12, 0, 20, 0},
    {0, 10, 0, 0, 0, 0, 10, 0, 0, 0},     {0, 0, 7, 7, 0, 0, 12, 0, 0, 0},
    {4, 0, 0, 0, 4, 0, 8, 0, 0, 0},       {0, 10, 0, 0, 0, 0, 4, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 4, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 13, 0, 0},      {0, 0, 0, 0, 0, 3, 0, 3, 0, 3},
    {0, 0, 0, 0, 0, 0, 12, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 8, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// The defence lookup swaps the roles: the defender's category picks the row and the striker's
// picks the column through the same match_column.
const int8_t def_match_row[32] = {0, 1,  2,  3,  1, 9, 9, 13, 10, 9, 4, 4,  4,  6,  6, 9,
                                  6, 13, 11, 12, 5, 0, 0, 0,  13, 8, 7, 13, 13, 13, 0, 0};
const int8_t def_match_table[14][10] = {
    {0, 5, 0, 0, 0, 0, 0, 0, 0, 0},    {0, 5, 0, 9, 9, 9, 0, 0, 0, 0},
    {0, 5, 0, 13, 13, 13, 0, 0, 3, 0}, {0, 5, 0, 3, 3, 3, 0, 0, 0, 0},
    {0, 5, 0, 0, 0, 0, 2, 0, 0, 0},    {0, 0, 9, 9, 0, 0, 0, 0, 0, 0},
    {11, 0, 0, 0, 11, 0, 4, 0, 0, 0},  {0, 5, 0, 0, 0, 0, 4, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 4, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 6, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 9, 0, 0},    {0, 0, 0, 0, 0, 8, 0, 15, 0, 8},
    {8, 8, 8, 8, 8, 0, 8, 0, 8, 0},    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const int8_t facing_row[32] = {0, 1, 1, 2, 1, 1, 1, 4, 1, 1, 0, 0, 0, 6, 6, 5,
                               6, 6, 6, 6, 6, 3, 1, 1, 0, 6, 0, 7, 0, 6, 0, 0};
// Percentage of the defence value that remains, by facing_column: column 0 for even facings other
// than 0, column 1 for odd ones, column 2 for facing 0.
const int8_t facing_percent_table[8][3] = {
    {100, 90, 50}, {100, 80, 40}, {100, 85, 40}, {100, 90, 60},
    {100, 75, 35}, {100, 75, 35}, {100, 85, 45}, {100, 100, 100},
};

int AT_Random(int n) {
    // The rejection bound 65535 / n has no value for n = 0: such a draw yields 0.
    if (n <= 0) return 0;
    // Draws above n * b are thrown away to keep the remainders nearly even. For n = 100, b is 655,
    // so draws over 65500 are repeated. n must not exceed 65535, or b becomes 0 and only a draw of
    // 0 would be accepted.
    const int b = 65535 / n;
    int c;
    do {
        c = rand16() & 0xFFFF;
    } while (c > n * b);
    return c % n;
}

// A percentage of 0 or less never succeeds and one of 100 or more always does, but a random number
// is drawn either way.
int AT_PercentRoll(int percent) { return AT_Random(100) < percent ? 1 : 0; }

int AT_AtkStanceMod(int stance) { return stance == 1 ? -10 : 0; }

// Stance 1 costs 10 percent in defence as it does in attack; any other stance except 0 adds 10
// percent.
int AT_DefStanceMod(int stance) {
    if (stance == 0) return 0;
    return stance == 1 ? -10 : 10;
}

namespace {

// Category tables are 32 entries long; a category past them (from a save) reads as 0.
int cat(uint8_t category) { return category < 32 ? category : 0; }

int side_of(const BattleFigure& f) { return static_cast<int>(f.flags & FIG_F_SIDE); }
int kind_of(const BattleFigure& f) { return (f.flags & FIG_F_TROOP) ? 1 : 0; }
// Counting the pending change makes a figure fall at once for target choice, although its hp is
// not updated until the end of the round.
bool alive(const BattleFigure& f) { return (f.flags & FIG_F_IN_PLAY) && f.hp + f.pending > 0; }
int stance_of(const BattleSide& b) { return static_cast<int>((b.flags >> SIDE_STANCE_SHIFT) & 7); }

void build_living_lists() {
    const BattleFigure* figs = battle_figure_table();
    for (int s = 0; s < 2; ++s) {
        const BattleGroup* groups = battle_group_table(s);
        living_counts[s] = 0;
        // Group 0 is skipped because the commander is reached through its fixed index,
        // SIDE_FIGURES times the side.
        for (int g = 1; g < battle_sides[s].group_count; ++g)
            for (int m = 0; m < groups[g].figure_count; ++m) {
                const uint8_t i = groups[g].figures[m];
                if (alive(figs[i])) living_lists[s][living_counts[s]++] = i;
            }
    }
}

void compute_strike_rounds() {
    for (int s = 0; s < 2; ++s) {
        const BattleSide& b = battle_sides[s];
        const uint16_t codes[2] = {b.class_code, b.troop_class_code};
        for (int a = 0; a < 2; ++a) {
            const uint8_t type = b.attack_type[a];
            // The rounds run from 0 to 2, so -1 matches none and a missing class does not strike.
            // The row bound is tested before the pattern table is read. Patterns with a zero
            // second entry strike in round 0, the others in round 1, or in round 2 when their
            // two-bit field in the side's flags is set.
            if (codes[a] == BATTLE_NO_CLASS)
                strike_rounds[s][a] = -1;
            else if (type >= STRIKE_PATTERN_ROWS || strike_pattern_table[type][1] == 0)
                strike_rounds[s][a] = 0;
            else
                strike_rounds[s][a] = ((b.flags >> (SIDE_ROUND_SHIFT + 2 * a)) & 3) ? 2 : 1;
        }
    }
}

void apply_pending() {
    BattleFigure* figs = battle_figure_table();
    for (int s = 0; s < 2; ++s) {
        const BattleGroup* groups = battle_group_table(s);
        // Unlike the living lists, this starts at group 0, so the commander's changes are applied
        // too.
        for (int g = 0; g < battle_sides[s].group_count; ++g)
            for (int m = 0; m < groups[g].figure_count; ++m) {
                BattleFigure& f = figs[groups[g].figures[m]];
                if (!(f.flags & FIG_F_IN_PLAY) || f.pending == 0) continue;
                f.hp = static_cast<int16_t>(f.hp + f.pending);
                f.pending = 0;
                if (f.hp <= 0) f.flags &= ~FIG_F_IN_PLAY;
            }
    }
}

// Column of facing_percent_table: the blow always comes from direction class 0.
int facing_column(uint8_t facing) {
    if (facing == 0) return 2;
    return (facing & 1) ? 1 : 0;
}

}  // namespace

// Spends the striker's strikes on one target until they run out or the target falls. Attack,
// defence and hit chance are worked out once, before the first strike. Strikes left over stay in
// strikes_left, and AT_FigureTurn spends them on another target.
void AT_FigureAttack(int striker, int target) {
    BattleFigure* figs = battle_figure_table();
    BattleFigure& a = figs[striker];
    BattleFigure& t = figs[target];
    if (a.strikes_left <= 0) return;
    BattleSide& sa = battle_sides[side_of(a)];
    const BattleSide& sb = battle_sides[side_of(t)];
    const int ka = kind_of(a);
    const int kt = kind_of(t);
    const int ca = cat(sa.category);
    const int cb = cat(sb.category);
    const UnitRecord& ua = unit_table[sa.unit];
    const UnitRecord& ub = unit_table[sb.unit];

    // Integer division cuts off at each step, so the order matters. An attack of 50 with the 8
    // bonus is 58, then 75 with the first effect, 90 with the second and 81 in stance 1. Match
    // points come last and are not scaled by any of these.
    int A = sa.attack[ka];
    if (ua.flags & UNIT_F_AT12)
        A += 12;
    else if (ua.flags & UNIT_F_AT8)
        A += 8;
    if (ua.turn_effects[0] == 1) A = A * 13 / 10;
    if (ua.turn_effects[3] != 0) A = A * 12 / 10;
    A = A * (100 + AT_AtkStanceMod(stance_of(sa))) / 100 +
        atk_match_table[atk_match_row[ca]][match_column[cb]];

    int D = sb.defence[kt];
    if (ub.flags & UNIT_F_DF12)
        D += 12;
    else if (ub.flags & UNIT_F_DF8)
        D += 8;
    if (ub.turn_effects[0] == 1) D = D * 13 / 10;
    // The effect that raises attack by a fifth also cuts the unit's own defence to 60 percent.
    if (ub.turn_effects[3] != 0) D = D * 6 / 10;
    D = D * (100 + AT_DefStanceMod(stance_of(sb))) / 100 +
        def_match_table[def_match_row[cb]][match_column[ca]];
    // Terrain and facing scale the match points as well, since those are already in D. A value of
    // 60 with terrain 20 becomes 72, and a facing percentage of 50 leaves 36.
    D = D * (100 + sb.terrain_defence) / 100;
    D = D * facing_percent_table[facing_row[cb]][facing_column(t.facing)] / 100;

    // Hit point change for each hit: -1 wounds, 0 does nothing and 1 heals the target.
    int d = -1;
    // Only a commander's blow carries an element. Against a commander, resistance 0 doubles A, 50
    // leaves it unchanged, 75 halves it, 100 to 199 cancels the damage and 200 or more turns it
    // into healing. Troops do not absorb: from 100 up they simply take no damage.
    if (ka == 0 && sa.weapon_element >= 0) {
        const int k = sb.resistances[sa.weapon_element];
        if (kt == 0) {
            if (k < 100) {
                A = A * (100 - k) / 50;
                if (A <= 0) d = 0;
            } else if (k < 200) {
                d = 0;
            } else {
                d = 1;
            }
        } else {
            A = A * (100 - k) / 50;
            if (A <= 0) d = 0;
        }
    }

    bool drain = false;
    if (ka == 0 && (sa.flags & SIDE_F_DRAIN)) {
        const int g = (sa.magic + sa.level + 1) >> 8;
        drain = g - AT_FixedDiv(50, g * (sb.resistances[6] - 50)) > 0;
    }

    // Multiplying by the absolute value keeps the sign, so a weaker striker's chance falls below
    // the base of 5. X = 20 gives R = 25 with hi 30 and lo 20, while X = -10 gives 0.
    const int X = A - D + ((sa.level - sb.level) >> 1);
    const int R = X * std::abs(X) / 20 + 5;
    const int hi = R * 120 / 100;
    const int lo = R * 80 / 100;
    // These tallies belong to the side, split by kind of striker and target. They carry over from
    // figure to figure, so the steering below works on the side's overall hit rate.
    int S = sa.strikes[ka][kt];
    int H = sa.hits[ka][kt];
    const int t_max = sb.figure_max[kt];
    int drain_sum = 0;

    const int strikes = a.strikes_left;
    for (int n = 0; n < strikes; ++n) {
        if (t.hp + t.pending <= 0) break;
        bool hit;
        // The first 3 percent miss whatever the values, and a second roll grants sure hits. S == 0
        // is handled before the rate to avoid dividing by zero. After that the running rate is
        // held near R: with R = 25, 3 hits in 8 strikes is 37 percent and forces a miss, 1 in 8 is
        // 12 percent and forces a hit, and a rate from 20 to 30 is rolled.
        if (AT_Random(100) < 3)
            hit = false;
        else if (AT_Random(100) < sa.sure_hit + 3)
            hit = true;
        else if (S == 0)
            hit = AT_PercentRoll(R) != 0;
        else {
            const int rate = H * 100 / S;
            if (rate > hi)
                hit = false;
            else if (rate < lo)
                hit = true;
            else
                hit = AT_PercentRoll(R) != 0;
        }
        if (hit) {
            // The clamp keeps hp plus pending between 0 and the figure's maximum, so neither
            // excess damage nor healing is stored. With hp 3 and pending -2, one more wound gives
            // pending -3.
            const int after = std::clamp(t.hp + t.pending + d, 0, std::max(t_max, 0));
            t.pending = static_cast<int16_t>(after - t.hp);
            if (drain && AT_Random(3) == 0) drain_sum -= t.pending;
            ++H;
        }
        ++S;
        --a.strikes_left;
    }
    sa.strikes[ka][kt] = static_cast<uint16_t>(S);
    sa.hits[ka][kt] = static_cast<uint16_t>(H);
    if (drain) {
        const int a_max = sa.figure_max[ka];
        int p = a.pending + drain_sum;
        // Drained points stop at the striker's own maximum and, like damage, wait in pending until
        // the round ends.
        if (a.hp + p > a_max) p = a_max - a.hp;
        a.pending = static_cast<int16_t>(p);
    }
}

int AT_FigureTurn(int figure) {
    BattleFigure* figs = battle_figure_table();
    BattleFigure& a = figs[figure];
    const int e = 1 - side_of(a);
    const int commander = SIDE_FIGURES * e;
    int& count = living_counts[e];
    uint8_t* list = living_lists[e];
    // A living commander counts as two places: with 10 troop figures n is 12, and rolls 10 and 11
    // both choose the commander.
    int n = count + (alive(figs[commander]) ? 2 : 0);
    while (a.strikes_left > 0) {
        int i = AT_Random(n);
        int target;
        if (i >= count) {
            target = commander;
            if (!alive(figs[target])) return 0;
        } else {
            target = list[i];
            if (!alive(figs[target])) {
                int j = i;
                // Looks onward from the rolled place, wrapping at the end, for the next living
                // figure. Coming back to the start means none is left in the list.
                do {
                    j = j + 1 < count ? j + 1 : 0;
                } while (j != i && !alive(figs[list[j]]));
                if (j == i) return 1;
                i = j;
                target = list[i];
            }
        }
        AT_FigureAttack(figure, target);
        if (alive(figs[target])) continue;
        if (i >= count) return 0;
        // Closing the gap keeps the list in order. count refers to living_counts, so a felled
        // troop figure also loses its own turn if it has not struck yet.
        std::copy(list + i + 1, list + count, list + i);
        --count;
        // With the troops gone n is 1, so the next roll is 0, which is not below count and leads
        // to the commander.
        n = count == 0 ? 1 : count + (alive(figs[commander]) ? 2 : 0);
    }
    return 1;
}

void AT_Fight() {
    build_living_lists();
    compute_strike_rounds();
    for (int r = 0; r < 3; ++r) {
        for (int s = 0; s < 2; ++s) {
            bool troops_strike = true;
            // When the commander's turn brings down the enemy commander, the side's troops do not
            // strike in that round.
            if (strike_rounds[s][0] == r && AT_FigureTurn(SIDE_FIGURES * s) == 0)
                troops_strike = false;
            if (troops_strike && strike_rounds[s][1] == r)
                for (int k = 0; k < living_counts[s]; ++k)
                    if (AT_FigureTurn(living_lists[s][k]) == 0) break;
        }
        // Applied after both sides have acted, so hp changes from either side take effect
        // together.
        apply_pending();
    }
}

void AT_Settle() {
    const BattleFigure* figs = battle_figure_table();
    int hp0[2];
    int member_hp[2][9] = {};
    int troops[2];
    for (int s = 0; s < 2; ++s) {
        const BattleGroup* groups = battle_group_table(s);
        hp0[s] = std::max<int>(figs[SIDE_FIGURES * s].hp, 0);
        int sum = 0;
        for (int g = 1; g < battle_sides[s].group_count; ++g) {
            int h = 0;
            for (int m = 0; m < groups[g].figure_count; ++m) {
                const BattleFigure& f = figs[groups[g].figures[m]];
                if ((f.flags & FIG_F_IN_PLAY) && f.hp > 0) h += f.hp;
            }
            // Groups without a soldier number from 1 to 8 count towards the troop total but are
            // credited to no soldier.
            if (groups[g].member >= 1 && groups[g].member <= 8) member_hp[s][groups[g].member] += h;
            sum += h;
        }
        troops[s] = sum & 0xFF;
    }

    // Both rewards are taken before anything is written: they compare with the records' values
    // from before the fight.
    int exp[2];
    for (int s = 0; s < 2; ++s) {
        const int o = 1 - s;
        const BattleSide& b = battle_sides[s];
        const bool summoned = (b.flags & SIDE_F_MONSTER) && (b.flags & SIDE_F_SUMMONED);
        const BattleFigure& c = figs[SIDE_FIGURES * s];
        exp[s] = 0;
        // A side earns only if its commander still stands, but a summoned monster's reward is
        // worked out even when the monster has fallen, since it goes to the summoner.
        if (summoned || ((c.flags & FIG_F_IN_PLAY) && c.hp > 0))
            exp[s] = UNIT_ExpValueGet(&unit_table[battle_sides[o].unit], hp0[o], troops[o]);
        if (b.flags & SIDE_F_DOUBLE_EXP) exp[s] *= 2;
    }

    for (int s = 0; s < 2; ++s) {
        const BattleSide& b = battle_sides[s];
        const bool summoned = (b.flags & SIDE_F_MONSTER) && (b.flags & SIDE_F_SUMMONED);
        // A summoner that is no longer on the stage earns nothing.
        const int earner = summoned ? (b.summoner < UNIT_MAX ? b.summoner : -1) : b.unit;
        if (earner >= 0)
            unit_table[earner].experience =
                static_cast<uint16_t>(unit_table[earner].experience + exp[s]);
        UnitRecord& u = unit_table[b.unit];
        u.hp[0] = static_cast<uint8_t>(hp0[s]);
        // Each soldier gets back the hit points of its own figures, whichever soldiers before it
        // made no group.
        for (int k = 1; k <= 8; ++k)
            if (u.alive_mask & member_bit_table[k]) u.hp[k] = static_cast<uint8_t>(member_hp[s][k]);
    }
}

void AT_Resolve() {
    // Leaves before anything is written when a figure or group table is absent or either unit
    // index is out of range. The three calls depend on their order: the fight uses the sides as
    // set up, and the settlement reads the hp that the last round applied.
    if (!battle_groups[0] || !battle_groups[1] || !battle_figures) return;
    if (battle_pair[0] >= UNIT_MAX || battle_pair[2] >= UNIT_MAX) return;
    AT_SetupSides();
    AT_Fight();
    AT_Settle();
}
