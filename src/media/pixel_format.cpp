/*
 * Holds the display's channel masks with the shifts, bit counts and pair constants derived from
 * them, starting as a consistent 5-6-5 set that set_pixel_format replaces as a whole.
 */
#include "media/pixel_format.h"

#include <bit>

uint32_t red_mask = 0xF800;
uint32_t green_mask = 0x07E0;
uint32_t blue_mask = 0x001F;
int red_shift = 11;
int green_shift = 5;
int blue_shift = 0;
int red_bits = 5;
int green_bits = 6;
int blue_bits = 5;
uint32_t pixel_pair_half_mask = ~(((1u << 11) | (1u << 5) | 1u) * 0x10001u);
uint32_t pixel_pair_quarter_grey =
    ((1u << (11 + 5 - 2)) | (1u << (5 + 6 - 2)) | (1u << (5 - 2))) * 0x10001u;

void set_pixel_format(uint32_t red, uint32_t green, uint32_t blue) {
    red_mask = red;
    green_mask = green;
    blue_mask = blue;
    // A zero mask would leave 32 trailing zeros; keep the shifts inside a u16 pixel regardless.
    red_shift = red ? std::countr_zero(red) : 0;
    green_shift = green ? std::countr_zero(green) : 0;
    blue_shift = 0;
    red_bits = 5;
    blue_bits = 5;
    green_bits = red_shift == 11 ? 6 : 5;
    // Needs the shifts and bit counts already set. In 5-6-5 each half becomes 0x4208, bits 14, 9
    // and 3; with shifts 10 and 5 it becomes 0x2108.
    pixel_pair_quarter_grey = ((1u << (red_shift + red_bits - 2)) |
                               (1u << (green_shift + green_bits - 2)) | (1u << (blue_bits - 2))) *
                              0x10001u;
    pixel_pair_half_mask = ~(((1u << red_shift) | (1u << green_shift) | 1u) * 0x10001u);
}
