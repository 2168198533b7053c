// The opcode tables: the length and handler of every action, the operand layouts of the
// conditions, and the assembler's names and layouts against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/event_conditions.h"
#include "core/event_interpreter.h"
#include "datakit/event_assembler.h"
#include "event_fixture.h"

namespace {

using evtest::EventTest;

// Action lengths, opcode byte and branch table included, by ranges of opcodes. Opcode 50 is 2
// long (4 when its first operand is 1), opcode 51 is 6 long and 2 more per listed unit.
struct LengthRow {
    int first;
    int last;
    std::size_t length;
};
constexpr LengthRow ACTION_LENGTHS[] = {
    // Units, items, money and the stage result.
    {0, 9, 4},
    {10, 10, 6},
    {31, 31, 6},
    {32, 32, 2},
    {37, 37, 4},
    {38, 39, 6},
    {40, 43, 4},
    {44, 44, 6},
    {45, 46, 8},
    {48, 49, 4},
    {50, 50, 2},
    {65, 65, 4},
    {66, 66, 6},
    {67, 67, 6},
    {68, 69, 4},
    {82, 82, 4},
    {84, 84, 4},
    {94, 94, 8},
    {95, 96, 4},
    {97, 97, 8},
    {98, 100, 2},
    // Messages and presentation.
    {11, 11, 10},
    {12, 13, 14},
    {14, 14, 16},
    {15, 15, 18},
    {16, 16, 20},
    {17, 17, 2},
    {18, 18, 4},
    {19, 19, 6},
    {20, 20, 2},
    {21, 21, 6},
    {22, 23, 2},
    {24, 24, 4},
    {25, 30, 2},
    {33, 34, 2},
    {80, 81, 2},
    {85, 85, 4},
    {86, 86, 2},
    {88, 89, 2},
    {92, 93, 4},
    {101, 101, 2},
    // Spell casts.
    {75, 79, 6},
    // Script flow, flags and variables.
    {35, 36, 4},
    {47, 47, 8},
    {51, 51, 6},
    {52, 53, 8},
    {54, 54, 6},
    {55, 55, 8},
    {56, 56, 10},
    {57, 57, 8},
    {58, 58, 6},
    {59, 59, 10},
    {60, 60, 8},
    {61, 61, 4},
    {62, 62, 2},
    {63, 63, 1},
    {64, 64, 2},
    {70, 70, 4},
    {71, 71, 8},
    {72, 72, 2},
    {73, 74, 8},
    {83, 83, 8},
    {87, 87, 8},
    {90, 91, 8},
    {102, 254, 1},
    {255, 255, 1},
};

// The length of every opcode from the rows; each opcode stands in exactly one row.
std::array<std::size_t, 256> listed_lengths() {
    std::array<std::size_t, 256> t{};
    for (const LengthRow& row : ACTION_LENGTHS)
        for (int op = row.first; op <= row.last; ++op) {
            EXPECT_EQ(t[op], 0u) << "opcode " << op << " listed twice";
            t[op] = row.length;
        }
    for (int op = 0; op < 256; ++op) EXPECT_NE(t[op], 0u) << "opcode " << op << " not listed";
    return t;
}

TEST(EventOpcodes, EveryActionHasItsListedLength) {
    const std::array<std::size_t, 256> want = listed_lengths();
    for (int op = 0; op < 256; ++op) {
        const EventAction& a = event_actions[op];
        EXPECT_EQ(a.length, want[op]) << op;
        EXPECT_EQ(a.rule, op == 50   ? OPLEN_UNIT_IF_ONE
                          : op == 51 ? OPLEN_LISTED_UNITS
                                     : OPLEN_FIXED)
            << op;
        ASSERT_NE(a.handler, nullptr) << op;
        if (op == 50 || op == 51) continue;
        // A fixed length does not depend on the operands.
        for (uint8_t first : {0, 1, 0x85, 0xFF}) {
            const uint8_t bytes[] = {static_cast<uint8_t>(op), first, first};
            EXPECT_EQ(evt_action_length(bytes), want[op]) << op << " " << int(first);
        }
        const uint8_t alone[] = {static_cast<uint8_t>(op)};
        EXPECT_EQ(evt_action_length(alone), want[op]) << op;
    }
}

TEST(EventOpcodes, VariableLengthsFollowTheFirstOperand) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {{OP_DESTROY, 0}, 2},    {{OP_DESTROY, 1}, 4},    {{OP_DESTROY, 2}, 2},
        {{OP_DESTROY, 0xFF}, 2}, {{OP_DESTROY, 0x81}, 2}, {{OP_ALIVE, 0}, 6},
        {{OP_ALIVE, 1}, 8},      {{OP_ALIVE, 0x80}, 6},   {{OP_ALIVE, 0x81}, 8},
        {{OP_ALIVE, 0x7F}, 260}, {{OP_ALIVE, 0xFF}, 260}, {{OP_ALIVE, 5, 0, 0}, 16},
        {{OP_DESTROY}, 0},       {{OP_ALIVE}, 0},         {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evt_action_length(c.bytes), c.length)
            << (c.bytes.empty() ? -1 : c.bytes[0]) << " " << (c.bytes.size() > 1 ? c.bytes[1] : -1);
}

TEST(EventOpcodes, OnlyOpcodesWithoutMeaningAreSkipped) {
    for (int op = 0; op < 256; ++op) {
        const bool room_only = op == 47 || op == 56 || op == 60 || (op >= 102 && op <= 254);
        EXPECT_EQ(event_actions[op].handler == EVT_SkipAction, room_only) << op;
    }
    EXPECT_EQ(OP_FIRST_UNUSED, 102);
    EXPECT_EQ(OP_END, 255);
}

