// The event-script assembler: the bytes it writes and the errors it reports.
#include <gtest/gtest.h>

#include <string>

#include "datakit/event_assembler.h"

namespace {

using datakit::Bytes;
using datakit::EventDataDesc;

EventDataDesc assemble(const std::string& text) {
    EventDataDesc d;
    std::string error;
    EXPECT_TRUE(datakit::assemble_events(text, &d, &error)) << error;
    return d;
}

TEST(EventAssembler, WritesEventsWithPadsOperandsAndJumpOffsets) {
    const EventDataDesc d = assemble(R"(
base 4
condtexts 7 0x10
event 0x102 trigger 0 5   # a comment
  turn 3
  flag 1 0x0203
  if_flag 9 yes no
no:
  end
yes:
  money -2
  end
)");
    ASSERT_EQ(d.events.size(), 1u);
    // number, condition 1 with t, op 35, op 52 pad n then the pair, 255, op 68 pad m, 255.
    const Bytes want = {0x01, 0x02, 1,    3,    35,   1,   0x02, 0x03, 52,   0,    0,
                        9,    0x00, 0x03, 0x00, 0x00, 255, 68,   0,    0xFF, 0xFE, 255};
    EXPECT_EQ(d.events[0], want);
    EXPECT_EQ(d.triggers[0], std::vector<int>{0});
    EXPECT_EQ(d.triggers[5], std::vector<int>{0});
    EXPECT_TRUE(d.triggers[1].empty());
    EXPECT_EQ(d.message_base, 4u);
    EXPECT_EQ(d.cond_text_ids, (std::vector<uint16_t>{7, 16}));
}

TEST(EventAssembler, BackwardJumpsAreNegative) {
    const EventDataDesc d = assemble("event 1\n always\ntop:\n goto top\n");
    // goto at 4: pad at 5, word at 6..7; behind it is 8, the label 4: offset -4.
    EXPECT_EQ(d.events[0], (Bytes{0, 1, 0, 0, 61, 0, 0xFF, 0xFC}));
}

TEST(EventAssembler, ListOperandsTakeTheirCount) {
    const EventDataDesc d = assemble(
        "event 1\n gone 2 30 31\n alive 0x81 30 a a\na:\n end\n"
        "event 2\n fight 1 0 30 0 1\n end\n");
    EXPECT_EQ(d.events[0], (Bytes{0, 1, 2, 2, 0, 30, 0, 31, 51, 0x81, 0, 30, 0, 2, 0, 0, 255}));
    EXPECT_EQ(d.events[1], (Bytes{0, 2, 3, 0, 1, 0, 0, 30, 0, 1, 255}));
}

TEST(EventAssembler, SubroutinesFillTheirTableInOrder) {
    const EventDataDesc d = assemble("sub 2\n ret\nsub 0\n call 2\n ret\n");
    ASSERT_EQ(d.subroutines.size(), 3u);
    EXPECT_EQ(d.subroutines[0], (Bytes{62, 2, 63}));
    EXPECT_EQ(d.subroutines[1], (Bytes{255}));
    EXPECT_EQ(d.subroutines[2], (Bytes{63}));
}

TEST(EventAssembler, RawBytesAndTheDestroyForms) {
    const EventDataDesc d = assemble(
        "event 1\n always\n db 1 0x80 -1\n dw 0x1234\n op 200\n destroy 30\n"
        " destroy_all\n");
    EXPECT_EQ(d.events[0],
              (Bytes{0, 1, 0, 0, 1, 0x80, 0xFF, 0x12, 0x34, 200, 50, 1, 0, 30, 50, 0}));
}

TEST(EventAssembler, ReportsTheLineOfEachError) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"event 1\n always\n fly 3\n", "line 3: unknown action: fly"},
        {"event 1\n flag 0 1\n", "line 2: unknown condition: flag"},
        {"event 1\n always\n flag 0\n", "line 3: too few operands for flag"},
        {"event 1\n always\n flag 0 1 2\n", "line 3: too many operands for flag"},
        {"event 1\n always\n goto nowhere\n end\n", "line 3: unknown label: nowhere"},
        {"event 1\n always\na:\na:\n", "line 4: label defined twice: a"},
        {"event 1\n always\n wait x\n", "line 3: not a number: x"},
        {"flag 0 1\n", "line 1: statement outside an event or subroutine: flag"},
        {"event 1 trigger 12\n", "line 1: triggers are 0..11"},
        {"event 1 on 2\n", "line 1: expected 'trigger' after the event number"},
        {"event 1\nevent 2\n always\n", "line 2: event without a condition"},
        {"sub 256\n", "line 1: sub takes a number 0..255"},
    };
    for (const Case& c : cases) {
        EventDataDesc d;
        std::string error;
        EXPECT_FALSE(datakit::assemble_events(c.text, &d, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(EventAssembler, NamesConditionsAndActionsApart) {
    EXPECT_EQ(datakit::event_opcode("always", true), 0);
    EXPECT_EQ(datakit::event_opcode("spell", true), 8);
    EXPECT_EQ(datakit::event_opcode("always", false), -1);
    EXPECT_EQ(datakit::event_opcode("end", false), 255);
    EXPECT_EQ(datakit::event_opcode("priority", false), 101);
    // Every action opcode 0..101 has a name.
    std::vector<bool> named(256, false);
    for (const char* n : {"enter_at",
                          "enter_all_at",
                          "enter_at_b",
                          "revive_at",
                          "leader_enter",
                          "unit_enter",
                          "leader_enter_b",
                          "soldiers_enter",
                          "unit_leave",
                          "soldiers_leave",
                          "exchange",
                          "msg",
                          "ask",
                          "choose2",
                          "choose3",
                          "choose4",
                          "choose5",
                          "close",
                          "fade",
                          "fade_distance",
                          "cursor",
                          "camera",
                          "view_follow",
                          "wait",
                          "banner",
                          "scenario_banner",
                          "map",
                          "name_entry",
                          "story_name",
                          "wide_lines",
                          "follow_animate",
                          "victory",
                          "defeat",
                          "clear_data",
                          "music",
                          "flag",
                          "game_flag",
                          "class_path",
                          "param",
                          "goal_unit",
                          "goal_point",
                          "goal_clear2",
                          "goal_clear1",
                          "ai_bit4",
                          "face",
                          "move_dir",
                          "move_to",
                          "reserved47",
                          "wait_unit",
                          "lie",
                          "destroy",
                          "alive",
                          "if_flag",
                          "if_game_flag",
                          "if_unnamed",
                          "if_player",
                          "reserved56",
                          "if_var_ge",
                          "if_item",
                          "if_defeater",
                          "reserved60",
                          "goto",
                          "call",
                          "ret",
                          "jump_sub",
                          "ai_bit2",
                          "hero_setup",
                          "give_item",
                          "money",
                          "move_cut",
                          "var",
                          "if_var_eq",
                          "random",
                          "if_equipped",
                          "if_hero_value",
                          "cast_at_unit",
                          "cast_at_point",
                          "plan_cast_unit",
                          "plan_cast_point",
                          "teleport",
                          "victory_text",
                          "defeat_text",
                          "replace_item",
                          "if_money",
                          "army_status",
                          "sound",
                          "map_object",
                          "if_taken",
                          "nop88",
                          "battle_music",
                          "if_kills",
                          "if_never_down",
                          "status_sheet",
                          "shake",
                          "unit_anim",
                          "hide",
                          "show",
                          "object_anim",
                          "marker",
                          "terrain_spread",
                          "terrain_check",
                          "priority"}) {
        const int op = datakit::event_opcode(n, false);
        ASSERT_GE(op, 0) << n;
        named[op] = true;
    }
    for (int op = 0; op <= 101; ++op) EXPECT_TRUE(named[op]) << op;
}

}  // namespace
