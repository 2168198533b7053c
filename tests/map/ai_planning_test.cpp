/*
 * Checks how computer-controlled units get their moves for a turn. A typical test places units on
 * a small map and calls plan(), which builds the occupancy, starts the planning and runs the
 * action slots until ai_planning falls to 0. The outcome is then read from the unit records
 * (intent, first waypoint, turn effects) and from the first segment of the unit's step codes. Two
 * randomized tests go further: one runs planning, move phase, recovery and action choice on
 * arbitrary record bytes to check their bounds, the other compares hashes of whole plans with
 * pinned values. The unit table, plan buffer, point table and terrain are globals shared by the
 * cases of a test, so loops reset what an earlier case could leave behind.
 */
#include "map/ai_planning.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/action_table.h"
#include "core/data_prepare.h"
#include "core/event_interpreter.h"
#include "core/turn_steps.h"
#include "map/action_selection.h"
#include "map/move_phase.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map_fixture.h"
#include "platform/data_report.h"
#include "test_support.h"
#include "ui/options.h"

namespace {

using maptest::MapFixture;
using maptest::set_terrain;
using maptest::use_map;

// The tests build closed rings from this terrain, and a unit inside or outside such a ring finds
// no way through.
constexpr uint8_t WALL = 26;
constexpr uint8_t FOREST = 3;  // costs 2 on foot
// Each call plans a unit or extends its search, ten calls a unit at most, and one ends it.
constexpr int PLAN_CALLS_MAX = UNIT_MAX * 10 + 1;

// Gives a test a 40 x 40 map, no running actions, planning idle and an empty plan buffer. Tests
// that need another map size call use_map() again.
class PlanningTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        ACT_AllClear();
        use_map(40, 40, true);
        ai_planning = 0;
        // Cleared by hand because codes() trusts the stored step count, so a unit that gets no
        // plan would otherwise show the steps of an earlier one.
        std::memset(unit_move_plans, 0, sizeof unit_move_plans);
        plat::reset_reports();
    }
    void TearDown() override {
        ACT_AllClear();
        ai_planning = 0;
        // Some tests aim this view at work memory; emptying it keeps their goal points out of the
        // next test.
        point_table = {};
        MapFixture::TearDown();
    }

    // The returned reference lets a test adjust the record before plan() runs. The defaults give a
    // 2 x 2 leader on computer side 2 that heads for the nearest hostile unit, because its goal id
    // matches nobody.
    UnitRecord& npc(int i, int x, int y, int movement, uint8_t side = 2, int size = 2) {
        UnitRecord& u = unit(i, x, y, size, side);
        u.movement = static_cast<uint8_t>(movement);
        u.max_hp = 10;
        u.ai_params[1] = 2;  // head for a unit
        // Bytes 2 and 3 form one goal value, low byte first: 0xFF and 0x7F make 0x7FFF.
        u.ai_params[2] = 0xFF;
        u.ai_params[3] = 0x7F;  // a character id no unit has
        return u;
    }

    // Runs the planning frame by frame; the frames it took.
    int plan() {
        // Occupancy comes from the current unit positions, so it is rebuilt before every planning
        // start and after the test has placed its units.
        UNIT_MapOccupyInit(2, 0);
        // Raises ai_planning and leaves the work to an action slot. With no free slot it finishes
        // the whole job before returning, and plan() then reports 0 frames.
        THINK_NpcEnemySet();
        int frames = 0;
        // The five spare frames let an overrun show as a count above PLAN_CALLS_MAX, while a
        // planner that never ends still cannot hang the test.
        while (ai_planning != 0 && frames < PLAN_CALLS_MAX + 5) {
            ACT_Exec();
            ++frames;
        }
        return frames;
    }

    // Copies only the first segment, whose length is segment_steps[0]; a length of 0 gives an
    // empty vector.
    static std::vector<uint8_t> codes(int unit) {
        const UnitMovePlan& p = unit_move_plan(static_cast<uint8_t>(unit));
        return {p.steps, p.steps + p.segment_steps[0]};
    }
};

