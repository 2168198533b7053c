/*
 * Measures and draws code-page-949 text in one colour on 16-bit pixels, with fonts found by
 * fontconfig and glyphs made by FreeType. font_create opens a Latin and a Korean face at the same
 * cell height. text_measure and text_draw both walk the text through for_each_char, which decodes
 * it into code points, and both take their glyphs from the font's cache, filled on first use. The
 * FreeType library, the fontconfig setup and the table of decoded byte pairs are shared by all
 * fonts and made when first needed.
 */
#include "platform/text_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace plat {

namespace {

FT_Library library = nullptr;

bool library_ready() {
    // A failed start leaves the pointer null, so the next call tries again.
    if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
    return library != nullptr;
}

// The file and face index fontconfig chooses for the pattern.
// Fontconfig's configuration is loaded once and released when the process ends.
bool fontconfig_ready() {
    // The static initialiser runs once, so a failure is remembered as well and not tried again.
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// Asks for an upright face, bold or regular. Fontconfig answers with the nearest font it has, so
// the family found may differ from the one named. The outputs are written only on success.
bool find_face(const char* pattern_text, bool bold, std::string* path, int* index) {
    if (!fontconfig_ready()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
    if (!pattern) return false;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions have to be applied before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    // This will point into the match, so the path is copied out before the match is destroyed.
    FcChar8* file = nullptr;
    int face_index = 0;
    const bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        *path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &face_index);
        *index = face_index;
    }
    FcPatternDestroy(match);
    return ok;
}

// The caller owns the returned face and gives it back with FT_Done_Face; null when no font is
// found, opened or sized.
FT_Face open_face(const char* pattern_text, bool bold, int height) {
    std::string path;
    int index = 0;
    if (!library_ready() || !find_face(pattern_text, bold, &path, &index)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) != 0) return nullptr;
    // The height is the whole cell, ascent plus descent.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, static_cast<FT_Long>(height) * 64,
                               0, 0};
    // Sizes are in 64ths of a pixel, so a height of 16 asks for 1024; the zero width follows the
    // scale of the height.
    if (FT_Request_Size(face, &request) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// One decoded character: its code point (0 when the code page has none) and its face.
struct Char {
    uint32_t code;
    bool two_byte;
};

// The code point of a code-page-949 byte pair (0 when the code page has none), decoded once by
// iconv and kept: opening a conversion costs more than drawing a character.
uint32_t decode_pair(unsigned char lead, unsigned char trail) {
    // Lies outside the Unicode range, so it cannot be confused with 0, the kept answer for a pair
    // without a code point.
    constexpr uint32_t NOT_DECODED = 0xFFFFFFFF;
    static std::vector<uint32_t> codes(65536, NOT_DECODED);
    // A reference into the table, so assigning to it stores the answer. The pair B0 A1 uses entry
    // 0xB0A1.
    uint32_t& code = codes[lead << 8 | trail];
    if (code != NOT_DECODED) return code;
    // Set first, so each failing path below leaves a kept 0 and the pair is not tried again.
    code = 0;
    static const iconv_t cd = iconv_open("UTF-32LE", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1)) return code;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t in_left = 2, out_left = sizeof out;
    // Puts the shared converter back in its initial state, whatever an earlier failed pair left
    // behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Four of the eight output bytes left means exactly one UTF-32 unit was written.
    if (iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<size_t>(-1) && out_left == 4)
        code = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
    return code;
}

// A byte below 0x80 stands alone and any other takes the next byte with it: 41 B0 A1 gives two
// calls. Pairs without a code point are still passed on, with code 0.
template <typename F>
void for_each_char(const char* text, int length, F&& f) {
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            f(Char{b, false});
            continue;
        }
        // A first half at the very end has no partner and is dropped.
        if (i + 1 >= length) break;
        f(Char{decode_pair(b, static_cast<unsigned char>(text[i + 1])), true});
        ++i;
    }
}

// A glyph as its face gives it at the font's size, for measuring (the pen advance) and for
// drawing (the advance and the monochrome bitmap, rows of (width + 7) / 8 bytes). Loading and
// hinting a glyph costs far more than drawing it, and the same font gives the same glyph.
struct CachedGlyph {
    // Set once loading was tried, even if it failed; the _ok flag tells the outcome. Measuring and
    // rendering are filled independently.
    bool measured = false;
    bool measure_ok = false;
    int measure_advance = 0;
    bool rendered = false;
    bool render_ok = false;
    bool mono = false;
    int render_advance = 0;
    int left = 0;
    // Rows from the baseline up to the top of the bitmap, so it is subtracted from the baseline
    // when drawing.
    int top = 0;
    unsigned rows = 0;
    unsigned width = 0;
    std::vector<unsigned char> bits;
};

}  // namespace

// Owns both faces. One may be null, but font_create never returns a font with neither.
struct Font {
    FT_Face latin = nullptr;
    FT_Face korean = nullptr;
    int height = 0;
    int ascent = 0;
    // References to entries of an unordered_map survive later insertions, so a glyph may be handed
    // out by reference.
    std::unordered_map<uint32_t, CachedGlyph> glyphs;
};

// Null for a height outside 1 to 512, when memory runs out, or when neither face opens. A missing
// or empty family means sans-serif.
Font* font_create(const char* latin_family, int height, int weight) {
    if (height <= 0 || height > 512) return nullptr;
    const bool bold = weight >= 700;
    auto* f = new (std::nothrow) Font;
    if (!f) return nullptr;
    f->latin = open_face(latin_family && *latin_family ? latin_family : "sans-serif", bold, height);
    f->korean = open_face("NanumGothic:lang=ko", bold, height);
    if (!f->latin && !f->korean) {
        delete f;
        return nullptr;
    }
    f->height = height;
    const FT_Face base = f->latin ? f->latin : f->korean;
    // Rounds 64ths of a pixel to the nearest whole: 864, or 13.5 pixels, gives 14.
    f->ascent = static_cast<int>((base->size->metrics.ascender + 32) >> 6);
    return f;
}

