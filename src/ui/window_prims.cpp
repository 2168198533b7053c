/*
 * Draws text, numbers, frames and fills into the shared window_layer, turning cell positions into
 * pixels by multiplying by 16. The number routines format into a local buffer, then hand it to
 * WIN_CodesPut for font cells or, for WIN_ValuePut, to WIN_TextPut for coloured glyph text. Frames
 * are built from picture tiles, while the fill and the clear write pixels directly after a common
 * clipping step.
 */
#include "ui/window_prims.h"

#include <algorithm>
#include <cstdio>

#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/pixel_format.h"
#include "media/window_layer.h"

namespace {

// Width 0 becomes 1 and 12 becomes 9, so the padding stays well within the callers' 24-byte
// buffers.
int clamp_width(int width) { return std::clamp(width, 1, 9); }

// Steps 1 to 3 of the fill and the clear: the rectangle moved inside 40 x 28 cells; false when
// nothing of it remains.
bool clip_cells(int& x, int& y, int& w, int& h) {
    // A negative start moves to 0 with the size unchanged: x = -2, w = 5 covers columns 0 to 4. At
    // the far edge the size is cut instead: x = 38, w = 5 leaves w = 2.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x >= WIN_COLUMNS || y >= WIN_GAME_ROWS) return false;
    if (x + w >= WIN_COLUMNS) w = WIN_COLUMNS - x;
    if (y + h >= WIN_GAME_ROWS) h = WIN_GAME_ROWS - y;
    return w > 0 && h > 0;
}

// Sets the pixel rectangle of the layer, row by row; odd_first picks the phase of the stipple.
template <typename F>
void for_layer_rows(int x, int y, int w, int h, F row) {
    if (window_layer.empty()) return;
    const int px = x * WIN_CELL, py = y * WIN_CELL;
    const int pw = w * WIN_CELL, ph = h * WIN_CELL;
    for (int r = 0; r < ph; ++r) {
        if (py + r >= window_layer.height) break;
        uint16_t* p =
            window_layer.pixels + static_cast<std::size_t>(py + r) * window_layer.width + px;
        // The callback gets the row number counted from the rectangle's top, not the layer's, so a
        // pattern starts the same way wherever the box stands.
        row(p, std::min(pw, window_layer.width - px), r);
    }
}

}  // namespace

// The glyph list is shared, so it is emptied after drawing or the next text would draw these
// glyphs again. A null text counts as empty, and text_color_index keeps the new colour afterwards.
void WIN_TextPut(int8_t x, int8_t y, const char* text, uint8_t color) {
    text_color_index = color;
    glyph_put_string(x * WIN_CELL, y * WIN_CELL, text ? text : "");
    glyph_draw_into(&window_layer);
    glyph_clear();
}

int WIN_CodesPut(int8_t x, int8_t y, const uint8_t* codes) {
    if (!codes) return 1;
    int px = x * WIN_CELL;
    const int py = y * WIN_CELL;
    for (const uint8_t* c = codes; *c; ++c, px += WIN_CELL) {
        Picture16& cell = font16_cells[*c];
        if (*c < 128) {
            // The outline goes onto a copy, because font16_cells is shared and an outlined cell
            // would stay changed for every later use.
            Picture16 copy;
            pic_copy(&copy, &cell);
            pic_outline(&copy, glyph_outline_color);
            pic_put_key_into(&copy, &window_layer, px, py);
        } else {
            pic_put_key_into(&cell, &window_layer, px, py);
        }
    }
    return 1;
}

void WIN_ItemCodesPut(int8_t x, int8_t y, const uint8_t* codes, uint8_t) {
    WIN_CodesPut(x, y, codes);
}

void win_number_text(int32_t value, int width, int sign, char* out, int size) {
    char digits[16];
    if (sign && value > 0)
        std::snprintf(digits, sizeof digits, "+%d", static_cast<int>(value));
    else if (sign && value == 0)
        std::snprintf(digits, sizeof digits, " 0");
    else
        std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    // The width is a minimum: signed 5 in width 3 gives " +5", while 12345 in width 3 keeps all
    // its digits.
    std::snprintf(out, static_cast<std::size_t>(size), "%*s", clamp_width(width), digits);
}

void WIN_NumberPut(int8_t x, int8_t y, int32_t value, int width, uint8_t, int sign) {
    char text[24];
    win_number_text(value, width, sign, text, sizeof text);
    WIN_CodesPut(x, y, reinterpret_cast<const uint8_t*>(text));
}

