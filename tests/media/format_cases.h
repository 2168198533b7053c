#pragma once
// The two display pixel formats every picture test runs in, and channel helpers for the current
// one (set with set_pixel_format).
#include <cstdint>
#include <ostream>

#include "media/pixel_format.h"

struct Format {
    const char* name;
    uint32_t red, green, blue;
};
inline void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }
inline const Format pixel_format_cases[] = {{"rgb565", 0xF800, 0x07E0, 0x001F},
                                            {"rgb555", 0x7C00, 0x03E0, 0x001F}};

inline uint16_t px(int r, int g, int b) {
    return static_cast<uint16_t>((r << red_shift) | (g << green_shift) | (b << blue_shift));
}
inline int red_of(uint16_t p) { return (p & red_mask) >> red_shift; }
inline int green_of(uint16_t p) { return (p & green_mask) >> green_shift; }
inline int blue_of(uint16_t p) { return (p & blue_mask) >> blue_shift; }
inline int green_max() { return (1 << green_bits) - 1; }
