// The character sprite cache: cutting sheets by their layout records, sharing sets by name, the
// slots, overflow, failed loads and clearing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "media/char_sprites.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "test_support.h"

using datakit::Bytes;
namespace fs = std::filesystem;

namespace {

// The sheet is nine columns by four rows of 96 pixels: 9 * 96 = 864 and 4 * 96 = 384. The columns
// form three groups of three, starting at x 0, 288 and 576, and the fourth row, at y 288, is the
// extra row.
constexpr int SHEET_W = 864;
constexpr int SHEET_H = 384;

// A sheet whose every pixel tells where it lies: red the 96-pixel column block and the sheet's
// mark, green the row block, blue the x inside the block.
Bytes sheet(uint8_t mark, int width = SHEET_W, int height = SHEET_H) {
    Bytes rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(16 + x / 96 * 24 + mark);
            // The factors keep the value inside a byte on the standard sheet: the last line gives
            // 16 + 3 * 48 + 95 = 255. A taller sheet would wrap here and rows would start to
            // repeat.
            p[1] = static_cast<uint8_t>(16 + y / 96 * 48 + y % 96);
            p[2] = static_cast<uint8_t>(8 + x % 96 * 2);
        }
    return datakit::pcx24(width, height, rgb);
}

// The table the test host answers from. It outlives each fixture, while the layout pointers that
// bind() puts in it point into the fixture, so SetUp has to reset it before a test uses it.
std::array<CharSpriteUnit, CHAR_SPRITE_SLOT_COUNT> units;
// The number the loader of the ss sheets puts in its archive name: 9 leads to ssp009.qk, and 0,
// the value SetUp leaves, to ssp000.qk.
int32_t scenario_entry = 0;

struct Layout {
    // Bytes that full() and small() leave alone stay zero, so a default Layout asks for no cells
    // at all.
    std::array<uint8_t, CHAR_SPRITE_LAYOUT_SIZE> bytes{};
};

// A full-set layout: cells per group in rows 0..2, extra-row cells, cell and extra sizes in
// units of 16 pixels.
Layout full(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t extra, uint8_t w, uint8_t h, uint8_t ew = 6,
            uint8_t eh = 6) {
    Layout l;
    l.bytes[2] = r0;
    l.bytes[3] = r1;
    l.bytes[4] = r2;
    l.bytes[5] = extra;
    l.bytes[8] = ew;
    l.bytes[9] = eh;
    l.bytes[10] = w;
    l.bytes[11] = h;
    return l;
}

// A small-set layout: one count of cells, then their width and height in units of 16 pixels. The
// size sits in bytes 4 and 5, which a full set reads as the count of row 2 and of the extra row,
// so the two kinds of record are not interchangeable.
Layout small(uint8_t count, uint8_t w, uint8_t h) {
    Layout l;
    l.bytes[2] = count;
    l.bytes[4] = w;
    l.bytes[5] = h;
    return l;
}

