/*
 * Checks palette reading, saving, nearest-colour search, range effects and blend tables against
 * small inputs built in memory or in a temporary working directory. Colours are held as 768 bytes,
 * three 6-bit channels (0 to 63) for each of 256 entries. The effects calculate from colours into
 * work, and only a commit copies the result back. Open memory streams and blend tables are global
 * state, so the fixture checks the first and frees the second after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "datakit/datakit.h"
#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/mem_file.h"
#include "media/palette.h"
#include "test_support.h"

namespace {

using datakit::Bytes;

// Wraps a heap copy of the bytes, so the caller's vector stays untouched and can be used again.
// The buffer is freed here only if wrapping fails; otherwise it belongs to the stream, which the
// palette reader closes.
MemFile* stream_of(const Bytes& bytes) {
    auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    MemFile* s = mf_wrap(data, static_cast<int32_t>(bytes.size()));
    if (!s) std::free(data);
    return s;
}

// A slot in the shared stream table counts as open while its data pointer is set.
bool all_streams_free() {
    for (const MemFile& m : mem_files)
        if (m.data) return false;
    return true;
}

class PaletteTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Catches a stream left open by a reader, on its failure paths too.
        EXPECT_TRUE(all_streams_free());
        blend_tables_free();
    }
    testsupport::TempWorkDir dir;
};

TEST_F(PaletteTest, Construction) {
    Palette pal;
    EXPECT_EQ(pal.first, 0);
    EXPECT_EQ(pal.last, 255);
    EXPECT_EQ(pal.colours[0], 0);
}

TEST_F(PaletteTest, ReadsTheLast768BytesOfAStream) {
    struct Case {
        const char* name;
        Bytes stream;
        uint8_t first, last;  // colours[0] and colours[767] after the read
    };
    // The 232 leading zeros would show up in colours[0] if the reader took the first 768 bytes
    // instead of the last.
    Bytes ones(1000, 0);
    std::fill(ones.end() - 768, ones.end(), 255);
    // Five bytes of 7 push the ramp off the start; its last byte is 767 % 256 = 255, which becomes
    // 63.
    Bytes ramp(768 + 5, 7);
    for (int i = 0; i < 768; ++i) ramp[5 + i] = static_cast<uint8_t>(i);
    const Case cases[] = {
        {"all 255 gives 63", ones, 63, 63},
        {"each byte shifted right by 2", ramp, 0, 767 % 256 >> 2},
        {"shorter than a palette changes nothing", Bytes(767, 255), 9, 9},
        {"exactly a palette is read", Bytes(768, 255), 63, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette pal;
        // 9 matches none of the values a successful read gives here, so it shows that a short
        // stream left the colours alone.
        std::memset(pal.colours, 9, sizeof pal.colours);
        pal_read_pcx_stream(&pal, stream_of(c.stream));
        EXPECT_EQ(pal.colours[0], c.first);
        EXPECT_EQ(pal.colours[767], c.last);
    }
    pal_read_pcx_stream(nullptr, stream_of(ones));  // the stream is closed all the same
}

TEST_F(PaletteTest, LoadsByExtension) {
    Bytes col(768);
    // The top two bits are set to tell masking from shifting: byte 5 is 0xC5, which masks to 5 but
    // would shift to 49.
    for (int i = 0; i < 768; ++i) col[i] = static_cast<uint8_t>(0xC0 | (i % 64));
    ASSERT_TRUE(datakit::write_file("game.col", col));
    // The same bytes under another extension, so only the name can be why this load changes
    // nothing.
    ASSERT_TRUE(datakit::write_file("game.bmp", col));
    Bytes pal8(768, 0);
    // Red of entry 1; a PCX palette has 8-bit channels, so 200 is read as 200 >> 2 = 50.
    pal8[3] = 200;
    Bytes pcx = datakit::pcx8(1, 1, {1}, pal8);
    ASSERT_TRUE(datakit::write_file("pic.pcx", pcx));
    ASSERT_TRUE(datakit::write_qk("a.qk", {{"PIC.PCX", pcx, datakit::QkBlockKind::BEST}}));

    Palette pal;
    pal_load(&pal, "GAME.COL");
    EXPECT_EQ(pal.colours[5], 5);  // masked to 6 bits
    EXPECT_EQ(pal.colours[767], 767 % 64);

    std::memset(pal.colours, 1, sizeof pal.colours);
    pal_load(&pal, "game.bmp");
    EXPECT_EQ(pal.colours[5], 1);
    pal_load(&pal, "missing.col");
    EXPECT_EQ(pal.colours[5], 1);
    pal_load(&pal, "Pic.Pcx");
    EXPECT_EQ(pal.colours[3], 50);

    Palette member;
    pal_load_pcx_member(&member, "pic.pcx", "a.qk");
    EXPECT_EQ(member.colours[3], 50);

    // Beyond 6 bits on purpose: it comes back as 63, while the 50 comes back unchanged, so the
    // round trip masks and does not shift.
    pal.colours[0] = 0xFF;
    ASSERT_EQ(pal_save_col(&pal, "out.col"), 0);
    Palette back;
    pal_load_col(&back, "out.col");
    EXPECT_EQ(back.colours[0], 63);
    EXPECT_EQ(back.colours[3], 50);
    EXPECT_EQ(pal_save_col(&pal, "nodir/out.col"), -1);
}

TEST_F(PaletteTest, NearestPrefersTheLowerIndexOnATie) {
    Palette pal;
    std::memset(pal.colours, 63, sizeof pal.colours);
    auto set = [&](int i, int r, int g, int b) {
        pal.colours[i * 3] = static_cast<uint8_t>(r);
        pal.colours[i * 3 + 1] = static_cast<uint8_t>(g);
        pal.colours[i * 3 + 2] = static_cast<uint8_t>(b);
    };
    set(10, 10, 10, 10);
    set(20, 14, 10, 10);
    set(30, 12, 12, 12);
    EXPECT_EQ(pal_nearest(&pal, 12, 10, 10), 10);  // 10 and 20 both 2 away
    EXPECT_EQ(pal_nearest(&pal, 12, 12, 12), 30);  // exact
    // All entries but three are this white, and the lowest index wins.
    EXPECT_EQ(pal_nearest(&pal, 63, 63, 63), 0);
}

TEST_F(PaletteTest, EffectsWorkOnTheRange) {
    Palette pal;
    for (int i = 0; i < 768; ++i) pal.colours[i] = 40;
    std::memset(pal.work, 0, sizeof pal.work);
    pal_set_range(&pal, 2, 3);
    pal_scale(&pal, 200);
    EXPECT_EQ(pal.work[2 * 3], 63);
    EXPECT_EQ(pal.work[3 * 3 + 2], 63);
    EXPECT_EQ(pal.work[1 * 3 + 2], 0);
    EXPECT_EQ(pal.work[4 * 3], 0);
    // Effects start from colours, not from the previous work: 40 - 50 stops at 0, and the next
    // call gives 40 + 5 = 45, not 5.
    pal_add(&pal, -50);
    EXPECT_EQ(pal.work[2 * 3], 0);
    pal_add(&pal, 5);
    EXPECT_EQ(pal.work[2 * 3], 45);
    pal_add(&pal, 24);  // 40 + 24 stops at 63
    EXPECT_EQ(pal.work[2 * 3], 63);
    pal_add(&pal, 5);
    pal.colours[2 * 3] = 10;
    pal.colours[2 * 3 + 1] = 20;
    pal.colours[2 * 3 + 2] = 30;
    pal_grey(&pal);
    EXPECT_EQ(pal.work[2 * 3], (3 * 10 + 5 * 20 + 2 * 30) / 10);
    EXPECT_EQ(pal.work[2 * 3 + 2], pal.work[2 * 3]);
    EXPECT_EQ(pal.work[3 * 3], 40);  // the range's last entry too
    pal_scale_rgb(&pal, 100, 50, 1000);
    EXPECT_EQ(pal.work[2 * 3], 10);
    EXPECT_EQ(pal.work[2 * 3 + 1], 10);
    EXPECT_EQ(pal.work[2 * 3 + 2], 63);
    pal_commit(&pal);
    EXPECT_EQ(pal.colours[2 * 3 + 2], 63);
    EXPECT_EQ(pal.colours[3 * 3 + 1], 20);  // the range's last entry is committed
    // Work holds 0 for entry 4, so the 40 shows that commit copies only the range.
    EXPECT_EQ(pal.colours[4 * 3], 40);
    Bytes raw(768, 3);
    pal_set(&pal, raw.data());
    // Outside the range 2 to 3, so setting a palette ignores the range; the values are also taken
    // unshifted.
    EXPECT_EQ(pal.colours[767], 3);
}

// A range past either end of the palette is held to entries 0..255: every entry, the last included,
// and nothing past the tables.
TEST_F(PaletteTest, RangesAreHeldToTheWholePalette) {
    const struct {
        int first, last;
        int lowest, highest;  // the entries the effect reaches
    } cases[] = {{-5, 300, 0, 255},
                 {0, 255, 0, 255},
                 {254, 256, 254, 255},
                 {255, 255, 255, 255},
                 {-1, 0, 0, 0}};
    for (const auto& c : cases) {
        Palette pal;
        for (int i = 0; i < 768; ++i) pal.colours[i] = 40;
        std::memset(pal.work, 0, sizeof pal.work);
        pal_set_range(&pal, c.first, c.last);
        pal_scale(&pal, 200);
        for (int e = 0; e < 256; ++e) {
            const bool inside = e >= c.lowest && e <= c.highest;
            // The third channel is the last byte of an entry, so entry 255 is checked up to byte
            // 767.
            EXPECT_EQ(pal.work[e * 3 + 2], inside ? 63 : 0)
                << c.first << ".." << c.last << " entry " << e;
        }
        pal_commit(&pal);
        EXPECT_EQ(pal.colours[c.highest * 3 + 2], 63) << c.first << ".." << c.last;
    }
}

TEST_F(PaletteTest, BlendTables) {
    Palette pal;
    // A grey ramp: entry i is grey i / 4, so every mix of two entries has an exact match.
    for (int i = 0; i < 256; ++i)
        pal.colours[i * 3] = pal.colours[i * 3 + 1] = pal.colours[i * 3 + 2] =
            static_cast<uint8_t>(i / 4);
    blend_tables_build(&pal);
    for (int i = 0; i < BLEND_TABLE_COUNT; ++i) ASSERT_NE(blend_tables[i], nullptr);
    // The index is j * 256 + k, and table t mixes j by 15 - t and k by t. Four neighbouring
    // entries share each grey, and the search returns the first, so j and k are multiples of 4 to
    // come back as themselves.
    EXPECT_EQ(blend_tables[0][200 * 256 + 8], 200);  // all of j
    EXPECT_EQ(blend_tables[15][200 * 256 + 8], 8);   // all of k
    EXPECT_EQ(blend_tables[5][(60 * 4) * 256 + 0],
              160);  // (60 x 10 + 0 x 5) / 15 = 40, first at 160
    ASSERT_EQ(blend_tables_save("blend.tab"), 0);
    uint8_t kept = blend_tables[5][1234];
    // Freed before loading, so the kept value can only come back from the file.
    blend_tables_free();
    ASSERT_EQ(blend_tables_load("blend.tab"), 0);
    EXPECT_EQ(blend_tables[5][1234], kept);
    // Failure is 255 here, unlike the -1 of the palette save.
    EXPECT_EQ(blend_tables_load("missing.tab"), 255);
    EXPECT_EQ(blend_tables_save("nodir/blend.tab"), 255);

    // Each channel mixes by its own weights out of 15: entries 0-127 a red ramp, 128-255 a blue
    // one.
    Palette two;
    std::memset(two.colours, 0, sizeof two.colours);
    // Each level fills two entries, so red 40 is first found at 80 and blue 40 at 128 + 80.
    for (int i = 0; i < 128; ++i) {
        two.colours[i * 3] = static_cast<uint8_t>(i / 2);
        two.colours[(128 + i) * 3 + 2] = static_cast<uint8_t>(i / 2);
    }
    blend_tables_build(&two);
    EXPECT_EQ(blend_tables[5][120 * 256 + 0], 80);          // red 60 x 10 / 15 = 40
    EXPECT_EQ(blend_tables[5][248 * 256 + 128], 128 + 80);  // blue 60 x 10 / 15 = 40
}

}  // namespace
