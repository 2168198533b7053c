#include <gtest/gtest.h>

#include "core/core.h"
#include "core/draw_lists.h"
#include "core/input_state.h"
#include "face_fixture.h"
#include "map/unit_records.h"
#include "media/glyphs.h"
#include "platform/clock.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/result_reports.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

namespace {

using uitest::FaceFixture;

class Conversation : public FaceFixture {
protected:
    void SetUp() override {
        FaceFixture::SetUp();
        window_anim_default = {0, 6};
        talk_wide_text = 0;
        talk_no_frame = 0;
    }
    // One frame: the main loop clears the drawn flag at the start of every frame.
    static uint16_t step(TalkRecord* r, uint8_t request) {
        WIN_DrawnFlagClear();
        return TALK_Main(r, request);
    }
    static TalkRecord speaker(uint16_t code, uint8_t face, uint8_t window) {
        TalkRecord r{};
        r.speaker = code;
        r.face = face;
        r.window = window;
        return r;
    }
    // Frames of request 0 until TALK_Main gives a non-zero result, pressing the given pad bits on
    // every frame on which the page is fully revealed; the number of frames, -1 past the limit.
    static int keep_until_result(TalkRecord& r, uint16_t press_when_revealed = PAD_ALT,
                                 uint16_t* result = nullptr) {
        for (int n = 1; n < 500; ++n) {
            const int w = talk_state == 5 || talk_state == 7 ? 1 : 0;
            if (talk_state >= 4 && talk_state <= 7 && talk_reveal[w] == TALK_REVEAL_DONE)
                press(press_when_revealed);
            else
                release();
            const uint16_t got = step(&r, TALK_KEEP);
            if (got) {
                if (result) *result = got;
                release();
                return n;
            }
        }
        return -1;
    }
    // Shows a message to its end by the confirm button; the result of TALK_Main.
    static uint16_t show(TalkRecord& r, const char* text) {
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "%s", text);
        uint16_t got = step(&r, TALK_SHOW);
        if (got) return got;
        keep_until_result(r, PAD_ALT, &got);
        return got;
    }
    static uint16_t close_all(TalkRecord& r) {
        for (int n = 0; n < 100; ++n) {
            const uint16_t got = step(&r, TALK_CLOSE_BOTH);
            if (got == 1) return got;
        }
        return 0;
    }
    // Steps the page display of the upper window until it prepares its next page.
    static void to_next_page(TalkRecord& r) {
        for (int n = 0; n < 100 && talk_page_state[0] != 1; ++n) step(&r, TALK_KEEP);
        step(&r, TALK_KEEP);
    }
};

