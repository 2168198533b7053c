/*
 * Puts units on a 40 x 40 map, runs one choice of THINK_NpcActSelect and checks what it leaves in
 * shared globals: the order in move_order, the kind of action in ai_decision, the two sides in
 * battle_pair and the possible targets in attack_candidates. A test fills unit records through the
 * fixture's helpers, then calls decide(). Units meant only as targets carry UNIT_F_ACTED so that
 * they take no turn of their own. The globals and the records outlive a call, so a test with
 * several cases has to clear the table or the acted flag before it decides again. The last tests
 * call the estimate and the candidate list directly with hand-worked or broken values.
 */
#include "map/action_selection.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "combat/fight_context.h"
#include "combat/spell_choice.h"
#include "combat/spell_table.h"
#include "core/action_table.h"
#include "core/turn_steps.h"
#include "map/ai_planning.h"
#include "map/class_tables.h"
#include "map/move_phase.h"
#include "map/unit_params.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map_fixture.h"

namespace {

using maptest::MapFixture;
using maptest::set_terrain;
using maptest::use_map;

// Adds to the map fixture the state that action selection reads and writes, together with helpers
// that place a fighting unit, run one choice and read back the candidate list.
class ActionSelectionTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        ACT_AllClear();
        use_map(40, 40, true);
        ai_decision = 0;
        move_phase_tick = 0;
        attack_is_ranged = 0;
        ai_planning = 0;
        // The 255s stand in the attacker and defender fields and mark an entry without units. A
        // test can therefore tell an entry the selection filled from one it left alone.
        for (AttackCandidate& c : attack_candidates) c = {255, 0, 0, 0, 255, 0, 0, 0};
        attack_candidate_count = 0;
    }
    // The tick and the decision are globals, so a value left here, such as MOVE_PHASE_DONE, would
    // still be set for whatever runs after this test.
    void TearDown() override {
        move_phase_tick = 0;
        ai_decision = 0;
        MapFixture::TearDown();
    }

    // Places a unit that covers 2 x 2 cells with (x, y) as its upper left cell, so a unit at x 10
    // touches one at x 12 or x 8. The stats are the same for every call, which makes two fighters
    // tie unless a test changes one. The returned reference points into the unit table and is used
    // to change single fields afterwards.
    UnitRecord& fighter(int i, int x, int y, uint8_t side, uint8_t category = 0, int at = 20) {
        UnitRecord& u = unit(i, x, y, 2, side);
        u.category = category;
        u.max_hp = 30;
        u.hp[0] = 30;
        u.strike_base = 20;
        u.at = static_cast<uint8_t>(at);
        u.df = 10;
        u.level = 5;
        u.movement = 4;
        u.intent = INTENT_MOVE;
        u.intent_code = 0;
        return u;
    }
    // Occupancy is set up anew before each choice because the tests write positions straight into
    // the records, also between two choices of one test.
    static void decide() {
        UNIT_MapOccupyInit(2, 0);
        THINK_NpcActSelect();
    }
    // Lists the defenders of the used entries in list order. The order matters: the chosen target
    // is moved to entry 0, so the first number is the one attacked.
    static std::vector<int> defenders() {
        std::vector<int> d;
        for (int k = 0; k < attack_candidate_count; ++k) d.push_back(attack_candidates[k].defender);
        return d;
    }
};

