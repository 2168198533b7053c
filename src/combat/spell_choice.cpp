/*
 * Plans a computer unit's magic by trying it out: candidate cells are gathered in cell_queue, each
 * is marked in turn, and MAG_Exec in mode 0 returns the score that the choice compares. The
 * marking leaves its result in the units' leader_hit and soldier_hit, which the trial reads, so
 * clearing, marking and casting must run in that order for each cell. MAG_ThinkSelect weighs the
 * heals against a rest, while MAG_ThinkSelectRoll weighs the known spells against each other and
 * hands the cannon class to MAG_ThinkCannon.
 */
#include "combat/spell_choice.h"

#include <algorithm>

#include "combat/spell_costs.h"
#include "combat/spell_exec.h"
#include "combat/spell_table.h"
#include "combat/spell_targets.h"
#include "core/emu_memory.h"
#include "map/ai_planning.h"
#include "map/move_range.h"
#include "map/unit_records.h"

namespace {

constexpr uint16_t CANNON_CLASS = 27;

// spells[0] holds one bit for each of the spells 0 to 31; the bound also keeps the shift within 32
// bits.
bool knows(const UnitRecord& u, int spell) {
    return spell < 32 && (u.spells[0] & (1u << spell)) != 0;
}

bool heal_spell(int spell) { return spell >= SPELL_HEAL_FIRST && spell <= SPELL_HEAL_LAST; }

void set_magic_intent(UnitRecord& u, uint8_t spell, uint8_t x, uint8_t y) {
    u.intent = INTENT_MAGIC;
    u.intent_code = spell;
    u.waypoints[0][0] = x;
    u.waypoints[0][1] = y;
}

// The chosen heal is cast once more on trial with the snapshot kept, so later planning sees the
// healed HP.
void keep_heal_trial(uint8_t unit, uint8_t spell, uint8_t x, uint8_t y) {
    // The marks still standing belong to the last cell tried, so the chosen cell is marked afresh
    // before the cast.
    MAP_CostGridClear(0);
    MAG_AreaMark(unit, spell, x, y);
    // At 2 the heal branch of MAG_Exec writes the healed HP to unit_turn_scratch; at 1 it only
    // reads them.
    ai_planning = 2;
    MAG_Exec(unit, spell, 0);
    ai_planning = 1;
}

struct Choice {
    int score = 0;
    int spell = -1;
    uint8_t x = 0;
    uint8_t y = 0;
};

// A positive score replaces the best when higher, or equal at a lower MP cost.
void consider(Choice& best, uint8_t spell, int score, uint8_t x, uint8_t y) {
    // A spell without effect never enters, so best.spell stays -1 when nothing scores.
    if (score <= 0) return;
    const bool better =
        score > best.score || (score == best.score && best.spell >= 0 &&
                               spell_record(spell).mp_cost < spell_record(best.spell).mp_cost);
    if (!better) return;
    best.score = score;
    best.spell = spell;
    best.x = x;
    best.y = y;
}

}  // namespace

int MAG_ThinkTargetEval(uint8_t unit, uint8_t spell, uint8_t* x, uint8_t* y, uint8_t kind) {
    if (unit >= UNIT_MAX || spell >= SPELL_COUNT) return 0;
    UnitRecord& c = unit_table[unit];
    int count = 0;
    // The cannon has one candidate, the leader's own cell, so no range is marked.
    if (spell == SPELL_CANNON) {
        cell_queue[0] = {c.cell_x[0], c.cell_y[0]};
        count = 1;
    } else {
        MAP_CostGridClear(0);
        MAG_RangeMark(unit, spell);
        const uint8_t area = spell_record(spell).area;
        // For a spell on one unit or member the first accepted cell of a footprint is enough. An
        // area spell keeps every accepted cell, since each shifts the area over different units.
        const bool single = area == SPELL_AREA_UNIT || area == SPELL_AREA_MEMBER;
        for (int i = 0; i < UNIT_MAX && count < CELL_QUEUE_SIZE; ++i) {
            const UnitRecord& t = unit_table[i];
            if (t.flags & UNIT_OUT_OF_PLAY_OR_LYING) continue;
            bool taken = false;
            for (int dy = 0; dy < t.leader_size && !taken && count < CELL_QUEUE_SIZE; ++dy)
                for (int dx = 0; dx < t.leader_size && !taken && count < CELL_QUEUE_SIZE; ++dx) {
                    const int cx = t.cell_x[0] + dx;
                    const int cy = t.cell_y[0] + dy;
                    // Cells are stored as bytes, so a footprint reaching past 255 would wrap to
                    // the other edge.
                    if (cx > 255 || cy > 255) continue;
                    if (MAG_TargetCheck(unit, spell, static_cast<uint8_t>(cx),
                                        static_cast<uint8_t>(cy)) != 2)
                        continue;
                    cell_queue[count++] = {static_cast<uint8_t>(cx), static_cast<uint8_t>(cy)};
                    taken = single;
                }
        }
    }
    int best = 0;
    for (int k = 0; k < count; ++k) {
        const CellXY cell = cell_queue[k];
        MAP_CostGridClear(0);
        MAG_AreaMark(unit, spell, cell.x, cell.y);
        // c is a reference into unit_table, so these are the marks just made for this cell.
        if (kind == 1 && c.leader_hit == 0) continue;
        if (kind == 2 && c.soldier_hit == 0) continue;
        const int score = MAG_Exec(unit, spell, 0);
        // On a tie the earlier cell stays.
        if (score > best) {
            best = score;
            *x = cell.x;
            *y = cell.y;
        }
    }
    return best;
}

