/*
 * Turns text into small pictures and blits them. Both the per-character list and the whole-string
 * labels use one shared surface: it is cleared, locked and drawn on, text_picture borrows its
 * memory, pic_cut copies a piece out, and the surface is unlocked before the outline is added.
 * glyph_create_surface and glyph_create_fonts have to run before text is rendered.
 * glyph_put_string lays out characters through glyph_put_char, which appends to the list that
 * glyph_draw and glyph_draw_into read.
 */
#include "media/glyphs.h"

#include <cstring>
#include <new>

#include "media/blit.h"
#include "media/dd_context.h"
#include "media/picture16.h"
#include "platform/display.h"
#include "platform/table_rows.h"
#include "platform/text_raster.h"

plat::Surface* text_surface = nullptr;
Picture16 text_picture;
plat::Font* glyph_fonts[GLYPH_FONT_COUNT] = {};
int32_t text_color_table[TEXT_COLOR_COUNT] = {
    -1,       -1, -1, -1, -1,
    0xFFAFAF,  // light blue
    0x7FFFFF,  // light yellow
    -1,       -1, -1,
    0x503030,  // dark slate
    -1,
    0x303030,  // dark grey
    0x208080,  // olive
    0x802020,  // dark blue
    -1,
};
uint8_t text_color_index = 0;
uint16_t glyph_outline_color = 0;
int32_t glyph_scale = 100;
Glyph glyphs[GLYPH_SLOTS];
GlyphList glyph_list;

namespace {

struct FontShape {
    int height;
    int weight;
};
// Indexed like glyph_fonts: the character list uses entry 2, 32 high, and the whole-string labels
// entry 0, 16 high.
constexpr FontShape font_shapes[GLYPH_FONT_COUNT] = {
    {16, 800}, {24, 700}, {32, 500}, {48, 600}, {64, 500}};

// Widths cut out of the surface. They stay within the 20 and 32 pixel steps of glyph_put_string,
// so neighbouring cuts do not overlap.
constexpr int SINGLE_CELL_WIDTH = 20;
constexpr int DOUBLE_CELL_WIDTH = 31;

// A negative index or one past the table takes entry 0.
uint16_t text_pixel(int index) {
    const int32_t ref = plat::row_or_first(text_color_table, index);
    // The mask drops the top byte, so a table entry of -1 becomes 0xFFFFFF, white.
    return plat::color_to_pixel(static_cast<uint32_t>(ref) & 0xFFFFFF);
}

// Clears the text surface, draws the text with the font, locks the surface and points
// text_picture at it: false when the surface cannot be locked (text_picture keeps no pixels).
bool render_to_surface(plat::Font* font, int x, int y, const char* bytes, int length,
                       uint16_t colour) {
    if (!text_surface) return false;
    // The surface is shared, so the previous text must go or it would show up in the next cut.
    plat::surface_fill(text_surface, nullptr, 0);
    uint16_t* memory = nullptr;
    int32_t pitch = 0;
    if (plat::surface_lock(text_surface, &memory, &pitch) != plat::DisplayResult::OK) return false;
    const uint16_t black = 0;
    plat::text_draw(font, memory, TEXT_SURFACE_WIDTH, TEXT_SURFACE_HEIGHT, pitch, x, y, bytes,
                    length, colour, &black);
    text_picture.pixels.borrow(memory);
    return true;
}

void release_surface() {
    // The borrowed memory belongs to the surface and is valid just while it is locked, so the
    // picture lets go of it before the unlock.
    text_picture.pixels = nullptr;
    plat::surface_unlock(text_surface);
}

}  // namespace

void glyph_create_surface() {
    if (!text_surface) text_surface = dd_create_surface(TEXT_SURFACE_WIDTH, TEXT_SURFACE_HEIGHT, 1);
    text_picture.pixels = nullptr;
    text_picture.width = TEXT_SURFACE_WIDTH;
    text_picture.height = TEXT_SURFACE_HEIGHT;
    text_picture.x_offset = 0;
    text_picture.y_offset = 0;
}

void glyph_create_fonts() {
    glyph_outline_color = 10;
    for (int i = 0; i < GLYPH_FONT_COUNT; ++i)
        if (!glyph_fonts[i])
            glyph_fonts[i] =
                plat::font_create("Arial", font_shapes[i].height, font_shapes[i].weight);
}

