#include <gtest/gtest.h>

#include "core/core.h"
#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/main_loop.h"
#include "face_fixture.h"
#include "media/glyphs.h"
#include "media/pixel_format.h"
#include "platform/byte_writer.h"
#include "ui/conversation.h"
#include "ui/result_reports.h"
#include "ui/talk_choices.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

using uitest::FaceFixture;

// A scenario message table in console memory: the question and three answers, each ended by
// 0xFFFF, big-endian; the answers' message ids are their byte offsets from the table, swapped.
class TalkChoices : public FaceFixture {
protected:
    void SetUp() override {
        FaceFixture::SetUp();
        window_anim_default = {0, 6};
        talk_wide_text = talk_no_frame = 0;
        message_table = {emu_work_ram + 0x2000, 0x100};
        const uint16_t codes[] = {0x0041, 0xFFFF,  // question at 0x10
                                  0x0042, 0xFFFF,  // answer 0 at 0x14
                                  0xF600, 0xFFFF,
                                  0x0043, 0xFFFF,   // answer 1 at 0x18: a unit name and its word
                                  0x0044, 0xFFFE};  // answer 2 at 0x20
        plat::ByteWriter w(message_table, 0x10);
        for (uint16_t c : codes) w.be16(c);
        ASSERT_TRUE(w.ok());
        std::memset(text_links, 0, sizeof text_links);
        text_link_set(text_links[0], be16(0x14), 0, 1);
        text_link_set(text_links[1], be16(0x18), 0, 2);
        text_link_set(text_links[2], be16(0x20), 0, 3);
        text_string_assign(message_texts[0], "Yes");
        text_string_assign(message_texts[1], "No");
        text_string_assign(message_texts[2], "Maybe");
        record = TalkRecord{};
        record.speaker = 0x0005;
        record.face = 0;
        record.window = 0;
        record.text = message_table.data() + 0x10;
        record.text_size = sizeof codes;
    }
    void TearDown() override {
        message_table = {};
        std::memset(text_links, 0, sizeof text_links);
        for (auto& t : message_texts) text_string_clear(t);
        FaceFixture::TearDown();
    }
    // One frame of the choice; the question's page is acknowledged as soon as it is revealed.
    int frame_step(uint8_t* out, uint16_t pressed = 0) {
        WIN_DrawnFlagClear();
        const int w = talk_state == 5 || talk_state == 7 ? 1 : 0;
        if (talk_choice_step == TALK_CHOICE_TALK && talk_state >= 4 && talk_state <= 7 &&
            talk_reveal[w] == TALK_REVEAL_DONE)
            press(PAD_ALT);
        else if (pressed)
            press(pressed);
        else
            release();
        const int r = TALK_Select(&record, out);
        release();
        return r;
    }
    // Frames until the step is reached (or the choice ends).
    int run_to(uint8_t step, uint8_t* out) {
        for (int n = 1; n < 500; ++n) {
            if (frame_step(out)) return -n;
            if (talk_choice_step == step) return n;
        }
        return 0;
    }
    TalkRecord record;
};