TEST_F(EventTest, EveryOpcodeWithoutMeaningTakesOneByte) {
    // Each unknown opcode stands before a counting action: one that took more than its byte
    // would swallow the count's opcode and run its operands as actions.
    std::string script = "event 1 trigger 0\n always\n";
    for (int op = 102; op <= 254; ++op) script += " op " + std::to_string(op) + "\n var 0 1 1\n";
    load(script + " flag 0 60\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(static_cast<uint8_t>(event_vars[0]), 153);
    EXPECT_TRUE(fired(60));
}

TEST_F(EventTest, AnActionCutOffByTheDataEndEndsItsEvent) {
    // The map action reads its operand without looking and sets a wait; the dispatch notices the
    // failed read and ends the event at once; only the wait is served before the scan goes on.
    load("event 1 trigger 0\n always\n map 5\n end\n");
    const uint8_t event[] = {0, 1, COND_ALWAYS, 0, OP_MAP, 5, OP_END};
    const auto at =
        std::search(event_table.begin(), event_table.end(), std::begin(event), std::end(event));
    ASSERT_NE(at, event_table.end());
    event_table = event_table.first(static_cast<std::size_t>(at - event_table.begin()) + 5);
    EXPECT_EQ(EVT_Run(0), 0);
    EXPECT_TRUE(fired(1));
    EXPECT_EQ(event_phase, EVP_SCAN);
    EXPECT_EQ(event_wait_frames, 0);
    EXPECT_EQ(run(0), 1);
}

TEST(EventOpcodes, ConditionsHaveTheirOperandLayouts) {
    // Bytes from the condition opcode; listed ones are followed by their be16 lists.
    struct Row {
        int op;
        uint8_t length;
        bool listed;
    };
    constexpr Row rows[] = {
        {0, 2, false}, {1, 2, false}, {2, 2, true},  {3, 2, true},  {4, 4, true},
        {5, 4, true},  {6, 6, false}, {7, 6, false}, {8, 6, false},
    };
    ASSERT_EQ(std::size(rows), event_conditions.size());
    EXPECT_EQ(COND_COUNT, 9);
    for (const Row& row : rows) {
        const EventCondition& c = event_conditions[row.op];
        EXPECT_EQ(c.op, row.op);
        EXPECT_EQ(c.length, row.length) << row.op;
        EXPECT_EQ(c.listed, row.listed) << row.op;
        EXPECT_NE(c.handler, nullptr) << row.op;
    }
}

// Assembles one statement with the fewest zero operands it takes; the bytes of the statement.
std::vector<uint8_t> assemble_alone(const std::string& name, bool condition) {
    std::string operands;
    for (int k = 0; k <= 12; ++k, operands += " 0") {
        datakit::EventDataDesc d;
        std::string error;
        const std::string text = condition ? "event 1\n " + name + operands + "\n"
                                           : "event 1\n always\n " + name + operands + "\n";
        if (datakit::assemble_events(text, &d, &error))
            return {d.events[0].begin() + (condition ? 2 : 4), d.events[0].end()};
    }
    ADD_FAILURE() << name << " does not assemble";
    return {};
}

TEST(EventOpcodes, TheAssemblerWritesEveryActionAtItsLength) {
    const std::vector<std::string> names = datakit::event_op_names(false);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = assemble_alone(name, false);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes[0], datakit::event_opcode(name, false)) << name;
        EXPECT_EQ(bytes.size(), evt_action_length(bytes)) << name;
    }
}

TEST(EventOpcodes, TheAssemblerWritesEveryConditionAtItsLength) {
    const std::vector<std::string> names = datakit::event_op_names(true);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(COND_COUNT));
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = assemble_alone(name, true);
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_LT(bytes[0], COND_COUNT) << name;
        // Every list is empty; the fight condition's two blocks each keep a count and a mode.
        const std::size_t blocks = bytes[0] == COND_FIGHT ? 4 : 0;
        EXPECT_EQ(bytes.size(), event_conditions[bytes[0]].length + blocks) << name;
    }
}

TEST(EventOpcodes, ScriptsNameTheOpcodes) {
    struct Name {
        const char* name;
        int op;
    };
    constexpr Name actions[] = {
        {"jump", OP_JUMP},   {"goto", OP_JUMP},     {"message", OP_MESSAGE},
        {"msg", OP_MESSAGE}, {"return", OP_RETURN}, {"ret", OP_RETURN},
        {"wait_frames", 23}, {"wait", 23},          {"nop_88", 88},
        {"nop88", 88},       {"reserved_47", 47},   {"reserved47", 47},
        {"reserved_56", 56}, {"reserved56", 56},    {"reserved_60", 60},
        {"reserved60", 60},  {"destroy", 50},       {"destroy_all", 50},
        {"call", 62},        {"jump_sub", 64},      {"end", 255},
    };
    for (const Name& n : actions) EXPECT_EQ(datakit::event_opcode(n.name, false), n.op) << n.name;
    EXPECT_EQ(OP_JUMP, 61);
    EXPECT_EQ(OP_MESSAGE, 11);
    EXPECT_EQ(OP_RETURN, 63);
    const char* conditions[] = {"always", "turn", "gone",     "fight", "all_in",
                                "any_in", "near", "strength", "spell"};
    for (int op = 0; op < COND_COUNT; ++op)
        EXPECT_EQ(datakit::event_opcode(conditions[op], true), op) << conditions[op];
}

}  // namespace
