/*
 * Checks the message window: the size of its box, its timing, its pixels and the notices composed
 * into msg_text_buffer. MSG_Show is called once per frame with the same text and walks
 * msg_window_state from 1 (opening) through 2 (waiting) to 3 (closing) and back to 1, returning
 * nonzero on the call that finishes. The tests therefore count calls per state to measure time.
 * Window save depth and a blank layer show that a closed window has put back what it covered.
 */
#include <gtest/gtest.h>

#include "combat/item_table.h"
#include "core/core.h"
#include "map/unit_records.h"
#include "media/glyphs.h"
#include "platform/window.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;
using MessageWindow = WindowFixture;

// Lengths are in bytes, and a byte takes one 16-pixel cell, so plain letters give exact control
// over the box width.
std::string text_of_length(int n) { return std::string(std::size_t(n), 'a'); }

TEST_F(MessageWindow, BoxIsCentredFourCellsWiderThanItsText) {
    struct Case {
        int length;
        int x, w;
    };
    // The column is 18 - length / 2 with the division rounded down, the width length + 4: 35 gives
    // 18 - 17 = 1 and 39, and 34 gives the same column with width 38.
    const Case cases[] = {{35, 1, 39}, {34, 1, 38}, {2, 17, 6}, {0, 18, 4},
                          {1, 18, 5},  {3, 17, 7},  {20, 8, 24}};
    for (const Case& k : cases) {
        WindowBox box;
        WindowItem items[2];
        const std::string t = text_of_length(k.length);
        msg_box_build(&box, items, t.c_str(), k.length, 14);
        EXPECT_EQ(box.x, k.x) << k.length;
        EXPECT_EQ(box.w, k.w) << k.length;
        EXPECT_EQ(box.y, 14);
        EXPECT_EQ(box.h, 4);
        EXPECT_EQ(box.kind, 1);
        EXPECT_EQ(items[0].kind, 1);
        // The text stands two cells in from the left, so the four extra cells leave two on either
        // side.
        EXPECT_EQ(items[0].dx, 2);
        EXPECT_EQ(items[0].dy, 1);
        EXPECT_EQ(items[0].attribute, 7);
        EXPECT_EQ(items[1].kind, 0);
    }
    // 38 bytes or more would stand left of the layer: the box starts at column 0.
    WindowBox box;
    WindowItem items[2];
    // The box follows the length passed in, not the text: 37 gives 18 - 18 = 0 on its own, while
    // 38 would give -1 and is raised to 0.
    msg_box_build(&box, items, "", 37, 3);
    EXPECT_EQ(box.x, 0);
    msg_box_build(&box, items, "", 38, 3);
    EXPECT_EQ(box.x, 0);
}

// Calls of each phase for a text; confirm pressed on the given waiting frame.
struct Phases {
    int open = 0, wait = 0, close = 0;
};
// Plays one full cycle and needs the window at state 1 on entry to measure the opening. A call is
// counted under the state found before it, so the one that starts the closing still counts as
// waiting and the one that returns nonzero as closing.
Phases run(const char* text, int confirm_on_wait_frame) {
    Phases p;
    while (msg_window_state != 2) {
        ++p.open;
        EXPECT_EQ(MSG_Show(text, 14), 0);
        // The limits turn a window that gets stuck into a failed count instead of an endless loop.
        if (p.open > 50) return p;
    }
    while (msg_window_state == 2) {
        ++p.wait;
        // Waiting frames count from 1, so a confirm frame of 0 means that no button is pressed.
        // The pad is set before the call because the call reads it.
        if (p.wait == confirm_on_wait_frame)
            WindowFixture::press(PAD_ALT);
        else
            WindowFixture::release();
        EXPECT_EQ(MSG_Show(text, 14), 0);
        if (p.wait > 1000) return p;
    }
    WindowFixture::release();
    for (;;) {
        ++p.close;
        if (MSG_Show(text, 14)) break;
        if (p.close > 50) break;
    }
    return p;
}

TEST_F(MessageWindow, OpenWaitAndCloseTakeTheirFrames) {
    struct Case {
        int effects;
        int confirm_frame;
        int open, wait, close;
    };
    // With effects off the opening shrinks from 6 calls to 1, but the closing still takes 3. A
    // button on frame 400 ends the wait just ahead of the time-out on 401.
    const Case cases[] = {
        {1, 5, 6, 5, 3},    // the first frame on which a button counts
        {1, 4, 6, 401, 3},  // ignored on the fourth: waits until the time-out
        {1, 1, 6, 401, 3},   {0, 5, 1, 5, 3},
        {1, 0, 6, 401, 3},  // no button: closes by itself on the 401st frame of waiting
        {1, 400, 6, 400, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "effects " << k.effects << " confirm on " << k.confirm_frame);
        // Windows and message state are reset first, so that a case that stopped halfway cannot
        // shift the counts of the next.
        WIN_SystemReset();
        MSG_Reset();
        option_effects = uint8_t(k.effects);
        const Phases p = run("\xbf\xb9", k.confirm_frame);
        EXPECT_EQ(p.open, k.open);
        EXPECT_EQ(p.wait, k.wait);
        EXPECT_EQ(p.close, k.close);
        EXPECT_EQ(window_save_depth(), 0);
        EXPECT_TRUE(layer_blank());
        // Back at state 1, the next MSG_Show opens a new window.
        EXPECT_EQ(msg_window_state, 1);
    }
}