void font_destroy(Font* font) {
    if (!font) return;
    if (font->latin) FT_Done_Face(font->latin);
    if (font->korean) FT_Done_Face(font->korean);
    delete font;
}

namespace {

// Falls back to the other face when the wanted one did not open.
FT_Face face_for(Font* font, const Char& c) {
    FT_Face face = c.two_byte ? font->korean : font->latin;
    return face ? face : (font->latin ? font->latin : font->korean);
}

// Glyphs are kept by code point: single bytes are below 0x80 and a byte pair never decodes to one,
// so the code point also names the face.
CachedGlyph& glyph_for(Font* font, const Char& c) { return font->glyphs[c.code]; }

const CachedGlyph& measured_glyph(Font* font, const Char& c) {
    CachedGlyph& g = glyph_for(font, c);
    if (!g.measured) {
        g.measured = true;
        const FT_Face face = face_for(font, c);
        // A character the face lacks has index 0, the face's missing-glyph shape, so it still
        // loads and takes up room.
        g.measure_ok = FT_Load_Glyph(face, FT_Get_Char_Index(face, c.code),
                                     FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0;
        if (g.measure_ok) g.measure_advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    return g;
}

// The bitmap is copied because FreeType reuses the face's glyph slot on the next load.
const CachedGlyph& rendered_glyph(Font* font, const Char& c) {
    CachedGlyph& g = glyph_for(font, c);
    if (g.rendered) return g;
    g.rendered = true;
    const FT_Face face = face_for(font, c);
    g.render_ok = FT_Load_Glyph(face, FT_Get_Char_Index(face, c.code),
                                FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0;
    if (!g.render_ok) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.render_advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    // Without a one-bit bitmap only the advance is kept: the pen moves on but nothing is drawn.
    if (!g.mono) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.rows = bm.rows;
    g.width = bm.width;
    const size_t stride = (bm.width + 7) / 8;
    g.bits.resize(stride * bm.rows);
    // Copied row by row because FreeType's pitch may differ from the packed stride; a width of 10
    // packs into 2 bytes.
    for (unsigned r = 0; r < bm.rows; ++r)
        std::memcpy(g.bits.data() + r * stride, bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch,
                    stride);
    return g;
}

}  // namespace

// The height is the font's cell, even for empty text. Pairs without a code point add no width, and
// text_draw skips them too.
TextExtent text_measure(Font* font, const char* text, int length) {
    if (!font || !text) return {0, 0};
    int width = 0;
    for_each_char(text, length, [&](const Char& c) {
        if (c.code == 0) return;
        const CachedGlyph& g = measured_glyph(font, c);
        if (g.measure_ok) width += g.measure_advance;
    });
    return {width, font->height};
}

// Fills the measured box first if a background is given, then sets only the glyphs' own pixels.
// Everything is clipped to width x height, so the text may start outside the picture.
void text_draw(Font* font, uint16_t* pixels, int width, int height, int32_t pitch, int x, int y,
               const char* text, int length, uint16_t colour, const uint16_t* background) {
    if (!font || !pixels || !text || width <= 0 || height <= 0) return;
    auto row_at = [&](int r) {
        // The pitch counts bytes, not pixels, hence the step through a byte pointer.
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                           static_cast<size_t>(r) * pitch);
    };
    if (background) {
        const TextExtent e = text_measure(font, text, length);
        for (int r = std::max(y, 0); r < std::min(y + e.height, height); ++r)
            for (int col = std::max(x, 0); col < std::min(x + e.width, width); ++col)
                row_at(r)[col] = *background;
    }
    int pen = x;
    // With y 10 and an ascent of 13 the baseline is 23, and a glyph whose top is 9 starts at row
    // 14.
    const int baseline = y + font->ascent;
    for_each_char(text, length, [&](const Char& c) {
        if (c.code == 0) return;
        const CachedGlyph& g = rendered_glyph(font, c);
        if (!g.render_ok) return;
        if (g.mono) {
            const int left = pen + g.left;
            const int top = baseline - g.top;
            const size_t stride = (g.width + 7) / 8;
            for (unsigned r = 0; r < g.rows; ++r) {
                const int dy = top + static_cast<int>(r);
                if (dy < 0 || dy >= height) continue;
                const unsigned char* src = g.bits.data() + r * stride;
                uint16_t* dst = row_at(dy);
                for (unsigned col = 0; col < g.width; ++col) {
                    const int dx = left + static_cast<int>(col);
                    if (dx < 0 || dx >= width) continue;
                    // The leftmost pixel is the highest bit: column 10 is tested in byte 1 with
                    // mask 0x20.
                    if (src[col >> 3] & (0x80 >> (col & 7))) dst[dx] = colour;
                }
            }
        }
        // Also reached when the glyph was clipped away, so later characters keep their places.
        pen += g.render_advance;
    });
}

// Only two_byte matters here, as it picks the face. After a fallback the name is that of the face
// really used.
std::string font_family(Font* font, bool two_byte) {
    if (!font) return {};
    FT_Face face = face_for(font, Char{0x41, two_byte});
    return face && face->family_name ? face->family_name : "";
}

}  // namespace plat
