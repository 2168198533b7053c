/*
 * Runs event scripts that cast, plan or teleport and checks what they leave in the shared game
 * state: event_phase, event_wait_bits, cast_spell, the unit records and the occupancy map. A
 * script built by one() is loaded and then stepped, by run() where nothing should hold it up, or
 * by play(), which alternates EVT_Run and ACT_Exec so that a cast can move through its phases.
 * Flag 60 is set only after the action, so it shows that the script went on.
 */
#include "combat/event_spell_casts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/spell_costs.h"
#include "combat/spell_targets.h"
#include "core/action_table.h"
#include "core/event_fixture.h"
#include "core/event_interpreter.h"
#include "map/action_selection.h"
#include "map/class_tables.h"
#include "map/map_cursor.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "rule_table_snapshot.h"

namespace {

// Scripts name units by id, while battle_pair and occupancy_map hold table indices. The two differ
// here, so mixing them up makes a test fail.
constexpr uint16_t CASTER_ID = 30;
constexpr uint16_t TARGET_ID = 31;
constexpr int CASTER = 0;
constexpr int TARGET = 1;

// A script of one event of trigger 0: the action, then flag 60 as the proof that the script
// went on after it.
std::string one(const std::string& action) {
    return "event 1 trigger 0\n always\n " + action + "\n flag 0 60\n end\n";
}

class EventCast : public evtest::EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        ASSERT_TRUE(rule_tables_load());
        tables_.save();
        saved_.keep(map_view_mode);
        saved_.keep(cursor_unit_lookup_off);
        saved_.keep(cursor_center_request);
        saved_.keep(hovered_unit);
        saved_.keep(selected_unit);
        saved_.keep(effect_source_unit);
        ACT_AllClear();
        CUR_MoveStart();
        caster_ = &unit(CASTER, CASTER_ID, 2, 10, 10);
        caster_->mp = 40;
        caster_->max_mp = 40;
        caster_->class_code = 1;
        target_ = &unit(TARGET, TARGET_ID, 1, 16, 12);
        target_->class_code = 1;
        target_->max_hp = 30;
        // Must follow the placing of the units, as it enters them in the occupancy map; tests that
        // add or change a unit call it again.
        UNIT_MapOccupyInit(2, 0);
    }
    void TearDown() override {
        ACT_AllClear();
        tables_.restore();
        EventTest::TearDown();
    }
    // Frames of the script and the actions until the run is done; the phases seen on the way
    // (each new one once).
    int play(int limit = 4000) {
        phases_.clear();
        for (int calls = 1; calls <= limit; ++calls) {
            const int r = EVT_Run(0);
            ACT_Exec();
            // Only a change of phase is recorded. A phase held for many frames appears once, but
            // one entered again later appears again, as in a teleport made of two casts.
            if (phases_.empty() || phases_.back() != event_phase) phases_.push_back(event_phase);
            if (r == 1) return calls;
        }
        // The script was still running at the limit; callers check for a result above 0.
        return -1;
    }
    // Phases of the cast only (6..15), in order. The action's own call already takes the first
    // step (phase 6), so a cast is first seen in phase 7.
    std::vector<int> cast_phases() const {
        std::vector<int> out;
        for (int p : phases_)
            if (p >= EVP_SPELL_FIRST && p <= EVP_SPELL_LAST) out.push_back(p);
        return out;
    }
    UnitRecord* caster_;
    UnitRecord* target_;
    std::vector<int> phases_;
    testsupport::RuleTableSnapshot tables_;
};

TEST_F(EventCast, CastsThatNameNoCasterOrNoCellStartNothing) {
    struct Case {
        const char* action;
        uint8_t spell;
    };
    // Point 5 is the cell (5, 0) and point 80 the cell (0, 5): a zero coordinate each.
    const Case cases[] = {
        {"cast_at_unit 4 30 99", 4},  {"cast_at_unit 4 99 31", 4},  {"cast_at_point 2 30 5", 2},
        {"cast_at_point 2 30 80", 2}, {"cast_at_point 6 99 85", 6},
    };
    for (const Case& k : cases) {
        EVT_Reset(1);
        load(one(k.action));
        cast_spell = 0;
        EXPECT_EQ(run(0, 3), 1) << k.action;
        EXPECT_TRUE(fired(60)) << k.action;
        EXPECT_EQ(event_wait_bits & EVW_SPELL, 0) << k.action;
        // The spell number is stored even when no cast starts, so it is no sign of one. The wait
        // bit is, and so is the waypoint, which a cast at the target would set to its column, 16.
        EXPECT_EQ(cast_spell, k.spell) << k.action;
        EXPECT_EQ(caster_->waypoints[0][0], 0) << k.action;
    }
}

