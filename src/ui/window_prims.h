#pragma once
// Drawing primitives of the window layer: cp949 text through the glyph renderer, code strings
// and numbers from the 16 x 16 font cells, the nine-tile frame, the stippled fill and the clear.
// Positions and sizes are in cells of 16 x 16 pixels; the layer is 40 x 30 cells, and the fill
// and the clear stop at row 28, the bottom of the game area.
#include <array>
#include <cstdint>

struct WindowItem;

constexpr int WIN_CELL = 16;
constexpr int WIN_COLUMNS = 40;
constexpr int WIN_GAME_ROWS = 28;

// Lays the text out from pixel (x * 16, y * 16) in the colour index, draws it into the window
// layer with colour key and empties the glyph list.
void WIN_TextPut(int8_t x, int8_t y, const char* text, uint8_t color);
// Draws a NUL-terminated code string one cell apart from cell (x, y): codes below 128 outlined,
// the others as they are. 1.
int WIN_CodesPut(int8_t x, int8_t y, const uint8_t* codes);
// The code string of an item at the given cell.
void WIN_ItemCodesPut(int8_t x, int8_t y, const uint8_t* codes, uint8_t attribute);
// The decimal value right-aligned in width characters; with the signed flag a positive value
// gets "+" and 0 a blank. A longer text is drawn whole.
void WIN_NumberPut(int8_t x, int8_t y, int32_t value, int width, uint8_t style, int sign);
// "%7dp" and "%dp" as code strings one cell below the position.
void WIN_MoneyPut(int8_t x, int8_t y, int32_t value);
void WIN_AmountPut(int8_t x, int8_t y, int32_t value);
// Width 1..9: "%?d" as glyph text in the colour; width 0: the scenario-number form.
void WIN_ValuePut(int8_t x, int8_t y, int32_t value, int width, uint8_t color);
// Eight capital hexadecimal digits as a code string.
void WIN_HexPut(int8_t x, int8_t y, uint32_t value, uint8_t style);
// The nine-tile frame over w x h cells.
void WIN_FramePut(int8_t x, int8_t y, int8_t w, int8_t h);
// The stippled dark-blue fill: every other pixel, alternating by row.
void WIN_FillPut(int8_t x, int8_t y, int8_t w, int8_t h);
// Sets the rectangle to 0 (transparent).
void WIN_ClearRect(int8_t x, int8_t y, int8_t w, int8_t h);
// The outline masks of a 16 x 16 one-bit glyph: row i-1 | row i << 1 | row i >> 1 | row i+1.
std::array<uint16_t, 16> WIN_OutlineMask(const std::array<uint16_t, 16>& rows);

// The text of the scenario-number form of a value (at most 15 bytes and the terminator).
void win_scenario_number_text(int32_t value, char* out, int size);
// The text of WIN_NumberPut.
void win_number_text(int32_t value, int width, int sign, char* out, int size);
