#pragma once
// A small 8-bit indexed drawing surface for the demo pictures: clear, rectangles, frames, discs,
// lines and block lettering. Index 0 is the transparent index of the game's 8-bit pictures.
#include <cstdint>
#include <string_view>

#include "datakit/datakit.h"

namespace demo {

// The demo palette: a few named colours, then ramps.
enum Colour : uint8_t {
    TRANSPARENT = 0,
    BLACK = 1,  // opaque black (palette entry 0,0,0 that is not index 0)
    WHITE = 2,
    GREY = 3,
    DARK_GREY = 4,
    RED = 5,
    GREEN = 6,
    BLUE = 7,
    YELLOW = 8,
    CYAN = 9,
    MAGENTA = 10,
    ORANGE = 11,
    BROWN = 12,
    NAVY = 13,
    DARK_GREEN = 14,
    GOLD = 15,
    RAMP_START = 16,  // 16..255: a blue-to-gold ramp for backgrounds
};

datakit::Bytes demo_palette();

class Canvas {
public:
    Canvas(int width, int height, uint8_t fill = TRANSPARENT);
    int width() const { return w_; }
    int height() const { return h_; }
    void clear(uint8_t c);
    void pixel(int x, int y, uint8_t c);
    void rect(int x, int y, int w, int h, uint8_t c);
    void frame(int x, int y, int w, int h, uint8_t c, int thickness = 1);
    void disc(int cx, int cy, int r, uint8_t c);
    void line(int x0, int y0, int x1, int y1, uint8_t c);
    // Vertical ramp over the whole canvas between two ramp indices.
    void gradient(uint8_t top, uint8_t bottom);
    // Block lettering (upper-case letters, digits, a few signs) with cells of scale x scale pixels.
    void text(int x, int y, std::string_view s, uint8_t c, int scale = 1);
    // Width in pixels of text at a scale.
    static int text_width(std::string_view s, int scale = 1);
    // Draws text centred horizontally at y.
    void text_centred(int y, std::string_view s, uint8_t c, int scale = 1);
    // Copies another canvas in at (x, y), skipping its transparent pixels.
    void paste(const Canvas& src, int x, int y);

    datakit::Bytes pcx8() const;
    datakit::Bytes pcx24() const;

private:
    int w_, h_;
    datakit::Bytes px_;
};

}  // namespace demo