void glyph_put_char(int x, int y, uint32_t code) {
    // The count stops at 299 and there are 300 slots, so this index stays in range even when the
    // list is full.
    Glyph& g = glyphs[glyph_list.count];
    const char bytes[2] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF)};
    const bool two_byte = (code & 0x80) != 0;
    const int length = two_byte ? 2 : 1;
    const int cell = two_byte ? DOUBLE_CELL_WIDTH : SINGLE_CELL_WIDTH;
    plat::Font* font = glyph_fonts[2];
    // Centres the character in its cell, one pixel to the right: a single byte measured 10 wide
    // starts at (20 - 10) / 2 + 1 = 6.
    const int measured = plat::text_measure(font, bytes, length).width;
    if (render_to_surface(font, (cell - measured) / 2 + 1, two_byte ? 3 : 1, bytes, length,
                          text_pixel(text_color_index))) {
        pic_cut(&g.picture, &text_picture, 0, 0, cell, 31);
        release_surface();
    }
    pic_outline(&g.picture, glyph_outline_color);
    g.x = x;
    g.y = y;
    if (glyph_list.count < GLYPH_LIST_LIMIT) ++glyph_list.count;
}

void glyph_put_string(int x, int y, const char* text) {
    if (!text) return;
    int pen_x = x, pen_y = y;
    // Read as unsigned so that bytes from 0x80 up keep their value when they are combined into the
    // code.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const unsigned char b = *p;
        if (b == 0x0A) {
            pen_x = x;
            pen_y += 32;
            ++p;
            continue;
        }
        if (b == 0x20) {
            pen_x += 16;
            ++p;
            continue;
        }
        if (b & 0x80) {
            // A lead byte right before the terminator ends the text; stepping on by two would jump
            // over the terminator.
            if (p[1] == 0) break;
            // The pair 0xA1 0xA1 is the full-width space: it moves the pen but takes no slot in
            // the list.
            if (!(b == 0xA1 && p[1] == 0xA1))
                glyph_put_char(pen_x, pen_y, b | (static_cast<uint32_t>(p[1]) << 8));
            pen_x += 32;
            p += 2;
        } else {
            glyph_put_char(pen_x, pen_y, b);
            pen_x += 20;
            ++p;
        }
        if (glyph_list.count >= GLYPH_LIST_LIMIT) break;
    }
}

void glyph_draw() {
    for (int i = 0; i < glyph_list.count; ++i) {
        Glyph& g = glyphs[i];
        if (glyph_scale == 100)
            pic_put_key(&g.picture, g.x, g.y);
        else
            pic_put_scaled(&g.picture, g.x, g.y - 1, g.x + g.picture.width * glyph_scale / 100,
                           g.y + g.picture.height - 1);
    }
}

int glyph_draw_into(Picture16* picture) {
    if (picture)
        for (int i = 0; i < glyph_list.count; ++i)
            pic_put_key_into(&glyphs[i].picture, picture, glyphs[i].x, glyphs[i].y);
    return glyph_list.count;
}

void glyph_clear() { glyph_list.count = 0; }

void glyph_free_all() {
    // Goes over all slots, not just the counted ones, because glyph_clear leaves the pictures in
    // place.
    for (Glyph& g : glyphs) pic_release(&g.picture);
    glyph_list.count = 0;
}

std::unique_ptr<Picture16> glyph_render_string(const char* text) {
    if (!text) return nullptr;
    plat::Font* font = glyph_fonts[0];
    const int length = static_cast<int>(std::strlen(text));
    const int measured = plat::text_measure(font, text, length).width;
    const bool locked = render_to_surface(font, 0, 0, text, length, text_pixel(0));
    std::unique_ptr<Picture16> pic(new (std::nothrow) Picture16);
    if (!pic) {
        // Without this the shared surface would stay locked after the failed allocation.
        if (locked) release_surface();
        return nullptr;
    }
    if (locked) {
        // The cut is as wide as the measured text and 16 rows high, the height of font 0.
        pic_cut(pic.get(), &text_picture, 0, 0, measured, 16);
        release_surface();
    }
    pic_outline(pic.get(), glyph_outline_color);
    return pic;
}
