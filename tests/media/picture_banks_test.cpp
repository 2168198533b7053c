/*
 * Builds small archives of generated sheets, has load_ui_pictures() cut them into the global
 * picture banks, and checks which slots are filled and at what size. The banks are globals that
 * outlive a test, so the fixture clears them before and after each one. An archive has to be
 * written before the load, and a bank whose sheet is absent has to stay empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "map/range_overlay.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "test_support.h"

namespace {

// Pixel i gets index 1 + i % 200, so index 0 does not occur in a sheet and neighbouring pixels
// differ, which lets a cell cut at the wrong place show up.
datakit::Bytes sheet(int w, int h) {
    datakit::Bytes palette(768, 0);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i);
    datakit::Bytes idx(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(1 + i % 200);
    return datakit::pcx8(w, h, idx, palette);
}

// Without this, slots filled by one test would still be filled in the next and break its checks
// for empty slots.
void reset_banks() {
    for (Picture16& p : ui_pictures) pic_init(&p);
    for (Picture16& p : font16_cells) pic_init(&p);
    for (Picture16& p : area_tiles) pic_init(&p);
    pic_init(&worm_picture);
}

class PictureBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_banks();
        std::filesystem::create_directory(dir.path / "cs");
    }
    void TearDown() override { reset_banks(); }
    testsupport::TempWorkDir dir;
};

TEST_F(PictureBankTest, MembersAreCutIntoTheirSlots) {
    // Sheet sizes fix the cell counts: 128 x 96 in 32 x 32 cells gives 12, slots 10 to 21; 160 x
    // 96 in 32 x 48 cells gives 10, slots 140 to 149. CUR.PCX is stored in capitals and its slots
    // must be filled all the same.
    const std::vector<datakit::QkMember> members = {
        {"CUR.PCX", sheet(128, 96)},    {"load.pcx", sheet(40, 20)}, {"win.pcx", sheet(48, 48)},
        {"flag.pcx", sheet(128, 64)},   {"hm.pcx", sheet(160, 96)},  {"mc.pcx", sheet(230, 46)},
        {"font2.pcx", sheet(256, 256)}, {"worm.pcx", sheet(7, 9)},   {"area3.pcx", sheet(256, 48)},
    };
    ASSERT_TRUE(datakit::write_qk("cs/cs.qk", members));
    load_ui_pictures();
    struct Slot {
        int slot, width, height;
    };
    const Slot slots[] = {
        {10, 32, 32},  {21, 32, 32},  {22, 40, 20},  {30, 16, 16}, {38, 16, 16},
        {90, 32, 32},  {95, 32, 32},  {96, 16, 16},  {97, 32, 32}, {140, 32, 48},
        {149, 32, 48}, {150, 46, 46}, {154, 46, 46},
    };
    for (const Slot& s : slots) {
        EXPECT_FALSE(ui_pictures[s.slot].empty()) << s.slot;
        EXPECT_EQ(ui_pictures[s.slot].width, s.width) << s.slot;
        EXPECT_EQ(ui_pictures[s.slot].height, s.height) << s.slot;
    }
    // Missing members, unlisted slots and the status icons stay empty.
    for (int slot : {9, 23, 39, 40, 98, 100, 108, 110, 155})
        EXPECT_TRUE(ui_pictures[slot].empty()) << slot;
    // Slot 96 keeps the top-left corner of its own cell.
    Picture16 flags;
    pic_load_pack(&flags, "flag.pcx", "cs\\cs.qk");
    ASSERT_FALSE(flags.empty());
    // Slot 96 is cell 6 of the bank that starts at 90: column 2, row 1 of the 32 x 32 cells, hence
    // the origin (64, 32). The four corners of its 16 x 16 part are compared.
    for (int y : {0, 15})
        for (int x : {0, 15})
            EXPECT_EQ(ui_pictures[96].pixels[y * 16 + x], flags.pixels[(32 + y) * 128 + 64 + x]);
    EXPECT_FALSE(font16_cells[255].empty());
    EXPECT_EQ(font16_cells[255].width, 16);
    EXPECT_EQ(worm_picture.width, 7);
    EXPECT_FALSE(area_tiles[47].empty());
}

// The banks the other test leaves out, each as a sheet of exactly its cells: the last cell is
// filled, the slot after it stays empty.
TEST_F(PictureBankTest, EveryBankFillsUpToItsLastCell) {
    ASSERT_TRUE(datakit::write_qk("cs/cs.qk", {{"hpnum.pcx", sheet(160, 16)},
                                               {"movemode.pcx", sheet(48, 16)},
                                               {"box.pcx", sheet(32, 8)},
                                               {"cit.pcx", sheet(448, 32)},
                                               {"bomb.pcx", sheet(448, 64)},
                                               {"start.pcx", sheet(20, 10)},
                                               {"atl.pcx", sheet(5, 6)},
                                               {"atr.pcx", sheet(6, 5)}}));
    load_ui_pictures();
    struct Bank {
        int first, count, width, height;
    };
    for (const Bank& b :
         {Bank{40, 10, 16, 16}, Bank{50, 3, 16, 16}, Bank{60, 4, 8, 8}, Bank{70, 14, 32, 32},
          Bank{110, 7, 64, 64}, Bank{23, 1, 20, 10}, Bank{137, 1, 5, 6}, Bank{138, 1, 6, 5}}) {
        // For the bank at 70 with 14 cells this is slot 83.
        const int last = b.first + b.count - 1;
        SCOPED_TRACE(last);
        ASSERT_FALSE(ui_pictures[last].empty());
        EXPECT_EQ(ui_pictures[last].width, b.width);
        EXPECT_EQ(ui_pictures[last].height, b.height);
    }
    // The slot after the bank at 40 is 50, which the next bank fills, so it is not in this list.
    for (int slot : {53, 64, 84, 117}) EXPECT_TRUE(ui_pictures[slot].empty()) << slot;
}

TEST_F(PictureBankTest, AMissingArchiveLeavesEveryBankEmpty) {
    // SetUp has made the cs directory, but no archive was written into it.
    load_ui_pictures();
    for (const Picture16& p : ui_pictures) EXPECT_TRUE(p.empty());
    EXPECT_TRUE(font16_cells[0].empty());
    EXPECT_TRUE(worm_picture.empty());
}

}  // namespace