class CharSpritesTest : public ::testing::Test {
protected:
    // The sprite sets, slots, names and host are global state, so a test must start from a known
    // one. The 5-6-5 masks are set before a sheet is loaded, and both the cells and the reference
    // sheets are then made under the same format.
    void SetUp() override {
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        char_sprites_clear();
        units = {};
        scenario_entry = 0;
        CharSpriteHost host;
        // The index is used without a range check, so this host relies on the cache asking only
        // for units inside the table.
        host.unit = [](int32_t n, CharSpriteUnit* out) {
            *out = units[static_cast<std::size_t>(n)];
            return true;
        };
        host.scenario_archive = [] { return scenario_entry; };
        char_sprites_set_host(host);
        fs::create_directories("char");
    }
    // The sets are dropped first, then an empty host replaces the lambdas that answer from this
    // file's globals, so nothing set up here carries over into another suite.
    void TearDown() override {
        char_sprites_clear();
        char_sprites_set_host({});
    }
    // Copies both records into the fixture and points the unit at the copies. The unit holds bare
    // pointers, and the tests pass temporaries that are gone after the call. Index 0 is the
    // leader's record (variant 0), index 1 the soldier's (variant 1). Binding again changes the
    // record but not a set already cut from it.
    void bind(int n, const Layout& leader, const Layout& soldier) {
        layouts[static_cast<std::size_t>(n)][0] = leader;
        layouts[static_cast<std::size_t>(n)][1] = soldier;
        units[static_cast<std::size_t>(n)].layout[0] =
            layouts[static_cast<std::size_t>(n)][0].bytes.data();
        units[static_cast<std::size_t>(n)].layout[1] =
            layouts[static_cast<std::size_t>(n)][1].bytes.data();
    }
    static Picture16 load_sheet(const char* member, const char* archive) {
        Picture16 p;
        pic_load_pack(&p, member, archive);
        return p;
    }
    // Whether the cell is the w x h rectangle of the sheet at (x, y), mirrored when asked.
    static ::testing::AssertionResult cut_from(const Picture16& cell, const Picture16& sheet, int x,
                                               int y, int w, int h, bool mirrored = false) {
        // The size is compared first because the loop below steps through the cell with w as its
        // row length, which is only right when the cell really is w pixels wide.
        if (cell.width != w || cell.height != h)
            return ::testing::AssertionFailure() << "size " << cell.width << " x " << cell.height;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // A mirrored cell is read from its right edge: with w = 96, cell pixel 0 must
                // equal sheet pixel x + 95, and cell pixel 95 sheet pixel x.
                const int si = mirrored ? w - 1 - i : i;
                // The two pictures have different row lengths: w for the cell, the full sheet
                // width for the sheet.
                if (cell.pixels[j * w + i] != sheet.pixels[(y + j) * sheet.width + x + si])
                    return ::testing::AssertionFailure() << "pixel " << i << ", " << j;
            }
        return ::testing::AssertionSuccess();
    }
    // Holds the bytes the units point at, so it has to live as long as the test may load sprites.
    std::array<std::array<Layout, 2>, CHAR_SPRITE_SLOT_COUNT> layouts{};
    testsupport::TempWorkDir dir;
};

TEST_F(CharSpritesTest, CutsRowsOfThreeTwoOneWithMirrorsAndTheExtraRow) {
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh004.pcx", sheet(1)}}));
    // Only the low byte of the class goes into the name: 0x0104 gives yh004.pcx.
    units[0].troop_class = 0x0104;
    bind(0, {}, full(3, 2, 1, 2, 6, 6, 3, 4));
    ASSERT_EQ(char_sprites_load_yh(0), CHAR_SPRITES_OK);
    const CharSpriteSlot& slot = char_sprite_slots[0];
    ASSERT_NE(slot.soldier, nullptr);
    EXPECT_EQ(slot.soldier_index, 0);
    EXPECT_EQ(slot.leader, nullptr);
    const CharSpriteSet& set = *slot.soldier;
    EXPECT_STREQ(set.member, "yh004.pcx");
    EXPECT_STREQ(set.archive, "char\\yh.qk");
    EXPECT_EQ(set.kind, CHAR_SET_FULL);
    // The reference is loaded through the picture loader under the same names, so the cells are
    // compared after the same conversion to 16-bit pixels. An empty reference would make the
    // comparisons meaningless, hence the check that follows.
    const Picture16 s = load_sheet("yh004.pcx", "char\\yh.qk");
    ASSERT_FALSE(s.empty());
    // Each row owns 12 cells, four groups of three: the first group, its mirror image, and the
    // groups from x 288 and x 576. With two columns, row 1 fills 12, 13, then 15, 16, then 18, 19,
    // then 21, 22, leaving the third place of each group empty. Row 2 has one column and fills 24,
    // 27, 30 and 33. The extra row starts at 36.
    const std::vector<int> filled = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                     13, 15, 16, 18, 19, 21, 22, 24, 27, 30, 33, 36, 37};
    for (int k = 0; k < CHAR_SPRITE_CELLS; ++k) {
        const bool want = std::find(filled.begin(), filled.end(), k) != filled.end();
        EXPECT_EQ(!set.cells[k].empty(), want) << "cell " << k;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3 - r; ++c) {
            const Picture16* row = set.cells + r * 12;
            EXPECT_TRUE(cut_from(row[c], s, c * 96, r * 96, 96, 96)) << r << "," << c;
            EXPECT_TRUE(cut_from(row[3 + c], s, c * 96, r * 96, 96, 96, true)) << r << "," << c;
            EXPECT_TRUE(cut_from(row[6 + c], s, 288 + c * 96, r * 96, 96, 96)) << r << "," << c;
            EXPECT_TRUE(cut_from(row[9 + c], s, 576 + c * 96, r * 96, 96, 96)) << r << "," << c;
        }
    EXPECT_TRUE(cut_from(set.cells[36], s, 0, 288, 48, 64));
    // Extra cells lie 96 pixels apart on the sheet whatever their own size: these are 3 * 16 = 48
    // wide, yet the second starts at x 96. Their height is 4 * 16 = 64.
    EXPECT_TRUE(cut_from(set.cells[37], s, 96, 288, 48, 64));
}