// Code 16 adds half the movement to effect 4 but holds the sum at 50 less the movement. Movement
// 30 with 10 already there would give 25 and is held at 20; movement 49 would give 24 and is held
// at 1. From movement 50 on nothing is left, and even the earlier 7 is dropped.
TEST_F(PlanningTest, PlanningStartArmsTheTurnsSpecialActs) {
    struct Case {
        const char* name;
        uint8_t code;
        uint8_t movement;
        uint8_t extra_before;
        // 5 is the value of INTENT_SPECIAL set below, so the intent survives; codes 13 and 14 use
        // it up and leave 0.
        uint8_t intent_after;
        uint8_t effects_after[6];
    } cases[] = {
        {"11 strengthens", 11, 10, 0, 5, {1, 0, 0, 0, 0, 0}},
        {"12 changes nothing", 12, 10, 0, 5, {0, 0, 0, 0, 0, 0}},
        {"13 untargetable", 13, 10, 0, 0, {0, 0, 1, 0, 0, 0}},
        {"14 acts alone", 14, 10, 0, 0, {0, 0, 0, 1, 0, 0}},
        {"16 adds half the movement", 16, 10, 0, 5, {0, 0, 0, 0, 5, 0}},
        {"16 on top of earlier haste", 16, 10, 20, 5, {0, 0, 0, 0, 25, 0}},
        {"16 held at 50 - m", 16, 30, 10, 5, {0, 0, 0, 0, 20, 0}},
        {"16 at movement 49 leaves 1", 16, 49, 0, 5, {0, 0, 0, 0, 1, 0}},
        {"16 at movement 50 adds nothing", 16, 50, 7, 5, {0, 0, 0, 0, 0, 0}},
        {"16 past movement 50 adds nothing", 16, 51, 7, 5, {0, 0, 0, 0, 0, 0}},
        {"16 at movement 255 adds nothing", 16, 255, 0, 5, {0, 0, 0, 0, 0, 0}},
        {"17 arms the stored spell", 17, 10, 0, 5, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = npc(0, 10, 10, c.movement);
        // Keeps the route search away from the unit, so that changes to its intent come from the
        // start of planning alone.
        u.flags = UNIT_F_NO_PLAN;
        u.intent = INTENT_SPECIAL;
        u.intent_code = c.code;
        u.intent_args[0] = 9;
        u.turn_effects[4] = c.extra_before;
        // Starts set so that the expected 0 in the other cases shows that the start of planning
        // clears it; only code 17 ends with it at 1.
        u.turn_effects[5] = 1;
        plan();
        EXPECT_EQ(u.intent, c.intent_after) << c.name;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(u.turn_effects[k], c.effects_after[k]) << c.name << k;
        // Code 11 also consumes its first argument, while the other codes leave the 9 in place.
        EXPECT_EQ(u.intent_args[0], c.code == 11 ? 0 : 9) << c.name;
    }
}

// Entry 0 of a unit's scratch pair is the leader's hit points, entry 1 the sum over soldiers whose
// bit is set in alive_mask.
TEST_F(PlanningTest, SnapshotHoldsLeaderHpAndTheLivingSoldiersSum) {
    UnitRecord& u = npc(0, 10, 10, 4);
    u.flags = UNIT_F_NO_PLAN;
    u.hp[0] = 33;
    u.soldier_count = 4;
    // Bit 0 stands for soldier 1, so soldiers 1, 2 and 4 count: 10 + 7 + 5 = 22, without the 9 of
    // soldier 3.
    u.alive_mask = 0b1011;  // soldier 3 is dead
    u.hp[1] = 10, u.hp[2] = 7, u.hp[3] = 9, u.hp[4] = 5;
    // A unit that is gone still has its leader value copied, but its soldier sum is 0 although
    // soldier 1 is marked alive with 8.
    UnitRecord& gone = npc(1, 20, 20, 4);
    gone.flags = UNIT_F_GONE;
    gone.hp[0] = 44;
    gone.soldier_count = 1;
    gone.alive_mask = 1;
    gone.hp[1] = 8;
    plan();
    EXPECT_EQ(unit_turn_scratch[0][0], 33);
    EXPECT_EQ(unit_turn_scratch[0][1], 22);
    EXPECT_EQ(unit_turn_scratch[1][0], 44);
    EXPECT_EQ(unit_turn_scratch[1][1], 0);
}

// The result is 0 for a sound unit, 1 for a weak leader and 2 for weak soldiers. Of 30 hit points
// 70 % is 21, so 21 passes and 20 does not. During planning, 14 counts half again as 21 and
// passes, while 13 comes to 19.5 and fails.
TEST_F(PlanningTest, RetreatCheckLimits) {
    struct Case {
        const char* name;
        uint8_t planning;
        uint8_t hp;
        uint8_t scratch_hp;
        uint8_t soldiers;  // count, each with soldier_hp
        uint8_t soldier_hp;
        uint8_t scratch_soldiers;
        uint32_t flags;
        int want;
    } cases[] = {
        {"leader at 70 %", 0, 21, 0, 0, 0, 0, 0, 0},
        {"leader just below 70 %", 0, 20, 0, 0, 0, 0, 0, 1},
        {"planning counts half again: sound", 1, 14, 14, 0, 0, 0, 0, 0},
        {"planning counts half again: weak", 1, 13, 13, 0, 0, 0, 0, 1},
        {"soldiers at 70 %", 0, 30, 0, 3, 7, 0, 0, 0},
        {"soldiers below 70 %", 0, 30, 0, 3, 6, 0, 0, 2},
        {"soldiers while planning", 1, 30, 30, 3, 5, 15, 0, 0},
        {"soldiers of a leader-only unit", 0, 30, 0, 3, 1, 0, UNIT_F_LEADER_ONLY, 0},
    };
    for (const Case& c : cases) {
        UnitRecord& u = npc(0, 10, 10, 4);
        u.max_hp = 30;
        u.hp[0] = c.hp;
        u.flags = c.flags;
        u.soldier_count = c.soldiers;
        // Sets one living bit per soldier: a count of 3 gives 0b111, a count of 0 gives an empty
        // mask.
        u.alive_mask = static_cast<uint8_t>((1 << c.soldiers) - 1);
        for (int m = 1; m <= c.soldiers; ++m) u.hp[m] = c.soldier_hp;
        unit_turn_scratch[0][0] = c.scratch_hp;
        unit_turn_scratch[0][1] = c.scratch_soldiers;
        ai_planning = c.planning;
        EXPECT_EQ(THINK_RetreatCheck(0), c.want) << c.name;
    }
    ai_planning = 0;
    // An index past the last record is answered with 0 instead of being looked up.
    EXPECT_EQ(THINK_RetreatCheck(UNIT_MAX), 0);
}

// The codes are 1 right, 2 left, 3 up and 4 down. Targets lie six cells away, but both footprints
// are 2 x 2 and already overlap after five steps, hence five equal codes.
TEST_F(PlanningTest, StepCodesFollowTheDirection) {
    struct Case {
        const char* name;
        int tx, ty;
        int want_x, want_y;
        uint8_t code;
    } cases[] = {
        {"right", 16, 10, 15, 10, 1},
        {"left", 4, 10, 5, 10, 2},
        {"up", 10, 4, 10, 5, 3},
        {"down", 10, 16, 10, 15, 4},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        npc(0, 10, 10, 8);
        unit(1, c.tx, c.ty, 2, 1).flags = UNIT_F_NO_PLAN;
        plan();
        EXPECT_EQ(unit_table[0].waypoints[0][0], c.want_x) << c.name;
        EXPECT_EQ(unit_table[0].waypoints[0][1], c.want_y) << c.name;
        EXPECT_EQ(codes(0), std::vector<uint8_t>(5, c.code)) << c.name;
    }
}

TEST_F(PlanningTest, ATargetWithinReachIsTheStopCell) {
    npc(0, 10, 10, 8);
    // Side 1 is not planned even without UNIT_F_NO_PLAN, so this unit costs no frame of its own.
    unit(1, 16, 10, 2, 1);
    EXPECT_EQ(plan(), 2);  // one frame for the unit, one that ends the planning
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.intent, INTENT_MOVE);
    EXPECT_EQ(u.intent_code, 1);
    // The goal is the nearest cell whose footprint covers the target.
    EXPECT_EQ(u.waypoints[0][0], 15);
    EXPECT_EQ(u.waypoints[0][1], 10);
    EXPECT_EQ(codes(0), (std::vector<uint8_t>{1, 1, 1, 1, 1}));
    // The budget is 4 points per movement plus 1, and a plain step costs 4: 33 less five steps
    // leaves 13.
    EXPECT_EQ(unit_move_plan(0).points[0], 4 * 8 + 1 - 20);
}

