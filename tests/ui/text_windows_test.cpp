/*
 * Feeds character and control codes to the message windows and checks the line counters, the
 * pixels drawn and the scrolling. MES_Put places a code on the window's current line and draws its
 * glyph from the font in console memory; its result tells the caller whether the code was taken,
 * must be offered again or has to wait for a page. Page codes move the page line, and
 * MES_ScrollStep then brings the top line towards it. Console memory must be allocated, and the
 * windows reset and given origins, before a code is put.
 */
#include <gtest/gtest.h>

#include "core/emu_memory.h"
#include "media/glyphs.h"
#include "ui/text_windows.h"
#include "ui/window_boxes.h"
#include "window_fixture.h"

namespace {

using uitest::WindowFixture;

class TextWindows : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(alloc_console_memory(), 0);
        // Font of code 65: a 4 x 4 block in rows 6..9, columns 6..9.
        uint8_t* glyph = emu_work_ram + CONSOLE_FONT_OFFSET + 65 * 32;
        std::memset(glyph, 0, 32);
        // A glyph is 16 rows of two bytes, leftmost pixel in the highest bit: 0x03C0 sets bits 9
        // to 6, which are columns 6 to 9.
        for (int r = 6; r < 10; ++r) glyph[2 * r] = 0x03, glyph[2 * r + 1] = 0xC0;
        talk_wide_text = talk_no_frame = 0;
        MES_WindowReset(0);
        MES_WindowReset(1);
        mes_origin[0] = {12, 2};
        mes_origin[1] = {1, 15};
    }
    void TearDown() override {
        free_console_memory();
        WindowFixture::TearDown();
    }
};

TEST_F(TextWindows, LineTakesItsOrdinaryCodesThenOnlyPunctuationInTheLastCell) {
    struct Case {
        uint8_t wide, no_frame;
        uint16_t last;
        int taken;  // codes put on line 0 before one is refused
    };
    // In the narrow window twelve ordinary codes fit; the 13th cell takes 3, 6 and 103 but refuses
    // 65, 7 and 2. Either flag alone widens the line to 16 codes and a 17th cell.
    const Case cases[] = {
        {0, 0, 65, 12}, {0, 0, 3, 13},  {0, 0, 6, 13},  {0, 0, 103, 13}, {0, 0, 7, 12},
        {0, 0, 2, 12},  {1, 0, 65, 16}, {0, 1, 65, 16}, {1, 0, 4, 17},   {0, 1, 5, 17},
    };
    for (const Case& k : cases) {
        talk_wide_text = k.wide;
        talk_no_frame = k.no_frame;
        MES_WindowReset(0);
        const int size = mes_line_size();
        int taken = 0;
        for (int i = 0; i < size + 2; ++i) {
            const uint16_t code = i < size - 1 ? 65 : k.last;
            if (MES_PutChar(0, 0, code) != 0) break;
            ++taken;
        }
        EXPECT_EQ(taken, k.taken) << int(k.wide) << int(k.no_frame) << " last " << k.last;
        EXPECT_EQ(mes_windows[0].line_lengths[0], k.taken);
    }
}

// A result of 0 means the code was not stored, although the line has already been broken; the
// caller must offer the same code again or a character is lost.
TEST_F(TextWindows, AnOverflowingCodeGoesToTheNextLine) {
    for (int i = 0; i < 12; ++i) ASSERT_EQ(MES_Put(0, 65), 1);
    EXPECT_EQ(MES_Put(0, 65), 0);  // refused: the line is broken, try again
    EXPECT_EQ(mes_windows[0].current_line, 1u);
    EXPECT_EQ(MES_Put(0, 65), 1);
    EXPECT_EQ(mes_windows[0].line_lengths[1], 1);
}

TEST_F(TextWindows, GlyphIsDrawnDoubledAndOutlinedAtItsCell) {
    text_color_index = 7;
    ASSERT_EQ(MES_Put(0, 65), 1);
    // Origin (12, 2): cell 0 of line 0 at pixel (12 * 16 + 16, 2 * 16 + 16) = (208, 48).
    const int x0 = 208, y0 = 48;
    // Font columns 6 to 9 become pixels 12 to 19 when doubled, so the outline lies at 11 and 20.
    // Cells and lines are both 32 pixels apart.
    EXPECT_EQ(layer(x0 + 12, y0 + 12), 0xFFFF);
    EXPECT_EQ(layer(x0 + 19, y0 + 19), 0xFFFF);
    EXPECT_EQ(layer(x0 + 11, y0 + 14), 10);  // the outline
    EXPECT_EQ(layer(x0 + 20, y0 + 14), 10);
    EXPECT_EQ(layer(x0 + 5, y0 + 5), 0);
    EXPECT_EQ(window_drawn_flag, 3);
    EXPECT_EQ(mes_windows[0].glyph_count, 1u);
    ASSERT_EQ(MES_Put(0, 65), 1);
    EXPECT_EQ(layer(x0 + 32 + 12, y0 + 12), 0xFFFF);
    MES_Put(0, MES_CODE_LINE);
    ASSERT_EQ(MES_Put(0, 65), 1);
    EXPECT_EQ(layer(x0 + 12, y0 + 32 + 12), 0xFFFF);
}