TEST_F(Conversation, PagesWithAFaceAdvanceByKeyByTimeAndByClick) {
    TalkRecord r = speaker(0x0005, 0, 0);
    r.expression = 0;
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "L1\nL2\nL3\nL4\nL5\nL6\nL7#  \nP3");
    ASSERT_EQ(step(&r, TALK_SHOW), 0);
    EXPECT_EQ(talk_state, 8);
    // The window opens in eight frames, then the page display starts and prepares page 1.
    for (int i = 0; i < 8; ++i) step(&r, TALK_KEEP);
    EXPECT_EQ(talk_state, 4);
    EXPECT_EQ(window_save_depth(), 1);
    const uint32_t start = plat::clock_ms();
    step(&r, TALK_KEEP);  // page state 0 -> 1
    step(&r, TALK_KEEP);  // page 1 laid out
    ASSERT_EQ(talk_page_state[0], 2u);
    EXPECT_EQ(glyph_scale, 5);
    // Five lines of two glyphs from one cell inside the box at (12, 2).
    ASSERT_EQ(glyph_list.count, 10);
    EXPECT_EQ(glyphs[0].x, 12 * 16 + 16);
    EXPECT_EQ(glyphs[0].y, 2 * 16 + 16);
    EXPECT_EQ(glyphs[1].x, 12 * 16 + 16 + 20);
    EXPECT_EQ(glyphs[8].y, 2 * 16 + 16 + 4 * 32);
    // The first page waits 250 ms for each byte still to come, plus 5 seconds.
    EXPECT_STREQ(message_text, "L6\nL7#  \nP3");
    EXPECT_EQ(talk_deadline, start + 250 * 11 + 5000);
    // Reveal: 15, 40, 90 and 100 per cent; the confirm button counts from the sixth frame.
    std::vector<int> scales;
    for (int i = 0; i < 5; ++i) {
        press(PAD_ALT);
        step(&r, TALK_KEEP);
        scales.push_back(glyph_scale);
        EXPECT_EQ(talk_page_state[0], 2u) << "frame " << i;
    }
    EXPECT_EQ(scales, (std::vector<int>{15, 40, 90, 100, 100}));
    // The face of the upper window is drawn at (24, 32) doubled, with the page's arrow.
    compose();
    EXPECT_NE(frame((24 + 64) * 2 + 2, (32 + 80) * 2 + 2), 0);
    EXPECT_EQ(frame((12 + 27 - 3) * 16 + 2, (2 + 12 - 3) * 16 + 2),
              0x201 + 5 + talk_mark_counter / 3);
    press(PAD_ALT);
    step(&r, TALK_KEEP);
    EXPECT_EQ(talk_page_state[0], 1u);
    EXPECT_EQ(talk_page_number, 1u);
    EXPECT_EQ(glyph_scale, 100);
    release();
    step(&r, TALK_KEEP);  // page 2: "L6\nL7", cut at "#"; blanks and line ends after it skipped
    ASSERT_EQ(talk_page_state[0], 2u);
    EXPECT_EQ(glyph_list.count, 4);
    EXPECT_STREQ(message_text, "P3");
    const uint32_t deadline = talk_deadline;
    EXPECT_EQ(deadline, plat::clock_ms() + 250 * 2 + 5000);
    // By time: not at the deadline, one millisecond past it.
    plat::advance_test_clock(deadline - plat::clock_ms());
    step(&r, TALK_KEEP);
    EXPECT_EQ(talk_page_state[0], 2u);
    plat::advance_test_clock(1);
    step(&r, TALK_KEEP);
    EXPECT_EQ(talk_page_state[0], 1u);
    step(&r, TALK_KEEP);  // page 3, the last
    EXPECT_EQ(talk_page_state[0], 3u);
    EXPECT_EQ(glyph_list.count, 2);
    EXPECT_EQ(talk_deadline, plat::clock_ms() + 250 * 2 + 5000);
    // A left click advances even during the reveal.
    mouse_event = MOUSE_LEFT;
    step(&r, TALK_KEEP);
    mouse_event = MOUSE_NONE;
    EXPECT_EQ(talk_page_state[0], 4u);
    EXPECT_EQ(step(&r, TALK_KEEP), 2);
    EXPECT_EQ(talk_state, 1);
    EXPECT_EQ(glyph_list.count, 0);
    EXPECT_EQ(talk_last_window, 0);
    // Closing both windows leaves the layer as it was.
    EXPECT_EQ(close_all(r), 1);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
}

TEST_F(Conversation, HoldingCancelFinishesTheReveal) {
    TalkRecord r = speaker(0x0005, 0, 1);
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "abc");
    step(&r, TALK_SHOW);
    while (talk_page_state[1] != 3) step(&r, TALK_KEEP);
    pad_held = PAD_CTRL;
    step(&r, TALK_KEEP);
    EXPECT_EQ(talk_reveal[1], TALK_REVEAL_DONE);
    pad_held = 0;
    press(PAD_ALT);
    step(&r, TALK_KEEP);
    EXPECT_EQ(talk_page_state[1], 4u);
}

TEST_F(Conversation, PageCutStopsBeforeTheFifthLineEnd) {
    struct Case {
        const char* text;
        const char* page;  // the glyphs' characters, lines joined
        int last;
        const char* rest;
    };
    const Case cases[] = {
        {"a\nb\nc\nd\ne\nf\ng", "abcde", 0, "f\ng"},
        {"a\nb\nc\nd\ne", "abcde", 1, "a\nb\nc\nd\ne"},
        {"a\nb\nc\nd\ne\n", "abcde", 1, "a\nb\nc\nd\ne\n"},
        {"a#b", "a", 0, "b"},
        {"a# \n \nb", "a", 0, "b"},
        {"a\n\n\n\n\nb", "a", 0, "b"},
        {"#b", "", 0, "b"},
        {"\xbf\xb9#", "\xbf\xb9", 0, ""},
    };
    for (const Case& k : cases) {
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "%s", k.text);
        glyph_clear();
        EXPECT_EQ(TALK_PageCut(0, 0, 0), k.last) << k.text;
        EXPECT_STREQ(message_text, k.rest) << k.text;
        EXPECT_EQ(glyph_list.count,
                  int(std::strlen(k.page) - (std::strlen(k.page) && (k.page[0] & 0x80) ? 1 : 0)))
            << k.text;
    }
}

