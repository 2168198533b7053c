#pragma once
// The text stand-in: characters of code-page-949 text rendered with FreeType in monochrome, so a
// drawn pixel holds exactly the text colour and every other pixel keeps its value. Single bytes
// take a sans face metric-compatible with the requested Latin face, two-byte characters a Korean
// gothic face, both found through fontconfig; weights of 700 and above take the bold faces. A byte
// pair the code page does not define is drawn as nothing.
#include <cstdint>
#include <string>

namespace plat {

struct Font;

// A font whose cell (ascent plus descent) is height pixels: null when no face can be loaded.
Font* font_create(const char* latin_family, int height, int weight);
void font_destroy(Font* font);

struct TextExtent {
    int width;
    int height;
};

// The size of the text's cell: the sum of the pen advances and the font's cell height.
TextExtent text_measure(Font* font, const char* text, int length);
// Draws the text with the top of its cell at (x, y) into a buffer of 16-bit pixels (pitch in
// bytes), clipped to it. With a background the cell is filled with it first.
void text_draw(Font* font, uint16_t* pixels, int width, int height, int32_t pitch, int x, int y,
               const char* text, int length, uint16_t colour, const uint16_t* background);

// The family of the face that draws single bytes (two_byte false) or two-byte characters.
std::string font_family(Font* font, bool two_byte);

}  // namespace plat