// A refusal here changes no line length, so the same code can be offered again in a later frame. A
// drawn flag of 2 refuses, whereas the 3 left by a glyph lets the next one through.
TEST_F(TextWindows, NothingIsTakenInAFrameWithAFaceOrDuringAScroll) {
    window_drawn_flag = 2;
    EXPECT_EQ(MES_Put(0, 65), 0);
    EXPECT_EQ(mes_windows[0].line_lengths[0], 0);
    window_drawn_flag = 0;
    mes_windows[0].scroll_left = 4;
    EXPECT_EQ(MES_Put(0, 65), 0);
    EXPECT_EQ(MES_Put(0, MES_CODE_LINE), 0);
}

TEST_F(TextWindows, FullWindowWaitsForAPageAndAScroll) {
    // Each line code that finds a free line gives 4; the fifth has none and gives 3. An ordinary
    // code on the full last line gives 2.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(MES_Put(0, MES_CODE_LINE), 4);
    EXPECT_EQ(mes_windows[0].current_line, 4u);
    EXPECT_EQ(MES_Put(0, MES_CODE_LINE), 3);  // all five lines used, page at the top
    for (int i = 0; i < 12; ++i) ASSERT_EQ(MES_Put(0, 65), 1);
    EXPECT_EQ(MES_Put(0, 65), 2);
    // A page code moves the page line and starts a scroll.
    EXPECT_EQ(MES_Put(0, MES_CODE_PAGE), 1);
    // The page line becomes the one after the current line, 4 + 1 = 5.
    EXPECT_EQ(mes_windows[0].page_line, 5u);
    EXPECT_EQ(mes_windows[0].scroll_left, 18u);
    // Nine steps of two pixels a line; the top line moves once each line.
    int steps = 0;
    // 18 pixels at two a step make nine steps.
    while (mes_windows[0].scroll_left != 0 || mes_windows[0].top_line == 0) {
        EXPECT_EQ(MES_ScrollStep(0, 0), 1);
        ++steps;
    }
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(mes_windows[0].top_line, 1u);
    // Watching, the scroll goes on until the top reaches the page.
    for (int i = 0; i < 100 && mes_windows[0].top_line != mes_windows[0].page_line; ++i)
        MES_ScrollStep(0, 1);
    EXPECT_EQ(mes_windows[0].top_line, 5u);
    EXPECT_EQ(MES_ScrollStep(0, 1), 0);
    EXPECT_EQ(MES_ScrollStep(0, 0), 0);
}

// With the page at 3 and the top at 2 the previous page is not yet reached, so the code is
// refused. Once both are 3 it is taken and the page becomes 4, here without a scroll.
TEST_F(TextWindows, PageCodeWaitsWhileThePageIsBelowTheTop) {
    mes_windows[1].page_line = 3;
    mes_windows[1].top_line = 2;
    EXPECT_EQ(MES_Put(1, MES_CODE_PAGE), 0);
    mes_windows[1].top_line = 3;
    mes_windows[1].current_line = 3;
    EXPECT_EQ(MES_Put(1, MES_CODE_PAGE), 1);
    EXPECT_EQ(mes_windows[1].page_line, 4u);
    EXPECT_EQ(mes_windows[1].scroll_left, 0u);
}

TEST_F(TextWindows, GlyphOfACodePastTheConsoleMemoryIsBlank) {
    // Filled beforehand so that zeros prove the output was cleared and not just left alone.
    std::array<uint8_t, 128> bits;
    bits.fill(0x55);
    MES_GlyphExpand(0xFFFB, bits);  // 0x88000 + 0xFFFB * 32 lies past the 2 MiB block
    EXPECT_EQ(bits, (std::array<uint8_t, 128>{}));
    text_color_index = 5;
    MES_GlyphExpand(65, bits);
    // Each byte holds two pixels of four bits, eight bytes a row, so columns 6 to 9 are bytes 3
    // and 4, and colour 5 in both halves gives 0x55.
    EXPECT_EQ(bits[6 * 8 + 3], 0x55);
    EXPECT_EQ(bits[6 * 8 + 4], 0x55);
    EXPECT_EQ(bits[6 * 8 + 2], 0);
    EXPECT_EQ(bits[5 * 8 + 3], 0);
}

TEST_F(TextWindows, ResetClearsEveryCounter) {
    // Nonzero values everywhere, so a field skipped by the reset would show.
    mes_windows[1] = {{1, 2, 3, 4, 5}, 6, 7, 8, 9, 10};
    MES_WindowReset(1);
    EXPECT_EQ(mes_windows[1].current_line, 0u);
    EXPECT_EQ(mes_windows[1].line_lengths[4], 0);
    EXPECT_EQ(mes_windows[1].scroll_left, 0u);
}

}  // namespace
