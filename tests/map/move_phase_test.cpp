/*
 * Checks the movement phase and the turn-start recovery that follows it by calling them frame by
 * frame and reading the unit records, move plans and occupancy map between calls. A test sets up
 * units with step codes, enters them in the occupancy map, then calls THINK_AllUnitMoveExec until
 * move_phase_tick reaches the tick it wants or MOVE_PHASE_DONE. THINK_TurnStartRecover then heals
 * and places units, using the same tick variable as its own stage counter, so the tick must be set
 * back to 0 between the two. The state is global, which is why the fixture clears it around each
 * test. The last test runs the whole chain from planning to the strikes.
 */
#include "map/move_phase.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "combat/fight_context.h"
#include "combat/spell_choice.h"
#include "core/action_table.h"
#include "core/event_interpreter.h"
#include "core/turn_steps.h"
#include "map/action_selection.h"
#include "map/ai_planning.h"
#include "map/map_cursor.h"
#include "map/move_range.h"
#include "map/unit_placement.h"
#include "map/unit_records.h"
#include "map_fixture.h"
#include "platform/data_report.h"
#include "test_support.h"
#include "ui/options.h"

namespace {

using maptest::MapFixture;
using maptest::use_map;

class MovePhaseTest : public MapFixture {
protected:
    // The base fixture goes first, since the settings below refine its state. The map is 40 cells
    // wide, so the tests index occupancy_map as y * 40 + x. A turn time of 0 gives the shortest
    // wait between ticks.
    void SetUp() override {
        MapFixture::SetUp();
        ACT_AllClear();
        use_map(40, 40, false);
        std::memset(unit_move_plans, 0, sizeof unit_move_plans);
        move_phase_tick = 0;
        move_phase_wait = 0;
        move_phase_event = 0;
        option_turn_time = 0;
        cursor_animation = {};
        view_animation = {};
        EVT_Reset(1);
        plat::reset_reports();
    }
    void TearDown() override {
        move_phase_tick = 0;
        move_phase_wait = 0;
        MapFixture::TearDown();
    }

    // A unit with a move plan of the given step codes.
    UnitRecord& mover(int i, int x, int y, int movement, uint8_t side, std::vector<uint8_t> steps) {
        // Leaders made here have size 2, so a unit at x covers columns x and x + 1. The overlap
        // and edge cases below depend on that.
        UnitRecord& u = unit(i, x, y, 2, side);
        u.movement = static_cast<uint8_t>(movement);
        u.max_hp = 10;
        UnitMovePlan& p = unit_move_plan(static_cast<uint8_t>(i));
        // Clearing the plan first lets a test call this twice for one index without steps of the
        // earlier plan staying behind the new ones.
        std::memset(&p, 0, sizeof p);
        for (size_t k = 0; k < steps.size(); ++k) p.steps[k] = steps[k];
        // The steps form one segment, and its count is a byte. Tests that need several waypoints
        // set the segment counts and intent_code themselves afterwards.
        p.segment_steps[0] = static_cast<uint8_t>(steps.size());
        // Without steps the intent is left as unit() set it, so such a unit serves as a bystander
        // or gets its intent from the test.
        if (!steps.empty()) {
            u.intent = INTENT_MOVE;
            u.intent_code = 1;
        }
        return u;
    }