TEST_F(MessageWindow, WithoutAutoCloseTheWindowWaitsForAButton) {
    message_window_auto_close = 0;
    while (msg_window_state != 2) MSG_Show("abc", 14);
    // 1000 calls go well past the 401 after which the window would close by itself.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(MSG_Show("abc", 14), 0);
    EXPECT_EQ(msg_window_state, 2);
    // PAD_CTRL closes the window too, not just the PAD_ALT used by run(). One call is enough here
    // because the early frames that ignore buttons are long over.
    press(PAD_CTRL);
    MSG_Show("abc", 14);
    EXPECT_EQ(msg_window_state, 3);
}

TEST_F(MessageWindow, WindowShowsTheTextOnTheFrame) {
    while (msg_window_state != 2)
        MSG_Show("\xbf\xb9\xbf\xb9", 10);  // 4 bytes: box 8 wide at column 16
    compose();
    // Width 8 from column 16 ends at column 23, and height 4 from row 10 ends at row 13. The two
    // corners carry frame tiles, and column 24 is untouched.
    EXPECT_EQ(frame(16 * 16 + 2, 10 * 16 + 2), 0x101);
    EXPECT_EQ(frame(23 * 16 + 14, 13 * 16 + 14), 0x109);
    EXPECT_EQ(frame(24 * 16 + 2, 10 * 16 + 2), 0);
    // The text stands at cell (18, 11), two glyphs 32 pixels wide.
    std::set<uint16_t> text;
    for (int y = 11 * 16; y < 11 * 16 + 32; ++y)
        for (int x = 18 * 16; x < 18 * 16 + 64; ++x) text.insert(frame(x, y));
    EXPECT_TRUE(text.count(0xFFFF));  // colour 7: all bits set
    EXPECT_EQ(glyph_list.count, 0);
}

TEST_F(MessageWindow, OverlongTextShowsTheRangeWarningThroughAWholeCycle) {
    // 36 bytes is one over the limit.
    const std::string t36 = text_of_length(36);
    while (msg_window_state != 2) EXPECT_EQ(MSG_Show(t36.c_str(), 14), 0);
    // The window is the warning's: 27 bytes, 31 cells at column 5.
    compose();
    // The column follows from the warning's own length: 18 - 27 / 2 = 5, so column 4 must be
    // empty.
    EXPECT_EQ(frame(5 * 16 + 2, 14 * 16 + 2), 0x101);
    EXPECT_EQ(frame(4 * 16 + 14, 14 * 16 + 2), 0);
    press(PAD_ALT);
    // A button is ignored on the first four waiting frames; the fifth call with it held starts the
    // closing, which then takes the usual 3 calls.
    for (int i = 0; i < 5; ++i) MSG_Show(t36.c_str(), 14);
    release();
    EXPECT_EQ(calls_until([&] { return MSG_Show(t36.c_str(), 14); }), 3);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
    // 35 bytes is still the text itself.
    const std::string t35 = text_of_length(35);
    while (msg_window_state != 2) MSG_Show(t35.c_str(), 14);
    compose();
    EXPECT_EQ(frame(1 * 16 + 2, 14 * 16 + 2), 0x101);
}

TEST_F(MessageWindow, SystemTextById) {
    // Every system text fits; an id outside the table shows an empty window.
    for (const char* t : system_texts) EXPECT_LE(std::strlen(t), 35u);
    // One call is enough to open the window, so the save depth below is already 1.
    EXPECT_EQ(MSG_ShowTextId(44, 14), 0);
    EXPECT_EQ(window_save_depth(), 1);
}