TEST_F(CharSpritesTest, CellSizesAndCountsAreHeldToTheirLimits) {
    struct Case {
        Layout layout;
        int width;
        int height;
        int last_filled;  // highest cell index that holds pixels
    };
    // One column in row 0 fills cells 0, 3, 6 and 9, so the last filled is 9. Sizes are units of
    // 16 held to 96: 5 gives 80, while 7 would give 112 and is cut. In the extra row nine of the
    // twelve cells fit on the sheet, so the last is 36 + 8 = 44.
    const Case cases[] = {
        {full(1, 0, 0, 0, 6, 6), 96, 96, 9},
        {full(1, 0, 0, 0, 7, 6), 96, 96, 9},  // 112 cut to 96
        {full(1, 0, 0, 0, 5, 1), 80, 16, 9},
        {full(1, 0, 0, 0, 255, 255), 96, 96, 9},
        // The extra row's cells 9..11 lie past the sheet's 864 pixels and stay empty.
        {full(3, 3, 3, 12, 6, 6), 96, 96, 44},
        {full(4, 4, 4, 13, 6, 6), 96, 96, 44},  // more than a group or the extra row holds
        {full(0, 0, 0, 0, 6, 6), 0, 0, -1},
        {full(4, 0, 0, 0, 6, 6), 96, 96, 11},  // a fourth column would spill into row 1
    };
    ASSERT_TRUE(
        datakit::write_qk("char/sm.qk", {{"sm500.pcx", sheet(2)}, {"sm000.pcx", sheet(3)}}));
    const Picture16 s = load_sheet("sm500.pcx", "char\\sm.qk");
    for (const Case& c : cases) {
        // Every case loads the same sheet name. Without this call the cache would hand back the
        // set cut for the case before, and the new layout would not be tried.
        char_sprites_clear();
        bind(0, c.layout, {});
        ASSERT_EQ(char_sprites_load_sm(0, 0), CHAR_SPRITES_OK);
        const CharSpriteSet& set = *char_sprite_slots[0].leader;
        int last = -1;
        for (int k = 0; k < CHAR_SPRITE_CELLS; ++k)
            if (!set.cells[k].empty()) last = k;
        EXPECT_EQ(last, c.last_filled) << int(c.layout.bytes[2]) << " " << int(c.layout.bytes[10]);
        // The case with all counts zero has no cells to compare; its load still succeeds and gives
        // an empty set.
        if (c.width) {
            EXPECT_TRUE(cut_from(set.cells[0], s, 0, 0, c.width, c.height));
            // Group 2's first cell is never overwritten by a column past the group's three.
            EXPECT_TRUE(cut_from(set.cells[6], s, 288, 0, c.width, c.height));
        }
    }
}