TEST_F(TalkChoices, AListOfAnswersStandsOnItsCursorRowsAndIsChosenByPad) {
    record.mode = 3;
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
    uint8_t out = 77;
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(std::string(talk_answer_text), "Yes\n\nNo\n\nMaybe");
    // Written into the upper window at pixel (12 * 16 + 64, 2 * 16), a line every 32 pixels, so
    // the three answers stand on cells 0, 4 and 8 of the window.
    EXPECT_GT(layer_values(12 * 16 + 64, 2 * 16, 20, 32).size(), 1u);
    EXPECT_GT(layer_values(12 * 16 + 64, 2 * 16 + 128, 20, 32).size(), 1u);
    EXPECT_GT(layer_values(12 * 16 + 64, 2 * 16 + 64, 20, 32).size(), 1u);
    // Between them only the window's stipple.
    EXPECT_EQ(layer_values(12 * 16 + 64, 2 * 16 + 32, 20, 32),
              (std::set<uint16_t>{0, uint16_t(blue_mask >> 3)}));
    EXPECT_STREQ(message_text, "Q?");  // the question's text is kept
    EXPECT_EQ(glyph_list.count, 0);
    // The hand beside the cursor: box at (12, 2), cell (0, 0), 20 pixels further right.
    frame_step(&out);
    compose();
    EXPECT_NE(frame(12 * 16 + 20 + 4, 2 * 16 + 4), 0);
    EXPECT_EQ(mouse_cursor_request, 1);
    frame_step(&out, PAD_DOWN);
    EXPECT_EQ(talk_choice_cursor, 1);
    frame_step(&out, PAD_DOWN);
    frame_step(&out, PAD_DOWN);
    EXPECT_EQ(talk_choice_cursor, 0);  // wraps
    frame_step(&out, PAD_UP);
    EXPECT_EQ(talk_choice_cursor, 2);
    frame_step(&out, PAD_UP);
    frame_step(&out, PAD_ALT);
    EXPECT_EQ(talk_choice_step, TALK_CHOICE_CLOSE);
    EXPECT_LT(run_to(255, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(talk_choice_step, TALK_CHOICE_COPY);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
}

TEST_F(TalkChoices, AnswerWithoutALinkAddsNoTextAndNoGap) {
    record.mode = 3;
    text_links[1].message_id = 0x7777;
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
    uint8_t out = 0;
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    EXPECT_EQ(std::string(talk_answer_text), "Yes\n\nMaybe");
}

TEST_F(TalkChoices, LineGapsByNumberOfAnswers) {
    struct Case {
        int n;
        std::vector<int> gaps;
    };
    const Case cases[] = {{2, {2, 0}},          {3, {2, 2, 0}}, {4, {1, 1, 1, 0}},
                          {5, {1, 1, 1, 1, 0}}, {1, {0}},       {6, {0}}};
    for (const Case& k : cases) {
        std::vector<int> gaps;
        for (std::size_t a = 0; a < k.gaps.size(); ++a)
            gaps.push_back(talk_choice_gap(k.n, int(a)));
        EXPECT_EQ(gaps, k.gaps) << k.n;
    }
}

TEST_F(TalkChoices, TwoAnswersStartOneLineDown) {
    record.mode = 2;
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
    uint8_t out = 0;
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    EXPECT_EQ(std::string(talk_answer_text), "Yes\n\nNo");
    EXPECT_GT(layer_values(12 * 16 + 64, 2 * 16 + 32, 20, 32).size(), 1u);  // cell row 2
    EXPECT_GT(layer_values(12 * 16 + 64, 2 * 16 + 96, 20, 32).size(), 1u);  // cell row 6
}

TEST_F(TalkChoices, CancelInAListShowsTheQuestionAgain) {
    record.mode = 3;
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
    uint8_t out = 0;
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    frame_step(&out, PAD_CTRL);
    EXPECT_EQ(talk_choice_step, TALK_CHOICE_COPY);
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    frame_step(&out, PAD_ALT);
    EXPECT_LT(run_to(255, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(TalkChoices, YesNoQuestionUsesTheWindowBesideTheFace) {
    struct Case {
        uint16_t speaker;
        uint8_t window;
        int layout_x, layout_y;
    };
    const Case cases[] = {{0x0005, 0, 29, 8},  {0x0005, 1, 18, 21}, {0xFFFF, 0, 23, 8},
                          {0xFFFF, 1, 23, 21}, {0xFFFE, 0, 23, 8},  {0xFFFD, 1, 23, 21}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        TALK_Reset();
        RESULT_Reset();
        YESNO_Reset();
        record.mode = 1;
        record.speaker = k.speaker;
        record.window = k.window;
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
        uint8_t out = 0;
        ASSERT_GT(run_to(TALK_CHOICE_YESNO, &out), 0);
        while (yesno_step != 1) frame_step(&out);
        EXPECT_EQ(layer(k.layout_x * 16 + 2, k.layout_y * 16 + 2), 0x101) << std::hex << k.speaker;
        // Cancel is ignored there; down and confirm answer no, which is 1.
        frame_step(&out, PAD_CTRL);
        EXPECT_EQ(yesno_step, 1);
        frame_step(&out, PAD_DOWN);
        frame_step(&out, PAD_ALT);
        EXPECT_LT(run_to(255, &out), 0);
        EXPECT_EQ(out, 1);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(TalkChoices, StepWithoutChoicesGives255) {
    for (uint8_t mode : {uint8_t(0), uint8_t(6)}) {
        record.mode = mode;
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
        uint8_t out = 0;
        EXPECT_LT(run_to(255, &out), 0);
        EXPECT_EQ(out, TALK_NO_CHOICE);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(TalkChoices, AnswerScanStaysInsideTheRecordsText) {
    // Answers without terminators inside the bytes given: the scan ends at the record's end.
    record.mode = 3;
    record.text_size = 6;  // the question and the first answer's code, no terminator after it
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "Q?");
    uint8_t out = 0;
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    EXPECT_EQ(std::string(talk_answer_text), "Yes\n\n");
    // A question without a terminator has no answers.
    WIN_SystemReset();
    TALK_Reset();
    RESULT_Reset();
    record.text_size = 2;
    ASSERT_GT(run_to(TALK_CHOICE_CHOOSE, &out), 0);
    EXPECT_EQ(std::string(talk_answer_text), "");
}

}  // namespace