// Each case is one unit of the same table, and one choice sorts them all. The wanted order is
// built from the scores in the cases, so adding a case needs no other change.
TEST_F(ActionSelectionTest, UnitsAreOrderedByTheirIntentsScore) {
    auto prio = [](uint8_t spell, int level) { return spell_record(spell).initiative + level; };
    struct Case {
        const char* name;
        uint8_t intent, code, arg;
        uint8_t extra, stored;
        uint32_t flags;
        int score;
    };
    // The plain scores come from fighter()'s movement of 4: 4 + 3 extra gives 7. UNIT_F_QUICK adds
    // 8 once to an item, 100 + 8 = 108, but twice to a move, 4 + 8 + 8 = 20.
    const std::vector<Case> cases = {
        {"no intent: movement", 0, 0, 0, 0, 0, 0, 4},
        {"move: movement and extra movement", 1, 1, 0, 3, 0, 0, 7},
        {"spell 3 at level 2", 2, 3, 0, 0, 0, 0, prio(3, 2)},
        {"spell 22 counts no level", 6, 22, 0, 0, 0, 0, prio(22, 0)},
        {"item", 4, 0, 0, 0, 0, 0, 100},
        {"special 13", 5, 13, 0, 0, 0, 0, 30},
        {"special 12", 5, 12, 0, 0, 0, 0, 12},
        {"special 15", 5, 15, 0, 0, 0, 0, 10},
        {"special 11 counts as movement", 5, 11, 0, 0, 0, 0, 4},
        {"special 17 with the stored spell 1", 5, 17, 1, 0, 1, 0, prio(1, 3)},
        {"special 17 unarmed", 5, 17, 1, 0, 0, 0, 0},
        {"special 16", 5, 16, 0, 0, 0, 0, 0},
        {"quick item", 4, 0, 0, 0, 0, UNIT_F_QUICK, 108},
        {"quick move counts 8 twice", 1, 1, 0, 0, 0, UNIT_F_QUICK, 20},
        {"rest", 3, 0, 0, 0, 0, 0, 0},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        // Twelve units fill a row, two columns apart, so their 2 x 2 footprints touch without
        // overlapping. The thirteenth, k = 12, starts the next row at (4, 12).
        UnitRecord& u = fighter(static_cast<int>(k), 4 + 2 * static_cast<int>(k % 12),
                                4 + 8 * static_cast<int>(k / 12), 2);
        u.flags = c.flags | UNIT_F_ACTED;  // listed, but none decides
        u.intent = c.intent;
        u.intent_code = c.code;
        u.intent_args[0] = c.arg;
        u.turn_effects[4] = c.extra;
        u.turn_effects[5] = c.stored;
        // Two spell levels share a byte: spell n is in byte n / 2, an odd n in the high half.
        // Spell 3 is thus the high half of byte 1, and spell 22 the low half of byte 11.
        u.spell_levels[1] = 0x20;   // spell 3 level 2, spell 2 level 0
        u.spell_levels[0] = 0x30;   // spell 1 level 3
        u.spell_levels[11] = 0x07;  // spell 22 level 7, not counted
    }
    // Not listed: asleep, no computer control, no leader HP, out of play.
    fighter(20, 30, 30, 2).flags = UNIT_F_SLEEP;
    fighter(21, 30, 30, 2).flags = UNIT_F_NO_PLAN;
    fighter(22, 30, 30, 2).hp[0] = 0;
    fighter(23, 30, 30, 2).flags = UNIT_F_GONE;
    decide();
    std::vector<std::pair<int, int>> want;
    for (size_t k = 0; k < cases.size(); ++k)
        want.emplace_back(cases[k].score, static_cast<int>(k));
    // The list starts in index order and only scores are compared, so equal scores must keep the
    // lower index first. Units 10, 11 and 14 all score 0 and are expected in that order.
    std::stable_sort(want.begin(), want.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::pair<int, int>> got;
    for (size_t k = 0; k < cases.size(); ++k) got.emplace_back(move_order[k][0], move_order[k][1]);
    EXPECT_EQ(got, want);
    // A unit that is wrongly listed would score at least 4 from its movement and land ahead of the
    // units scoring 0, so the comparison above would notice it too.
    EXPECT_NE(move_order[cases.size()][1], 20);
}

TEST_F(ActionSelectionTest, AnAdjacentAttackKeepsTheMostOfTheAttacker) {
    // Category 5 can also strike from a distance of up to 6, and unit 3 is only 15 - 11 = 4 away.
    // It still must not become a candidate, because targets next to the attacker rule out a ranged
    // attack.
    fighter(0, 10, 10, 2, 5);
    fighter(1, 12, 10, 1, 0, 60);  // strong, to the right
    fighter(2, 8, 10, 1, 0, 10);   // weak, to the left
    fighter(3, 15, 10, 1);         // three cells off: out of reach of an adjacent attack
    for (int i = 1; i <= 3; ++i) unit_table[i].flags = UNIT_F_ACTED;
    decide();
    EXPECT_EQ(ai_decision, 1);
    EXPECT_EQ(attack_is_ranged, 0);
    EXPECT_EQ(defenders(), (std::vector<int>{2, 1}));  // the chosen entry first
    // For an adjacent attack the higher estimate wins, since it is the HP the attacker's side
    // keeps. Entry 0 holds the weak unit 2, which was swapped ahead of unit 1.
    EXPECT_GT(THINK_BattleEstimate(0), THINK_BattleEstimate(1));
    EXPECT_EQ(battle_pair[0], 0);
    EXPECT_EQ(battle_pair[1], 0);
    EXPECT_EQ(battle_pair[2], 2);
    EXPECT_EQ(battle_pair[3], 0);
    EXPECT_EQ(battle_units[0], 0);
    EXPECT_EQ(battle_units[1], 2);
    EXPECT_EQ(candidate_attacker, 0);
    EXPECT_EQ(battle_terrain, 0);
    EXPECT_TRUE(unit_table[0].flags & UNIT_F_ACTED);
    // Only two entries are in use, so the third must still hold the filler from SetUp.
    EXPECT_EQ(attack_candidates[2].attacker, 255);
}

TEST_F(ActionSelectionTest, RangesByCategory) {
    struct Case {
        const char* name;
        uint8_t category;
        uint8_t special;  // intent 5 sub-code, 0 none
        int reach;        // farthest distance from the footprint taken, 0 no attack
    } cases[] = {
        {"category 7", 7, 0, 18},
        {"category 5", 5, 0, 6},
        {"category 9", 9, 0, 6},
        {"category 15", 15, 0, 6},
        {"category 6", 6, 0, 9},
        {"category 8", 8, 0, 9},
        {"category 0 with sub-code 12", 0, 12, 3},
        {"category 7 with sub-code 11", 7, 11, 18},
    };
    for (const Case& c : cases) {
        // Each reach is tried at its last distance and one cell beyond. For category 7 the target
        // stands at x 6 + 18 = 24, which is hit, and then at x 25, which is not.
        for (int d : {c.reach, c.reach + 1}) {
            UNIT_TableClear();
            UnitRecord& u = fighter(0, 5, 10, 2, c.category);
            if (c.special) u.intent = INTENT_SPECIAL, u.intent_code = c.special;
            fighter(1, 6 + d, 10, 1).flags = UNIT_F_ACTED;  // d cells right of the footprint
            decide();
            const bool in = d <= c.reach;
            EXPECT_EQ(ai_decision, in ? 1 : 0) << c.name << " at " << d;
            if (in) {
                EXPECT_EQ(attack_is_ranged, 1) << c.name;
            }
            // A unit that finds no target stays unmarked, so it can still be chosen later.
            EXPECT_EQ(static_cast<bool>(u.flags & UNIT_F_ACTED), in) << c.name << " at " << d;
        }
    }
    // A melee unit attacks only what stands next to it.
    for (int d : {1, 2}) {
        UNIT_TableClear();
        UnitRecord& u = fighter(0, 5, 10, 2, 0);
        fighter(1, 6 + d, 10, 1).flags = UNIT_F_ACTED;
        decide();
        EXPECT_EQ(ai_decision, d == 1 ? 1 : 0) << d;
        EXPECT_EQ(attack_is_ranged, 0) << d;
        EXPECT_EQ(static_cast<bool>(u.flags & UNIT_F_ACTED), d == 1) << d;
    }
    // A ranged category whose only reach is diagonal: distance counts both axes.
    UNIT_TableClear();
    fighter(0, 5, 10, 2, 5);
    fighter(1, 10, 14, 1).flags = UNIT_F_ACTED;  // dx 4, dy 3: 7 > 6
    decide();
    EXPECT_EQ(ai_decision, 0);
    // Writes over unit 1 to move it one row up: 4 + 2 = 6 is just in reach. Unit 0 needs no reset,
    // because the failed choice before did not mark it as acted.
    fighter(1, 10, 13, 1).flags = UNIT_F_ACTED;  // dx 4, dy 2
    decide();
    EXPECT_EQ(ai_decision, 1);
}

TEST_F(ActionSelectionTest, ARangedAttackTakesTheWeakestAndSparesTheUntargetable) {
    fighter(0, 5, 10, 2, 7);
    fighter(1, 20, 10, 1, 0, 20).hp[0] = 30;
    // Its distance is 14 columns plus 3 rows, 17 in all, which is still within category 7's reach
    // of 18.
    fighter(2, 20, 14, 1, 0, 20).hp[0] = 8;  // the weakest, farther
    fighter(3, 12, 10, 1, 0, 20).hp[0] = 2;  // weaker still, but untargetable
    // A non-zero turn_effects[2] takes a unit out of ranged targeting only; the second half of the
    // test shows that an adjacent attack ignores it.
    unit_table[3].turn_effects[2] = 1;
    fighter(4, 25, 10, 1, 0, 20).hp[0] = 1;  // 18 + 1 away
    for (int i = 1; i <= 4; ++i) unit_table[i].flags = UNIT_F_ACTED;
    decide();
    EXPECT_EQ(ai_decision, 1);
    EXPECT_EQ(attack_is_ranged, 1);
    EXPECT_EQ(battle_pair[2], 2);
    std::vector<int> d = defenders();
    // Sorted because the chosen unit was moved to the front; here only membership in the list
    // matters.
    std::sort(d.begin(), d.end());
    EXPECT_EQ(d, (std::vector<int>{1, 2}));
    // Next to it, the untargetable unit may be struck.
    UNIT_TableClear();
    fighter(0, 5, 10, 2, 0);
    fighter(1, 7, 10, 1).flags = UNIT_F_ACTED;
    unit_table[1].turn_effects[2] = 1;
    decide();
    EXPECT_EQ(ai_decision, 1);
    EXPECT_EQ(battle_pair[2], 1);
}

TEST_F(ActionSelectionTest, TiesGoToTheLowerIndexAndAForcedTargetWins) {
    fighter(0, 10, 10, 2, 0);
    fighter(1, 12, 10, 1);
    fighter(2, 8, 10, 1);
    // With AT 90 this unit would cost the attacker the most, so it is attacked only if the forced
    // goal overrides the estimate.
    fighter(3, 10, 12, 1, 0, 90);  // the worst for the attacker
    for (int i = 1; i <= 3; ++i) unit_table[i].flags = UNIT_F_ACTED;
    decide();
    EXPECT_EQ(battle_pair[2], 1);
    EXPECT_EQ(defenders(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(THINK_BattleEstimate(0), THINK_BattleEstimate(1));
    EXPECT_LT(THINK_BattleEstimate(2), THINK_BattleEstimate(0));
    struct Case {
        const char* name;
        uint8_t mode;
        // The goal is matched against a unit's id, not its index: 23 finds unit 3. It is stored in
        // ai_params[2] and [3], low byte first, and counts only when ai_params[1] has bit 2 set.
        // An id that no candidate has falls back to the ordinary choice.
        uint16_t goal;
        int want;
    } cases[] = {
        {"forced to unit 3", 2, 23, 3},
        {"goal bits without the forcing bit", 4, 23, 1},
        {"forced to an id no candidate has", 2, 40, 1},
    };
    for (const Case& c : cases) {
        // The choice before marked unit 0 as acted, and without clearing that it would be passed
        // over here.
        unit_table[0].flags = 0;
        unit_table[0].ai_params[1] = c.mode;
        unit_table[0].ai_params[2] = static_cast<uint8_t>(c.goal);
        unit_table[0].ai_params[3] = static_cast<uint8_t>(c.goal >> 8);
        decide();
        EXPECT_EQ(battle_pair[2], c.want) << c.name;
        EXPECT_EQ(attack_candidates[0].defender, c.want) << c.name;
    }
}

TEST_F(ActionSelectionTest, RangedTiesGoToTheLowerIndex) {
    fighter(0, 5, 10, 2, 7);
    fighter(1, 15, 10, 1);
    fighter(2, 15, 4, 1);
    // For a ranged attack the estimate is what the defender keeps and the lowest wins, so a single
    // HP less is enough to beat the lower index. All three targets are in reach: 9, 14 and 14
    // cells.
    fighter(3, 15, 16, 1).hp[0] = 29;  // the weakest: one HP less
    for (int i = 1; i <= 3; ++i) unit_table[i].flags = UNIT_F_ACTED;
    decide();
    EXPECT_EQ(battle_pair[2], 3);
    unit_table[3].hp[0] = 30;  // all alike now
    unit_table[0].flags = 0;
    decide();
    EXPECT_EQ(attack_is_ranged, 1);
    EXPECT_EQ(battle_pair[2], 1);
}

// Bit 2 in ai_params[0] protects a unit and also stops it from attacking, and bit 4 makes an
// attacker spare units with bit 2. Confusion lifts both rules and the ban on allies. Sides are bit
// masks: 2 and 3 share a bit and count as allies, 2 and 1 do not.
TEST_F(ActionSelectionTest, TargetRulesAndProtectedUnits) {
    struct Case {
        const char* name;
        uint8_t attacker_rules;
        uint32_t attacker_flags;
        uint8_t defender_rules;
        uint8_t defender_side;
        bool attacks;
        bool marked;
    } cases[] = {
        {"plain", 0, 0, 0, 1, true, true},
        {"a protected unit makes no attack", 2, 0, 0, 1, false, false},
        {"a confused protected unit attacks", 2, UNIT_F_CONFUSE, 0, 1, true, true},
        {"rule 4 spares rule 2", 4, 0, 2, 1, false, false},
        {"rule 4 confused strikes rule 2", 4, UNIT_F_CONFUSE, 2, 1, true, true},
        {"an ally is no target", 0, 0, 0, 2, false, false},
        {"a confused unit strikes an ally", 0, UNIT_F_CONFUSE, 0, 2, true, true},
        {"a side sharing a bit is an ally", 0, 0, 0, 3, false, false},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = fighter(0, 10, 10, 2);
        u.ai_params[0] = c.attacker_rules;
        u.flags = c.attacker_flags;
        fighter(1, 12, 10, c.defender_side).ai_params[0] = c.defender_rules;
        unit_table[1].flags = UNIT_F_ACTED;
        decide();
        EXPECT_EQ(ai_decision, c.attacks ? 1 : 0) << c.name;
        EXPECT_EQ(static_cast<bool>(u.flags & UNIT_F_ACTED), c.marked) << c.name;
    }
}

TEST_F(ActionSelectionTest, SpellsItemsAndRests) {
    struct Case {
        const char* name;
        uint8_t side;
        uint8_t intent, code;
        uint32_t flags;
        uint8_t mp;
        // The decisions expected in these tests are 0 for nothing to carry out, 1 for an attack, 2
        // for a cast whose spell is reported in cast_spell, 3 for a computer cast with its target
        // cell set, and 4 for an item.
        int decision;
        uint8_t spell;
    } cases[] = {
        {"item use", 2, 4, 0, 0, 0, 4, 0},
        {"a player unit's spell is aimed by the player", 1, 2, 0, 0, 99, 2, 0},
        {"without MP it is passed over", 1, 2, 0, 0, 0, 0, 0},
        {"a mute unit's spell is passed over", 1, 2, 0, UNIT_F_MUTE, 99, 0, 0},
        {"self-destruction needs no voice", 1, 5, 15, UNIT_F_MUTE, 99, 2, 58},
        {"the stored spell unarmed is act 17", 1, 5, 17, 0, 99, 2, 17},
        {"a rest marks the unit", 2, 3, 0, 0, 0, 0, 0},
        {"rested marks the unit", 2, 7, 0, 0, 0, 0, 0},
        {"special 16 does nothing", 2, 5, 16, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        // No case expects 200, so a cast that failed to write its spell number would show up
        // instead of passing on an older value.
        cast_spell = 200;
        UnitRecord& u = fighter(0, 10, 10, c.side);
        u.intent = c.intent;
        u.intent_code = c.code;
        u.flags = c.flags;
        u.mp = c.mp;
        u.max_mp = c.mp;
        decide();
        EXPECT_EQ(ai_decision, c.decision) << c.name;
        if (c.decision != 0) {
            EXPECT_EQ(battle_pair[0], 0) << c.name;
            EXPECT_EQ(battle_units[0], 0) << c.name;
        }
        if (c.decision == 2) {
            EXPECT_EQ(cast_spell, c.spell) << c.name;
        }
        // Only the two rest intents are finished by the choice itself. A spell or item, chosen or
        // passed over, leaves the acted flag clear.
        const bool marked = c.intent == 3 || c.intent == 7;
        EXPECT_EQ(static_cast<bool>(u.flags & UNIT_F_ACTED), marked) << c.name;
    }
}

TEST_F(ActionSelectionTest, AComputerSpellAimedAtItsWaypoint) {
    struct Case {
        const char* name;
        // A wx of 255 is no column but says that wy is a unit index. With 255 and 1 the waypoint
        // is replaced by unit 1's position, (30, 12). If that unit is gone or the index lies past
        // the table, the waypoint stays as it was and the spell looks for a target in the normal
        // way.
        uint8_t wx, wy;
        uint32_t target_flags;
        int decision;
        uint8_t want_x, want_y;
    } cases[] = {
        {"the waypoint as it stands", 20, 21, 0, 3, 20, 21},
        {"a unit named in the row byte", 255, 1, 0, 3, 30, 12},
        {"a named unit gone: evaluated, nothing worth it", 255, 1, UNIT_F_GONE, 0, 255, 1},
        {"a named unit past the table: evaluated", 255, 200, 0, 0, 255, 200},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = fighter(0, 10, 10, 2);
        u.intent = INTENT_MAGIC;
        u.intent_code = 0;
        u.ai_params[0] = AI_AIM_WAYPOINT;  // also makes the spell free
        u.waypoints[0][0] = c.wx;
        u.waypoints[0][1] = c.wy;
        fighter(1, 30, 12, 1).flags = c.target_flags | UNIT_F_ACTED;
        decide();
        EXPECT_EQ(ai_decision, c.decision) << c.name;
        EXPECT_EQ(u.waypoints[0][0], c.want_x) << c.name;
        EXPECT_EQ(u.waypoints[0][1], c.want_y) << c.name;
        // The aim bit serves for one choice: it is cleared even when no cast comes of it.
        EXPECT_EQ(u.ai_params[0] & AI_AIM_WAYPOINT, 0) << c.name;
    }
}

TEST_F(ActionSelectionTest, WhenNoUnitIsLeftThePhaseEnds) {
    struct Case {
        const char* name;
        uint8_t intent, code, arg;
        uint8_t extra_after;
        uint8_t strength_after;
    } cases[] = {
        {"move", 1, 1, 0, 0, 5},
        {"haste keeps its extra movement", 5, 16, 0, 9, 5},
        {"strengthen with a hit", 5, 11, 1, 0, 2},
        {"strengthen without", 5, 11, 0, 0, 0},
        {"another special act", 5, 13, 0, 0, 5},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = fighter(0, 10, 10, 2);
        // The only unit has already acted, so the choice finds nobody and runs the end of the
        // phase instead, which clears intents and turn effects.
        u.flags = UNIT_F_ACTED;
        u.intent = c.intent;
        u.intent_code = c.code;
        u.intent_args[0] = c.arg;
        u.turn_effects[0] = 5;
        // Both effects start above zero so that keeping and clearing look different. Extra
        // movement 9 survives only special act 16. The strength value 5 is changed only by special
        // act 11, to 2 with an argument of 1 and to 0 without.
        u.turn_effects[4] = 9;
        // A leftover decision, to show that the end of the phase resets it to 0.
        ai_decision = 7;
        move_phase_tick = 0;
        decide();
        EXPECT_EQ(ai_decision, 0) << c.name;
        EXPECT_EQ(move_phase_tick, MOVE_PHASE_DONE) << c.name;
        EXPECT_EQ(u.intent, 0) << c.name;
        EXPECT_EQ(u.turn_effects[4], c.extra_after) << c.name;
        EXPECT_EQ(u.turn_effects[0], c.strength_after) << c.name;
    }
}

// Hand-worked exchanges. A: strike 20, HP 30 of 30, level 10, AT 20, DF 10, command AT 30 and
// DF 20, terrain bonus 10; D: strike 10, HP 20 of 40, level 5, AT 40, DF 12, bonus 20.
TEST_F(ActionSelectionTest, BattleEstimateExchanges) {
    // In the sums below, lead is half the strike scaled by HP plus half the strike unscaled, so
    // without a maximum HP only the second half, 5, remains. Terrain raises DF by its bonus in
    // percent, 10 to 11 and 12 to 14. The 2 in t is half the level gap of 5, taken off when the
    // lower level strikes. Soldiers use the command values in place of their leader's. Divisions
    // drop the rest: 287 / 100 is 2, which leaves 28 of 30.
    struct Case {
        const char* name;
        uint8_t ranged;
        int a_soldiers;  // of 10 HP each
        uint32_t d_flags;
        uint8_t d_max_hp;
        int want;
    } cases[] = {
        // Adjacent: D strikes A. lead(D) = 10 x 20 / 40 / 2 + 5 = 7; t = 40 - 11 - 2 = 27,
        // f = 41; A keeps 30 - 287 / 100.
        {"adjacent", 0, 0, 0, 40, 28},
        // With A's 30 soldier HP: t = 40 - 22 - 2 = 16, f = 17, 30 - 119 / 100 more.
        {"adjacent against soldiers", 0, 3, 0, 40, 57},
        // D's leader-only flag leaves A's soldiers out too.
        {"adjacent, defender leader-only", 0, 3, UNIT_F_LEADER_ONLY, 40, 28},
        // No maximum HP: lead(D) = 5, 30 - 205 / 100.
        {"adjacent, defender without maximum HP", 0, 0, 0, 0, 28},
        // Ranged: A strikes D. lead(A) = 20; t = 20 - 14 + 2 = 8, f = 8; D keeps 20 - 160 / 100.
        {"ranged", 1, 0, 0, 40, 19},
        // A's soldiers: t = 30 - 14 + 2 = 18, f = 21; 20 - (160 + 630) / 100.
        {"ranged with soldiers", 1, 3, 0, 40, 13},
        {"ranged, defender leader-only", 1, 3, UNIT_F_LEADER_ONLY, 40, 19},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& a = fighter(0, 10, 10, 2, 0, 20);
        a.level = 10;
        a.command_at = 30;
        a.command_df = 20;
        a.soldier_count = static_cast<uint8_t>(c.a_soldiers);
        for (int m = 1; m <= c.a_soldiers; ++m) a.hp[m] = 10, a.alive_mask |= member_bit_table[m];
        UnitRecord& d = fighter(1, 12, 10, 1, 0, 40);
        d.strike_base = 10;
        d.hp[0] = 20;
        d.max_hp = c.d_max_hp;
        d.df = 12;
        d.flags = c.d_flags;
        // The hand-worked sums hold only if these getters return the plain DF and AT of the
        // records, so a change there stops the test before a misleading mismatch.
        ASSERT_EQ(UNIT_ParamGet(0, 1), 10);
        ASSERT_EQ(UNIT_ParamGet(1, 0), 40);
        // The fourth and the last number are the terrain bonuses of attacker and defender. The
        // estimate takes them from the entry, not from the map.
        attack_candidates[0] = {0, 0, 0, 10, 1, 0, 0, 20};
        attack_is_ranged = c.ranged;
        EXPECT_EQ(THINK_BattleEstimate(0), c.want) << c.name;
    }
    attack_candidates[1] = {255, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(THINK_BattleEstimate(1), 0);
    // An entry naming a unit past the table on either side estimates 0, and so does an index
    // outside the list, below or above.
    attack_candidates[1] = {0, 0, 0, 0, 200, 0, 0, 0};
    EXPECT_EQ(THINK_BattleEstimate(1), 0);
    EXPECT_EQ(THINK_BattleEstimate(-1), 0);
    EXPECT_EQ(THINK_BattleEstimate(UNIT_MAX), 0);
}

TEST_F(ActionSelectionTest, MatchupBonusesEnterTheEstimate) {
    // Category 1 against category 3: attack row 1 column 10 is 0; category 7 against category 16
    // (row 15, column 3): 0; category 2 against category 25 (row 2, column 5): attack 20,
    // defence 13.
    EXPECT_EQ(matchup_index[2][0], 2);
    EXPECT_EQ(matchup_index[25][1], 5);
    EXPECT_EQ(matchup_attack_table[2][5], 20);
    EXPECT_EQ(matchup_defence_table[2][5], 13);
    EXPECT_EQ(matchup_attack_table[13][6], 12);
    EXPECT_EQ(matchup_defence_table[12][0], 8);
    EXPECT_EQ(matchup_attack_table[15][10], 0);
    UnitRecord& a = fighter(0, 10, 10, 2, 2, 20);
    UnitRecord& d = fighter(1, 12, 10, 1, 25, 20);
    // Equal levels remove the level term from t, so the matchup bonus of 20 is the only addition
    // to AT 20.
    a.level = d.level = 5;
    attack_candidates[0] = {0, 0, 0, 0, 1, 0, 0, 0};
    attack_is_ranged = 1;
    // lead(A) = 20; t = 20 + 20 - 10 = 30, f = 50; D keeps 30 - 1000 / 100.
    EXPECT_EQ(THINK_BattleEstimate(0), 20);
}

TEST_F(ActionSelectionTest, CandidateCellsByTerrain) {
    // The defender's leader covers a plain cell and a forest cell next to the attacker; its
    // terrain bonuses pick the cell the entry keeps.
    UnitRecord& a = fighter(0, 10, 10, 2, 0);
    UnitRecord& d = fighter(1, 12, 10, 1, 0);
    d.flags = UNIT_F_ACTED;
    set_terrain(12, 10, 0);
    set_terrain(12, 11, 3);
    const int plain = terrain_bonus_of(0, 0), forest = terrain_bonus_of(0, 3);
    // If both terrains gave the same bonus, the checks below could not tell which cell was kept.
    ASSERT_NE(plain, forest);
    decide();
    ASSERT_EQ(ai_decision, 1);
    // Adjacent: the first cell found stays unless ba - bd grows; both units share a category.
    EXPECT_EQ(attack_candidates[0].attacker_terrain, 0);
    EXPECT_EQ(battle_terrain, 0);
    // Ranged: the cell with the smaller defender bonus.
    UNIT_TableClear();
    fighter(0, 5, 10, 2, 7);
    fighter(1, 12, 10, 1, 0).flags = UNIT_F_ACTED;
    decide();
    ASSERT_EQ(ai_decision, 1);
    EXPECT_EQ(attack_candidates[0].defender_bonus, std::min(plain, forest));
    EXPECT_EQ(attack_candidates[0].defender_terrain, plain < forest ? 0 : 3);
    // The attacker's bonus is looked up with its own category, 7, but on the defender's terrain
    // and not on the ground it stands on.
    EXPECT_EQ(attack_candidates[0].attacker_bonus,
              terrain_bonus_of(7, attack_candidates[0].defender_terrain));
    (void)a;
    // Without a terrain map there is no bonus.
    terrain_map = {};
    // The same lookup gave the forest bonus above; with the map emptied even a category far past
    // the table, 200, must return 0.
    EXPECT_EQ(terrain_bonus_of(0, 3), 0);
    EXPECT_EQ(terrain_bonus_of(200, 3), 0);
}

TEST_F(ActionSelectionTest, HostileRecordsAreHeldInBounds) {
    // Cells off the grid, members past the table and categories past the tables.
    THINK_AttackCandidateAdd(UNIT_MAX, 0, 0, 0, 5, 5);
    THINK_AttackCandidateAdd(0, 0, 0, 0, 255, 255);
    EXPECT_EQ(attack_candidate_count, 0);
    UnitRecord& u = fighter(0, 10, 10, 2, 255);
    u.soldier_count = 255;
    u.alive_mask = 0xFF;
    u.soldier_size = 200;
    // Eight soldiers stand at (250, 250), far off the 40 x 40 map, and soldier_count claims 255,
    // so code that trusts either value would index outside its arrays.
    for (int m = 1; m <= 8; ++m) u.hp[m] = 10, u.cell_x[m] = 250, u.cell_y[m] = 250;
    u.intent = INTENT_SPECIAL;
    u.intent_code = 250;
    fighter(1, 12, 10, 1, 255).flags = UNIT_F_ACTED;
    UnitRecord& s = fighter(2, 30, 30, 2);
    s.intent = INTENT_MAGIC;
    s.intent_code = 250;  // no such spell
    s.mp = 99;
    decide();
    EXPECT_EQ(ai_decision, 0);  // special act 250 does nothing; spell 250 has no target
    // The same broken record attacks normally once its intent is valid. The flags are not reset,
    // so this also relies on the unknown special act leaving the unit unmarked.
    u.intent = INTENT_MOVE;
    decide();
    EXPECT_EQ(ai_decision, 1);
    EXPECT_EQ(battle_pair[2], 1);
}

}  // namespace