TEST_F(Conversation, AnEmptyMessageKeepsTheWindowAndItsSave) {
    TalkRecord r = speaker(0xFFFF, 0, 0);
    message_text[0] = 0;
    step(&r, TALK_SHOW);
    while (talk_page_state[0] != 3) step(&r, TALK_KEEP);
    EXPECT_EQ(talk_empty, 1u);
    EXPECT_EQ(window_save_depth(), 1);
    EXPECT_EQ(talk_deadline, plat::clock_ms() + 20000);
    EXPECT_EQ(draw_list_count, 0);  // no arrow
    plat::advance_test_clock(20001);
    EXPECT_GT(keep_until_result(r), 0);
    EXPECT_EQ(close_all(r), 1);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
}

TEST_F(Conversation, SpeakersKeepReplaceOrShareTheWindows) {
    TalkRecord a = speaker(0x0005, 0, 0);
    ASSERT_EQ(show(a, "one"), 2);
    EXPECT_EQ(talk_state, 1);
    // The same speaker again: the window stays, only the text changes.
    a.expression = 3;
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "two");
    step(&a, TALK_SHOW);
    EXPECT_EQ(talk_state, 4);
    EXPECT_EQ(talk_expression[0], 3);
    keep_until_result(a);
    // A new speaker in the upper window: closed and opened again, with a balanced save stack.
    TalkRecord b = speaker(0x0006, 1, 0);
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "three");
    step(&b, TALK_SHOW);
    EXPECT_EQ(talk_state, 12);
    EXPECT_EQ(window_save_depth(), 1);
    uint16_t got = 0;
    keep_until_result(b, PAD_ALT, &got);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(talk_speaker[0], 0x0006);
    EXPECT_EQ(window_save_depth(), 1);
    // A lower speaker opens the second window.
    TalkRecord c = speaker(0x0007, 3, 1);
    EXPECT_EQ(show(c, "four"), 2);
    EXPECT_EQ(talk_state, 3);
    EXPECT_EQ(window_save_depth(), 2);
    EXPECT_EQ(talk_last_window, 1);
    // Either window, a third speaker: the one that did not speak last is replaced.
    TalkRecord d = speaker(0x0005, 0, 2);
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "five");
    step(&d, TALK_SHOW);
    EXPECT_EQ(d.window, 0);
    EXPECT_EQ(talk_state, 14);
    keep_until_result(d);
    EXPECT_EQ(talk_speaker[0], 0x0005);
    EXPECT_EQ(talk_speaker[1], 0x0007);
    EXPECT_EQ(window_save_depth(), 2);
    // Either window, the lower speaker: shown there.
    TalkRecord e = speaker(0x0007, 3, 2);
    std::snprintf(message_text, MESSAGE_TEXT_SIZE, "six");
    step(&e, TALK_SHOW);
    EXPECT_EQ(e.window, 1);
    EXPECT_EQ(talk_state, 7);
    keep_until_result(e);
    // Close the upper only, then both.
    for (int n = 0; n < 20 && step(&e, TALK_CLOSE_UPPER) != 2; ++n) {}
    EXPECT_EQ(talk_state, 2);
    EXPECT_EQ(window_save_depth(), 1);
    EXPECT_EQ(close_all(e), 1);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
}