// On a sheet wide enough the extra row holds all 12 cells; a count past 12 takes 12.
TEST_F(CharSpritesTest, TheExtraRowHoldsTwelveCellsOnAWideSheet) {
    // Twelve columns make the sheet 1152 pixels wide, so the twelfth extra cell, at x 1056, still
    // fits. Here the limit comes from the set and not from the sheet's edge.
    ASSERT_TRUE(datakit::write_qk("char/sm.qk", {{"sm500.pcx", sheet(2, 96 * 12, SHEET_H)}}));
    for (uint8_t extra : {12, 13}) {
        SCOPED_TRACE(int(extra));
        char_sprites_clear();
        bind(0, full(0, 0, 0, extra, 6, 6), {});
        ASSERT_EQ(char_sprites_load_sm(0, 0), CHAR_SPRITES_OK);
        const CharSpriteSet& set = *char_sprite_slots[0].leader;
        for (int k = 0; k < CHAR_SPRITE_CELLS; ++k) EXPECT_EQ(!set.cells[k].empty(), k >= 36) << k;
    }
}

// A variant past 1 is refused even for a sheet already held; a unit past the table is never
// asked of the host, and loads under the values of no unit.
TEST_F(CharSpritesTest, VariantsPastOneAndUnitsPastTheTableAreRefused) {
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh001.pcx", sheet(1)}}));
    units[0].troop_class = 1;
    // Both variants have a usable layout, so the refusals below come from the variant number and
    // not from a missing record.
    bind(0, full(1, 0, 0, 0, 6, 6), full(1, 0, 0, 0, 6, 6));
    ASSERT_EQ(char_sprites_load_yh(0), CHAR_SPRITES_OK);
    const CharSpriteSet* held = char_sprite_slots[0].soldier;
    // The direct calls take the sheet from char_sprite_names, which still holds yh001.pcx from the
    // load above. The set could be found by name, so the variant has to be checked before the slot
    // is touched.
    EXPECT_EQ(char_sprites_get_full(0, 2), CHAR_SPRITES_NOT_LOADED);
    EXPECT_EQ(char_sprites_get_small(0, 2), CHAR_SPRITES_NOT_LOADED);
    EXPECT_EQ(char_sprite_slots[0].soldier, held);
    EXPECT_EQ(char_sprite_slots[0].leader, nullptr);
    EXPECT_EQ(char_sprites_load_pc(CHAR_SPRITE_SLOT_COUNT), CHAR_SPRITES_NOT_LOADED);
    // No pc.qk exists in this test, so the load would fail for any unit. The name is what shows
    // that zeros stood in for the unit's values.
    EXPECT_STREQ(char_sprite_names.member, "p00a000.pcx");
}

// Sheets of one name in two archives are two sets.
TEST_F(CharSpritesTest, OneNameInTwoArchivesIsTwoSets) {
    ASSERT_TRUE(datakit::write_qk("char/ssp001.qk", {{"ss005.pcx", sheet(1)}}));
    ASSERT_TRUE(datakit::write_qk("char/ssp002.qk", {{"ss005.pcx", sheet(2)}}));
    bind(3, full(1, 0, 0, 0, 6, 6), {});
    scenario_entry = 1;
    ASSERT_EQ(char_sprites_load_ss(3, 5, 0), CHAR_SPRITES_OK);
    EXPECT_EQ(char_sprite_slots[3].leader_index, 0);
    scenario_entry = 2;
    // The second load finds the same member name but another archive, so it takes set 1. Set 0
    // stays in use although slot 3 no longer points at it.
    ASSERT_EQ(char_sprites_load_ss(3, 5, 0), CHAR_SPRITES_OK);
    EXPECT_EQ(char_sprite_slots[3].leader_index, 1);
    ASSERT_NE(char_sprite_slots[3].leader, nullptr);
    EXPECT_STREQ(char_sprite_slots[3].leader->archive, "char\\ssp002.qk");
    EXPECT_TRUE(cut_from(char_sprite_slots[3].leader->cells[0],
                         load_sheet("ss005.pcx", "char\\ssp002.qk"), 0, 0, 96, 96));
}

