/*
 * Places console text codes cell by cell in two speaker windows and scrolls them line by line.
 * MES_Put chooses between placing a code, breaking the line, turning the page and waiting;
 * MES_PutChar and MES_DrawGlyph place it, and repeated MES_ScrollStep calls finish the scrolls
 * that MES_Put starts. They share the counters in MessageWindow, whose growing line numbers are
 * taken modulo 5 to find the length slot and the screen row.
 */
#include "ui/text_windows.h"

#include <algorithm>

#include "core/emu_memory.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/window_layer.h"
#include "platform/byte_reader.h"
#include "platform/table_rows.h"
#include "ui/window_boxes.h"
#include "ui/window_prims.h"

MessageWindow mes_windows[MES_WINDOW_COUNT];
MesOrigin mes_origin[MES_WINDOW_COUNT];
uint32_t mes_scroll_speed = 2;
uint8_t talk_wide_text = 0;
uint8_t talk_no_frame = 0;

namespace {

constexpr int FONT_GLYPH_BYTES = 32;

MessageWindow& window_of(int window) { return plat::row_or_first(mes_windows, window); }

// The codes a line accepts in its last cell; in a 13-cell line any other code fits only in cells 0
// to 11.
bool fits_last_cell(uint16_t code) {
    return code == 3 || code == 4 || code == 5 || code == 6 || code == 103;
}

void start_scroll(MessageWindow& w) { w.scroll_left = MES_SCROLL_LINE; }

void next_line(MessageWindow& w) {
    ++w.current_line;
    w.line_lengths[w.current_line % MES_LINE_SLOTS] = 0;
}

}  // namespace

int mes_line_size() {
    return talk_wide_text == 1 || talk_no_frame == 1 ? MES_WIDE_LINE_CELLS : MES_LINE_CELLS;
}

void MES_WindowReset(int window) { window_of(window) = MessageWindow{}; }

// A 0 means the code was not consumed and must be offered again, also after a wrap, where the
// refused code belongs on the new line.
int MES_Put(int window, uint16_t code) {
    MessageWindow& w = window_of(window);
    if (w.scroll_left != 0 || window_drawn_flag == 2) return 0;
    const bool full = w.current_line - w.top_line >= 4;
    if (code == MES_CODE_LINE) {
        if (full) {
            if (w.top_line != w.page_line) {
                start_scroll(w);
                ++w.current_line;
                return 4;
            }
            return 3;
        }
        next_line(w);
        return 4;
    }
    if (code == MES_CODE_PAGE) {
        // The previous page has not reached the top yet; a second page code would overwrite
        // page_line too early.
        if (w.page_line > w.top_line) return 0;
        if (full) start_scroll(w);
        ++w.current_line;
        w.page_line = w.current_line;
        return 1;
    }
    if (MES_PutChar(window, w.current_line, code) == 0) return 1;
    if (full) {
        if (w.page_line > w.top_line) {
            start_scroll(w);
            ++w.current_line;
            return 0;
        }
        return 2;
    }
    next_line(w);
    return 0;
}

uint16_t MES_PutChar(int window, uint32_t line, uint16_t code) {
    MessageWindow& w = window_of(window);
    uint8_t& n = w.line_lengths[line % MES_LINE_SLOTS];
    const int size = mes_line_size();
    if (n >= size) return MES_REFUSED;
    if (n == size - 1 && !fits_last_cell(code)) return MES_REFUSED;
    MES_DrawGlyph(window, code, n, line);
    ++n;
    return 0;
}

void MES_GlyphExpand(uint16_t code, std::array<uint8_t, 128>& out) {
    out.fill(0);
    plat::ByteReader r(
        work_span(CONSOLE_FONT_OFFSET + uint64_t{code} * FONT_GLYPH_BYTES, FONT_GLYPH_BYTES));
    std::array<uint16_t, 16> rows{};
    for (uint16_t& row : rows) row = r.be16();
    if (!r.ok()) return;
    WIN_OutlineMask(rows);
    const auto colour = static_cast<uint8_t>(text_color_index & 0x0F);
    // Two pixels share a byte: pixel 5 of row 2 is the low nibble of byte 18.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (rows[y] & (0x8000 >> x))
                out[y * 8 + x / 2] |= static_cast<uint8_t>(x % 2 ? colour : colour << 4);
}

void MES_DrawGlyph(int window, uint16_t code, int column, uint32_t line) {
    std::array<uint8_t, 128> bits;
    MES_GlyphExpand(code, bits);
    Picture16 glyph;
    pic_create(&glyph, 32, 32);
    if (glyph.empty()) return;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t b = bits[(y / 2) * 8 + (x / 2) / 2];
            const uint8_t nibble = (x / 2) % 2 ? b & 0x0F : b >> 4;
            // Only zero or non-zero counts here, so the colour number does not tint the glyph, and
            // colour 0 leaves it blank.
            glyph.pixels[y * 32 + x] = nibble ? 0xFFFF : 0;
        }
    pic_outline(&glyph, glyph_outline_color);
    const MesOrigin& o = plat::row_or_first(mes_origin, window);
    const int line_on_screen = static_cast<int>(line % MES_LINE_SLOTS);
    pic_put_key_into(&glyph, &window_layer, column * 32 + o.x * WIN_CELL + 16,
                     line_on_screen * 32 + o.y * WIN_CELL + 16);
    ++window_of(window).glyph_count;
    window_drawn_flag = 3;
}

int MES_ScrollStep(int window, int watch) {
    MessageWindow& w = window_of(window);
    int result = 0;
    if (w.scroll_left != 0) {
        // At speed 2 the 18 steps of a line take nine calls; the last one sets zero instead of
        // subtracting, so the unsigned counter cannot wrap.
        if (w.scroll_left > mes_scroll_speed) {
            w.scroll_left -= mes_scroll_speed;
        } else {
            w.scroll_left = 0;
            w.line_lengths[w.top_line % MES_LINE_SLOTS] = 0;
            ++w.top_line;
        }
        result = 1;
    } else if (watch == 1 && w.page_line != w.top_line) {
        // With watch set to 1, one-line scrolls follow each other until the first line of the page
        // is on top.
        start_scroll(w);
        result = 1;
    }
    w.glyph_count = 0;
    return result;
}