// The goal cell (19, 10) is nine steps off but movement 5 pays for five, so the first search does
// not reach it. The extension finds the route, and the unit stops where its own budget ends, at
// (15, 10).
TEST_F(PlanningTest, AFarTargetIsReachedByAnExtensionAndTheStopCellLiesOnThePath) {
    npc(0, 10, 10, 5);
    unit(1, 20, 10, 2, 1);
    EXPECT_EQ(plan(), 3);  // the search, its extension, the end
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.intent, INTENT_MOVE);
    EXPECT_EQ(u.waypoints[0][0], 15);
    EXPECT_EQ(u.waypoints[0][1], 10);
    EXPECT_EQ(codes(0), (std::vector<uint8_t>{1, 1, 1, 1, 1}));
    // The same sum as for a target within reach: 4 * 5 + 1 - 20 = 1. The extension adds nothing to
    // the points the unit may spend.
    EXPECT_EQ(unit_move_plan(0).points[0], 1);
}

// With no filter the right-hand target wins the tie, so a stop at (10, 15) proves that the unit at
// (16, 10) was passed over.
TEST_F(PlanningTest, GoalsFromTheAiParameters) {
    struct Case {
        const char* name;
        // Bit 1 means head for a unit, bit 0 head for a map point; with neither set the goal value
        // is ignored and the nearest target is taken.
        uint8_t mode;
        // Either a character id or, from 0x8002 up in these cases, a choice of side. An id leads
        // to the leader cell itself, (10, 16), not to the first overlapping cell (10, 15).
        uint16_t value;
        uint8_t rules;      // the planner's target-rule byte
        uint8_t near_side;  // the unit at (16, 10)
        uint8_t near_rules;
        uint8_t far_side;  // the unit at (10, 16)
        // A want_x of -1 marks a case in which no unit qualifies and no move may be given.
        int want_x, want_y;
    } cases[] = {
        // Both targets lie 5 steps away; the upper row wins a tie.
        {"nearest of any other side", 2, 0x7FFF, 0, 1, 0, 3, 15, 10},
        {"0x8002 only side 1", 2, 0x8002, 0, 3, 0, 1, 10, 15},
        {"0x8004 only side 3", 2, 0x8004, 0, 1, 0, 3, 10, 15},
        {"0x8006 only side 4", 2, 0x8006, 0, 1, 0, 4, 10, 15},
        {"0x8008 only side 8", 2, 0x8008, 0, 4, 0, 8, 10, 15},
        {"0x8008 not side 9", 2, 0x8008, 0, 4, 0, 9, -1, -1},
        {"a character id heads for its leader cell", 2, 22, 0, 1, 0, 1, 10, 16},
        {"a character id of no unit: nearest", 2, 40, 0, 1, 0, 1, 15, 10},
        {"rule 4 spares rule 2", 2, 0x7FFF, 4, 1, 2, 1, 10, 15},
        {"rule 2 alone is no shield", 2, 0x7FFF, 0, 1, 2, 1, 15, 10},
        {"no unit bits: nearest", 0, 0x8004, 0, 1, 0, 3, 15, 10},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = npc(0, 10, 10, 8, 2);
        u.ai_params[0] = c.rules;
        u.ai_params[1] = c.mode;
        u.ai_params[2] = static_cast<uint8_t>(c.value);
        u.ai_params[3] = static_cast<uint8_t>(c.value >> 8);
        unit(1, 16, 10, 2, c.near_side).ai_params[0] = c.near_rules;  // character id 21
        unit(2, 10, 16, 2, c.far_side).flags = UNIT_F_NO_PLAN;        // character id 22
        // In some cases this unit is on side 3 or 4 and would be planned as well without the flag.
        unit_table[1].flags = UNIT_F_NO_PLAN;
        plan();
        if (c.want_x < 0) {
            EXPECT_EQ(u.intent, INTENT_NONE) << c.name;
            continue;
        }
        EXPECT_EQ(u.intent, INTENT_MOVE) << c.name;
        EXPECT_EQ(u.waypoints[0][0], c.want_x) << c.name;
        EXPECT_EQ(u.waypoints[0][1], c.want_y) << c.name;
    }
}