TEST_F(CharSpritesTest, LoaderNamesAndArchives) {
    ASSERT_TRUE(
        datakit::write_qk("char/pc.qk", {{"p07a012.pcx", sheet(1)}, {"p01a002.pcx", sheet(2)}}));
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh034.pcx", sheet(3)}}));
    ASSERT_TRUE(datakit::write_qk(
        "char/sm.qk", {{"sm505.pcx", sheet(4)}, {"sm034.pcx", sheet(5)}, {"sm633.pcx", sheet(7)}}));
    ASSERT_TRUE(datakit::write_qk("char/ssp009.qk", {{"ss077.pcx", sheet(6)}}));
    // The first two values make the pc name: 7 and 12 give p07a012.pcx. The third is the troop
    // class.
    units[1] = {7, 12, 0x1234, {}};
    // The sm sheet of variant 0 is 500 plus the low byte of the second value, so 0x8105 gives
    // sm505. Variant 1 and the yh sheets use the low byte of the troop class: 0x1222 gives 0x22,
    // which is 34.
    units[2] = {0x4001, 0x8105, 0x1222, {}};  // low bytes 5 and 34
    // 0x85 is 133, giving sm633. Read as a signed byte it would be -123 and lead to sm377, which
    // is not in the archive.
    units[3] = {0, 0x0185, 0, {}};            // a class byte past 127
    bind(1, full(1, 0, 0, 0, 6, 6), full(1, 0, 0, 0, 6, 6));
    bind(2, full(1, 0, 0, 0, 6, 6), full(1, 0, 0, 0, 6, 6));
    bind(3, full(1, 0, 0, 0, 6, 6), {});
    scenario_entry = 9;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // unit and variant fields must match the arguments inside each lambda, as they choose the
        // slot to look at.
        int32_t (*load)();
        int unit;
        int variant;
        const char* member;
        const char* archive;
        int kind;
    };
    const Case cases[] = {
        {"pc", [] { return char_sprites_load_pc(1); }, 1, 0, "p07a012.pcx", "char\\pc.qk",
         CHAR_SET_FULL},
        {"pc small", [] { return char_sprites_load_pc_small(1); }, 1, 0, "p07a012.pcx",
         "char\\pc.qk", CHAR_SET_SMALL},
        {"yh", [] { return char_sprites_load_yh(2); }, 2, 1, "yh034.pcx", "char\\yh.qk",
         CHAR_SET_FULL},
        {"yh small", [] { return char_sprites_load_yh_small(2); }, 2, 1, "yh034.pcx", "char\\yh.qk",
         CHAR_SET_SMALL},
        {"sm 0", [] { return char_sprites_load_sm(2, 0); }, 2, 0, "sm505.pcx", "char\\sm.qk",
         CHAR_SET_FULL},
        {"sm 1", [] { return char_sprites_load_sm(2, 1); }, 2, 1, "sm034.pcx", "char\\sm.qk",
         CHAR_SET_FULL},
        {"sm 0 of class byte 133", [] { return char_sprites_load_sm(3, 0); }, 3, 0, "sm633.pcx",
         "char\\sm.qk", CHAR_SET_FULL},
        {"ss", [] { return char_sprites_load_ss(1, 77, 1); }, 1, 1, "ss077.pcx", "char\\ssp009.qk",
         CHAR_SET_FULL},
        {"pc as", [] { return char_sprites_load_pc_as(2, 1, 2); }, 2, 0, "p01a002.pcx",
         "char\\pc.qk", CHAR_SET_FULL},
    };
    for (const Case& c : cases) {
        // Several rows use the same unit and variant, so the slots are emptied between them; a
        // pointer found afterwards comes from this row's load.
        char_sprites_clear();
        ASSERT_EQ(c.load(), CHAR_SPRITES_OK) << c.what << " " << char_sprite_names.member;
        const CharSpriteSlot& slot = char_sprite_slots[static_cast<std::size_t>(c.unit)];
        const CharSpriteSet* set = c.variant == 0 ? slot.leader : slot.soldier;
        ASSERT_NE(set, nullptr) << c.what;
        EXPECT_STREQ(set->member, c.member) << c.what;
        EXPECT_STREQ(set->archive, c.archive) << c.what;
        EXPECT_EQ(set->kind, c.kind) << c.what;
        EXPECT_STREQ(char_sprite_names.member, c.member) << c.what;
    }
}

