// Message and presentation actions: the talk record each message builds, the window and choice
// states across frames, banners, music and the presentation switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/event_actions_messages.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "event_fixture.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/unit_records.h"
#include "media/sound_control.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"

namespace {

using evtest::EventTest;
using evtest::windows;

// Three console texts: "A", "B", and a condition-text stand-in naming condition text 1.
const std::vector<std::vector<uint16_t>> TEXTS = {{0x4141, 0}, {0x4242, 0}, {0xF701, 0}};

// Computes where message m lies in the console memory, for comparison with event_talk.text. The
// table holds 16-bit offsets, high byte first, from offset 4 on, each counted from the start of
// the table: message 1 is read from bytes 6 and 7. There is no range check, so m must be a message
// that the script was loaded with.
const uint8_t* text_of(const EventTest& t, int m) {
    const uint32_t mt = t.layout_.message_table;
    const uint32_t off = (t.entry_[mt + 4 + 2 * m] << 8) | t.entry_[mt + 5 + 2 * m];
    return emu_work_ram + SCENARIO_ENTRY_OFFSET + mt + off;
}

TEST_F(EventTest, APlainMessageIsShownAndTheScriptGoesOnOnceItIsRead) {
    // The operands used here are the face 3, expression 5, window 1, speaker 0xFFFF and, last, the
    // text number 1. The speaker code overrides the face operand, so 0xFF is stored in place of 3.
    load("event 1 trigger 0\n always\n msg 3 5 1 0xFFFF 0 0 1\n flag 0 60\n end\n", TEXTS);
    // The window answers "read to its end" (2), later "closed" (1).
    windows.talk_results = {0, 0, 2};
    EXPECT_EQ(EVT_Run(0), 0);  // shown (mode 1), not yet read
    EXPECT_EQ(event_window_state, 4);
    EXPECT_FALSE(fired(60));
    EXPECT_EQ(EVT_Run(0), 0);
    EXPECT_EQ(EVT_Run(0), 0);  // read: state 1, the script goes on next call
    EXPECT_EQ(event_window_state, 1);
    EXPECT_FALSE(fired(60));
    EXPECT_EQ(run(0), 2);  // the end closes the window (mode 2), then the run ends
    EXPECT_TRUE(fired(60));
    // One call opens the window (1), two ask how it is getting on (0), and the end of the event
    // closes it (2).
    EXPECT_EQ(windows.talk_modes, (std::vector<int>{1, 0, 0, 2}));
    EXPECT_EQ(event_talk.mode, 0);
    EXPECT_EQ(event_talk.face, 0xFF);  // no face for 0xFFFF
    EXPECT_EQ(event_talk.expression, 5);
    EXPECT_EQ(event_talk.window, 1);
    EXPECT_EQ(event_talk.speaker, 0xFFFF);
    EXPECT_EQ(event_talk.text, text_of(*this, 1));
}

TEST_F(EventTest, ASecondMessageIsShownWithoutClosingTheFirst) {
    load("event 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 0\n msg 0 0 1 0xFFFF 0 0 1\n end\n",
         TEXTS);
    // Both messages count as read in the call that shows them, so each EVT_Run handles one message
    // and stops in state 1.
    windows.talk_results = {2, 2};
    EXPECT_EQ(EVT_Run(0), 0);
    EXPECT_EQ(event_window_state, 1);
    EXPECT_EQ(EVT_Run(0), 0);  // built while the first window is open: state 3, then shown
    EXPECT_EQ(event_window_state, 1);
    // Two opening calls in a row, with no closing mode between them, prove that the first window
    // was reused.
    EXPECT_EQ(windows.talk_modes, (std::vector<int>{1, 1}));
    ASSERT_EQ(windows.texts.size(), 2u);
    EXPECT_EQ(windows.texts[0], text_of(*this, 0));
    EXPECT_EQ(windows.texts[1], text_of(*this, 1));
    EXPECT_EQ(run(0), 2);
}

// The neighbours 6 and 9 are tried as well, to show that exactly 7 and 8 are replaced and the
// values around them pass unchanged.
TEST_F(EventTest, BytesSevenAndEightOfAMessageAreStoredAsZero) {
    for (int b : {6, 7, 8, 9}) {
        EVT_Reset(1);
        load("event 1 trigger 0\n always\n msg 0 " + std::to_string(b) + " 0 0xFFFF 0 0 0\n end\n",
             TEXTS);
        EXPECT_EQ(run(0), 2);
        EXPECT_EQ(event_talk.expression, b == 7 || b == 8 ? 0 : b) << b;
    }
}

// The face list passed to load holds rows of character, face and variant. An actor code is
// resolved to the acting unit's character and takes both values from the row; a character named
// directly keeps the operand's face 9 and takes only the variant.
TEST_F(EventTest, SpeakerCodesFindTheirFaceAndSide) {
    struct Case {
        const char* name;
        uint16_t code;
        uint16_t speaker;  // stored
        uint8_t face;
        uint8_t variant;
        uint8_t side;
    };
    const Case cases[] = {
        {"actor", 0xFFFC, 30, 0x22, 0x33, 1},  // actor lookup takes byte 2
        {"actor_b", 0xFFFA, 30, 0x22, 0x33, 1},
        {"listed_unit", 30, 30, 9, 0x33, 1},  // expression stays the operand's
        {"player_unit", 31, 31, 9, 0x44, 0},
        {"code_f9", 0xFFF9, 0, 0x55, 0x66, 0},
        {"no_face", 0xFFFE, 0xFFFE, 0xFF, 0, 0},
        {"not_listed", 32, 32, 9, 0, 0},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        unit(4, 30, 2);
        unit(5, 31, 3);
        // Unit 4 is character 30, so 0xFFFC and 0xFFFA must both be stored as speaker 30 with the
        // face 0x22.
        event_actor = 4;
        load("event 1 trigger 0\n always\n msg 9 0 0 " + std::to_string(c.code) + " 0 0 0\n end\n",
             TEXTS, {{30, 0x22, 0x33}, {31, 0x11, 0x44}, {0, 0x55, 0x66}});
        EXPECT_EQ(run(0), 2) << c.name;
        EXPECT_EQ(event_talk.speaker, c.speaker) << c.name;
        EXPECT_EQ(event_talk.face, c.face) << c.name;
        EXPECT_EQ(event_talk.variant, c.variant) << c.name;
        // The side is kept in the hook field. Unit 30, created with 2, gives 1; unit 31, created
        // with 3, gives 0, and so does a speaker without a unit.
        EXPECT_EQ(event_talk.hook, c.side) << c.name;
    }
}

// All that counts for the face is that the actor is a summon. Its id is SUMMON_ID_BIT | 3, but
// speaker and face row are those of the bare bit, so the 3 must be dropped before the lookup.
TEST_F(EventTest, ASummonedActorSpeaksAsTheSummonCode) {
    unit(4, SUMMON_ID_BIT | 3, 2);
    event_actor = 4;
    load("event 1 trigger 0\n always\n msg 9 0 0 0xFFFB 0 0 0\n end\n", TEXTS,
         {{SUMMON_ID_BIT, 0x21, 0x31}});
    EXPECT_EQ(run(0), 2);
    EXPECT_EQ(event_talk.speaker, SUMMON_ID_BIT);
    EXPECT_EQ(event_talk.face, 0x21);
}

// With base 3, the name numbers 1 and 2 lie below the base and are stored as 0x8001 and 0x8002. 0
// means no name and 3 is no longer below the base, so both leave the speaker code as it was.
TEST_F(EventTest, ANameMessageBelowTheBaseBecomesTheSpeaker) {
    for (int k : {0, 1, 2, 3}) {
        EVT_Reset(1);
        load("base 3\nevent 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 " + std::to_string(k) +
                 " 0\n end\n",
             {{1}, {2}, {3}, {0x4141, 0}});
        EXPECT_EQ(run(0), 2);
        EXPECT_EQ(event_talk.speaker, k > 0 && k < 3 ? (0x8000 | k) : 0xFFFF) << k;
        // Message 0 uses entry 0 + base.
        EXPECT_EQ(event_talk.text, text_of(*this, 3)) << k;
    }
}

TEST_F(EventTest, AMessageWithoutLinkRowShowsNoOldText) {
    // Text of an earlier message is planted here: when no link row matches, the buffer has to be
    // emptied, or the new message would appear with the old words.
    std::strcpy(message_text, "old text");
    load("event 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 0\n end\n", TEXTS);
    EXPECT_EQ(run(0), 2);
    EXPECT_STREQ(message_text, "");
}

TEST_F(EventTest, AMessageFindsItsPcTextThroughItsLinkId) {
    load("event 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 1\n end\n", TEXTS);
    // The link id is message 1's table entry read least significant byte first.
    const uint32_t e = layout_.message_table + 4 + 2;
    // The same two bytes that text_of reads as an offset, high byte first, serve here as an id
    // with the low byte first. Bytes 0x01 0x20 would be offset 0x0120 but id 0x2001.
    const uint16_t link = static_cast<uint16_t>((entry_[e + 1] << 8) | entry_[e]);
    // If the two bytes were equal, both byte orders would give the same id and the lookup would
    // prove nothing about the order.
    ASSERT_NE(entry_[e], entry_[e + 1]);
    // The link table is global, so it is handed to the fixture for keeping before a row is
    // overwritten.
    saved_.keep(text_links);
    // The last value of the row is one more than the index of the text: 2 leads to
    // message_texts[1].
    text_links[3] = {link, 0, 2};
    text_string_assign(message_texts[1], "HELLO");
    std::strcpy(message_text, "old text");
    EXPECT_EQ(run(0), 2);
    EXPECT_STREQ(message_text, "HELLO");
    // The text is global too and is cleared by hand, so that later tests do not find it.
    text_string_clear(message_texts[1]);
}

TEST_F(EventTest, AConditionTextMessageShowsTheNamedMessage) {
    // Message 2 consists of 0xF701, whose low byte picks entry 1 of the condtexts list, counted
    // from 0. That entry names message 1, so message 1's text must be shown.
    load("condtexts 0 1\nevent 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 2\n end\n", TEXTS);
    EXPECT_EQ(run(0), 2);
    EXPECT_EQ(event_talk.text, text_of(*this, 1));
}

// TEXTS has messages 0 to 2, so 3 is the first number past the table. Such a message must end the
// event in one service, without waiting for a window and without reaching flag 60. Banners obey
// the same limit.
TEST_F(EventTest, MessagesPastTheTableOrItsConditionTextsEndTheEvent) {
    for (const char* msg :
         {"msg 0 0 0 0xFFFF 0 0 3", "msg 0 0 0 0xFFFF 0 0 0x7FFF", "banner 0x7000"}) {
        EVT_Reset(1);
        load(std::string("event 1 trigger 0\n always\n ") + msg + "\n flag 0 60\n end\n", TEXTS);
        EXPECT_EQ(run(0), 1) << msg;
        EXPECT_FALSE(fired(60)) << msg;
    }
    // Condition text 5 is past the list (of two entries and the data behind it).
    EVT_Reset(1);
    // Here the message number is valid, but its text asks for a condition text far past the two
    // listed ones, so the check has to be made on this second lookup too.
    load("condtexts 0 1\nevent 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 2\n flag 0 60\n end\n",
         {{0x4141, 0}, {0x4242, 0}, {0xF7FF, 0}});
    EXPECT_EQ(run(0), 1);
    EXPECT_FALSE(fired(60));
}

// Answer i must continue at the i-th label and set flag 70 + i: answer 2 to choose3 sets 72. An
// answer equal to the number of labels is one too many and must end the event with no flag set.
TEST_F(EventTest, ThePlayersAnswerPicksTheBranch) {
    struct Case {
        const char* op;
        int answer;
        int flag;  // set by the branch taken; 0 when the answer is past the table
    };
    const Case cases[] = {
        {"ask", 0, 70},     {"ask", 1, 71},     {"ask", 2, 0},
        {"choose2", 1, 71}, {"choose3", 2, 72}, {"choose3", 3, 0},
        {"choose5", 4, 74}, {"choose5", 5, 0},  {"choose4", 3, 73},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        const std::string op = c.op;
        // The number of branches is the last digit of the action's name; ask has no digit and
        // offers two, like choose2.
        const int n = op == "ask" || op == "choose2" ? 2 : op.back() - '0';
        std::string labels, targets;
        for (int i = 0; i < n; ++i) {
            std::string label = "b";
            label += std::to_string(i);
            labels.append(" ").append(label);
            // Each target is a label with its own flag and its own end, so a branch cannot run on
            // into the next one.
            targets.append(label).append(":\n flag 0 ").append(std::to_string(70 + i));
            targets.append("\n end\n");
        }
        // Behind the branch table stand two zero bytes: read as one more branch they would
        // continue at the flag 75 behind them.
        load("event 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 0\n " + op + " 0 0 0 0xFFFF 0 0 1" +
                 labels + "\n db 0 0\n flag 0 75\n end\n" + targets,
             TEXTS);
        // Only the first message gets a "read" answer. It has to be finished before the choice can
        // replace its window.
        windows.talk_results = {2};
        windows.answers = {static_cast<uint8_t>(c.answer)};
        windows.select_wait = 1;
        EXPECT_EQ(EVT_Run(0), 0);  // the first message is read
        EXPECT_EQ(EVT_Run(0), 0);  // the choice closes the open window first (state 7)
        EXPECT_EQ(event_choice_state, -1) << op;
        // The talk record's mode tells the window how many answers to offer: the number of choices
        // for the choose actions, but 1 for ask, although that has two branches as well.
        EXPECT_EQ(event_talk.mode, op == "ask" ? 1 : n) << op;
        EXPECT_EQ(run(0), 2) << op << c.answer;
        // Looking at all six flags shows that no second branch ran besides the expected one, and
        // that the bytes behind the table were not taken for a target.
        for (int f = 70; f <= 75; ++f) EXPECT_EQ(fired(f), f == c.flag) << op << c.answer << f;
    }
}

TEST_F(EventTest, CloseActionClosesTheWindowsAsked) {
    struct Case {
        int w;
        int mode;
    };
    // Operand 0 closes with mode 3 and 1 with mode 4; 2 and 255 both give mode 2, the one also
    // used when the event ends.
    for (const Case& c : {Case{0, 3}, Case{1, 4}, Case{2, 2}, Case{255, 2}}) {
        EVT_Reset(1);
        load("event 1 trigger 0\n always\n msg 0 0 0 0xFFFF 0 0 0\n close " + std::to_string(c.w) +
                 "\n end\n",
             TEXTS);
        windows = {};
        // First the message is read (2), then the closing window reports that it is shut (1).
        windows.talk_results = {2, 1};
        EXPECT_EQ(run(0), 3);
        EXPECT_EQ(windows.talk_modes, (std::vector<int>{1, c.mode})) << c.w;
    }
    // Without a window nothing closes.
    EVT_Reset(1);
    // An event that never opened a window must pass over close in the same service and never call
    // the talk window.
    windows = {};
    load("event 1 trigger 0\n always\n close 0\n end\n");
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(windows.talk_modes.empty());
}

TEST_F(EventTest, BannersHoldTheScriptUntilTheyClose) {
    load("event 1 trigger 0\n always\n banner 0\n flag 0 60\n scenario_banner\n end\n", TEXTS);
    // Opening the banner stops the script in state 8. Flag 60 stays clear even in the call that
    // closes it, since the actions behind it run only from the next service on.
    EXPECT_EQ(EVT_Run(0), 0);
    EXPECT_EQ(event_window_state, 8);
    EXPECT_EQ(EVT_Run(0), 0);  // closes in its second call
    EXPECT_EQ(event_window_state, 0);
    EXPECT_FALSE(fired(60));
    EXPECT_EQ(run(0), 2);  // the number banner closes at once here
    EXPECT_TRUE(fired(60));
}

// The number is stored in both phases, so it is there when the phase changes, but it is requested
// at once only if the action fits the current phase.
TEST_F(EventTest, MusicActionsStoreTheNumberAndPlayOnlyInTheirPhase) {
    struct Case {
        const char* action;
        int battle;
        int slot;  // scenario_block byte written
        int stored;
        int request;  // music_request, -1 unchanged
    };
    const Case cases[] = {
        {"music 5", 0, 64, 5, 5},
        {"music 5", 1, 64, 5, -1},
        {"battle_music 6", 1, 65, 6, 6},
        {"battle_music 6", 0, 65, 6, -1},
        {"battle_music 255", 1, 65, 255, 13},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        battle_music_on = static_cast<uint8_t>(c.battle);
        // 99 is used by no row, so finding it afterwards means that no music was requested.
        music_request = 99;
        // Emptying the unit table keeps units of earlier tests out of the strength ratio that
        // battle_music 255 works with.
        for (auto& u : unit_table) u.flags = UNIT_F_EMPTY;
        load(std::string("event 1 trigger 0\n always\n ") + c.action + "\n end\n");
        run(0);
        EXPECT_EQ(scenario_block[c.slot], c.stored) << c.action << c.battle;
        if (c.request < 0) {
            EXPECT_EQ(music_request, 99) << c.action << c.battle;
        } else if (c.stored == 255) {
            // 255 is stored as it is; only the request is turned into an actual number, from 13 to
            // 16.
            EXPECT_GE(music_request, 13);  // 13 + the strength ratio of the player's side
            EXPECT_LE(music_request, 16);
        } else {
            EXPECT_EQ(music_request, c.request) << c.action;
        }
    }
}

TEST_F(EventTest, PresentationSwitchesTakeOnlyZeroAndOne) {
    struct Case {
        const char* action;
        uint8_t* target;
        int before;
        int after;
    };
    // The cursor and wide_lines operands work the other way round from their variables: 0 switches
    // on and 1 off, while 2 must change nothing. follow_animate accepts any number and stores 7 as
    // 1. For status_sheet 18 is still taken, but 19 leaves the old 3.
    const Case cases[] = {
        {"cursor 0", &cursor_enabled, 0, 1},
        {"cursor 1", &cursor_enabled, 1, 0},
        {"cursor 2", &cursor_enabled, 1, 1},
        {"wide_lines 0", &talk_wide_text, 0, 1},
        {"wide_lines 1", &talk_wide_text, 1, 0},
        {"wide_lines 2", &talk_wide_text, 0, 0},
        {"follow_animate 7", &cursor_follow_animate, 0, 1},
        {"follow_animate 0", &cursor_follow_animate, 1, 0},
        {"victory_text 4", scenario_block + 80, 0, 4},
        {"defeat_text 5", scenario_block + 81, 0, 5},
        {"map 9", &map_number, 0, 9},
        {"status_sheet 18", &status_sheet_hero, 0, 18},
        {"status_sheet 19", &status_sheet_hero, 3, 3},
    };
    for (const Case& c : cases) {
        EVT_Reset(1);
        *c.target = static_cast<uint8_t>(c.before);
        load(std::string("event 1 trigger 0\n always\n ") + c.action + "\n end\n");
        run(0);
        EXPECT_EQ(*c.target, c.after) << c.action;
    }
}

TEST_F(EventTest, ViewFollowSwitchTakesOnlyZeroAndOne) {
    for (int n : {0, 1, 2}) {
        EVT_Reset(1);
        event_view_flag = 1;
        // The first view_follow 1 brings the flag from 1 to 0, so the second action has a known
        // start: 0 sets it again, 1 keeps it at 0, and 2 must leave it untouched.
        load("event 1 trigger 0\n always\n view_follow 1\n view_follow " + std::to_string(n) +
             "\n flag 0 60\n end\n");
        run(0);
        EXPECT_EQ(event_view_flag, n == 0 ? 1 : 0) << n;
    }
}

TEST_F(EventTest, MapObjectScriptsStopAtTheirTable) {
    // The table has 64 scripts, so 63 is the last valid number and 64 the first that ends the
    // event.
    for (int j : {0, 63, 64, 255}) {
        EVT_Reset(1);
        // Clearing the table for each row makes sure that a state of 1 comes from this row's
        // action.
        std::memset(map_obj_scripts, 0, sizeof(map_obj_scripts));
        load("event 1 trigger 0\n always\n map_object " + std::to_string(j) +
             "\n flag 0 60\n end\n");
        run(0);
        EXPECT_EQ(fired(60), j < 64) << j;
        if (j < 64) {
            EXPECT_EQ(map_obj_scripts[j].state, 1);
        }
    }
}

TEST_F(EventTest, NameEntryAndClearDataWaitForTheirWindows) {
    load("event 1 trigger 0\n always\n name_entry\n flag 0 60\n clear_data\n flag 0 61\n end\n");
    // Each of the two windows holds the script for one service and the rest needs a third, so 3
    // shows that both were waited for. The wait bits must be zero again at the end.
    EXPECT_EQ(run(0), 3);
    EXPECT_TRUE(fired(60));
    EXPECT_TRUE(fired(61));
    EXPECT_EQ(event_wait_bits, 0);
}

TEST_F(EventTest, TheDistanceFadeNeedsOneDistance) {
    // Neither (0, 0) nor two distances divide by zero or do anything; the others run.
    for (const char* a : {"fade_distance 40 0 0", "fade_distance 40 3 4", "fade_distance 40 0 5",
                          "fade_distance 40 5 0", "fade 0 10 0", "fade 4 10 0", "fade 1 10 2"}) {
        EVT_Reset(1);
        load(std::string("event 1 trigger 0\n always\n ") + a + "\n flag 0 60\n end\n");
        // The number of services is not checked, as a fade may or may not hold the script; what
        // counts is that each variant gets on to flag 60.
        run(0);
        EXPECT_TRUE(fired(60)) << a;
    }
}

}  // namespace