// The wanted unit is skipped when it is gone, destroyed, lying or untargetable, and the planner
// then behaves as if the id had matched nobody.
TEST_F(PlanningTest, AGoalUnitThatCannotBeTargetedFallsBackToTheNearest) {
    for (uint32_t flags : {UNIT_F_GONE, UNIT_F_DESTROYED, UNIT_F_LYING}) {
        UNIT_TableClear();
        UnitRecord& u = npc(0, 10, 10, 8, 2);
        u.ai_params[2] = 30;
        u.ai_params[3] = 0;
        unit(1, 16, 10, 2, 1).flags = UNIT_F_NO_PLAN;
        UnitRecord& goal = unit(2, 10, 20, 2, 1);
        goal.character_id = 30;
        goal.flags = flags | UNIT_F_NO_PLAN;
        plan();
        EXPECT_EQ(u.waypoints[0][0], 15) << flags;
        EXPECT_EQ(u.waypoints[0][1], 10) << flags;
    }
    UNIT_TableClear();
    UnitRecord& u = npc(0, 10, 10, 8, 2);
    u.ai_params[2] = 30;
    u.ai_params[3] = 0;
    unit(1, 16, 10, 2, 1).flags = UNIT_F_NO_PLAN;
    // Cell (10, 13) would cover this unit after three steps, against five for the cell (15, 10).
    // Ending at 15 therefore shows that the search by id and the search for the nearest both skip
    // it.
    UnitRecord& hidden = unit(2, 10, 14, 2, 1);
    hidden.character_id = 30;
    hidden.flags = UNIT_F_NO_PLAN;
    hidden.turn_effects[2] = 1;  // also no goal for the nearest search
    plan();
    EXPECT_EQ(u.waypoints[0][0], 15);
}

TEST_F(PlanningTest, EqualTargetCellsGoToTheUpperRowThenTheLeftColumn) {
    // Every target covered from a cell 5 steps away.
    npc(0, 10, 10, 8);
    unit(1, 16, 10, 2, 1).flags = UNIT_F_NO_PLAN;  // right: cell (15, 10)
    unit(3, 4, 10, 2, 1).flags = UNIT_F_NO_PLAN;   // left: cell (5, 10)
    plan();
    EXPECT_EQ(unit_table[0].waypoints[0][0], 5);
    EXPECT_EQ(unit_table[0].waypoints[0][1], 10);
    unit(2, 10, 4, 2, 1).flags = UNIT_F_NO_PLAN;  // up: cell (10, 5)
    // Cleared so that the next plan() takes the unit up again. Planning has not moved it, so it
    // still starts from (10, 10).
    unit_table[0].intent = 0;
    plan();
    EXPECT_EQ(unit_table[0].waypoints[0][0], 10);
    EXPECT_EQ(unit_table[0].waypoints[0][1], 5);
    // One step nearer wins over the upper row.
    unit(1, 15, 10, 2, 1).flags = UNIT_F_NO_PLAN;
    unit_table[0].intent = 0;
    plan();
    // The target moved to column 15 is covered from (14, 10), four steps away, and distance is
    // compared before row and column.
    EXPECT_EQ(unit_table[0].waypoints[0][0], 14);
    EXPECT_EQ(unit_table[0].waypoints[0][1], 10);
}

