/*
 * Drives the item, troop, spell and skill information windows through PREP_ItemInfo, one call per
 * frame, and checks the text reader info_description on its own. The fixture lays a small offset
 * table and two texts into the emulated work memory and points info_text_offsets and
 * info_text_base at them. PREP_ItemInfo keeps its place in item_info_state between calls and
 * returns nonzero once it is done, so a test repeats the call until the state it wants is reached.
 */
#include <gtest/gtest.h>

#include "combat/item_table.h"
#include "core/core.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "ui/info_window.h"
#include "ui/message_window.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;

class InfoWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The work memory must exist before table and base are taken from it; a failure here ends
        // SetUp and the test body is not run.
        ASSERT_EQ(alloc_console_memory(), 0);
        // Entries 0..24 of the table; description 1 "abc" at base + 2 x 3, description 24 at +2
        // x 8.
        table = emu_work_ram + 0x4000;
        base = emu_work_ram + 0x5000;
        // Each entry is a two-byte word, high byte first, counting in units of two bytes. Entry 1
        // is at byte 2 and entry 24 at byte 48.
        table[2] = 0x00, table[3] = 0x03;
        table[48] = 0x00, table[49] = 0x08;
        // The lengths 4 and 6 include the terminator.
        std::memcpy(base + 6, "abc", 4);
        std::memcpy(base + 16, "skill", 6);
        info_text_offsets = table;
        info_text_base = base;
    }
    void TearDown() override {
        // Cleared before the memory goes, so that neither pointer is left aimed at freed storage.
        info_text_offsets = info_text_base = nullptr;
        free_console_memory();
        WindowFixture::TearDown();
    }
    uint8_t* table = nullptr;
    uint8_t* base = nullptr;
};

TEST_F(InfoWindow, ItemZeroIsDoneAtOnce) {
    EXPECT_EQ(PREP_ItemInfo(INFO_TYPE_ITEM, 0), 1);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(item_info_state, 0);
}

TEST_F(InfoWindow, ItemAndTroopWindowsWaitForConfirmCancelOrStart) {
    struct Case {
        int type;
        uint16_t pressed;
        bool closes;
    };
    const Case cases[] = {{INFO_TYPE_ITEM, PAD_ALT, true},
                          {INFO_TYPE_TROOP, PAD_CTRL, true},
                          {INFO_TYPE_ITEM, PAD_ENTER, true},
                          {INFO_TYPE_ITEM, PAD_SHIFT, false},
                          {INFO_TYPE_TROOP, PAD_DOWN, false}};
    for (const Case& k : cases) {
        // The last two cases leave their window open in state 2, so every pass starts from no
        // windows and a reset state.
        WIN_SystemReset();
        PREP_ItemInfoReset();
        release();
        int opened = 0;
        // The limit of 20 turns a window that never opens into a failed count instead of an
        // endless loop.
        while (item_info_state != 2 && opened < 20) {
            EXPECT_EQ(PREP_ItemInfo(k.type, 5), 0);
            ++opened;
        }
        EXPECT_EQ(opened, 6);  // {1, 4}: six calls
        EXPECT_STREQ(k.type == INFO_TYPE_ITEM ? item_info_lines[0] : troop_info_lines[0],
                     k.type == INFO_TYPE_ITEM ? item_names[5] : "");
        EXPECT_EQ(layer(1 * 16 + 2, 18 * 16 + 2), 0x101);
        EXPECT_EQ(layer(38 * 16 + 14, 27 * 16 + 14), 0x109);
        // A click alone does not end the wait.
        mouse_event = MOUSE_LEFT;
        EXPECT_EQ(PREP_ItemInfo(k.type, 5), 0);
        mouse_event = MOUSE_NONE;
        press(k.pressed);
        PREP_ItemInfo(k.type, 5);
        release();
        // State 3 is the closing window; a button that does not close leaves it waiting in state
        // 2.
        EXPECT_EQ(item_info_state, k.closes ? 3 : 2) << k.pressed;
        if (k.closes) {
            EXPECT_EQ(calls_until([&] { return PREP_ItemInfo(k.type, 5); }), 3);
            EXPECT_EQ(window_save_depth(), 0);
        }
    }
}

TEST_F(InfoWindow, DescriptionsAreReadBoundedFromTheTable) {
    struct Case {
        int n;
        const char* text;
    };
    char out[100];
    const Case cases[] = {{1, "abc"}, {24, "skill"}, {0, ""}, {-1, ""}};
    for (const Case& k : cases) {
        info_description(k.n, out, sizeof out);
        EXPECT_STREQ(out, k.text) << k.n;
    }
    // Cut to the buffer.
    info_description(1, out, 3);
    // A size of 3 leaves room for two characters and the terminator.
    EXPECT_STREQ(out, "ab");
    // An entry past the work memory, or a table entry beyond it, gives nothing.
    info_text_offsets = emu_work_ram + EMU_WORK_RAM_SIZE - 2;
    // With the table two bytes before the end, entry 1 would begin exactly at the end of the
    // memory.
    info_description(1, out, sizeof out);
    EXPECT_STREQ(out, "");
    // Four bytes before the end, entry 1 is the last whole word and can still be read.
    info_text_offsets = emu_work_ram + EMU_WORK_RAM_SIZE - 4;
    info_description(1, out, sizeof out);  // entry 0 of the remaining words: 0 -> base + 0
    EXPECT_STREQ(out, "");
    // A description that runs to the end of the memory without its terminator stops there.
    info_text_offsets = table;
    info_text_base = emu_work_ram + EMU_WORK_RAM_SIZE - 8;
    // Entry 1 now gives 1 x 2 bytes past a base that is 8 before the end, so 8 - 2 = 6 characters
    // remain.
    table[2] = 0, table[3] = 1;
    std::memset(emu_work_ram + EMU_WORK_RAM_SIZE - 8, 'x', 8);
    info_description(1, out, sizeof out);
    EXPECT_STREQ(out, "xxxxxx");
    info_text_base = nullptr;
    info_description(1, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST_F(InfoWindow, SpellAndSkillDescriptionsGoToTheMessageWindow) {
    EXPECT_EQ(PREP_ItemInfo(INFO_TYPE_SPELL, 1), 0);
    EXPECT_EQ(item_info_state, 5);
    while (msg_window_state != 2) PREP_ItemInfo(INFO_TYPE_SPELL, 1);
    // "abc": 3 bytes, a box of 7 cells at column 17, row 13.
    EXPECT_EQ(layer(17 * 16 + 2, 13 * 16 + 2), 0x101);
    for (int i = 0; i < 5; ++i) PREP_ItemInfo(INFO_TYPE_SPELL, 1);
    press(PAD_ALT);
    PREP_ItemInfo(INFO_TYPE_SPELL, 1);
    release();
    EXPECT_EQ(calls_until([] { return PREP_ItemInfo(INFO_TYPE_SPELL, 1); }), 3);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(item_info_state, 0);
    PREP_ItemInfo(INFO_TYPE_SKILL, 1);
    PREP_ItemInfo(INFO_TYPE_SKILL, 1);
    PREP_ItemInfo(INFO_TYPE_SKILL, 1);
    // "skill": box of 9 cells at column 16.
    while (msg_window_state != 2) PREP_ItemInfo(INFO_TYPE_SKILL, 1);
    // The width is again the text's bytes plus 4, here 5 + 4 = 9, and the column is 20 less half
    // the width rounded down: 20 - 4 = 16, as 20 - 3 = 17 for "abc".
    EXPECT_EQ(layer(16 * 16 + 2, 13 * 16 + 2), 0x101);
}

}  // namespace
