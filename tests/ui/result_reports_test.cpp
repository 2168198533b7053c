/*
 * Checks how a list of 16-bit words becomes report text, and how that text is shown in a talk
 * window. Each entry is a code followed by one argument word, or by two for codes 16, 18 and 19; a
 * 0, 0xFFFF or a code above 21 ends the list. Most text checks go through build(), while the tests
 * of the entry count and of small buffers call report_build directly. TALK_ResultReport keeps its
 * progress in report_step between calls, so it has to be called repeatedly until it returns
 * non-zero.
 */
#include <gtest/gtest.h>

#include "combat/item_table.h"
#include "core/core.h"
#include "media/sound_manager.h"
#include "platform/clock.h"
#include "ui/conversation.h"
#include "ui/message_window.h"
#include "ui/result_reports.h"
#include "ui/talk_choices.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;

// Fills one slot in each of three shared name tables, so that argument 4 reads "Bo", 9 "Knight"
// and 3 "Pikes" in the expected lines.
class ResultReports : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        text_string_assign(character_names[4], "Bo");
        text_string_assign(class_names[9], "Knight");
        text_string_assign(troop_type_names[3], "Pikes");
    }
    // The name tables are global, so each slot filled in SetUp is cleared again here, before the
    // base fixture's own teardown.
    void TearDown() override {
        text_string_clear(character_names[4]);
        text_string_clear(class_names[9]);
        text_string_clear(troop_type_names[3]);
        WindowFixture::TearDown();
    }
    // Uses the normal report buffer size. The return turns the char array into a std::string,
    // which relies on report_build ending the text with a NUL even when it writes no line.
    static std::string build(std::vector<uint16_t> list) {
        char out[REPORT_TEXT_SIZE];
        report_build(list, out, sizeof out);
        return out;
    }
};

// Nine bytes: two for each of the four syllables and one for the full stop. The buffer test below
// counts on this length.
const std::string rise = "\xbf\xc3\xb6\xf3\xb0\xac\xb4\xd9.";  // "올라갔다."