// Covers the reasons for getting no move at all, with an 80 % reduction as the counterexample that
// still moves.
TEST_F(PlanningTest, UnitsThatStayWhereTheyAre) {
    point_table = work_span(0x110000, POINT_TABLE_SIZE);
    std::memset(point_table.data(), 0, POINT_TABLE_SIZE);
    // A point takes two bytes, column then row, so point 7 sits at bytes 14 and 15. It is the cell
    // the unit already stands on.
    point_table[2 * 7] = 10;
    point_table[2 * 7 + 1] = 10;
    struct Case {
        const char* name;
        // Percentage taken off the movement, with fractions dropped: 8 less 80 % is 1.6 and allows
        // one step. Values above 100 leave nothing instead of wrapping round.
        uint8_t reduction;
        uint8_t mode;
        bool boxed;
        bool asleep;
        bool moves;
    } cases[] = {
        {"on its point goal", 0, 1, false, false, false},
        {"reduced by 100 %", 100, 2, false, false, false},
        {"reduced by 255 %", 255, 2, false, false, false},
        {"reduced by 99 %", 99, 2, false, false, false},  // 8 x 1 % is 0
        {"reduced by 80 %", 80, 2, false, false, true},
        {"boxed in", 0, 2, true, false, false},
        {"asleep", 0, 2, false, true, false},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        std::memset(unit_move_plans, 0, sizeof unit_move_plans);
        // Removes the walls of the boxed-in case, which would otherwise hold the unit in the cases
        // after it.
        std::memset(terrain_map.data(), 0, terrain_map.size());
        UnitRecord& u = npc(0, 10, 10, 8);
        u.ai_params[1] = c.mode;
        u.ai_params[2] = 7;
        u.ai_params[5] = c.reduction;
        if (c.asleep) u.flags = UNIT_F_SLEEP;
        // The leader covers cells 10 to 11 both ways, so a ring on rows and columns 9 and 12
        // closes directly around it.
        if (c.boxed)
            for (int k = 9; k <= 12; ++k)
                set_terrain(k, 9, WALL), set_terrain(k, 12, WALL), set_terrain(9, k, WALL),
                    set_terrain(12, k, WALL);
        unit(1, 16, 10, 2, 1).flags = UNIT_F_NO_PLAN;
        plan();
        EXPECT_EQ(u.intent, c.moves ? INTENT_MOVE : INTENT_NONE) << c.name;
        // Planning only records the move; the leader's cell stays the same even in the case that
        // moves.
        EXPECT_EQ(u.cell_x[0], 10) << c.name;
        EXPECT_EQ(codes(0).size(), c.moves ? 1u : 0u) << c.name;
    }
}

// By these figures categories 5 and 9 keep a distance of 9, categories 6 and 8 keep 12 and
// category 7 keeps 21. The unit walks what exceeds that distance, at most its movement of 5.
TEST_F(PlanningTest, RangedUnitsStopAtRange) {
    struct Case {
        const char* name;
        uint8_t category;
        // The walking distance is target_x - 11. For category 7 at 35 that is 24, and 24 - 21
        // leaves three steps.
        int target_x;
        size_t steps;
    } cases[] = {
        // The goal cell lies one left of the target's; g = its distance - k, A = min(5, g).
        {"category 7 at g = 0 stays", 7, 32, 0},
        {"category 7 at g = 1 steps once", 7, 33, 1},
        {"category 7 at g = 3", 7, 35, 3},
        {"category 5 at g = 2", 5, 22, 2},
        {"category 9 at g = 0 stays", 9, 20, 0},
        {"category 6 at g = 4", 6, 27, 4},
        {"category 8 at g = 6 walks its allowance", 8, 29, 5},
        {"category 0 walks its allowance", 0, 32, 5},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        // A case that expects no steps would otherwise read the count left by the case before it.
        std::memset(unit_move_plans, 0, sizeof unit_move_plans);
        UnitRecord& u = npc(0, 10, 10, 5);
        u.category = c.category;
        u.ai_params[1] = 0;  // no goal bits: stop at range
        unit(1, c.target_x, 10, 2, 1).flags = UNIT_F_NO_PLAN;
        plan();
        EXPECT_EQ(codes(0).size(), c.steps) << c.name;
        EXPECT_EQ(u.intent, c.steps ? INTENT_MOVE : INTENT_NONE) << c.name;
    }
}

TEST_F(PlanningTest, AnUnreachableTargetIsGivenUpAfterNineExtensions) {
    // The map is far larger than nine extensions cover, so each finds new ground.
    use_map(256, 256, true);
    npc(0, 10, 10, 1);
    unit(1, 30, 10, 2, 1).flags = UNIT_F_NO_PLAN;
    // Closes a ring around the target on columns 26 and 35 and rows 6 and 15, so ground keeps
    // opening up to the unit while the goal stays out of reach.
    for (int k = 6; k <= 15; ++k)
        set_terrain(k + 20, 6, WALL), set_terrain(k + 20, 15, WALL), set_terrain(26, k, WALL),
            set_terrain(35, k, WALL);
    // One search, nine extensions and the call that ends the planning.
    EXPECT_EQ(plan(), 11);
    EXPECT_EQ(unit_table[0].intent, INTENT_NONE);
    EXPECT_EQ(unit_table[0].cell_x[0], 10);
}

// A cell of cost 2 gives a wait code 0 before its step code. Both forest columns run the full
// height of the map and cannot be bypassed. Movement 6 gives 25 points, and the route takes 8 + 8
// + 4 + 4 = 24 of them.
TEST_F(PlanningTest, DearCellsGiveWaitCodes) {
    for (int y = 0; y < 40; ++y) set_terrain(11, y, FOREST), set_terrain(12, y, FOREST);
    npc(0, 10, 10, 6, 2, 1);
    unit(1, 14, 10, 1, 1).flags = UNIT_F_NO_PLAN;
    plan();
    EXPECT_EQ(codes(0), (std::vector<uint8_t>{0, 1, 0, 1, 1, 1}));
    EXPECT_EQ(unit_table[0].waypoints[0][0], 14);
}