TEST_F(CharSpritesTest, UnitsAskingForTheSameSheetShareOneSetAndSmallIsAnother) {
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh003.pcx", sheet(1)}}));
    units[4].troop_class = 3;
    units[9].troop_class = 3;
    bind(4, {}, full(1, 1, 1, 0, 6, 6));
    // Unit 9 has a record of the other kind than unit 4. Its full load still succeeds with unit
    // 4's cells, since a shared set keeps the cut made by whoever loaded it first.
    bind(9, {}, small(4, 6, 6));
    ASSERT_EQ(char_sprites_load_yh(4), CHAR_SPRITES_OK);
    ASSERT_EQ(char_sprites_load_yh(9), CHAR_SPRITES_OK);
    EXPECT_EQ(char_sprite_slots[4].soldier, char_sprite_slots[9].soldier);
    EXPECT_EQ(char_sprite_slots[9].soldier_index, 0);
    ASSERT_EQ(char_sprites_load_yh_small(9), CHAR_SPRITES_OK);
    // The kind is part of what identifies a set: the same member and archive asked for as small
    // takes a new one, and the slot moves over to it.
    EXPECT_EQ(char_sprite_slots[9].soldier_index, 1);
    EXPECT_EQ(char_sprite_slots[9].soldier->kind, CHAR_SET_SMALL);
    const Picture16 s = load_sheet("yh003.pcx", "char\\yh.qk");
    // A small set is one plain row of cells taken from the top of the sheet, 96 pixels apart, with
    // no mirrored copies.
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(cut_from(char_sprite_slots[9].soldier->cells[c], s, c * 96, 0, 96, 96));
    EXPECT_TRUE(char_sprite_slots[9].soldier->cells[4].empty());
}

// A small set's cells take the width and the height their layout gives, each on its own.
TEST_F(CharSpritesTest, SmallCellsTakeTheirOwnWidthAndHeight) {
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh000.pcx", sheet(1)}}));
    bind(0, {}, small(2, 6, 3));
    ASSERT_EQ(char_sprites_load_yh_small(0), CHAR_SPRITES_OK);
    const Picture16 s = load_sheet("yh000.pcx", "char\\yh.qk");
    const CharSpriteSet& set = *char_sprite_slots[0].soldier;
    EXPECT_TRUE(cut_from(set.cells[0], s, 0, 0, 96, 48));
    EXPECT_TRUE(cut_from(set.cells[1], s, 96, 0, 96, 48));
    EXPECT_TRUE(set.cells[2].empty());
}

TEST_F(CharSpritesTest, SmallCountsAreHeldToTheFortyEightCells) {
    // Fifty columns leave room for all 49 cells asked for, so what stops the count at 48 is the
    // size of the set.
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh000.pcx", sheet(1, 96 * 50, 96)}}));
    bind(0, {}, small(49, 6, 6));
    ASSERT_EQ(char_sprites_load_yh_small(0), CHAR_SPRITES_OK);
    const CharSpriteSet& set = *char_sprite_slots[0].soldier;
    for (int c = 0; c < CHAR_SPRITE_CELLS; ++c) EXPECT_FALSE(set.cells[c].empty()) << c;
}

