#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/text_raster.h"

namespace {

constexpr int W = 64, H = 40;

struct FontDelete {
    void operator()(plat::Font* f) const { plat::font_destroy(f); }
};
using FontPtr = std::unique_ptr<plat::Font, FontDelete>;

struct TextCase {
    const char* text;
    int x, y;
};

// Latin and Korean in both faces, two Korean characters that differ in the second byte only, one
// whose code point ends in the byte of a Latin letter,
// texts clipped at every edge, and a byte pair the code page does not define.
constexpr TextCase TEXTS[] = {
    {"A", 2, 2},
    {"B", 2, 2},
    {"AB", 2, 2},
    {"\xB0\xA1", 2, 2},      // a Korean syllable
    {"\xB0\xA2", 2, 2},      // the next one
    {"\x85\xB7", 2, 2},      // U+B041: the low byte of 'A'
    {"g\xB0\xA1y", -5, -6},  // clipped left and top
    {"W\xB0\xA2", 50, 28},   // clipped right and bottom
    {"\xC9\x41", 2, 2},      // undefined: nothing
};

std::vector<uint16_t> drawn(plat::Font* font, const TextCase& c) {
    std::vector<uint16_t> pixels(W * H, 0);
    plat::text_draw(font, pixels.data(), W, H, W * 2, c.x, c.y, c.text,
                    static_cast<int>(std::strlen(c.text)), 0xFFFF, nullptr);
    return pixels;
}

int lit(const std::vector<uint16_t>& pixels) {
    int n = 0;
    for (uint16_t p : pixels) n += p != 0;
    return n;
}

// A font that has drawn and measured every other text first gives each text the pixels and the
// width a new font gives it: kept glyphs are told apart by character, and kept code points by
// both bytes of the pair.
TEST(TextRasterTest, AFontThatDrewOtherTextsDrawsAsANewOne) {
    const FontPtr used(plat::font_create("Arial", 32, 500));
    ASSERT_NE(used, nullptr);
    for (auto it = std::rbegin(TEXTS); it != std::rend(TEXTS); ++it) {
        drawn(used.get(), *it);
        plat::text_measure(used.get(), it->text, static_cast<int>(std::strlen(it->text)));
    }
    for (const TextCase& c : TEXTS) {
        const FontPtr fresh(plat::font_create("Arial", 32, 500));
        ASSERT_NE(fresh, nullptr);
        const int length = static_cast<int>(std::strlen(c.text));
        // Measured before anything is drawn, and drawn after.
        const int want_width = plat::text_measure(fresh.get(), c.text, length).width;
        const std::vector<uint16_t> want = drawn(fresh.get(), c);
        EXPECT_EQ(drawn(used.get(), c), want) << c.text;
        EXPECT_EQ(plat::text_measure(used.get(), c.text, length).width, want_width) << c.text;
        if (std::strcmp(c.text, "\xC9\x41") == 0)
            EXPECT_EQ(lit(want), 0);
        else
            EXPECT_GT(lit(want), 0) << c.text;
    }
    // Distinct characters stay distinct however often they are drawn.
    EXPECT_NE(drawn(used.get(), TEXTS[0]), drawn(used.get(), TEXTS[1]));
    EXPECT_NE(drawn(used.get(), TEXTS[3]), drawn(used.get(), TEXTS[4]));
}

}  // namespace