TEST_F(PlanningTest, PlayerUnitsArePlannedOnlyWhenConfusedOrActingAlone) {
    struct Case {
        const char* name;
        uint8_t side;
        uint32_t flags;
        uint8_t alone;
        bool planned;
    } cases[] = {
        {"computer side", 2, 0, 0, true},
        {"player side", 1, 0, 0, false},
        {"confused player", 1, UNIT_F_CONFUSE, 0, true},
        {"player acting alone", 1, 0, 1, true},
        {"no computer control", 2, UNIT_F_NO_PLAN, 0, false},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = npc(0, 10, 10, 8, c.side);
        u.flags = c.flags;
        u.turn_effects[3] = c.alone;
        // Side 4 is hostile to side 1 as well as to side 2, so each planned case has a target.
        unit(1, 16, 10, 2, 4).flags = UNIT_F_NO_PLAN;
        plan();
        EXPECT_EQ(u.intent, c.planned ? INTENT_MOVE : INTENT_NONE) << c.name;
    }
}

// Calls the start directly instead of through plan(), which shows that the move is there before
// any frame has run.
TEST_F(PlanningTest, PlanningRunsToItsEndWhenNoActionSlotIsFree) {
    for (int k = 0; k < ACTION_SLOT_COUNT; ++k) ACT_Entry([](ActionSlot*) {});
    npc(0, 10, 10, 8);
    unit(1, 16, 10, 2, 1).flags = UNIT_F_NO_PLAN;
    UNIT_MapOccupyInit(2, 0);
    THINK_NpcEnemySet();
    EXPECT_EQ(ai_planning, 0);
    EXPECT_EQ(unit_table[0].intent, INTENT_MOVE);
    EXPECT_EQ(unit_table[0].waypoints[0][0], 15);
}

// The mean takes hostile leader columns only: (20 + 30) / 2 = 25, without the ally at 2. With no
// hostile unit the unit's own column is returned.
TEST_F(PlanningTest, EnemyMeanColumnIsHeldInsideTheMap) {
    npc(0, 10, 10, 4);
    EXPECT_EQ(THINK_EnemyMeanX(0), 10);  // no hostile unit
    unit(1, 20, 10, 2, 1);
    unit(2, 30, 20, 2, 1);
    unit(3, 2, 2, 2, 2);  // an ally: not counted
    EXPECT_EQ(THINK_EnemyMeanX(0), 25);
    unit(1, 39, 10, 2, 1);
    unit(2, 39, 20, 2, 1);
    // Both enemies stand in column 39, but the result is held at 35.
    EXPECT_EQ(THINK_EnemyMeanX(0), 40 - 2 - 3);
    EXPECT_EQ(THINK_EnemyMeanX(UNIT_MAX), 0);
}