TEST_F(CharSpritesTest, TheSetAfterTheLastFindsNoRoom) {
    std::vector<datakit::QkMember> members;
    for (int i = 0; i < CHAR_SPRITE_SET_COUNT + 1; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ss%03d.pcx", i);
        // The sheets are only 8 x 8 while the layout asks for 16 x 16 cells. That does not matter
        // here: the load succeeds and takes a set, which is all this test counts.
        members.push_back({name, datakit::pcx24(8, 8, Bytes(8 * 8 * 3, static_cast<uint8_t>(i)))});
    }
    ASSERT_TRUE(datakit::write_qk("char/ssp000.qk", members));
    bind(5, full(1, 0, 0, 0, 1, 1), full(1, 0, 0, 0, 1, 1));
    // One slot is reused throughout. Each new name takes the next set and the earlier ones stay in
    // use, so the sets run out although only one is pointed at.
    for (int i = 0; i < CHAR_SPRITE_SET_COUNT; ++i) {
        ASSERT_EQ(char_sprites_load_ss(5, i, 0), CHAR_SPRITES_OK) << i;
        EXPECT_EQ(char_sprite_slots[5].leader_index, i);
    }
    testsupport::LogCapture log;
    EXPECT_EQ(char_sprites_load_ss(5, CHAR_SPRITE_SET_COUNT, 0), CHAR_SPRITES_OVERFLOW);
    // The slot held the last set until this call. A load that finds no room must empty it, or the
    // unit would go on showing the previous sheet.
    EXPECT_EQ(char_sprite_slots[5].leader, nullptr);
    EXPECT_EQ(char_sprite_slots[5].leader_index, -1);
    // A full set that finds no room fails without a log line; the small one below writes one.
    EXPECT_TRUE(log.texts.empty());
    // Writes a name no set holds straight into the shared name buffer, because
    // char_sprites_get_small builds no name of its own. With a held name and kind it could succeed
    // instead of overflowing.
    std::snprintf(char_sprite_names.member, CHAR_SPRITE_NAME_SIZE, "x");
    EXPECT_EQ(char_sprites_get_small(5, 1), CHAR_SPRITES_OVERFLOW);
    EXPECT_TRUE(log.contains("char sprite overflow!\n"));
    // A sheet already held is still found.
    EXPECT_EQ(char_sprites_load_ss(5, 7, 0), CHAR_SPRITES_OK);
    // The search for a held set has to come before the search for a free one, otherwise a full
    // cache could no longer serve the sheets it holds.
    EXPECT_EQ(char_sprite_slots[5].leader_index, 7);
}

TEST_F(CharSpritesTest, AFailedLoadLeavesTheSlotEmptyAndIsLogged) {
    ASSERT_TRUE(
        datakit::write_qk("char/yh.qk", {{"yh001.pcx", sheet(1)}, {"yh002.pcx", Bytes(40, 7)}}));
    units[0].troop_class = 1;
    bind(0, {}, full(1, 0, 0, 0, 6, 6));
    // A good load first, so that slot 0 points at set 0 and the failures below have something to
    // clear.
    ASSERT_EQ(char_sprites_load_yh(0), CHAR_SPRITES_OK);
    testsupport::LogCapture log;
    // Two ways to fail: member yh002 is there but its 40 bytes are no picture, and yh009 is not in
    // the archive at all.
    for (uint16_t troop : {2, 9}) {
        units[0].troop_class = troop;
        EXPECT_EQ(char_sprites_load_yh(0), CHAR_SPRITES_NOT_LOADED) << troop;
        EXPECT_EQ(char_sprite_slots[0].soldier, nullptr);
        EXPECT_EQ(char_sprite_slots[0].soldier_index, -1);
        // Set 1 is the next one a load would take. It must be free again after a failure, or
        // repeated failures would use up the sets.
        EXPECT_EQ(char_sprite_sets[1].kind, CHAR_SET_FREE);
    }
    // The game's own log lines; the lines for the player (which also reach the log) aside.
    std::vector<std::string> game_log;
    // With start position 0, rfind can only match at the beginning of the text, so this is a
    // prefix test.
    for (const auto& t : log.texts)
        if (t.rfind("korvane: ", 0) != 0) game_log.push_back(t);
    // One failure writes five pieces. The empty second piece is a placeholder for the member name,
    // which differs between the two failures.
    const std::vector<std::string> one = {"file not opened.    ", "", "  ,  ", "char\\yh.qk", "\n"};
    ASSERT_EQ(game_log.size(), 2u * one.size());
    for (std::size_t i = 0; i < game_log.size(); ++i) {
        // Piece 1 of each group of five is the member name: i = 1 belongs to the first failure and
        // expects yh002.pcx, i = 6 to the second and expects yh009.pcx.
        const std::string want = i % one.size() == 1 ? (i < one.size() ? "yh002.pcx" : "yh009.pcx")
                                                     : one[i % one.size()];
        EXPECT_EQ(game_log[i], want) << i;
    }
    // Units out of the table's range.
    EXPECT_EQ(char_sprites_get_full(-1, 0), CHAR_SPRITES_NOT_LOADED);
    EXPECT_EQ(char_sprites_get_full(CHAR_SPRITE_SLOT_COUNT, 0), CHAR_SPRITES_NOT_LOADED);
    EXPECT_EQ(char_sprites_get_full(0, 2), CHAR_SPRITES_NOT_LOADED);
}