// Numbers are read as signed words: uint16_t(-2) is stored as 65534 and printed as -2. Code 12
// ignores the top bit of its argument, so 9 | 0x8000 still names class 9. Code 19 with 0x4004
// prints a fixed word instead of the name of character 4.
TEST_F(ResultReports, EveryCodeAppendsItsLine) {
    struct Case {
        std::vector<uint16_t> list;
        std::string text;
    };
    // Taken from the table and not written out, so the expected lines follow the item data.
    const std::string item = item_names[2];
    const Case cases[] = {
        {{1, 4, 0xFFFF}, "Bo, \xb7\xb9\xba\xa7\xc0\xcc \xbf\xc3\xb6\xfa\xb4\xd9.\n"},
        {{2, 3, 0xFFFF}, "AT,3" + rise + "\n"},
        {{2, uint16_t(-2), 0xFFFF}, "AT,-2" + rise + "\n"},
        {{3, 1, 0xFFFF}, "DF,1" + rise + "\n"},
        {{4, 1, 0xFFFF}, "HP,1" + rise + "\n"},
        {{5, 1, 0xFFFF}, "MP,1" + rise + "\n"},
        {{6, 1, 0xFFFF}, "\xc3\xbc\xb7\xc2,1" + rise + "\n"},
        {{7, 1, 0xFFFF}, "\xc1\xf6\xb7\xc2,1" + rise + "\n"},
        {{8, 2, 0xFFFF}, "AT\xbc\xf6\xc1\xa4\xc4\xa1,2" + rise + "\n"},
        {{9, 2, 0xFFFF}, "DF\xbc\xf6\xc1\xa4\xc4\xa1,2" + rise + "\n"},
        {{20, 1, 0xFFFF}, "\xb0\xed\xbf\xeb\xbf\xeb\xba\xb4\xbc\xf6,1" + rise + "\n"},
        {{10, 0, 0xFFFF},
         std::string(spell_names[0]) +
             "\xc0\xc7 \xb8\xb6\xb9\xfd\xc0\xbb \xb9\xe8\xbf\xfc\xb4\xd9!\n"},
        {{11, 1, 0xFFFF},
         std::string(skill_names[1]) +
             "\xc0\xc7 \xbd\xba\xc5\xb3\xc0\xbb \xb9\xe8\xbf\xfc\xb4\xd9!\n"},
        {{12, 9 | 0x8000, 0xFFFF},
         "Knight\xb7\xce \xc5\xac\xb7\xa1\xbd\xba\xbe\xf7 \xc7\xdf\xb4\xd9!\n"},
        {{13, 3, 0xFFFF}, "Pikes,\xb0\xed\xbf\xeb\xc7\xcf\xb0\xd4 \xb5\xc7\xbe\xfa\xb4\xd9!\n"},
        {{14, 9, 0xFFFF},
         "Knight, \xc5\xac\xb7\xa1\xbd\xba \xc3\xbc\xc0\xce\xc1\xf6\xb0\xa1\n\xb0\xa1\xb4\xc9 "
         "\xc7\xcf\xb0\xd4 \xb5\xc7\xbe\xfa\xb4\xd9!\n"},
        {{15, 2, 0xFFFF}, item + ",\xbc\xd5\xbf\xa1 \xb3\xd6\xbe\xfa\xb4\xd9!\n"},
        {{16, 4, 2, 0xFFFF}, "Bo," + item + ", \xc0\xe5\xba\xf1\xc7\xdf\xb4\xd9!\n"},
        {{17, 34, 0xFFFF},
         std::string(spell_names[34]) +
             ",\xbc\xd2\xc8\xaf\xc7\xd2 \xbc\xf6 \xc0\xd6\xb0\xd4 \xb5\xc7\xbe\xfa\xb4\xd9!\n"},
        {{18, 4, 3, 0xFFFF}, "Bo, \xb7\xb9\xba\xa7\xc0\xcc 3 \xb3\xbb\xb7\xc1\xb0\xac\xb4\xd9.\n"},
        {{19, 4, 2, 0xFFFF}, "Bo" + item + ", \xbb\xe7\xbf\xeb\xc7\xdf\xb4\xd9!\n"},
        {{19, 0x4004, 2, 0xFFFF},
         "\xbc\xd2\xc8\xaf\xb8\xb6\xbc\xf6" + item + ", \xbb\xe7\xbf\xeb\xc7\xdf\xb4\xd9!\n"},
        {{21, uint16_t(-5), 0xFFFF}, "MP\xb8\xa6 -5\xc8\xb8\xba\xb9\xc7\xdf\xb4\xd9\n"},
        // Ends: 0xFFFF, 0, above 21; names outside their tables are empty.
        {{0xFFFF}, ""},
        {{0, 1, 4}, ""},
        {{22, 1, 2, 3, 0xFFFF}, ""},
        {{2, 1, 22, 1, 3, 1, 0xFFFF}, "AT,1" + rise + "\n"},
        {{15, 176, 0xFFFF}, ",\xbc\xd5\xbf\xa1 \xb3\xd6\xbe\xfa\xb4\xd9!\n"},
        {{10, 57, 0xFFFF}, "\xc0\xc7 \xb8\xb6\xb9\xfd\xc0\xbb \xb9\xe8\xbf\xfc\xb4\xd9!\n"},
        {{11, SKILL_NAME_COUNT, 0xFFFF},
         "\xc0\xc7 \xbd\xba\xc5\xb3\xc0\xbb \xb9\xe8\xbf\xfc\xb4\xd9!\n"},
        // Three-word entries consume their third word; a line per entry.
        {{16, 4, 2, 3, 1, 0xFFFF},
         "Bo," + item + ", \xc0\xe5\xba\xf1\xc7\xdf\xb4\xd9!\nDF,1" + rise + "\n"},
    };
    // The failure message prints the first word, which is the entry's code, so every list in the
    // table needs at least one word. The empty list is checked in the next test.
    for (const Case& k : cases) EXPECT_EQ(build(k.list), k.text) << k.list[0];
}

TEST_F(ResultReports, ListsAreReadOnlyWithinTheirWords) {
    // No terminator: the entries inside the list are read, a cut entry at its end is not.
    EXPECT_EQ(build({2, 1, 3, 1}), "AT,1" + rise + "\nDF,1" + rise + "\n");
    // Code 3 has lost its argument, so only the entry before it gives a line.
    EXPECT_EQ(build({2, 1, 3}), "AT,1" + rise + "\n");
    // Code 16 needs two arguments and has one, so the whole entry is dropped and not printed with
    // half its names.
    EXPECT_EQ(build({2, 1, 16, 4}), "AT,1" + rise + "\n");
    EXPECT_EQ(build({}), "");
    // At most 255 entries are read.
    std::vector<uint16_t> many;
    // 300 entries of two words each, with no end code, so only the entry limit can stop the
    // reading.
    for (int i = 0; i < 300; ++i) many.insert(many.end(), {2, 1});
    // 255 lines of 14 bytes take 3570 bytes, so this buffer never fills up before the entry limit
    // is reached.
    char out[16384];
    EXPECT_EQ(report_build(many, out, sizeof out), REPORT_ENTRY_LIMIT);
    // 510 words are exactly 255 entries. The end code then comes right after the last allowed
    // entry, which must still be counted.
    many.resize(2 * 255);
    many.push_back(0xFFFF);
    EXPECT_EQ(report_build(many, out, sizeof out), 255);
}