// Refused records are told on standard error; whatever the bytes, planning ends within its
// bound and writes only the unit tables and the grids.
TEST_F(PlanningTest, HostileRecordsLeavePlanningBounded) {
    point_table = work_span(0x110000, POINT_TABLE_SIZE);
    // Turns every goal point into (255, 255), which lies outside the 40 x 40 map.
    std::memset(point_table.data(), 0xFF, POINT_TABLE_SIZE);
    struct Case {
        const char* name;
        // Applied after npc() has filled the record, so that only the spoiled field differs from a
        // valid unit. A leader of size 2 at row 39, for example, would need row 40, one past the
        // last.
        void (*spoil)(UnitRecord&);
        const char* line;  // the report, or null
    } cases[] = {
        {"leader cell off the map", [](UnitRecord& u) { u.cell_x[0] = 250; },
         "korvane: unit record 0: leader footprint off the map, not planned"},
        {"leader footprint past the edge", [](UnitRecord& u) { u.cell_y[0] = 39; },
         "korvane: unit record 0: leader footprint off the map, not planned"},
        {"leader size 0", [](UnitRecord& u) { u.leader_size = 0; },
         "korvane: unit record 0: leader footprint off the map, not planned"},
        {"leader size 9", [](UnitRecord& u) { u.leader_size = 9; },
         "korvane: unit record 0: leader footprint off the map, not planned"},
        {"goal point off the map",
         [](UnitRecord& u) {
             u.ai_params[1] = 1;
             u.ai_params[2] = 3;
         },
         "korvane: unit record 0: goal point 3 lies off the map, nearest target taken"},
        {"leader size 8 is planned", [](UnitRecord& u) { u.leader_size = 8; }, nullptr},
        {"movement 255 and all extra",
         [](UnitRecord& u) { u.movement = 255, u.turn_effects[4] = 255; }, nullptr},
        {"255 soldiers", [](UnitRecord& u) { u.soldier_count = 255, u.alive_mask = 255; }, nullptr},
        {"category 255", [](UnitRecord& u) { u.category = 255; }, nullptr},
        {"side 0", [](UnitRecord& u) { u.side = 0; }, nullptr},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        // Several cases expect the same report line, so each begins with the reporting state
        // reset.
        plat::reset_reports();
        testsupport::LogCapture log;
        UnitRecord& u = npc(0, 10, 10, 8);
        c.spoil(u);
        unit(1, 20, 20, 2, 1).flags = UNIT_F_NO_PLAN;
        EXPECT_LE(plan(), PLAN_CALLS_MAX) << c.name;
        EXPECT_EQ(ai_planning, 0) << c.name;
        EXPECT_LE(codes(0).size(), static_cast<size_t>(PLAN_STEPS_MAX)) << c.name;
        std::vector<std::string> reports;
        // Keeps only lines that begin with the program's prefix; other captured output does not
        // count. The comparison then demands exactly the expected line, or none.
        for (const std::string& t : log.texts)
            if (t.rfind("korvane: ", 0) == 0) reports.push_back(t);
        EXPECT_EQ(reports, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.name;
    }
}

// Random unit tables on random maps, one of them wider than the grids: planning, the move
// phase, the recovery and the action choice each end within their bounds.
TEST_F(PlanningTest, RandomUnitTablesLeaveTheWholeTurnBounded) {
    EVT_Reset(1);  // no event interrupts the move phase
    // The fixed seed gives the same maps and records on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(28);
    for (int round = 0; round < 16; ++round) {
        const int w = round == 3 ? 300 : 8 + static_cast<int>(rng() % 60);
        const int h = round == 3 ? 40 : 8 + static_cast<int>(rng() % 60);
        use_map(w, h, round % 2 || round == 3);
        if (!terrain_map.empty())
            for (uint8_t& t : terrain_map) t = static_cast<uint8_t>(rng() % 32);
        auto* bytes = reinterpret_cast<uint8_t*>(unit_table);
        // Raw bytes reach values that normal setup would not produce; the loop over the records
        // then repairs some fields in part of them, so valid and invalid records mix.
        for (size_t k = 0; k < sizeof unit_table; ++k) bytes[k] = static_cast<uint8_t>(rng());
        for (size_t k = 0; k < sizeof unit_move_plans; ++k)
            unit_move_plans[k] = static_cast<uint8_t>(rng());
        for (UnitRecord& u : unit_table) {
            // Most records in play, so the planner has work.
            if (rng() % 4 != 0) u.flags &= ~(UNIT_OUT_OF_PLAY_OR_LYING | UNIT_F_NO_PLAN);
            if (rng() % 4 != 0) u.intent = INTENT_NONE;
            // Trial casts of every spell at every cell are the spell choice's cost, not the
            // planner's: few units get spells.
            if (rng() % 8 != 0) u.mp = 0;
            if (rng() % 2) u.leader_size = static_cast<uint8_t>(1 + rng() % 4);
            // A cell coordinate is one byte, so on the map 300 columns wide the draw stops at 255.
            if (rng() % 2) u.cell_x[0] = static_cast<uint8_t>(rng() % std::min(w, 256));
            if (rng() % 2) u.cell_y[0] = static_cast<uint8_t>(rng() % std::min(h, 256));
        }
        EXPECT_LE(plan(), PLAN_CALLS_MAX) << round;
        EXPECT_EQ(ai_planning, 0) << round;
        for (int i = 0; i < UNIT_MAX; ++i) {
            if (unit_table[i].intent != INTENT_MOVE || unit_table[i].intent_code != 1) continue;
            EXPECT_LE(unit_move_plan(static_cast<uint8_t>(i)).segment_steps[0], PLAN_STEPS_MAX);
        }
        // 50 ticks, each at most one call of waiting before it and one after the last.
        move_phase_tick = 0;
        move_phase_wait = 0;
        option_turn_time = 0;
        int calls = 0;
        // The call limit ends the loop if the phase gets stuck, and the check after it then fails
        // instead of the test hanging.
        while (move_phase_tick != MOVE_PHASE_DONE && calls < 2 * MOVE_PHASE_TICKS + 2) {
            THINK_AllUnitMoveExec();
            ++calls;
        }
        EXPECT_EQ(move_phase_tick, MOVE_PHASE_DONE) << round;
        // The leaders at once, then one unit's soldiers a call.
        move_phase_tick = 0;
        calls = 0;
        while (THINK_TurnStartRecover() == 0 && calls <= UNIT_MAX + 1) ++calls;
        EXPECT_LE(calls, UNIT_MAX + 1) << round;
        // Each decision is resolved by the steps after it, which mark the acting unit.
        calls = 0;
        for (; calls <= UNIT_MAX + 1; ++calls) {
            THINK_NpcActSelect();
            if (ai_decision == 0) break;
            // Stops the test here, because the value is used as an index on the next line.
            ASSERT_LT(battle_pair[0], UNIT_MAX) << round;
            // Stands in for carrying out the decision. Without the mark the same unit could be
            // chosen again, and the limit of UNIT_MAX decisions would not hold.
            unit_table[battle_pair[0]].flags |= UNIT_F_ACTED;
        }
        EXPECT_LE(calls, UNIT_MAX) << round;
        EXPECT_EQ(move_phase_tick, MOVE_PHASE_DONE) << round;
        EXPECT_LE(attack_candidate_count, UNIT_MAX) << round;
    }
    move_phase_tick = 0;
}

// Whole planned turns on large random maps, pinned as a hash of every unit's plan (intent, stop
// cell, step codes, points) and of the grid the last fill left. The figures were taken from a
// plain planner that scans the whole map in every extension; a faster search must give the same.
uint64_t fnv(uint64_t h, uint64_t v) {
    // Feeds the value in byte by byte, lowest first, with FNV-1a's order of xor before multiply;
    // unsigned overflow is part of the method. A change to the order or width would invalidate the
    // pinned figures.
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    return h;
}

// The pinned figures depend on the exact sequence of rng() calls as well as on the planner.
// Adding, removing or reordering a draw changes the map and units, and with them the hashes.
TEST_F(PlanningTest, LargeRandomTurnsKeepTheirPlans) {
    struct Case {
        uint32_t seed;
        int side;     // map side
        bool spread;  // units anywhere on the map, else two armies at its ends behind a river
        int frames;   // planning calls, extensions included
        int moves;    // units given a move
        uint64_t plans;
        uint64_t grid;
    };
    const Case cases[] = {
        {11, 256, true, 92, 17, 9837148849280077217ull, 5632546207195662306ull},
        {12, 256, false, 163, 7, 14290010973044983265ull, 17475153805512493724ull},
        {13, 200, true, 102, 19, 5942833422623608500ull, 2467769534521642850ull},
        {14, 97, true, 65, 14, 2689288546575410214ull, 18124411387862408673ull},
    };
    // Repeated entries act as weights: kind 0 fills 6 of 20 places, or 30 %, and the wall kind 26
    // fills one, or 5 %.
    static const uint8_t kinds[20] = {0, 0, 0, 0, 0, 1,  1, 2,  2,  3,
                                      3, 3, 4, 8, 8, 12, 9, 10, 26, 0};
    static const uint8_t categories[6] = {0, 5, 7, 6, 13, 0};
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        use_map(c.side, c.side, true);
        const int mid = c.side / 2;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                uint8_t k = kinds[rng() % 20];
                // The river fills the middle column except at rows 4, 13, 22 and so on, which
                // leave crossings. The draw above has already been made, so the river does not
                // shift the random sequence.
                if (!c.spread && x == mid && y % 9 != 4) k = 13;
                set_terrain(x, y, k);
            }
        UNIT_TableClear();
        constexpr int NPCS = 24, PLAYERS = 8;
        for (int i = 0; i < NPCS + PLAYERS; ++i) {
            const bool foe = i < NPCS;
            const int size = foe ? 2 + static_cast<int>(rng() % 3) : 2;
            int x, y;
            if (c.spread) {
                // Gives 4 to side - 11. The largest leader is 4 cells wide and so ends at side -
                // 8, still on the map. Drawing x and y in separate statements fixes which comes
                // first.
                x = 4 + static_cast<int>(rng() % (c.side - 14));
                y = 4 + static_cast<int>(rng() % (c.side - 14));
            } else {
                // Computer units start in columns 6 to 17, player units in columns side - 20 to
                // side - 9, with the river between them.
                x = (foe ? 6 : c.side - 20) + static_cast<int>(rng() % 12);
                y = 4 + static_cast<int>(rng() % (c.side - 14));
            }
            UnitRecord& u = npc(i, x, y, 4 + static_cast<int>(rng() % 10), foe ? 2 : 1, size);
            u.category = categories[rng() % 6];
            // Clears the ground under the leader so that no unit starts on terrain it could not
            // stand on.
            for (int dy = 0; dy < size; ++dy)
                for (int dx = 0; dx < size; ++dx) set_terrain(x + dx, y + dy, 0);
        }
        // Comes after the last terrain change, so that no movement costs worked out from earlier
        // ground enter the plans.
        MAP_RangeCostsForget();
        // Seeds the program's own generator separately from rng, so that draws from it during the
        // turn repeat too.
        rand16_seed(c.seed);
        const int frames = plan();
        int moves = 0;
        uint64_t plans = 1469598103934665603ull;
        for (int i = 0; i < NPCS + PLAYERS; ++i) {
            const UnitRecord& u = unit_table[i];
            const UnitMovePlan& p = unit_move_plan(static_cast<uint8_t>(i));
            // Packs four bytes into one value. The row is widened first, because a row of 128 or
            // more shifted by 24 would not fit in an int.
            plans = fnv(plans, u.intent | u.intent_code << 8 | u.waypoints[0][0] << 16 |
                                   uint64_t{u.waypoints[0][1]} << 24);
            // A unit without a move adds only its record fields, since its plan buffer may still
            // hold data from an earlier case.
            if (u.intent != INTENT_MOVE) continue;
            ++moves;
            // The cast to uint16_t confines the points to bits 8 to 23, so a negative value does
            // not fill the bits above.
            plans = fnv(plans, p.segment_steps[0] | uint64_t(uint16_t(p.points[0])) << 8);
            for (int k = 0; k < p.segment_steps[0]; ++k) plans = fnv(plans, p.steps[k]);
        }
        uint64_t grid = 1469598103934665603ull;
        for (int k = 0; k < c.side * c.side; ++k) grid = fnv(grid, range_grid[k]);
        EXPECT_EQ(frames, c.frames) << c.seed;
        EXPECT_EQ(moves, c.moves) << c.seed;
        EXPECT_EQ(plans, c.plans) << c.seed;
        EXPECT_EQ(grid, c.grid) << c.seed;
    }
}

}  // namespace