void MAG_ThinkSelect(uint8_t unit, uint8_t kind) {
    if (unit >= UNIT_MAX) return;
    UnitRecord& u = unit_table[unit];
    Choice best;
    if (u.spell_chance != 0) {
        for (uint8_t s = SPELL_HEAL_FIRST; s <= SPELL_HEAL_LAST; ++s) {
            if (!knows(u, s) || MAG_MpCheck(unit, s, 0) < 0) continue;
            uint8_t x = 0;
            uint8_t y = 0;
            const int score = MAG_ThinkTargetEval(unit, s, &x, &y, kind);
            consider(best, s, score, x, y);
        }
    }
    // A heal must beat what a rest gives back. With kind 1 and max_hp 40 the threshold is 10: a
    // score of 10 still rests, 11 casts.
    const int threshold = kind == 1 ? u.max_hp / 4 : (kind == 2 ? u.rest_recovery : 0);
    if (best.spell >= 0 && best.score > threshold) {
        set_magic_intent(u, static_cast<uint8_t>(best.spell), best.x, best.y);
        keep_heal_trial(unit, static_cast<uint8_t>(best.spell), best.x, best.y);
        return;
    }
    u.intent = INTENT_REST;
    if (ai_planning == 0) return;
    // A quarter of the maximum, but at least 1, since the division would give 0 below 4.
    const int rest = u.max_hp < 4 ? 1 : u.max_hp / 4;
    unit_turn_scratch[unit][0] = static_cast<uint8_t>(
        std::min(unit_turn_scratch[unit][0] + rest, static_cast<int>(u.max_hp)));
    if (!(u.flags & UNIT_F_LEADER_ONLY)) {
        // A soldier holds at most 10 HP, so five soldiers cap the planned sum at 50.
        const int cap = std::min<int>(u.soldier_count, 8) * 10;
        unit_turn_scratch[unit][1] =
            static_cast<uint8_t>(std::min(unit_turn_scratch[unit][1] + u.rest_recovery, cap));
    }
}

int MAG_ThinkSelectRoll(uint8_t unit, uint8_t forced) {
    if (unit >= UNIT_MAX) return 0;
    UnitRecord& u = unit_table[unit];
    if (u.flags & UNIT_F_MUTE) return 0;
    if (u.class_code == CANNON_CLASS) return MAG_ThinkCannon(unit, forced);
    // The draw is 1 to 100, so a spell_chance of 30 passes on 1 to 30. forced skips only this
    // roll: without MP or spells the answer is still 0.
    const int r = rand16() % 100 + 1;
    if ((u.spell_chance < r && !forced) || u.mp == 0 || u.spells[0] == 0) return 0;
    Choice best;
    // The fallback: the dearest attack spell the unit can pay, with the cell its trial found.
    Choice fallback;
    int fallback_cost = -1;
    // A protected unit starts at spell 20, which also rules out the fallback, as that takes only
    // spells up to 14.
    const int first = (u.ai_params[0] & AI_PROTECTED) ? 20 : 0;
    for (int s = first; s < 32; ++s) {
        const uint8_t spell = static_cast<uint8_t>(s);
        if (!knows(u, s) || MAG_MpCheck(unit, spell, 0) < 0) continue;
        uint8_t x = 0;
        uint8_t y = 0;
        const int score = MAG_ThinkTargetEval(unit, spell, &x, &y, 0);
        // The score plays no part here, so a costly spell that found no cell can hold this place;
        // its score is tested before it is used.
        if (s <= 14 && spell_record(s).mp_cost > fallback_cost) {
            fallback_cost = spell_record(s).mp_cost;
            fallback = Choice{score, s, x, y};
        }
        consider(best, spell, score, x, y);
    }
    // A best score under 16 is dropped, and the fallback then gets an even chance.
    if (best.spell >= 0 && best.score >= 16) {
        set_magic_intent(u, static_cast<uint8_t>(best.spell), best.x, best.y);
        if (heal_spell(best.spell))
            keep_heal_trial(unit, static_cast<uint8_t>(best.spell), best.x, best.y);
        return 1;
    }
    // The fallback is cast only at a cell its trial found: a waypoint left from an earlier plan
    // may lie anywhere.
    if (fallback.spell >= 0 && (rand16() & 1) != 0 && fallback.score > 0) {
        set_magic_intent(u, static_cast<uint8_t>(fallback.spell), fallback.x, fallback.y);
        return 1;
    }
    return 0;
}

int MAG_ThinkCannon(uint8_t unit, uint8_t forced) {
    if (unit >= UNIT_MAX) return 0;
    UnitRecord& u = unit_table[unit];
    if (u.mp == 0 || MAG_MpCheck(unit, SPELL_CANNON, 0) < 0) return 0;
    uint8_t x = 0;
    uint8_t y = 0;
    const int best = MAG_ThinkTargetEval(unit, SPELL_CANNON, &x, &y, 0);
    // With no worthwhile target an unforced cannon still fires half the time.
    if (best <= 0 && !forced && (rand16() & 1) == 0) return 0;
    // The only candidate was the unit's own cell, so x and y are not needed.
    set_magic_intent(u, SPELL_CANNON, u.cell_x[0], u.cell_y[0]);
    return 1;
}
