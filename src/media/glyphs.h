#pragma once
// Text glyphs: code-page-949 characters rendered one at a time into a small off-screen text
// surface and cut out into pictures with a one-pixel outline. The glyph list holds the characters
// of the message and text windows with their positions; the frame tick draws it over everything
// every frame until the window module clears it. The labels shown over units are whole strings
// rendered into new pictures.
#include <cstdint>
#include <memory>

#include "media/picture16.h"

namespace plat {
struct Surface;
struct Font;
}  // namespace plat

struct Glyph {
    Picture16 picture;  // kept and reused across clears
    int32_t x = 0;      // top-left position in the draw target
    int32_t y = 0;
};

struct GlyphList {
    int32_t count = 0;  // glyphs in use, 0..GLYPH_LIST_LIMIT
};

inline constexpr int GLYPH_SLOTS = 300;
// The list counts at most 299: a character rendered while it is full goes into the last slot
// uncounted and is never drawn.
inline constexpr int GLYPH_LIST_LIMIT = 299;
inline constexpr int GLYPH_FONT_COUNT = 5;
inline constexpr int TEXT_COLOR_COUNT = 16;
inline constexpr int TEXT_SURFACE_WIDTH = 640;
inline constexpr int TEXT_SURFACE_HEIGHT = 50;

extern plat::Surface* text_surface;
// Describes the text surface; it has pixels only while the surface is locked.
extern Picture16 text_picture;
extern plat::Font* glyph_fonts[GLYPH_FONT_COUNT];
// Colour references: red in the lowest byte, then green and blue.
extern int32_t text_color_table[TEXT_COLOR_COUNT];
extern uint8_t text_color_index;
extern uint16_t glyph_outline_color;
extern int32_t glyph_scale;  // horizontal scale of glyph_draw in percent
extern Glyph glyphs[GLYPH_SLOTS];
extern GlyphList glyph_list;

void glyph_create_surface();
void glyph_create_fonts();
// Renders one character into the next glyph at (x, y). The code holds the text's bytes with the
// first in the lowest byte: a single byte, or a lead byte with bit 7 set plus 256 x the second.
void glyph_put_char(int x, int y, uint32_t code);
// Lays out a terminated text: line feed back to x and down 32, space 16, full-width space 32,
// a two-byte character 32, any other byte 20; stops once the list is full.
void glyph_put_string(int x, int y, const char* text);
// Draws the list into the draw target with colour key, stretched across when glyph_scale is not
// 100.
void glyph_draw();
// Draws the list into the picture with colour key at the glyphs' positions; returns the count.
int glyph_draw_into(Picture16* picture);
void glyph_clear();
void glyph_free_all();
// The single-line text in font 0 and colour entry 0 as a new picture; null when it cannot be
// allocated.
std::unique_ptr<Picture16> glyph_render_string(const char* text);
