#pragma once
// The display's 16-bit pixel format. Every picture is converted into it once, when loaded, so that
// drawing only copies or masks u16 values. Two formats exist: 5-6-5 (red_shift 11) and 5-5-5
// (every other red_shift).
#include <cstdint>

// Channel masks of the display surface. Until the display starts they describe 5-6-5.
extern uint32_t red_mask;
extern uint32_t green_mask;
extern uint32_t blue_mask;
// Zero bits below the lowest set bit of each mask; blue always starts at bit 0.
extern int red_shift;
extern int green_shift;
extern int blue_shift;
// 5, 6 or 5, and 5: green has 6 bits exactly when red_shift is 11.
extern int red_bits;
extern int green_bits;
extern int blue_bits;
// Two pixels ANDed with this and shifted right by one are halved with no bit crossing channels.
extern uint32_t pixel_pair_half_mask;
// Twice the pixel holding only the second-highest bit of each channel (saturating cell blend).
extern uint32_t pixel_pair_quarter_grey;

// Sets every global above from the surface's channel masks (never 0); called once at display start.
void set_pixel_format(uint32_t red, uint32_t green, uint32_t blue);

// True when the current format is 5-6-5.
inline bool pixel_format_is_565() { return red_shift == 11; }