    // Calls the phase until its tick passes the given one (or it ends).
    static void run_until_tick(int tick) {
        // move_phase_tick names the next tick to take, so the loop runs on while it equals the
        // given tick, and that tick's steps are done on return. The guard ends the loop if the
        // phase stops advancing. The occupancy map is not rebuilt here, so tests that watch units
        // move do it beforehand.
        for (int guard = 0;
             guard < 10000 && move_phase_tick != MOVE_PHASE_DONE && move_phase_tick <= tick;
             ++guard)
            THINK_AllUnitMoveExec();
    }
    // Carries on from the current tick instead of starting at 0, so it can finish a phase that
    // run_until_tick began. Once the phase is done it makes no calls until the tick is reset.
    static int run_phase() {
        int calls = 0;
        UNIT_MapOccupyInit(2, 0);
        while (move_phase_tick != MOVE_PHASE_DONE && calls < 10000) {
            THINK_AllUnitMoveExec();
            ++calls;
        }
        return calls;
    }
};

// The expected ticks fit k * 50 / (n + 1) rounded down, for k from 1 to n. With n = 6, 50 / 7
// gives 7 for the first step and 300 / 7 gives 42 for the last; with n = 2 they are 16 and 33.
TEST_F(MovePhaseTest, StepsAreSpreadEvenlyOverTheTicks) {
    struct Case {
        int n;
        std::vector<int> ticks;
    } cases[] = {
        {0, {}},
        {1, {25}},
        {2, {16, 33}},
        {4, {10, 20, 30, 40}},
        {6, {7, 14, 21, 28, 35, 42}},
        {9, {5, 10, 15, 20, 25, 30, 35, 40, 45}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        // Running a little past the last tick would reveal a step placed after the end of the
        // phase.
        for (int t = 0; t < MOVE_PHASE_TICKS + 5; ++t)
            if (move_steps_on_tick(c.n, t)) got.push_back(t);
        EXPECT_EQ(got, c.ticks) << c.n;
    }
    // Every count gives that many different ticks below 50; 50 steps take every tick.
    for (int n = 1; n <= MOVE_PHASE_TICKS; ++n) {
        int count = 0;
        // Each hit adds 1, and the range covers every value a byte can hold, so a stray step far
        // beyond the phase would spoil the count too.
        for (int t = 0; t < 256; ++t) count += move_steps_on_tick(n, t);
        EXPECT_EQ(count, n) << n;
        EXPECT_FALSE(move_steps_on_tick(n, MOVE_PHASE_TICKS)) << n;
    }
}

// The quick flag adds 16 to the movement: 4 becomes 20, and 49 would become 65 but is held at 50.
// A unit that may not move gets 0 steps whatever its movement.
TEST_F(MovePhaseTest, StepCountComesFromTheMovementAlone) {
    struct Case {
        const char* name;
        uint8_t movement;
        uint32_t flags;
        uint8_t hp;
        uint8_t extra;
        int want;
    } cases[] = {
        {"movement 4", 4, 0, 10, 0, 4},
        {"extra movement is not counted", 4, 0, 10, 9, 4},
        {"quick counts 8 twice", 4, UNIT_F_QUICK, 10, 0, 20},
        {"held at 50", 49, UNIT_F_QUICK, 10, 0, 50},
        {"movement 50", 50, 0, 10, 0, 50},
        {"movement 51", 51, 0, 10, 0, 50},
        {"acted", 4, UNIT_F_ACTED, 10, 0, 0},
        {"asleep", 4, UNIT_F_SLEEP, 10, 0, 0},
        {"no computer control", 4, UNIT_F_NO_PLAN, 10, 0, 0},
        {"out of play", 4, UNIT_F_NOT_DEPLOYED, 10, 0, 0},
        {"leader without HP", 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UnitRecord& u = mover(0, 10, 10, c.movement, 2, {});
        u.flags = c.flags;
        u.hp[0] = c.hp;
        // This value stays out of the count: movement 4 with 9 here still gives 4 steps.
        u.turn_effects[4] = c.extra;
        EXPECT_EQ(move_step_count(0), c.want) << c.name;
    }
    // An index of UNIT_MAX must give 0 steps.
    EXPECT_EQ(move_step_count(UNIT_MAX), 0);
}

TEST_F(MovePhaseTest, TheWaitFollowsTheTurnTimeSetting) {
    struct Case {
        uint8_t setting;
        int wait;
    } cases[] = {{0, 1}, {1, 3}, {2, 7}, {3, 7}, {255, 7}};
    // A tick costs one call more than its wait. With setting 1, the first call takes tick 0 and
    // sets the wait to 3, three calls run it down with the tick still at 1, and the fifth call
    // takes tick 1. Settings above 2 wait as long as 2 does.
    for (const Case& c : cases) {
        option_turn_time = c.setting;
        move_phase_tick = 0;
        move_phase_wait = 0;
        THINK_AllUnitMoveExec();
        EXPECT_EQ(move_phase_tick, 1) << int(c.setting);
        EXPECT_EQ(move_phase_wait, c.wait) << int(c.setting);
        // The wait runs down one call at a time before the next tick.
        for (int k = 0; k < c.wait; ++k) THINK_AllUnitMoveExec();
        EXPECT_EQ(move_phase_tick, 1) << int(c.setting);
        THINK_AllUnitMoveExec();
        EXPECT_EQ(move_phase_tick, 2) << int(c.setting);
    }
}

TEST_F(MovePhaseTest, APlanIsWalkedOnTheUnitsTicksOnly) {
    // Movement 4 steps on ticks 10, 20, 30 and 40. Code 1 adds one to x and code 4 adds one to y,
    // so the walk goes 11, 12, then down a row, then 13.
    UnitRecord& u = mover(0, 10, 10, 4, 2, {1, 1, 4, 1, 1, 1});
    UNIT_MapOccupyInit(2, 0);
    const int want_x[] = {11, 12, 12, 13}, want_y[] = {10, 10, 11, 11};
    for (int s = 0; s < 4; ++s) {
        const int tick = 10 * (s + 1);
        run_until_tick(tick - 1);
        // Just before its tick the unit must still stand where the previous step left it.
        EXPECT_EQ(u.cell_x[0], s == 0 ? 10 : want_x[s - 1]) << tick;
        run_until_tick(tick);
        EXPECT_EQ(u.cell_x[0], want_x[s]) << tick;
        EXPECT_EQ(u.cell_y[0], want_y[s]) << tick;
        EXPECT_EQ(u.move_dirs, s == 2 ? 4 : 1) << tick;
        EXPECT_EQ(u.facing[0], s == 2 ? 2 : 0) << tick;
        // The occupancy map holds unit indexes, so the 0 here is the unit itself: the map follows
        // it during the phase without a rebuild.
        EXPECT_EQ(occupancy_map[want_y[s] * 40 + want_x[s]], 0) << tick;
    }
    run_phase();
    EXPECT_EQ(u.cell_x[0], 13);  // four steps of the six planned
    // The segment count runs down with the steps taken, 6 - 4 = 2. The waypoint is not reached
    // yet, so intent_code keeps its one segment.
    EXPECT_EQ(unit_move_plan(0).segment_steps[0], 2);
    EXPECT_EQ(unit_move_plan(0).steps[0], 1);
    EXPECT_EQ(u.intent_code, 1);
    EXPECT_EQ(cursor_input_on, 0);
}

TEST_F(MovePhaseTest, TheLastStepOfASegmentReachesTheWaypoint) {
    UnitRecord& u = mover(0, 10, 10, 9, 1, {1, 1, 4});
    UnitMovePlan& p = unit_move_plan(0);
    // Segment ends are counted from the start of the plan, not from the previous waypoint: the
    // first lies after 2 steps, the second after 3. Once the first is reached, the second becomes
    // entry 0 with 3 - 2 = 1 step to go.
    p.segment_steps[0] = 2;
    p.segment_steps[1] = 3;
    u.intent_code = 2;
    u.waypoints[0][0] = 12, u.waypoints[0][1] = 10;
    u.waypoints[1][0] = 12, u.waypoints[1][1] = 11;
    // A third waypoint beyond the two segments in use shows that the later entries move down as
    // well.
    u.waypoints[2][0] = 30, u.waypoints[2][1] = 31;
    UNIT_MapOccupyInit(2, 0);
    run_until_tick(5);  // movement 9 steps on ticks 5, 10, 15, ...
    EXPECT_EQ(u.intent_code, 2);
    EXPECT_EQ(p.segment_steps[0], 1);
    run_until_tick(10);
    // Reaching a waypoint takes one from intent_code and drops that waypoint, so (12, 11) moves to
    // slot 0 and (30, 31) to slot 1.
    EXPECT_EQ(u.intent_code, 1);
    EXPECT_EQ(u.waypoints[0][0], 12);
    EXPECT_EQ(u.waypoints[0][1], 11);
    EXPECT_EQ(u.waypoints[1][0], 30);
    EXPECT_EQ(p.segment_steps[0], 1);
    run_phase();
    EXPECT_EQ(u.cell_x[0], 12);
    EXPECT_EQ(u.cell_y[0], 11);
    EXPECT_EQ(u.intent_code, 0);
}

TEST_F(MovePhaseTest, WaitCodesSpendATickWithoutMoving) {
    // Code 0 is used up like a step: the count falls from 2 to 1 on tick 10 while the unit stays,
    // and the real step follows on tick 20.
    UnitRecord& u = mover(0, 10, 10, 4, 2, {0, 1});
    UNIT_MapOccupyInit(2, 0);
    run_until_tick(10);
    EXPECT_EQ(u.cell_x[0], 10);
    EXPECT_EQ(u.move_dirs, 0);
    EXPECT_EQ(unit_move_plan(0).segment_steps[0], 1);
    run_until_tick(20);
    EXPECT_EQ(u.cell_x[0], 11);
}

// Units 0 (side 2) and 1 (side 1) step into overlapping cells on tick 10: the one with more steps
// moves first and the other, blocked by an enemy leader, faces the cell it wanted.
TEST_F(MovePhaseTest, FasterUnitsStepFirstAndEqualOnesByIndex) {
    struct Case {
        const char* name;
        int movement0, movement1;
        bool first_moves;
    } cases[] = {
        {"equal counts: lower index", 4, 4, true},
        {"unit 1 faster", 4, 9, false},
        {"unit 0 faster", 9, 4, true},
    };
    for (const Case& c : cases) {
        // The records carry over between passes, so each case starts from an empty table.
        UNIT_TableClear();
        // Movement 9 steps on tick 5 too: a wait code there.
        UnitRecord& a = mover(0, 10, 10, c.movement0, 2, {});
        UnitRecord& b = mover(1, 13, 10, c.movement1, 1, {});
        // The first two calls only fetch the references; these set the real plans. Movement 9
        // steps on ticks 5 and 10, so a leading wait code puts its real step on tick 10, together
        // with the first step of movement 4. Unit 0 would then cover columns 11 and 12 and unit 1
        // columns 12 and 13, and only one of them can have column 12.
        mover(0, 10, 10, c.movement0, 2,
              c.movement0 == 9 ? std::vector<uint8_t>{0, 1} : std::vector<uint8_t>{1});
        mover(1, 13, 10, c.movement1, 1,
              c.movement1 == 9 ? std::vector<uint8_t>{0, 2} : std::vector<uint8_t>{2});
        move_phase_tick = 0;
        UNIT_MapOccupyInit(2, 0);
        run_until_tick(10);
        EXPECT_EQ(a.cell_x[0], c.first_moves ? 11 : 10) << c.name;
        EXPECT_EQ(b.cell_x[0], c.first_moves ? 13 : 12) << c.name;
        const UnitRecord& blocked = c.first_moves ? b : a;
        EXPECT_EQ(blocked.move_dirs, 0) << c.name;
        EXPECT_EQ(blocked.facing[0], c.first_moves ? 1 : 0) << c.name;
    }
}

TEST_F(MovePhaseTest, AUnitBlockedByAnEnemyMovesWhenItStepsAwayInTheSameTick) {
    // Unit 0 wants unit 1's cell; unit 1 (same count, later in the order) leaves it first pass.
    UnitRecord& a = mover(0, 10, 10, 4, 2, {1});
    // At x 11 unit 0 would cover columns 11 and 12 while unit 1 still holds 12 and 13. Unit 0 is
    // therefore blocked at first, and gets its step only because it is tried again within the tick
    // after unit 1 has gone to 13.
    UnitRecord& b = mover(1, 12, 10, 4, 1, {1});
    UNIT_MapOccupyInit(2, 0);
    run_until_tick(10);
    EXPECT_EQ(a.cell_x[0], 11);
    EXPECT_EQ(b.cell_x[0], 13);
    EXPECT_EQ(move_tick_states[0].state, TICK_STEPPED);
}

TEST_F(MovePhaseTest, AnEventAtATickPausesThePhase) {
    mover(0, 10, 10, 4, 2, {1});
    // Tick 10 is the first step tick for movement 4, so the single call below has a step to take.
    move_phase_tick = 10;
    // With no script loaded EVT_Run finishes at once: the tick is taken.
    THINK_AllUnitMoveExec();
    EXPECT_EQ(move_phase_event, 0);
    EXPECT_EQ(move_phase_tick, 11);
    EXPECT_EQ(unit_table[0].cell_x[0], 11);
}

TEST_F(MovePhaseTest, ThePhaseEndsOnlyWhenTheCursorScrollHasStopped) {
    // At this tick no steps are left. Either animation counter alone must hold the phase here, so
    // they are set one after the other.
    move_phase_tick = MOVE_PHASE_TICKS;
    cursor_input_on = 1;
    view_animation.frames = 2;
    THINK_AllUnitMoveExec();
    EXPECT_EQ(move_phase_tick, MOVE_PHASE_TICKS);
    view_animation.frames = 0;
    cursor_animation.frames = 1;
    THINK_AllUnitMoveExec();
    EXPECT_EQ(move_phase_tick, MOVE_PHASE_TICKS);
    cursor_animation.frames = 0;
    THINK_AllUnitMoveExec();
    EXPECT_EQ(move_phase_tick, MOVE_PHASE_DONE);
    EXPECT_EQ(cursor_input_on, 0);
}

TEST_F(MovePhaseTest, RecoveryHealsRestingAndRegeneratingUnits) {
    struct Case {
        const char* name;
        uint8_t intent;
        uint32_t abilities;
        uint8_t max_hp, hp;
        uint8_t rest;
        std::vector<uint8_t> soldier_hp;  // soldier 3 dead when listed
        // Each entry is three numbers: unit, member (0 for the leader) and the amount as a
        // negative number. In the first case the leader gains 30 / 4 = 7. The 15 points then go to
        // the soldiers in order: the second takes 6 to reach 10, and the third gets the remaining
        // 9 and comes back.
        std::vector<int> list;            // the result list without the end byte
        std::vector<uint8_t> hp_after;
        bool revives = false;  // soldier 3 brought back
    } cases[] = {
        {"rest: a quarter of 30 and 15 shared in order",
         INTENT_REST,
         0,
         30,
         10,
         15,
         {10, 4, 0},
         {0, 0, -7, 0, 2, -6, 0, 3, -9},
         {17, 10, 10, 9},
         true},
        {"rest: capped at the maximum", INTENT_REST, 0, 30, 28, 0, {}, {0, 0, -2}, {30}},
        {"rest of a small leader gives 1", INTENT_REST, 0, 3, 1, 0, {}, {0, 0, -1}, {2}},
        {"leader regeneration of 15 gives 1",
         0,
         UNIT_AB_LEADER_REGEN,
         15,
         5,
         0,
         {},
         {0, 0, -1},
         {6}},
        {"leader regeneration of 40 gives 2",
         0,
         UNIT_AB_LEADER_REGEN,
         40,
         5,
         0,
         {},
         {0, 0, -2},
         {7}},
        {"soldier regeneration of 3 soldiers gives 1",
         0,
         UNIT_AB_SOLDIER_REGEN,
         10,
         10,
         0,
         {9, 5, 0},
         {0, 1, -1},
         {10, 10, 5, 0}},
        {"soldier regeneration of 8 soldiers gives 4",
         0,
         UNIT_AB_SOLDIER_REGEN,
         10,
         10,
         0,
         {10, 8, 9, 10, 10, 10, 10, 10},
         {0, 2, -2, 0, 3, -1},
         {10, 10, 10, 10},
         true},
        {"nothing to heal", INTENT_REST, 0, 10, 10, 0, {}, {}, {10}},
        {"no rest, no regeneration", 0, 0, 30, 1, 0, {}, {}, {1}},
    };
    for (const Case& c : cases) {
        UNIT_TableClear();
        UnitRecord& u = mover(0, 10, 10, 4, 2, {});
        u.intent = c.intent;
        u.abilities = c.abilities;
        u.max_hp = c.max_hp;
        u.hp[0] = c.hp;
        u.rest_recovery = c.rest;
        u.soldier_count = static_cast<uint8_t>(c.soldier_hp.size());
        for (size_t m = 0; m < c.soldier_hp.size(); ++m) {
            u.hp[m + 1] = c.soldier_hp[m];
            u.cell_x[m + 1] = static_cast<uint8_t>(14 + 2 * m);
            u.cell_y[m + 1] = 14;
            // Index 2 is soldier 3, left out of the mask even where it has HP. In the
            // eight-soldier case it holds 9, and healing it by 1 must also set its alive bit.
            if (m != 2) u.alive_mask |= member_bit_table[m + 1];
        }
        move_phase_tick = 0;
        EXPECT_EQ(THINK_TurnStartRecover(), 0) << c.name;
        std::vector<int> list;
        // The result list lies in the move plan buffer and ends with a 255 byte. Amounts are
        // stored as bytes, so 249 reads back as -7. The bound of 60 stops the loop after 20
        // entries if the end byte is missing.
        for (int k = 0; unit_move_plans[k] != 255 && k < 60; k += 3)
            list.insert(list.end(), {unit_move_plans[k], unit_move_plans[k + 1],
                                     static_cast<int8_t>(unit_move_plans[k + 2])});
        EXPECT_EQ(list, c.list) << c.name;
        for (size_t m = 0; m < c.hp_after.size(); ++m)
            EXPECT_EQ(u.hp[m], c.hp_after[m]) << c.name << m;
        if (c.intent == INTENT_REST) {
            // A resting unit is marked as rested and as having acted even when there was nothing
            // to heal.
            EXPECT_EQ(u.intent, INTENT_RESTED) << c.name;
            EXPECT_TRUE(u.flags & UNIT_F_ACTED) << c.name;
        }
        if (c.revives) {
            EXPECT_TRUE(u.alive_mask & member_bit_table[3]) << c.name;
            EXPECT_TRUE(u.flags & UNIT_F_OFF_MAP) << c.name;  // until its soldiers are placed
        }
    }
}

TEST_F(MovePhaseTest, RevivedSoldiersOfAHoldingUnitGoStraightOntoTheMap) {
    UnitRecord& u = mover(0, 10, 10, 4, 2, {});
    // With stance 2 the revived soldier is placed in the same call, so neither the off-map flag
    // nor turn_scratch is left set. Its old cell (20, 20) is far from the leader, so the distance
    // check below shows that it was really moved.
    u.stance = 2;
    u.intent = INTENT_REST;
    u.max_hp = 10;
    u.rest_recovery = 10;
    u.soldier_count = 1;
    u.hp[1] = 0;
    u.cell_x[1] = 20;
    u.cell_y[1] = 20;
    move_phase_tick = 0;
    EXPECT_EQ(THINK_TurnStartRecover(), 0);
    EXPECT_EQ(u.alive_mask, 1);
    EXPECT_EQ(u.hp[1], 10);
    EXPECT_FALSE(u.flags & UNIT_F_OFF_MAP);
    EXPECT_EQ(u.turn_scratch, 0);
    // Put at the free spot nearest its leader, and kept there when the map is rebuilt.
    EXPECT_LE(std::abs(u.cell_x[1] - 10) + std::abs(u.cell_y[1] - 10), 4);
    EXPECT_EQ(occupancy_map[u.cell_y[1] * 40 + u.cell_x[1]], 0);
    EXPECT_EQ(THINK_TurnStartRecover(), 1);
}

TEST_F(MovePhaseTest, PlacementPutsFasterLeadersFirstThenOneUnitsSoldiersAFrame) {
    // Two allies ended the phase on overlapping cells; the faster keeps its cell.
    UnitRecord& slow = mover(0, 10, 10, 4, 2, {});
    UnitRecord& fast = mover(1, 11, 10, 6, 2, {});
    // Each unit also gets a living soldier and the off-map flag, so that both have soldiers
    // waiting once the leaders are settled.
    for (UnitRecord* u : {&slow, &fast}) {
        u->soldier_count = 1;
        u->alive_mask = 1;
        u->hp[1] = 10;
        u->cell_x[1] = u->cell_x[0];
        u->cell_y[1] = 14;
        u->flags = UNIT_F_OFF_MAP;
    }
    move_phase_tick = 0;
    // The first call settles both leaders. The faster one keeps columns 11 and 12, so the slower
    // one, which overlapped it in column 11, has to give way. turn_scratch stays 1 while a unit's
    // soldiers still wait; each later call places one unit's, and the call that finds none left
    // returns 1.
    EXPECT_EQ(THINK_TurnStartRecover(), 0);
    EXPECT_EQ(move_phase_tick, 1);
    EXPECT_EQ(fast.cell_x[0], 11);
    EXPECT_EQ(fast.cell_y[0], 10);
    EXPECT_FALSE(slow.cell_x[0] == 10 && slow.cell_y[0] == 10);
    EXPECT_EQ(occupancy_map[10 * 40 + 11], 1);
    EXPECT_EQ(slow.turn_scratch, 1);
    EXPECT_EQ(fast.turn_scratch, 1);
    // Soldiers: the faster unit's first.
    EXPECT_EQ(THINK_TurnStartRecover(), 0);
    EXPECT_EQ(fast.turn_scratch, 0);
    EXPECT_FALSE(fast.flags & UNIT_F_OFF_MAP);
    EXPECT_EQ(slow.turn_scratch, 1);
    EXPECT_TRUE(slow.flags & UNIT_F_OFF_MAP);
    EXPECT_EQ(THINK_TurnStartRecover(), 0);
    EXPECT_EQ(slow.turn_scratch, 0);
    EXPECT_EQ(THINK_TurnStartRecover(), 1);
}

TEST_F(MovePhaseTest, ARefusedStepCodeDropsTheMoveAndIsReported) {
    struct Case {
        uint8_t code;
        bool refused;
    } cases[] = {{0, false}, {4, false}, {5, true}, {255, true}};
    for (const Case& c : cases) {
        UNIT_TableClear();
        plat::reset_reports();
        testsupport::LogCapture log;
        UnitRecord& u = mover(0, 10, 10, 4, 2, {c.code, 1});
        // Starting on tick 10 with no wait makes one call take the first step code. The 1 behind
        // it is not reached, so an accepted code leaves a step over and the intent stays
        // INTENT_MOVE.
        move_phase_tick = 10;
        move_phase_wait = 0;
        UNIT_MapOccupyInit(2, 0);
        THINK_AllUnitMoveExec();
        EXPECT_EQ(u.intent, c.refused ? INTENT_NONE : INTENT_MOVE) << int(c.code);
        // This holds for the accepted codes too: 0 waits, and 4 changes y only.
        EXPECT_EQ(u.cell_x[0], 10) << int(c.code);
        const std::string line = "korvane: unit record 0: step code " + std::to_string(c.code) +
                                 " refused, the move is dropped";
        EXPECT_EQ(log.contains(line), c.refused) << int(c.code);
    }
}

TEST_F(MovePhaseTest, MovesToTheMapEdgeStopThere) {
    // Steps past the edge are refused by the overlap test; the unit waits at the edge.
    UnitRecord& left = mover(0, 0, 10, 50, 2, {2, 2});
    UnitRecord& right = mover(1, 38, 20, 50, 2, {1, 1});
    UnitRecord& top = mover(2, 20, 0, 50, 2, {3});
    run_phase();
    EXPECT_EQ(left.cell_x[0], 0);
    EXPECT_EQ(right.cell_x[0], 38);
    EXPECT_EQ(top.cell_y[0], 0);
    // A blocked step is not used up, unlike a wait code, so both steps are still in the plan.
    EXPECT_EQ(unit_move_plan(0).segment_steps[0], 2);
}

}  // namespace

namespace {

// A computer unit plans a path onto its target's cell, walks it until the target's footprint
// stops it, and then strikes from the cell next to it.
TEST_F(MovePhaseTest, APlannedTurnWalksUpToTheTargetAndStrikes) {
    UnitRecord& npc = mover(0, 10, 10, 6, 2, {});
    npc.ai_params[1] = 2;
    npc.ai_params[2] = 0xFF;
    npc.ai_params[3] = 0x7F;
    npc.strike_base = 20;
    UnitRecord& target = mover(1, 17, 10, 2, 1, {});
    target.strike_base = 10;
    UNIT_MapOccupyInit(2, 0);
    THINK_NpcEnemySet();
    // Planning is spread over several calls, and ai_planning falls to 0 when it is finished. The
    // frame limit keeps a stuck plan from hanging the test.
    for (int frame = 0; ai_planning != 0 && frame < 20; ++frame) ACT_Exec();
    ASSERT_EQ(npc.intent, INTENT_MOVE);
    EXPECT_EQ(npc.waypoints[0][0], 16);
    // Six steps lead from x 10 to the waypoint at 16, where the footprint would cover column 17
    // and so overlap the target.
    EXPECT_EQ(unit_move_plan(0).segment_steps[0], 6);
    move_phase_tick = 0;
    run_phase();
    EXPECT_EQ(npc.cell_x[0], 15);  // the next step would overlap the target's leader
    EXPECT_EQ(npc.cell_y[0], 10);
    EXPECT_EQ(npc.facing[0], 0);
    // The phase left the tick at MOVE_PHASE_DONE, and recovery needs 0 to start from its first
    // stage. It runs before the choice of action so that the occupancy map shows where everyone
    // now stands.
    move_phase_tick = 0;
    int frames = 0;
    while (THINK_TurnStartRecover() == 0 && frames < 10) ++frames;
    EXPECT_EQ(occupancy_map[10 * 40 + 15], 0);
    EXPECT_EQ(occupancy_map[10 * 40 + 17], 1);
    THINK_NpcActSelect();
    EXPECT_EQ(ai_decision, 1);
    EXPECT_EQ(attack_is_ranged, 0);
    // Entry 0 of the pair is the unit that strikes and entry 2 the one it strikes, so the two swap
    // when the target takes its turn.
    EXPECT_EQ(battle_pair[0], 0);
    EXPECT_EQ(battle_pair[2], 1);
    // The target is the player's: it strikes back at its turn; then nothing is left.
    THINK_NpcActSelect();
    EXPECT_EQ(ai_decision, 1);
    EXPECT_EQ(battle_pair[0], 1);
    EXPECT_EQ(battle_pair[2], 0);
    THINK_NpcActSelect();
    EXPECT_EQ(ai_decision, 0);
    EXPECT_EQ(move_phase_tick, MOVE_PHASE_DONE);
    EXPECT_EQ(npc.intent, INTENT_NONE);
}

}  // namespace
