#pragma once
// Glyph text windows: the writing surfaces for console text (16-bit text codes drawn with the
// console's 16 x 16 font, doubled) inside the two speaker windows; window 0 belongs to the upper
// speaker window, 1 to the lower. Five lines of 13 cells (17 for wide texts), with line and page
// control codes and a line-scroll counter. Text codes are in native byte order.
#include <array>
#include <cstdint>

constexpr int MES_WINDOW_COUNT = 2;
constexpr int MES_LINE_SLOTS = 5;
constexpr int MES_LINE_CELLS = 13;
constexpr int MES_WIDE_LINE_CELLS = 17;
constexpr int MES_SCROLL_LINE = 18;
constexpr uint16_t MES_CODE_LINE = 0xFFFC;
constexpr uint16_t MES_CODE_PAGE = 0xFFFD;
constexpr uint32_t CONSOLE_FONT_OFFSET = 0x88000;
constexpr uint16_t MES_REFUSED = 0xFFFF;

struct MessageWindow {
    uint8_t line_lengths[MES_LINE_SLOTS];
    uint32_t glyph_count;
    uint32_t page_line;
    uint32_t scroll_left;
    uint32_t top_line;
    uint32_t current_line;
};

struct MesOrigin {
    int8_t x, y;
};

extern MessageWindow mes_windows[MES_WINDOW_COUNT];
extern MesOrigin mes_origin[MES_WINDOW_COUNT];
extern uint32_t mes_scroll_speed;
extern uint8_t talk_wide_text;
extern uint8_t talk_no_frame;

void MES_WindowReset(int window);
// 0 try again later, 1 taken, 2 full and waiting for a page, 3 full at a line break, 4 line broken.
int MES_Put(int window, uint16_t code);
// 0 when the glyph was put, 0xFFFF when the line refuses it.
uint16_t MES_PutChar(int window, uint32_t line, uint16_t code);
void MES_DrawGlyph(int window, uint16_t code, int column, uint32_t line);
// 1 while a scroll runs or when one starts, else 0.
int MES_ScrollStep(int window, int watch);
// The code's 16 x 16 bitmap as 4-bit pixels, 8 bytes a row, left pixel in the high nibble.
void MES_GlyphExpand(uint16_t code, std::array<uint8_t, 128>& out);
// Cells of a line: 13, or 17 with either wide flag set.
int mes_line_size();