// Padding to seven places keeps the "p" in column x + 7 for up to seven digits; WIN_AmountPut has
// no padding, so its "p" moves with the length.
void WIN_MoneyPut(int8_t x, int8_t y, int32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%7dp", static_cast<int>(value));
    WIN_CodesPut(x, static_cast<int8_t>(y + 1), reinterpret_cast<const uint8_t*>(text));
}

void WIN_AmountPut(int8_t x, int8_t y, int32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%dp", static_cast<int>(value));
    WIN_CodesPut(x, static_cast<int8_t>(y + 1), reinterpret_cast<const uint8_t*>(text));
}

// Values up to 36 print unchanged, 37 to 77 print after "?" less 36, and higher ones less 76: 40
// gives "?4", 78 gives " 2". The exception is 44, which gives "?5", the same text as 41.
void win_scenario_number_text(int32_t v, char* out, int size) {
    const auto n = static_cast<std::size_t>(size);
    if (v < 37)
        std::snprintf(out, n, "%2d", static_cast<int>(v));
    else if (v <= 77)
        std::snprintf(out, n, "?%d", static_cast<int>(v == 44 ? v - 39 : v - 36));
    else
        std::snprintf(out, n, "%2d", static_cast<int>(v - 76));
}

void WIN_ValuePut(int8_t x, int8_t y, int32_t value, int width, uint8_t color) {
    char text[24];
    // Zero must be caught before clamp_width, which would turn it into width 1.
    if (width == 0)
        win_scenario_number_text(value, text, sizeof text);
    else
        std::snprintf(text, sizeof text, "%*d", clamp_width(width), static_cast<int>(value));
    WIN_TextPut(x, y, text, color);
}

void WIN_HexPut(int8_t x, int8_t y, uint32_t value, uint8_t) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    WIN_CodesPut(x, y, reinterpret_cast<const uint8_t*>(text));
}

void WIN_FramePut(int8_t x, int8_t y, int8_t w, int8_t h) {
    for (int i = 0; i < h; ++i) {
        // Row and column classes 0, 1, 2 select tile 3 * r + c: the top-right corner is tile 2,
        // the interior 4, the bottom-right 8. A side of one cell uses class 0 only.
        const int r = i == 0 ? 0 : (i == h - 1 ? 2 : 1);
        for (int j = 0; j < w; ++j) {
            const int c = j == 0 ? 0 : (j == w - 1 ? 2 : 1);
            pic_put_into(&ui_pictures[UI_SLOT_WINDOW + 3 * r + c], &window_layer,
                         (x + j) * WIN_CELL, (y + i) * WIN_CELL);
        }
    }
}

void WIN_FillPut(int8_t x8, int8_t y8, int8_t w8, int8_t h8) {
    int x = x8, y = y8, w = w8, h = h8;
    if (!clip_cells(x, y, w, h)) return;
    const uint16_t c = static_cast<uint16_t>(blue_mask >> 3);
    for_layer_rows(x, y, w, h, [c](uint16_t* p, int n, int r) {
        // The odd pixels are written as 0 rather than skipped, so earlier layer contents do not
        // remain between the coloured ones.
        for (int i = 0; i < n; ++i) p[i] = ((i + r) & 1) ? 0 : c;
    });
}

void WIN_ClearRect(int8_t x8, int8_t y8, int8_t w8, int8_t h8) {
    int x = x8, y = y8, w = w8, h = h8;
    if (!clip_cells(x, y, w, h)) return;
    for_layer_rows(x, y, w, h, [](uint16_t* p, int n, int) { std::fill(p, p + n, uint16_t{0}); });
}

std::array<uint16_t, 16> WIN_OutlineMask(const std::array<uint16_t, 16>& rows) {
    std::array<uint16_t, 16> mask{};
    for (int i = 0; i < 16; ++i) {
        const uint16_t above = i > 0 ? rows[i - 1] : 0;
        const uint16_t below = i < 15 ? rows[i + 1] : 0;
        // A lone bit 0x0100 in row 5 gives 0x0100 in rows 4 and 6 and 0x0280 in row 5; the bit
        // itself is not included unless a neighbour sets it. The cast drops what shifts out of 16
        // bits.
        mask[i] = static_cast<uint16_t>(above | (rows[i] << 1) | (rows[i] >> 1) | below);
    }
    return mask;
}
