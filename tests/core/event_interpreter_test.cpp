// The interpreter: scans, waits across frames, the call stack, flags and variables, jumps, the
// destruction pass, and scripts that are bad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_interpreter.h"
#include "event_fixture.h"
#include "map/map_cursor.h"
#include "map/unit_records.h"
#include "platform/byte_writer.h"
#include "test_support.h"
#include "ui/hero_setup.h"

namespace {

using testsupport::PrintTo;

using evtest::EventTest;

// An event of trigger 0 that runs the given jump with labels yes and no: flag 1 marks the first
// offset taken, flag 2 the second.
std::string jump_script(const std::string& jump) {
    // The block for no stands directly behind the jump and closes with end, so flag 1 can be set
    // only by following the first offset.
    return "event 100 trigger 0\n always\n " + jump +
           " yes no\nno:\n flag 0 2\n end\nyes:\n flag 0 1\n end\n";
}

// Event 1 raises variable 0 to 1 and event 2 tests for that value, so flag 50 proves the order. A
// second run that repeated event 1 would leave 2 in the variable.
TEST_F(EventTest, EventsOfATriggerRunInListOrderAndOnlyOnce) {
    load(R"(
event 1 trigger 0
  always
  var 0 1 1
  end
event 2 trigger 0
  always
  if_var_eq 0 1 first later
later:
  end
first:
  flag 0 50
  end
event 3 trigger 1
  always
  end
)");
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(fired(1));
    EXPECT_TRUE(fired(2));
    EXPECT_TRUE(fired(50));  // event 1 ran before event 2
    EXPECT_FALSE(fired(3));
    // Fired events are skipped the next time the trigger runs.
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(event_vars[0], 1);
}

// Trigger 11 is the last one with a list. Numbers above it and negative ones return 1 without
// starting anything, which the phase of 0 shows.
TEST_F(EventTest, TriggersOutsideTheTablesEndAtOnce) {
    load("event 1 trigger 11\n always\n var 0 1 1\n end\n");
    for (int t : {12, 13, 255, -1}) {
        EXPECT_EQ(EVT_Run(t), 1) << t;
        EXPECT_EQ(event_phase, 0) << t;
    }
    EXPECT_EQ(run(11), 1);
    EXPECT_EQ(event_vars[0], 1);
    EXPECT_EQ(run(10), 1);  // an empty list
}

// Without load() the event table is an empty view, so the list of a trigger must not be read
// before the size is checked.
TEST_F(EventTest, NoScenarioLoadedEndsEveryTrigger) {
    EXPECT_EQ(EVT_Run(0), 1);
    EXPECT_EQ(EVT_Run(5), 1);
}

TEST_F(EventTest, AWaitOfNFramesResumesOnTheNthFollowingCall) {
    struct Case {
        int n;
        int calls;  // calls until the run ends (the wait plus the first one)
    };
    // The extra calls equal n + 1 as a signed byte, halved rounding down, then read as an unsigned
    // byte. For 4 that is 5 / 2 = 2, so 3 calls with the first. For 200 it is 201 = -55, halved to
    // -28 = 228, so 229 calls. For 255 the sum wraps to 0 and nothing waits.
    const Case cases[] = {{1, 2},     {2, 2},     {3, 3},   {4, 3}, {127, 65},
                          {128, 193}, {200, 229}, {255, 1}, {0, 1}};
    for (const Case& c : cases) {
        // Clears the fired bit of event 1; without this the event would be skipped in the second
        // and later cases.
        EVT_Reset(1);
        load("event 1 trigger 0\n always\n wait " + std::to_string(c.n) + "\n flag 0 60\n end\n");
        int calls = 0;
        // Only calls that return 0 are counted here, so the closing call is added in the
        // comparison below. The limit of 400 stops a wait that does not end.
        while (calls < 400 && EVT_Run(0) == 0) {
            ++calls;
            EXPECT_FALSE(fired(60)) << c.n;
        }
        EXPECT_EQ(calls + 1, c.calls) << c.n;
        EXPECT_TRUE(fired(60)) << c.n;
    }
}

TEST_F(EventTest, ACameraMoveWaitsOneFrameAfterTheCursorArrives) {
    unit(0, 30, 2, 10, 10);
    load("event 1 trigger 0\n always\n camera 1 30 0 0\n end\n");
    // No cursor action is run between the calls here, unlike in the view test below, so the wait
    // costs a single extra call.
    EXPECT_EQ(run(0), 2);
    EXPECT_EQ(cursor_target_x, 10);
    EXPECT_EQ(cursor_target_y, 10);
}

TEST_F(EventTest, ACameraMoveToAUnitThatIsNoLongerThereDoesNotWait) {
    for (uint32_t flags : {UNIT_F_DESTROYED, UNIT_F_GONE}) {
        EVT_Reset(1);
        // unit() returns the record with flags 0, so the assignment leaves exactly the one flag
        // under test.
        unit(0, 30, 2, 10, 10).flags = flags;
        load("event 1 trigger 0\n always\n camera 1 30 0 0\n end\n");
        // A unit gone by an event is still a target; a destroyed one is not.
        EXPECT_EQ(run(0), flags == UNIT_F_GONE ? 2 : 1) << flags;
    }
}

TEST_F(EventTest, ACameraMoveOutsideTheViewWithoutViewFollowDoesNotWait) {
    struct Case {
        int x, y;
        int view_flag;
        int calls;
    };
    // With the view at (0, 0) and a size of 40 by 28, the cells that make the script wait are x 1
    // to 38 and y 1 to 26. The last case turns the view flag on, and then even the corner waits.
    const Case cases[] = {
        {10, 10, 0, 2},  // strictly inside the view
        {0, 10, 0, 1},   // on the view's left edge: not strictly inside
        {1, 10, 0, 2},  {39, 10, 0, 1}, {38, 10, 0, 2}, {10, 0, 0, 1},
        {10, 27, 0, 1}, {10, 26, 0, 2}, {0, 0, 1, 2},  // the view follows anywhere
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        unit(0, 30, 2, c.x, c.y);
        // The operand of view_follow is the reverse of the flag: 0 switches following on and 1
        // switches it off.
        load("event 1 trigger 0\n always\n view_follow " + std::to_string(c.view_flag ? 0 : 1) +
             "\n camera 1 30 0 0\n end\n");
        // A wait lasts until the cursor action, run once a frame, has walked the cursor there.
        ACT_AllClear();
        // Has to come after ACT_AllClear, which would otherwise drop the cursor action again.
        // Without that action the ACT_Exec calls below would not move the cursor.
        CUR_MoveStart();
        int calls = 1;
        while (EVT_Run(0) != 1 && calls < 400) {
            ACT_Exec();
            ++calls;
        }
        // Leaves no cursor action behind for the next case or the next test.
        ACT_AllClear();
        if (c.calls == 1) {
            EXPECT_EQ(calls, 1) << c.x << "," << c.y;
        } else {
            // A table value of 2 stands for any wait here, since the true number of calls depends
            // on how far the cursor has to walk.
            EXPECT_GT(calls, 1) << c.x << "," << c.y;
            EXPECT_LT(calls, 400) << c.x << "," << c.y;
        }
    }
}

// Flag 61 is set only if the return lands behind the operand of call 0; landing on the operand
// would run its bytes as an action. The 1 in variable 0 shows that the inner subroutine ran
// exactly once.
TEST_F(EventTest, ACallReturnsBehindItsOperandAtTheCallersDepth) {
    load(R"(
event 1 trigger 0
  always
  call 0
  flag 0 61
  end
sub 0
  flag 0 60
  call 1
  ret
sub 1
  var 0 1 1
  ret
)");
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(fired(60));
    EXPECT_TRUE(fired(61));
    EXPECT_EQ(event_vars[0], 1);
    EXPECT_EQ(event_call_depth, 0);
}

// call 0 raises the depth to 1 and jump_sub leaves it there. The first end lowers it to 0 without
// going back to the caller, so flag 62 behind the call stays clear.
TEST_F(EventTest, JumpToSubroutineKeepsTheDepthAndEndInsideACallDropsOneLevel) {
    load(R"(
event 1 trigger 0
  always
  call 0
  flag 0 62
  end
sub 0
  jump_sub 1
sub 1
  flag 0 60
  end
  flag 0 61
  end
)");
    // "end" at depth 1 only drops the depth: the bytes behind it run at depth 0 and the next
    // end closes the event.
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(fired(60));
    EXPECT_TRUE(fired(61));
    EXPECT_FALSE(fired(62));
}

// Variable 0 counts the entries into subroutine 0. With a limit of 16 the sixteenth entry sees 16
// and returns, and all calls unwind to flag 60. With 17 the sixteenth entry still sees too little
// and calls once more, which does not fit on the stack and closes the event.
TEST_F(EventTest, CallsNestUpToTheStackAndOneMoreEndsTheEvent) {
    // Subroutine 0 calls itself while variable 0 is below the limit.
    for (int depth : {16, 17}) {
        EVT_Reset(1);
        load(
            "event 1 trigger 0\n always\n call 0\n flag 0 60\n end\n"
            "event 2 trigger 0\n always\n flag 0 61\n end\n"
            "sub 0\n var 0 1 1\n if_var_ge 0 " +
            std::to_string(depth) + " back deeper\ndeeper:\n call 0\nback:\n ret\n");
        EXPECT_EQ(run(0), 1);
        EXPECT_EQ(fired(60), depth == 16) << depth;
        EXPECT_TRUE(fired(61)) << depth;  // the trigger goes on
        // The depth must be back at 0 even when the event was cut short inside nested calls, or
        // the next event would start with a used stack.
        EXPECT_EQ(event_call_depth, 0);
    }
}

// With no caller on the stack, ret closes the event as end would. Event 2 still runs, so the
// trigger itself is not stopped.
TEST_F(EventTest, AReturnAtDepthZeroEndsTheEvent) {
    load(
        "event 1 trigger 0\n always\n ret\n flag 0 60\n end\n"
        "event 2 trigger 0\n always\n flag 0 61\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_FALSE(fired(60));
    EXPECT_TRUE(fired(61));
}

// The interpreter limits the steps it takes without a wait. Reaching that limit closes event 1
// within the same call, and the trigger goes on to event 2.
TEST_F(EventTest, AScriptLoopingWithoutWaitEndsWithinOneCall) {
    load(
        "event 1 trigger 0\n always\ntop:\n var 0 1 1\n goto top\n"
        "event 2 trigger 0\n always\n flag 0 61\n end\n");
    EXPECT_EQ(EVT_Run(0), 1);
    EXPECT_TRUE(fired(61));
}

TEST_F(EventTest, ALoopThatWaitsEachPassGoesOnAcrossFrames) {
    // Four thousand passes of a wait are legitimate: the step count starts again at each wait.
    load(
        "event 1 trigger 0\n always\ntop:\n var 0 1 1\n if_var_ge 0 100 out again\nagain:\n"
        " wait 1\n goto top\nout:\n flag 0 60\n end\n");
    // Pass 100 finds 100 in the variable and leaves the loop, so 99 passes waited one frame each.
    // With the first call that makes 100 calls.
    EXPECT_EQ(run(0, 300), 100);
    EXPECT_TRUE(fired(60));
}

TEST_F(EventTest, JumpsOutsideTheDataEndTheEvent) {
    // The two goto operands are the largest steps forward and back that a signed 16-bit offset can
    // hold. if_flag gets a bad offset on both sides, so the state of flag 3 does not matter.
    for (const char* jump : {"goto 0x7FFF", "goto -0x8000", "if_flag 3 0x7000 0x7000"}) {
        EVT_Reset(1);
        load(std::string("event 1 trigger 0\n always\n ") + jump +
             "\n flag 0 60\n end\nevent 2 trigger 0\n always\n flag 0 61\n end\n");
        EXPECT_EQ(run(0), 1) << jump;
        // A clear flag 60 shows that the event was closed, and that the bad jump was not simply
        // passed over.
        EXPECT_FALSE(fired(60)) << jump;
        EXPECT_TRUE(fired(61)) << jump;
    }
}

TEST_F(EventTest, AnActionCutOffByTheEndOfTheDataEndsTheEvent) {
    load("event 1 trigger 0\n always\n goto 0\n end\n");
    // The first action jumps to a flag action written over the data's last two bytes.
    const uint32_t action = layout_.events[0] - layout_.event_table + 4;
    const uint32_t last = static_cast<uint32_t>(event_table.size() - 2);
    // The offset of a goto counts from behind the action, which takes 4 bytes: its operand sits at
    // action + 2, where the next line writes it.
    const int16_t d = static_cast<int16_t>(last - (action + 4));
    plat::ByteWriter(event_table, action + 2).sbe16(d);
    event_table[last] = 35;
    event_table[last + 1] = 0;
    EXPECT_EQ(run(0), 1);
    // Event 1 marks itself in bit 1 of byte 0. A flag action that ran in spite of its missing
    // bytes could have changed other bits.
    EXPECT_EQ(event_flags[0], 0b10);  // only the event's own bit
}

// The highest numbers accepted are 3367 for event flags and 4943 for game flags. The first refused
// number of each kind is tested as well as some far past it.
TEST_F(EventTest, FlagNumbersStopAtTheirAreas) {
    struct Case {
        const char* action;
        int flag;
        bool set;
    };
    const Case cases[] = {
        {"flag 0", 0, true},         {"flag 0", 3367, true},       {"flag 0", 3368, false},
        {"flag 0", 4095, false},     {"flag 0", 0xFFFF, false},    {"game_flag 0", 0, true},
        {"game_flag 0", 4943, true}, {"game_flag 0", 4944, false}, {"game_flag 0", 4991, false},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        std::memset(game_flags, 0, sizeof(game_flags));
        load(std::string("event 1 trigger 0\n always\n ") + c.action + " " +
             std::to_string(c.flag) + "\n flag 0 60\n end\n");
        EXPECT_EQ(run(0), 1);
        // The first letter of the action text picks the array and its limit.
        const bool game = c.action[0] == 'g';
        const uint32_t count = game ? GAME_FLAG_COUNT : EVENT_FLAG_COUNT;
        EXPECT_EQ(evt_flag_get(game ? game_flags : event_flags, count, c.flag), c.set) << c.flag;
        EXPECT_EQ(fired(60), c.set) << c.action << c.flag;  // a bad number ends the event
        for (int i = 0; i < 82; ++i) ASSERT_EQ(scenario_block[i], 0) << c.flag;
        // Flag 4944 would be bit 0 of byte 618 and flag 4991 bit 7 of byte 623, so these six bytes
        // are the ones the refused game flags would have hit.
        for (int i = 618; i < 624; ++i) ASSERT_EQ(game_flags[i], 0) << c.flag;
    }
}

TEST_F(EventTest, FlagModeZeroSetsAndAnyOtherModeClears) {
    for (int mode : {1, 2, 255}) {
        EVT_Reset(1);
        // Starting from a full byte shows that just one bit is cleared: flag 9 is bit 1 of byte 1,
        // which turns 0xFF into 0xFD. Flag 10 guards the neighbouring bit in the event flags in
        // the same way.
        game_flags[1] = 0xFF;
        load("event 1 trigger 0\n always\n flag 0 9\n flag " + std::to_string(mode) +
             " 9\n flag 0 10\n game_flag " + std::to_string(mode) + " 9\n end\n");
        EXPECT_EQ(run(0), 1);
        EXPECT_FALSE(fired(9)) << mode;
        EXPECT_TRUE(fired(10)) << mode;
        EXPECT_EQ(game_flags[1], 0xFD) << mode;
    }
}

// An event's own number is its fired bit. Number 3368 has no such bit, so the event is passed over
// without running, while 3367 uses the last one.
TEST_F(EventTest, EventNumbersPastTheFlagsAreSkipped) {
    load(
        "event 3368 trigger 0\n always\n flag 0 60\n end\n"
        "event 3367 trigger 0\n always\n flag 0 61\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_FALSE(fired(60));
    EXPECT_TRUE(fired(61));
    EXPECT_TRUE(fired(3367));
    for (int i = 0; i < 82; ++i) ASSERT_EQ(scenario_block[i], 0);
}

TEST_F(EventTest, TriggerListsAndEventsOutsideTheDataAreRefused) {
    load("event 1 trigger 0\n always\n flag 0 60\n end\n");
    // Trigger 0's list points past the data; trigger 1's names an event past it.
    const uint32_t size = static_cast<uint32_t>(event_table.size());
    // The table starts with one big-endian 32-bit offset per trigger. An offset equal to the size
    // is the first one outside, so this tests the exact limit.
    plat::ByteWriter(event_table).be32(size);
    EXPECT_EQ(EVT_Run(0), 1);
    EXPECT_FALSE(fired(60));
    const uint32_t list1 =
        (event_table[4] << 24) | (event_table[5] << 16) | (event_table[6] << 8) | event_table[7];
    // Trigger 1 has no events, so these two bytes lie where its list would start. Overwriting them
    // turns the empty list into one whose first event lies far outside the data.
    event_table[list1] = 0xFF;
    event_table[list1 + 1] = 0xF0;
    EXPECT_EQ(run(1), 1);
}

TEST_F(EventTest, VariablesWrapAsBytes) {
    struct Case {
        int start, mode, b, want;
    };
    // Mode 0 clears the variable and ignores the operand, while modes 1 and 2 add it. The sum is
    // kept as a signed byte: 100 + 200 = 300 becomes 44, and 127 + 1 becomes -128.
    const Case cases[] = {
        {100, 1, 200, 44}, {100, 0, 200, 0},    {5, 0, 0, 0}, {0, 1, 255, -1},
        {127, 1, 1, -128}, {-128, 2, 255, 127}, {3, 1, 0, 3},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        event_vars[4] = static_cast<int8_t>(c.start);
        load("event 1 trigger 0\n always\n var 4 " + std::to_string(c.mode) + " " +
             std::to_string(c.b) + "\n end\n");
        EXPECT_EQ(run(0), 1);
        EXPECT_EQ(event_vars[4], c.want) << c.start << " " << c.b;
    }
}

TEST_F(EventTest, VariableNumbersStopAtEight) {
    // Both offsets of the jumps lead to the same label, so the result of the test has no influence
    // and only a refused variable number can keep flag 60 clear.
    for (const char* action : {"var 8 1 1", "var 9 1 1", "if_var_ge 9 0 a a\na:",
                               "if_var_eq 9 0 a a\na:", "if_var_eq 8 1 a a\na:"}) {
        EVT_Reset(1);
        load(std::string("event 1 trigger 0\n always\n ") + action + "\n flag 0 60\n end\n");
        EXPECT_EQ(run(0), 1);
        // The spaces matter in the search: an action is expected to fail when 9 stands alone as
        // the variable number. Number 8 is the last one accepted.
        EXPECT_EQ(fired(60), std::string(action).find(" 9 ") == std::string::npos) << action;
    }
}

TEST_F(EventTest, RandomIsBelowItsBoundAndABoundOfZeroEndsTheEvent) {
    for (int n : {1, 2, 7, 255}) {
        for (int round = 0; round < 20; ++round) {
            EVT_Reset(1);
            // Read as an unsigned byte, -1 is 255, which is not below even the largest bound. A
            // random action that wrote nothing would therefore fail the check.
            event_vars[0] = -1;
            load("event 1 trigger 0\n always\n random " + std::to_string(n) + "\n end\n");
            EXPECT_EQ(run(0), 1);
            EXPECT_LT(static_cast<uint8_t>(event_vars[0]), n);
        }
    }
    EVT_Reset(1);
    event_vars[0] = 9;
    // A bound of 0 has no remainder to take. The event is closed before the variable is written,
    // so it keeps its 9.
    load("event 1 trigger 0\n always\n random 0\n flag 0 60\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_FALSE(fired(60));
    EXPECT_EQ(event_vars[0], 9);
}

TEST_F(EventTest, RandomReachesEveryValueWithTheSharesOfTheLowByte) {
    // (draw AND 255) mod n: with n = 7 the values 0..3 take 37 of the 256 low bytes and 4..6
    // take 36; with n = 255 the value 0 takes two (0 and 255) and every other value one.
    struct Case {
        int n;
        int draws;
    };
    // For n = 7 there are 17920 draws, so 2590 are expected for each of the values 0 to 3 and 2520
    // for the others. For n = 255 the 25500 draws give about 199 for the value 0 and about 100 for
    // the rest.
    for (const Case c : {Case{7, 7 * 2560}, Case{255, 255 * 100}}) {
        SCOPED_TRACE(c.n);
        load("event 1 trigger 0\n always\n random " + std::to_string(c.n) + "\n end\n");
        // A fixed seed makes the draws the same in each run of the test, so the counts cannot fail
        // by chance now and then.
        rand16_seed(7);
        std::vector<int> count(static_cast<std::size_t>(c.n));
        for (int d = 0; d < c.draws; ++d) {
            // The loaded script stays in memory, and clearing the fired bit is enough to run it
            // again for the next draw.
            EVT_Reset(1);
            ASSERT_EQ(run(0), 1);
            // Variables are signed bytes, so a drawn 200 is stored as -56 and has to be turned
            // back before it can index the counts.
            const int v = static_cast<uint8_t>(event_vars[0]);
            ASSERT_LT(v, c.n);
            ++count[static_cast<std::size_t>(v)];
        }
        for (int v = 0; v < c.n; ++v) {
            const int bytes = c.n == 7 ? (v < 4 ? 37 : 36) : (v == 0 ? 2 : 1);
            const double expected = double(c.draws) * bytes / 256;
            // The spread of such a count is about the square root of its expected value, and five
            // times that is allowed: roughly 254 around 2590.
            EXPECT_NEAR(count[static_cast<std::size_t>(v)], expected, 5 * std::sqrt(expected)) << v;
        }
    }
}

struct JumpCase {
    // Used as the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string jump;
    // A plain function pointer, so the lambdas in the table can capture nothing and work on
    // globals.
    void (*setup)();
    bool first;
};

class JumpTest : public EventTest, public ::testing::WithParamInterface<JumpCase> {};

// The setup functions have no fixture object and cannot call unit(), so this places a unit without
// one. The memset sets flags to 0, which puts the unit in play.
void unit_at(int i, uint16_t id, uint8_t side) {
    UnitRecord& u = unit_table[i];
    std::memset(&u, 0, sizeof(u));
    u.character_id = id;
    u.side = side;
    u.hp[0] = 10;
    u.leader_size = 1;
}

// Some cases fix how values compare. Variables are signed and operands are not: 127 is below 200,
// and -1 is neither at least 0 nor equal to 0xFFFF. Hero values are numbered 1 to 5, with number 1
// at the first byte, and 0 and 6 take the second offset. A unit gone by an event does not spoil an
// alive test, yet at least one listed unit must be in play. The 0x80 bit in the count asks for any
// unit instead of all.
const JumpCase JUMP_CASES[] = {
    {"flag_set", "if_flag 7", [] { evt_flag_put(event_flags, EVENT_FLAG_COUNT, 7, true); }, true},
    {"flag_clear", "if_flag 7", [] {}, false},
    {"flag_past", "if_flag 3368", [] {}, false},
    {"game_flag_set", "if_game_flag 4943",
     [] { evt_flag_put(game_flags, GAME_FLAG_COUNT, 4943, true); }, true},
    {"game_flag_clear", "if_game_flag 7", [] {}, false},
    {"unnamed", "if_unnamed", [] { hero_name_entered = 0; }, true},
    {"named", "if_unnamed", [] { hero_name_entered = 1; }, false},
    {"player", "if_player 30", [] { unit_at(3, 30, 1); }, true},
    {"guest", "if_player 30", [] { unit_at(3, 30, 3); }, false},
    {"player_missing", "if_player 31", [] { unit_at(3, 30, 1); }, false},
    {"var_ge_equal", "if_var_ge 2 5", [] { event_vars[2] = 5; }, true},
    {"var_ge_below", "if_var_ge 2 5", [] { event_vars[2] = 4; }, false},
    {"var_ge_200", "if_var_ge 2 200", [] { event_vars[2] = 127; }, false},
    {"var_ge_negative", "if_var_ge 2 0", [] { event_vars[2] = -1; }, false},
    {"var_eq", "if_var_eq 2 5", [] { event_vars[2] = 5; }, true},
    {"var_eq_negative", "if_var_eq 2 0xFFFF", [] { event_vars[2] = -1; }, false},
    {"item_last_entry", "if_item 9", [] { item_store[255].item_id = 9; }, true},
    {"item_none", "if_item 9", [] { item_store[0].item_id = 8; }, false},
    {"defeater_any", "if_defeater 30 0xFFFF", [] { unit_at(3, 30, 2); }, true},
    {"defeater_equal", "if_defeater 30 4", [] { unit_at(3, 30, 2), unit_table[3].defeater = 4; },
     true},
    {"defeater_other", "if_defeater 30 4", [] { unit_at(3, 30, 2), unit_table[3].defeater = 5; },
     false},
    {"defeater_missing", "if_defeater 31 0xFFFF", [] {}, false},
    {"equipped_last_slot", "if_equipped 9 30",
     [] { unit_at(3, 30, 1), unit_table[3].equipment[4] = 9; }, true},
    {"not_equipped", "if_equipped 9 30", [] { unit_at(3, 30, 1), unit_table[3].equipment[0] = 8; },
     false},
    {"hero_value_1", "if_hero_value 5 1", [] { game_flags[HERO_EVENT_VALUES_OFFSET] = 5; }, true},
    {"hero_value_5", "if_hero_value 5 5", [] { game_flags[HERO_EVENT_VALUES_OFFSET + 4] = 6; },
     true},
    {"hero_value_below", "if_hero_value 5 1", [] { game_flags[HERO_EVENT_VALUES_OFFSET] = 4; },
     false},
    {"hero_value_0", "if_hero_value 0 0", [] {}, false},
    {"hero_value_6", "if_hero_value 0 6", [] {}, false},
    {"money_ge", "if_money 0 100", [] { money = 100; }, true},
    {"money_ge_below", "if_money 0 100", [] { money = 99; }, false},
    {"money_le", "if_money 1 100", [] { money = 100; }, true},
    {"money_le_above", "if_money 1 100", [] { money = 101; }, false},
    {"taken", "if_taken 30", [] { unit_at(3, 30, 2), unit_table[3].defeater = -2; }, true},
    {"not_taken", "if_taken 30", [] { unit_at(3, 30, 2), unit_table[3].defeater = -1; }, false},
    {"kills", "if_kills 3 18", [] { hero_table[18].kills = 3; }, true},
    {"kills_below", "if_kills 3 18", [] { hero_table[18].kills = 2; }, false},
    {"never_down", "if_never_down 0", [] { hero_table[0].times_down = 0; }, true},
    {"been_down", "if_never_down 0", [] { hero_table[0].times_down = 1; }, false},
    {"alive_all", "alive 2 30 31", [] { unit_at(3, 30, 1), unit_at(4, 31, 2); }, true},
    {"alive_all_gone_by_event", "alive 2 30 31",
     [] { unit_at(3, 30, 1), unit_at(4, 31, 2), unit_table[4].flags = UNIT_F_GONE; }, true},
    {"alive_all_defeated", "alive 2 30 31",
     [] {
         unit_at(3, 30, 1), unit_at(4, 31, 2);
         // A destroyed unit has both the flag and a leader without HP. Unlike a unit gone by an
         // event, it makes the test for all units fail.
         unit_table[4].flags = UNIT_F_DESTROYED, unit_table[4].hp[0] = 0;
     },
     false},
    {"alive_all_missing", "alive 2 30 32", [] { unit_at(3, 30, 1); }, false},
    {"alive_all_none_found", "alive 1 30",
     [] { unit_at(3, 30, 1), unit_table[3].flags = UNIT_F_GONE; }, false},
    {"alive_any", "alive 0x82 32 30", [] { unit_at(3, 30, 1); }, true},
    {"alive_any_defeated", "alive 0x82 32 30",
     [] { unit_at(3, 30, 1), unit_table[3].flags = UNIT_F_DESTROYED, unit_table[3].hp[0] = 0; },
     false},
};

TEST_P(JumpTest, TakesTheFirstOffsetExactlyWhenItsTestHolds) {
    const JumpCase& c = GetParam();
    // The setup changes globals that load() leaves alone, so it may run before the script is put
    // in place.
    GetParam().setup();
    load(jump_script(c.jump));
    EXPECT_EQ(run(0), 1);
    // Flag 3368 does not exist, and a bad number closes the event instead of counting as clear.
    // Neither offset is followed, so both marks stay unset.
    if (std::string(c.name) == "flag_past") {
        EXPECT_FALSE(fired(1));
        EXPECT_FALSE(fired(2));
        return;
    }
    EXPECT_EQ(fired(1), c.first);
    EXPECT_EQ(fired(2), !c.first);
}

INSTANTIATE_TEST_SUITE_P(Jumps, JumpTest, ::testing::ValuesIn(JUMP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Hero 18 is the last one accepted. For a number past it the event closes, so neither offset is
// taken and neither flag is set.
TEST_F(EventTest, HeroNumbersOfTheKillAndDownTestsStopAt18) {
    for (const char* jump : {"if_kills 0 19", "if_never_down 19", "if_kills 0 0xFFFF"}) {
        EVT_Reset(1);
        load(jump_script(jump));
        EXPECT_EQ(run(0), 1);
        EXPECT_FALSE(fired(1)) << jump;
        EXPECT_FALSE(fired(2)) << jump;
    }
}

TEST_F(EventTest, TheAliveTestPicksTheActorOnlyFromALongerList) {
    unit(5, 30, 1);
    unit(6, 31, 1);
    event_actor = 40;
    load(jump_script("alive 1 31"));
    EXPECT_EQ(run(0), 1);
    // A list of one unit leaves the actor as it was, though the test itself finds unit 31.
    EXPECT_EQ(event_actor, 40);
    EVT_Reset(1);
    load(jump_script("alive 0x82 32 31"));
    EXPECT_EQ(run(0), 1);
    // No unit 32 exists, so the search goes on to unit 31, and its slot number 6 becomes the
    // actor.
    EXPECT_EQ(event_actor, 6);
}

TEST_F(EventTest, ActorCodesNameTheActor) {
    unit(7, 30, 1);
    event_actor = 7;
    // These three codes are not looked up as character ids: they give back event_actor, here slot
    // 7. The code just below them, 0xFFF9, is an ordinary id again and finds no unit.
    for (uint16_t code : {0xFFFC, 0xFFFB, 0xFFFA}) EXPECT_EQ(EVT_UnitIndexGet(code), 7);
    EXPECT_EQ(EVT_UnitIndexGet(30), 7);
    EXPECT_EQ(EVT_UnitIndexGet(0xFFF9), -1);
    event_actor = 51;
    // Slot 51 is the last one of the table and is empty in this test, so the code checks the range
    // and not whether a unit is there.
    EXPECT_EQ(EVT_UnitIndexGet(0xFFFA), 51);
    event_actor = 52;
    EXPECT_EQ(EVT_UnitIndexGet(0xFFFC), -1);  // an actor past the table names no unit
    EXPECT_EQ(evt_unit(0xFFFC), -1);
}

// A reserved action must be stepped over by its exact length. One byte too few or too many and the
// interpreter would read the flag action at the wrong place.
TEST_F(EventTest, ReservedOpcodesOnlyTakeTheirRoom) {
    load(
        "event 1 trigger 0\n always\n reserved47\n reserved56\n reserved60\n op 102\n op 200\n"
        " op 254\n flag 0 60\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(fired(60));
}

TEST_F(EventTest, TriggerFiveWithoutEventsRunsTheDestructionPass) {
    // The condition asks for turn 9 while the fixture starts at turn 1, so the event does not fire
    // and the trigger goes on to the destruction pass.
    load("event 1 trigger 5\n turn 9\n end\n");
    EXPECT_EQ(run(5), 1);  // nobody has dead members
    unit(2, 30, 2).hp[0] = 0;
    EXPECT_EQ(run(5), 68);
    // A dead soldier counts too; a unit dying already is left out.
    unit(2, 30, 2);
    // A set bit in alive_mask marks a dead member: a unit fresh from unit() has 0 there and no
    // dead soldiers. Here the leader still has HP and one soldier alone starts the pass.
    unit_table[2].alive_mask = member_bit_table[3];
    EXPECT_EQ(run(5), 68);
    unit_table[2].flags = UNIT_F_DYING;
    EXPECT_EQ(run(5), 1);
}

TEST_F(EventTest, TheDestroyActionHoldsTheScriptUntilThePassEnds) {
    unit(2, 30, 2);
    load("event 1 trigger 0\n always\n destroy 30\n flag 0 60\n end\n");
    // One call more than the 68 of the same pass under trigger 5. Flag 60 is set once the pass is
    // over.
    EXPECT_EQ(run(0), 69);
    EXPECT_EQ(unit_table[2].hp[0], 0);
    EXPECT_TRUE(fired(60));
    // Without a unit, and with a unit that does not exist, the pass takes every unit with dead
    // members: none here, so the script goes on in the next call.
    for (const char* a : {"destroy_all", "destroy 31"}) {
        EVT_Reset(1);
        unit(2, 30, 2);
        load(std::string("event 1 trigger 0\n always\n ") + a + "\n end\n");
        // The first call starts the pass and the second finds it finished.
        EXPECT_EQ(run(0), 2) << a;
    }
}

// Unlike a bad action, which closes one event, defeat stops the whole trigger: event 2 does not
// run in the same call. The phase of 0 leaves the interpreter ready for a new run.
TEST_F(EventTest, DefeatEndsTheRunAtOnce) {
    load(
        "event 1 trigger 0\n always\n defeat\n flag 0 60\n end\n"
        "event 2 trigger 0\n always\n flag 0 61\n end\n");
    stage_result = 0;
    EXPECT_EQ(EVT_Run(0), 1);
    EXPECT_EQ(stage_result, 1);
    EXPECT_EQ(event_phase, 0);
    EXPECT_FALSE(fired(60));
    EXPECT_FALSE(fired(61));
}

TEST_F(EventTest, TheDemoEndsOnAPressInAnyNonBattlePart) {
    load("event 1 trigger 0\n always\n wait 50\n end\n");
    play_mode = 0;
    scenario_part = 0;
    // With play_mode at 0 the wait begins as usual, and the run goes on while no button is
    // pressed.
    EXPECT_EQ(EVT_Run(0), 0);
    pad_pressed = 0x0010;
    EXPECT_EQ(EVT_Run(0), 1);
    EXPECT_EQ(event_phase, 0);
    EXPECT_FALSE(fired(1));  // the flags were cleared
    pad_pressed = 0x0001;    // not one of the buttons
    // The flags were cleared, so event 1 starts afresh and waits again.
    EXPECT_EQ(EVT_Run(0), 0);
    // This value includes the 0x0010 that ended the run before, so the scenario part alone makes
    // the difference.
    pad_pressed = 0x0F70;
    scenario_part = 1;  // the battle part
    EXPECT_EQ(EVT_Run(0), 0);
    // The fixture does not save pad_pressed, so the test has to clear it itself.
    pad_pressed = 0;
}

TEST_F(EventTest, ResetKeepsOrClearsTheWorkArea) {
    event_flags[0] = 1;
    scenario_block[80] = 9;
    event_vars[8] = 3;
    event_wait_frames = 4;
    event_view_flag = 0;
    // With 0 the flags and variables survive, but a running wait is dropped and the view flag goes
    // back to 1.
    EVT_Reset(0);
    EXPECT_EQ(event_flags[0], 1);
    EXPECT_EQ(event_vars[8], 3);
    EXPECT_EQ(event_wait_frames, 0);
    EXPECT_EQ(event_view_flag, 1);
    EVT_Reset(1);
    EXPECT_EQ(event_flags[0], 0);
    EXPECT_EQ(scenario_block[80], 0);
    EXPECT_EQ(event_vars[8], 0);
    // Sets byte 81 of the scenario block to 1 and leaves byte 80, just cleared by the reset, at 0.
    EVT_CondTextReset();
    EXPECT_EQ(scenario_block[80], 0);
    EXPECT_EQ(scenario_block[81], 1);
}

}  // namespace