TEST_F(Conversation, EitherWindowGoesToTheOpenWindowOfItsSpeaker) {
    struct Case {
        uint8_t first_window;
        uint16_t next_state;
    };
    // With only one window open, a record for either window from that window's speaker is shown
    // there; from another speaker it opens the other window (upper open: the lower).
    const Case cases[] = {{0, 4}, {1, 5}};
    for (const Case& k : cases) {
        TALK_Reset();
        TalkRecord a = speaker(0x0005, 0, k.first_window);
        ASSERT_EQ(show(a, "one"), 2);
        TalkRecord same = speaker(0x0005, 0, 2);
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "two");
        step(&same, TALK_SHOW);
        EXPECT_EQ(talk_state, k.next_state) << int(k.first_window);
        EXPECT_EQ(same.window, k.first_window);
        keep_until_result(same);
        TalkRecord other = speaker(0x0006, 1, 2);
        std::snprintf(message_text, MESSAGE_TEXT_SIZE, "three");
        step(&other, TALK_SHOW);
        EXPECT_EQ(talk_state, k.first_window == 0 ? 11 : 10) << int(k.first_window);
        keep_until_result(other);
        EXPECT_EQ(close_all(other), 1);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(Conversation, SpeakerCodesSetUpTheirWindows) {
    struct Case {
        uint16_t speaker;
        uint8_t wide_before;
        int x, w;
        uint8_t kind;
        uint16_t face;
        int line;
    };
    const Case cases[] = {
        {0x0005, 0, 12, 27, 3, 0, 13},        {0xFFFF, 0, 6, 27, 3, FACE_NONE, 13},
        {0xFFFE, 0, 3, 35, 3, FACE_HOST, 17}, {0xFFFD, 0, 3, 35, 0, FACE_HOST, 17},
        {0xFFFC, 0, 3, 35, 3, FACE_HOST, 13}, {0x0005, 1, 3, 35, 3, FACE_HOST, 17},
    };
    for (const Case& k : cases) {
        talk_wide_text = k.wide_before;
        talk_no_frame = 0;
        TalkRecord r = speaker(k.speaker, 0, 0);
        TALK_WindowSet(&r, 0);
        EXPECT_EQ(talk_boxes[0].x, k.x) << std::hex << k.speaker;
        EXPECT_EQ(talk_boxes[0].w, k.w) << std::hex << k.speaker;
        EXPECT_EQ(talk_boxes[0].kind, k.kind) << std::hex << k.speaker;
        EXPECT_EQ(talk_face[0], k.face) << std::hex << k.speaker;
        EXPECT_EQ(mes_line_size(), k.line) << std::hex << k.speaker;
        EXPECT_EQ(mes_origin[0].x, k.x);
        if (k.wide_before) {
            EXPECT_EQ(talk_speaker[0], 0xFFFE);
        }
    }
    talk_wide_text = 0;
    TalkRecord lower = speaker(0x0005, 0, 1);
    TALK_WindowSet(&lower, 1);
    EXPECT_EQ(talk_boxes[1].x, 1);
    EXPECT_EQ(talk_boxes[1].kind, 4);
    EXPECT_EQ(lower.window, 1);
}

TEST_F(Conversation, CommanderResultWindowShowsTheHerosRecord) {
    result_hero = 2;
    HeroRecord saved = hero_table[2];
    hero_table[2].level = 42;
    hero_table[2].kills = 1234;
    TalkRecord r = speaker(TALK_SPEAKER_RESULT, 0, 0);
    TALK_WindowSet(&r, 0);
    EXPECT_EQ(talk_face_mode, 2);
    EXPECT_EQ(sheet_values[0], 42);
    EXPECT_EQ(sheet_values[5], 1234);
    EXPECT_EQ(window_save_depth(), 1);
    // Framed at (20, 1), 19 x 14 cells; the level's digits at cells 12 and 13 of row 2.
    EXPECT_EQ(layer(20 * 16 + 2, 1 * 16 + 2), 0x101);
    EXPECT_EQ(layer(38 * 16 + 14, 14 * 16 + 14), 0x109);
    EXPECT_EQ(layer(32 * 16 + 8, 2 * 16 + 8), 0x300 + '4');
    EXPECT_EQ(layer(33 * 16 + 8, 2 * 16 + 8), 0x300 + '2');
    hero_table[2] = saved;
    result_hero = 0;
    talk_face_mode = 0;
}

TEST_F(Conversation, ResetEndsEverything) {
    TalkRecord r = speaker(0x0005, 0, 0);
    show(r, "x");
    talk_wide_text = 1;
    TALK_Reset();
    EXPECT_EQ(talk_state, 0);
    EXPECT_EQ(talk_speaker[0], 0xFFFF);
    EXPECT_EQ(talk_face[1], 1);
    EXPECT_EQ(talk_wide_text, 0);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(talk_boxes[0].kind, 3);
    EXPECT_EQ(talk_boxes[1].kind, 4);
    EXPECT_EQ(step(&r, TALK_KEEP), 1);
}

}  // namespace