TEST_F(EventCast, PlannedCastsAreLeftToTheUnitsTurnWithoutMpCost) {
    load(one("plan_cast_unit 6 30 31\n plan_cast_point 2 31 85"));
    EXPECT_EQ(run(0, 3), 1);
    EXPECT_EQ(caster_->intent, 2);
    EXPECT_EQ(caster_->intent_code, 6);
    // 255 in the first byte says that the goal is a unit, whose index follows in the second. A
    // cast at a point stores the cell instead: point 85 is 5 * 16 + 5, the cell (5, 5).
    EXPECT_EQ(caster_->waypoints[0][0], 255);
    EXPECT_EQ(caster_->waypoints[0][1], TARGET);
    EXPECT_EQ(caster_->ai_params[0] & AI_NO_MP_COST, AI_NO_MP_COST);
    EXPECT_EQ(target_->intent, 2);
    EXPECT_EQ(target_->intent_code, 2);
    EXPECT_EQ(target_->waypoints[0][0], 5);
    EXPECT_EQ(target_->waypoints[0][1], 5);
    EXPECT_EQ(event_wait_bits & EVW_SPELL, 0);
}

TEST_F(EventCast, APlanNeedsBothUnitsOrAtLeastItsCaster) {
    // Each plan lacks one unit: the first its target, the second its caster. The caster that does
    // exist must not be left with half a plan.
    load(one("plan_cast_unit 6 30 99\n plan_cast_point 2 99 85"));
    EXPECT_EQ(run(0, 3), 1);
    EXPECT_EQ(caster_->intent, 0);
    EXPECT_EQ(caster_->ai_params[0], 0);
    EXPECT_EQ(target_->intent, 0);
}

TEST_F(EventCast, AnAttackSpellIsAimedPlayedAndAppliedBeforeTheScriptGoesOn) {
    load(one("cast_at_unit 4 30 31"));
    const int hp_before = target_->hp[0];
    ASSERT_GT(play(), 0);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(cast_spell, 4);
    EXPECT_EQ(battle_pair[0], CASTER);
    EXPECT_EQ(battle_units[0], CASTER);
    EXPECT_EQ(caster_->waypoints[0][0], 16);
    EXPECT_EQ(caster_->waypoints[0][1], 12);
    EXPECT_LT(target_->hp[0], hp_before);
    // Unlike a planned cast, this one is paid for from the 40 MP given in SetUp.
    EXPECT_EQ(caster_->mp, 40 - MAG_SpellCost(CASTER, 4));
    // The order of play is not numeric: 15 comes between 8 and 9. An attack ends with 10 and 11,
    // where a teleport takes 12 or 13 and then 14.
    EXPECT_EQ(cast_phases(), (std::vector<int>{7, 8, 15, 9, 10, 11}));
    EXPECT_EQ(event_wait_bits & EVW_SPELL, 0);
    EXPECT_EQ(map_view_mode, 0);
    EXPECT_EQ(cursor_unit_lookup_off, 0);
    // Goes through the whole table, as hit marks left on any unit would count as a failure, not
    // just those on the target.
    for (const UnitRecord& u : unit_table) EXPECT_EQ(u.leader_hit | u.soldier_hit, 0);
}

TEST_F(EventCast, ASpellWithoutAMapEffectIsAppliedStraightAfterTheArea) {
    // Summon ids and the self-destruction have no effect of the event casts.
    for (int spell : {34, 54, 57, 58}) {
        EVT_Reset(1);
        ACT_AllClear();
        CUR_MoveStart();
        load(one("cast_at_unit " + std::to_string(spell) + " 30 31"));
        ASSERT_GT(play(), 0) << spell;
        EXPECT_TRUE(fired(60)) << spell;
        // A missing effect drops no phase: the list is the same as for spell 4.
        EXPECT_EQ(cast_phases(), (std::vector<int>{7, 8, 15, 9, 10, 11})) << spell;
    }
}

TEST_F(EventCast, AnAreaSpellStopsTheUnitLookUpWhileAimed) {
    // Spell 1 has a diamond area (no bit 7): the look-up stops and the hover is cleared.
    load(one("cast_at_unit 1 30 31"));
    // Start values other than 255, so that the clearing can be seen.
    hovered_unit = 5;
    selected_unit = 6;
    int seen_off = 0;
    for (int i = 0; i < 4000 && !fired(60); ++i) {
        EVT_Run(0);
        ACT_Exec();
        // The check has to be made during the aiming, because the look-up is on again once a cast
        // is over.
        if (event_phase == 8) {
            seen_off = cursor_unit_lookup_off;
            EXPECT_EQ(hovered_unit, 255);
            EXPECT_EQ(selected_unit, 255);
            break;
        }
    }
    // Also fails if phase 8 is never reached, since seen_off then stays 0.
    EXPECT_EQ(seen_off, 1);
}