TEST_F(CharSpritesTest, ClearingResetsSetsAndSlots) {
    ASSERT_TRUE(datakit::write_qk("char/yh.qk", {{"yh001.pcx", sheet(1)}}));
    ASSERT_TRUE(datakit::write_qk("char/pc.qk", {{"p00a000.pcx", sheet(2)}}));
    units[0].troop_class = 1;
    units[1].troop_class = 1;
    // Unit 0 is also loaded as a full set below, from this small record. Only the kind and number
    // of that set matter here, not its cells.
    bind(0, small(2, 6, 6), small(2, 6, 6));
    bind(1, full(1, 0, 0, 0, 6, 6), small(2, 6, 6));
    // The order of the four loads fixes the set numbers used below. Sets 0 and 2 share the name
    // p00a000.pcx, and sets 1 and 3 share yh001.pcx; only the kind keeps them apart.
    ASSERT_EQ(char_sprites_load_pc_small(0), CHAR_SPRITES_OK);  // set 0, small
    ASSERT_EQ(char_sprites_load_yh(0), CHAR_SPRITES_OK);        // set 1, full
    ASSERT_EQ(char_sprites_load_pc(1), CHAR_SPRITES_OK);        // set 2, full
    ASSERT_EQ(char_sprites_load_yh_small(1), CHAR_SPRITES_OK);  // set 3, small
    // A value other than zero, so that the check further down can tell a reset slot from an
    // untouched one.
    char_sprite_slots[0].sprite_mode = 2;
    char_sprites_clear_small();
    // A slot whose leader set was small is reset whole.
    EXPECT_EQ(char_sprite_slots[0].leader, nullptr);
    // This soldier set is set 1, a full one that stays loaded. The slot lets go of it all the
    // same, because the small leader decides for the whole slot.
    EXPECT_EQ(char_sprite_slots[0].soldier, nullptr);
    EXPECT_EQ(char_sprite_slots[0].soldier_index, -1);
    EXPECT_EQ(char_sprite_slots[0].sprite_mode, 0);
    // A small soldier set beside a full leader set no longer points at the reset set.
    EXPECT_EQ(char_sprite_slots[1].leader_index, 2);
    EXPECT_EQ(char_sprite_slots[1].soldier, nullptr);
    EXPECT_EQ(char_sprite_slots[1].soldier_index, -1);
    EXPECT_EQ(char_sprite_sets[0].kind, CHAR_SET_FREE);
    // Clearing the small sets keeps full ones in place, even when no slot points at them any more,
    // as with set 1 now.
    EXPECT_EQ(char_sprite_sets[1].kind, CHAR_SET_FULL);
    EXPECT_EQ(char_sprite_sets[3].kind, CHAR_SET_FREE);
    EXPECT_TRUE(char_sprite_sets[3].cells[0].empty());
    EXPECT_STREQ(char_sprite_sets[3].member, "");
    char_sprites_clear();
    // The empty state of a slot is null pointers, mode 0 and both indices -1; 0 would not do for
    // an index, since it is the number of the first set.
    for (const CharSpriteSlot& s : char_sprite_slots) {
        EXPECT_EQ(s.leader, nullptr);
        EXPECT_EQ(s.soldier, nullptr);
        EXPECT_EQ(s.sprite_mode, 0);
        EXPECT_EQ(s.leader_index, -1);
        EXPECT_EQ(s.soldier_index, -1);
    }
    for (const CharSpriteSet& s : char_sprite_sets) EXPECT_EQ(s.kind, CHAR_SET_FREE);
}

}  // namespace
