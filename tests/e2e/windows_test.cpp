// Windows on the real frame loop and the demo data: a conversation from the demo message texts
// in the upper speaker window, advanced by the confirm key, and a one-line message, each seen on
// the presented frames and gone with a balanced save stack.
#include "core/input_state.h"
#include "game_harness.h"
#include "media/glyphs.h"
#include "media/pixel_format.h"
#include "media/window_layer.h"
#include "ui/conversation.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/text_tables.h"

namespace e2e {
namespace {

class Windows : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(run_to_title_shown());
        TALK_Reset();
        MSG_Reset();
        option_effects = 1;
    }
    void TearDown() override {
        TALK_Reset();
        Game::TearDown();
    }
    // Frames with the window step called once after each; the step's first non-zero result, 0
    // when none came within the limit. The confirm key goes down on the frames the page allows it.
    template <typename F>
    int frames_until(F window_step, int limit = 400) {
        for (int n = 0; n < limit; ++n) {
            step();
            const int r = window_step();
            if (r) return r;
        }
        return 0;
    }
    static bool stippled_at(int x, int y) {
        const uint16_t c = static_cast<uint16_t>(blue_mask >> 3);
        return presented_pixel(x, y) == c || presented_pixel(x + 1, y) == c;
    }
};

TEST_F(Windows, ConversationPagesOfTheDemoTextsAdvanceByTheConfirmKey) {
    ASSERT_EQ(fm_text_load("tdt\\sibr\\sibr000.tdt"), 0);
    ASSERT_EQ(load_text_links("tdt\\tlnk\\tlnk000.tdt"), 0);
    text_link_text(find_text_link(0x0100));
    ASSERT_NE(message_text[0], 0);
    TalkRecord r{};
    r.speaker = TALK_SPEAKER_NARRATION;
    TALK_Main(&r, TALK_SHOW);
    // The window opens and the first page, two lines cut at "#", is revealed.
    ASSERT_TRUE(run_until([&] {
        TALK_Main(&r, TALK_KEEP);
        return talk_page_state[0] == 2 && talk_reveal[0] == TALK_REVEAL_DONE;
    }));
    step();
    // The narration window at (6, 2), 27 x 12 cells: its stipple on the frame, the text inside.
    EXPECT_TRUE(stippled_at(6 * 16 + 40, 2 * 16 + 4));
    EXPECT_EQ(glyph_list.count, 11 + 10);  // the two lines' characters; blanks take none
    bool lit = false;
    for (int y = 48; y < 48 + 64 && !lit; ++y)
        for (int x = 112; x < 112 + 300 && !lit; ++x) lit = presented_pixel(x, y) == 0xFFFF;
    EXPECT_TRUE(lit);
    // Confirm: the second page.
    key_down(VK_CODE_MENU);
    step();
    TALK_Main(&r, TALK_KEEP);
    key_up(VK_CODE_MENU);
    ASSERT_TRUE(run_until([&] {
        TALK_Main(&r, TALK_KEEP);
        return talk_page_state[0] == 3 && talk_reveal[0] == TALK_REVEAL_DONE;
    }));
    EXPECT_STREQ(
        message_text,
        "\xb8\xf0\xb5\xce \xc1\xd8\xba\xf1\xb4\xc2 \xb5\xc7\xbe\xfa\xb3\xaa?");  // "모두 준비는
                                                                                 // 되었나?"
    key_down(VK_CODE_MENU);
    step();
    key_up(VK_CODE_MENU);
    EXPECT_EQ(TALK_Main(&r, TALK_KEEP), 0);
    EXPECT_EQ(frames_until([&] { return TALK_Main(&r, TALK_KEEP); }), 2);
    EXPECT_EQ(frames_until([&] { return TALK_Main(&r, TALK_CLOSE_BOTH) == 1 ? 1 : 0; }), 1);
    EXPECT_EQ(window_saves.held, 0);
    step();
    EXPECT_FALSE(stippled_at(6 * 16 + 40, 2 * 16 + 4));
}

TEST_F(Windows, OneLineMessageWithTheDemoFrameTiles) {
    const char* text = "\xbf\xb9";  // "예": a box of 6 cells at column 17
    // Open, and past the four waiting frames that ignore the buttons.
    ASSERT_TRUE(run_until([&] {
        MSG_Show(text, 14);
        return msg_window_state == 2 && msg_wait_count >= 4;
    }));
    step();
    // The demo frame's top-left tile: white at its edge, navy inside.
    const uint16_t edge = presented_pixel(17 * 16 + 1, 14 * 16 + 1);
    EXPECT_NE(edge, 0);
    EXPECT_NE(presented_pixel(17 * 16 + 8, 14 * 16 + 8), edge);
    EXPECT_EQ(presented_pixel(22 * 16 + 14, 17 * 16 + 1),
              edge);  // the bottom-right tile's right edge
    key_down(VK_CODE_MENU);
    int frames = 0;
    for (; frames < 50; ++frames) {
        step();
        if (frames == 0) key_up(VK_CODE_MENU);
        if (MSG_Show(text, 14)) break;
    }
    EXPECT_LT(frames, 50);
    EXPECT_EQ(window_saves.held, 0);
}

}  // namespace
}  // namespace e2e