TEST_F(EventCast, TeleportModeOneCarriesTheUnitOffTheMap) {
    load(one("teleport 1 31 0"));
    ASSERT_GT(play(), 0);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(target_->flags & UNIT_F_NOT_DEPLOYED, UNIT_F_NOT_DEPLOYED);
    EXPECT_EQ(target_->intent_args[0], 1);
    // 255 is an empty cell. The index is row * map_width + column, here for the target's old place
    // (16, 12).
    EXPECT_EQ(occupancy_map[12 * map_width + 16], 255);
    EXPECT_EQ(cast_phases(), (std::vector<int>{7, 8, 15, 9, 12, 14}));
}

TEST_F(EventCast, TeleportModeTwoEndsOnTheFreeSpotNearestTheDestination) {
    // Point 85 is (5, 5), inside the 3-cell border; a unit stands on it.
    unit(2, 40, 2, 5, 5);
    // Repeated because the unit on the destination was added after SetUp had filled the map;
    // without it the cell would count as free.
    UNIT_MapOccupyInit(2, 0);
    load(one("teleport 2 31 85"));
    ASSERT_GT(play(), 0);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(target_->flags & UNIT_OUT_OF_PLAY, 0u);
    EXPECT_NE(target_->cell_x[0] * 100 + target_->cell_y[0], 5 * 100 + 5);
    // Distance in columns plus rows: (6, 6) is 2 away and passes, (7, 6) is 3 away and fails.
    EXPECT_LE(std::abs(target_->cell_x[0] - 5) + std::abs(target_->cell_y[0] - 5), 2);
    EXPECT_EQ(target_->waypoints[0][0], target_->cell_x[0]);
    EXPECT_EQ(target_->waypoints[0][1], target_->cell_y[0]);
    EXPECT_EQ(occupancy_map[target_->cell_y[0] * map_width + target_->cell_x[0]], TARGET);
    EXPECT_EQ(occupancy_map[12 * map_width + 16], 255);
    EXPECT_EQ(cast_spell, 56);
    // Two casts in a row: one takes the unit off the map (12, 14), the other brings it in (13,
    // 14). Phase 6 shows up for the second because the script action's own call starts only the
    // first.
    EXPECT_EQ(cast_phases(), (std::vector<int>{7, 8, 15, 9, 12, 14, 6, 7, 8, 15, 9, 13, 14}));
}

TEST_F(EventCast, TeleportModeZeroBringsTheUnitInWithItsSoldiers) {
    target_->flags = UNIT_F_NOT_DEPLOYED | UNIT_F_LEADER_ONLY;
    target_->soldier_count = 2;
    target_->facing[0] = 3;
    UNIT_MapOccupyInit(2, 0);
    load(one("teleport 0 31 85"));
    ASSERT_GT(play(), 0);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(target_->flags & (UNIT_OUT_OF_PLAY | UNIT_F_LEADER_ONLY), 0u);
    EXPECT_EQ(target_->cell_x[0], 5);
    EXPECT_EQ(target_->cell_y[0], 5);
    // Two soldiers give 0x03, one bit each. The leader has no bit in this mask; with him it would
    // be 0x07.
    EXPECT_EQ(target_->alive_mask, 0x03);
    for (int m = 1; m <= 2; ++m) {
        EXPECT_EQ(target_->hp[m], 10) << m;
        // The soldiers, members 1 and up, take over the facing of the leader, member 0.
        EXPECT_EQ(target_->facing[m], 3) << m;
    }
    // The refill stops at soldier_count, so the member after the last soldier keeps 0 hit points.
    EXPECT_EQ(target_->hp[3], 0);
    EXPECT_EQ(occupancy_map[5 * map_width + 5], TARGET);
    EXPECT_EQ(cast_phases(), (std::vector<int>{7, 8, 15, 9, 13, 14}));
}

TEST_F(EventCast, TeleportOfAMissingUnitStartsNothing) {
    load(one("teleport 2 99 85"));
    EXPECT_EQ(run(0, 3), 1);
    EXPECT_TRUE(fired(60));
    EXPECT_EQ(event_wait_bits & EVW_SPELL, 0);
}

TEST_F(EventCast, ACastWhoseCasterIsGoneEndsAtOnce) {
    event_phase = 9;
    event_wait_bits = EVW_SPELL;
    // The state of a cast in phase 9 is set by hand, with a caster index that belongs to no unit
    // placed here.
    battle_pair[0] = 200;
    EVT_SpellCastStep();
    EXPECT_EQ(event_phase, EVP_ACTIONS);
    // The wait bit has to go along with the phase, or the script would go on waiting for a cast
    // that has ended.
    EXPECT_EQ(event_wait_bits, 0);
}

}  // namespace