TEST_F(MessageWindow, ComposedNotices) {
    struct Case {
        std::function<void()> show;
        std::string text;
    };
    // The side picks the opening words and the category indexes category_names.
    UnitRecord enemy{};
    enemy.side = 2;
    enemy.category = 1;
    UnitRecord guest{};
    guest.side = 3;
    guest.category = 0;
    const std::string fire = spell_names[0];
    // The second argument picks the wording. For spells, 2 drops the name altogether, and 57 has
    // no name, so just the ending remains. Item 175 is the last with a name.
    const Case cases[] = {
        {[] { MSG_SpellDone(0, 0); },
         fire + ", \xc1\xd6\xb9\xae\xc0\xbb \xb3\xa1\xb3\xc2\xb4\xd9!"},
        {[] { MSG_SpellDone(0, 1); }, fire + "\xc0\xc7\xc8\xbf\xb0\xfa"},
        {[] { MSG_SpellDone(0, 2); }, "\xc0\xda\xc6\xf8\xa3\xa1"},
        {[] { MSG_SpellDone(56, 0); },
         std::string(spell_names[56]) + ", \xc1\xd6\xb9\xae\xc0\xbb \xb3\xa1\xb3\xc2\xb4\xd9!"},
        {[] { MSG_SpellDone(57, 1); }, "\xc0\xc7\xc8\xbf\xb0\xfa"},
        {[&] { MSG_EnemyUnit(&enemy); },
         std::string("\xc0\xfb\xc0\xc7") + category_names[1] +
             "\xc0\xaf\xb4\xcf\xc6\xae\xc0\xd4\xb4\xcf\xb4\xd9\xa3\xae"},
        {[&] { MSG_EnemyUnit(&guest); },
         std::string("\xa3\xce\xa3\xd0\xa3\xc3\xc0\xc7") + category_names[0] +
             "\xc0\xaf\xb4\xcf\xc6\xae\xc0\xd4\xb4\xcf\xb4\xd9\xa3\xae"},
        {[] { MSG_ItemAction(2, 1); },
         std::string(item_names[2]) + "-\xbb\xe7\xbf\xeb\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae"},
        {[] { MSG_ItemAction(2, 0); },
         std::string(item_names[2]) + "-\xc0\xe5\xba\xf1\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae"},
        {[] { MSG_ItemAction(175, 4); },
         std::string(item_names[175]) +
             "-\xb0\xa1 \xc6\xc4\xb1\xab \xb5\xc7\xbe\xfa\xbd\xc0\xb4\xcf\xb4\xd9"},
        {[] { MSG_ItemAction(2, 3); },
         std::string(item_names[2]) + "-\xb9\xf6\xb8\xb3\xb4\xcf\xb4\xd9\xa3\xae"},
        // An id past the 176 names names nothing (the low byte would name another item).
        {[] { MSG_ItemAction(176 + 256, 3); }, "-\xb9\xf6\xb8\xb3\xb4\xcf\xb4\xd9\xa3\xae"},
        {[] { MSG_ItemAction(176, 3); }, "-\xb9\xf6\xb8\xb3\xb4\xcf\xb4\xd9\xa3\xae"},
    };
    for (const Case& k : cases) {
        // Nothing is reset between cases: the buffer has to be rewritten by each call, even if the
        // window of the notice before is still open.
        k.show();
        EXPECT_EQ(std::string(msg_text_buffer), k.text);
    }
}

TEST_F(MessageWindow, ComposedTextNeverPassesItsBuffer) {
    UnitRecord enemy{};
    enemy.side = 2;
    // The name is left out and the words on either side of it join up.
    enemy.category = 200;  // outside the names
    MSG_EnemyUnit(&enemy);
    EXPECT_EQ(std::string(msg_text_buffer),
              "\xc0\xfb\xc0\xc7\xc0\xaf\xb4\xcf\xc6\xae\xc0\xd4\xb4\xcf\xb4\xd9\xa3\xae");
    for (int id = 0; id < ITEM_COUNT; ++id) {
        // Action 4 has the longest ending of the four tested above, 19 bytes against 13 at most,
        // so it strains the buffer hardest.
        MSG_ItemAction(uint16_t(id), 4);
        // Strictly less, because the terminating zero needs a byte as well.
        EXPECT_LT(std::strlen(msg_text_buffer), sizeof msg_text_buffer);
    }
}

TEST_F(MessageWindow, NoWaitDrawsAtOnceAndRefusesLongTexts) {
    MSG_ShowNoWait("abcd");
    EXPECT_EQ(window_save_depth(), 1);
    // The layer is read without compose(), since the window is drawn by the call itself. Four
    // bytes give column 18 - 2 = 16, and the row is 14 without being passed.
    EXPECT_EQ(layer(16 * 16 + 2, 14 * 16 + 2), 0x101);
    WIN_SystemReset();
    // Here a text over the limit shows nothing at all, where MSG_Show puts up its warning.
    MSG_ShowNoWait(text_of_length(36).c_str());
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
    MSG_ShowNoWait(text_of_length(35).c_str());
    EXPECT_EQ(window_save_depth(), 1);
}

TEST_F(MessageWindow, ResetRestoresTheDefaults) {
    // Starts from a window caught while closing, with a wait under way, so that each default
    // differs from the value before.
    msg_window_state = 3;
    msg_wait_count = 77;
    message_window_auto_close = 0;
    MSG_Reset();
    EXPECT_EQ(msg_window_state, 1);
    EXPECT_EQ(msg_wait_count, 0u);
    EXPECT_EQ(message_window_auto_close, 1u);
}

}  // namespace