// The end code itself is not counted. In the fourth list codes 1 and 20 count and 23 ends it,
// giving 2. The last list has nine words in three entries; if the third words were not consumed,
// reading it in pairs would give four.
TEST_F(ResultReports, EntriesCountedUpToTheFirstEndCode) {
    struct Case {
        std::vector<uint16_t> list;
        int entries;
    };
    const Case cases[] = {{{21, 1, 0xFFFF}, 1},
                          {{22, 1, 0xFFFF}, 0},
                          {{0, 1}, 0},
                          {{1, 4, 20, 1, 23, 5}, 2},
                          {{16, 1, 2, 19, 1, 2, 18, 1, 2}, 3}};
    char out[REPORT_TEXT_SIZE];
    for (const Case& k : cases)
        EXPECT_EQ(report_build(k.list, out, sizeof out), k.entries) << k.list[0];
}

TEST_F(ResultReports, TextStopsAtItsBufferWithWholeLines) {
    // "AT,1올라갔다.\n" is 14 bytes: 73 lines fill 1022 bytes, a 74th would pass 1023.
    std::vector<uint16_t> list;
    // 100 entries stay below the entry limit, so here it is the buffer that ends the text.
    for (int i = 0; i < 100; ++i) list.insert(list.end(), {2, 1});
    list.push_back(0xFFFF);
    char out[REPORT_TEXT_SIZE];
    report_build(list, out, sizeof out);
    EXPECT_EQ(std::strlen(out), 73u * 14);
    // A newline at the end shows that the line that did not fit was left out whole, not cut.
    EXPECT_EQ(out[std::strlen(out) - 1], '\n');
    // Exactly at the limit: 1023 bytes of text fit, one more does not.
    char small[15];
    // 15 bytes hold the 14 of the line and the closing NUL.
    report_build(std::vector<uint16_t>{2, 1, 0xFFFF}, small, sizeof small);
    EXPECT_EQ(std::strlen(small), 14u);
    char smaller[14];
    // One byte less leaves room for 13 characters, so the line is dropped and the result is an
    // empty, still terminated string.
    report_build(std::vector<uint16_t>{2, 1, 0xFFFF}, smaller, sizeof smaller);
    EXPECT_EQ(std::strlen(smaller), 0u);
}

TEST_F(ResultReports, ReportIsShownInTheLowerWideWindowAndClosed) {
    const uint16_t list[] = {1, 4, 0xFFFF};
    // The first call only moves the step from 0 to 1; after the second the report text stands in
    // message_text.
    EXPECT_EQ(TALK_ResultReport(list), 0);
    EXPECT_EQ(report_step, 1);
    EXPECT_EQ(talk_wide_text, 0);
    EXPECT_EQ(TALK_ResultReport(list), 0);
    EXPECT_STREQ(message_text, report_text);
    int n = 0;
    // The limit keeps a report that never closes from hanging the test; reaching it fails the
    // check on n below.
    for (; n < 500; ++n) {
        WIN_DrawnFlagClear();
        // Confirm is pressed only once the page of window 1 has been fully revealed, and released
        // in the other passes, so each page gets a fresh key press.
        if (talk_page_state[1] >= 2 && talk_reveal[1] == TALK_REVEAL_DONE)
            press(PAD_ALT);
        else
            release();
        if (TALK_ResultReport(list)) break;
        if (talk_state == 5) {
            EXPECT_EQ(talk_boxes[1].x, 3);
            EXPECT_EQ(talk_boxes[1].w, 35);
        }
    }
    EXPECT_LT(n, 500);
    EXPECT_EQ(report_step, 0);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
    // An empty list still runs the conversation to its end.
    const uint16_t empty[] = {0xFFFF};
    // The lambda sends no key of its own and moves the test clock on before each call. More than
    // three calls show that the window steps are run even though there is no text.
    EXPECT_GT(calls_until([&] {
                  WIN_DrawnFlagClear();
                  plat::advance_test_clock(30000);
                  return TALK_ResultReport(empty);
              }),
              3);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(ResultReports, ResetPutsTheStepsBack) {
    // All three start away from their reset values, so the checks cannot pass unless RESULT_Reset
    // writes them.
    report_step = 2;
    talk_choice_step = TALK_CHOICE_CHOOSE;
    talk_choice_cursor = 3;
    RESULT_Reset();
    EXPECT_EQ(report_step, 0);
    EXPECT_EQ(talk_choice_step, TALK_CHOICE_COPY);
    EXPECT_EQ(talk_choice_cursor, 0);
}

}  // namespace
