/*
 * Checks wildcard directory listing, plus helpers for byte rectangles, number files and random
 * seeds. dir_list fills a DirList from a pattern, and the name, size and attribute calls then read
 * the entry under its cursor, which dir_move and its variants shift. The fixture lays out a small
 * Save folder; the later tests make their own files or need none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/emu_memory.h"
#include "datakit/datakit.h"
#include "media/dir_list.h"
#include "media/mem_utils.h"
#include "platform/clock.h"
#include "platform/file_search.h"
#include "test_support.h"

namespace {

class DirListTest : public ::testing::Test {
protected:
    // Each file is as long as its own path, so a test can work out the expected size from the
    // name: Save/slot1.DAT holds 14 bytes. slot3.txt and readme are there to be left out by the
    // *.dat pattern.
    void SetUp() override {
        std::filesystem::create_directory("Save");
        for (const char* name :
             {"Save/slot1.DAT", "Save/SLOT2.dat", "Save/slot3.txt", "Save/readme"})
            ASSERT_TRUE(datakit::write_file(name, datakit::Bytes(std::string(name).size(), 'x')));
        std::filesystem::create_directory("Save/old.dat");
    }
    testsupport::TempWorkDir dir;
};

TEST_F(DirListTest, ListsMatchesWithACursor) {
    DirList list;
    ASSERT_EQ(dir_list(&list, "save\\*.dat"), 1);
    ASSERT_EQ(list.count, 3);  // the directory old.dat matches too
    // Entries are expected in byte order, where capitals come first: S is 0x53, o is 0x6F and s is
    // 0x73.
    EXPECT_STREQ(dir_name(&list), "SLOT2.dat");
    EXPECT_EQ(dir_size(&list), static_cast<int32_t>(std::string("Save/SLOT2.dat").size()));
    EXPECT_STREQ(dir_move_name(&list, DIR_NEXT), "old.dat");
    EXPECT_EQ(dir_attributes(&list) & plat::FILE_ATTR_DIRECTORY, plat::FILE_ATTR_DIRECTORY);
    EXPECT_STREQ(dir_move_name(&list, DIR_NEXT), "slot1.DAT");
    EXPECT_EQ(dir_move_attributes(&list, DIR_NEXT) & plat::FILE_ATTR_DIRECTORY, 0);
    EXPECT_STREQ(dir_name(&list), "slot1.DAT");  // never past the last
    EXPECT_STREQ(dir_move_name(&list, DIR_FIRST), "SLOT2.dat");
    dir_move(&list, DIR_PREV);
    EXPECT_STREQ(dir_name(&list), "SLOT2.dat");  // never before the first
    EXPECT_EQ(dir_move_size(&list, DIR_LAST),
              static_cast<int32_t>(std::string("Save/slot1.DAT").size()));

    // A cursor at the count is past the list.
    list.cursor = list.count;
    EXPECT_STREQ(dir_name(&list), "ERROR");
    EXPECT_EQ(dir_size(&list), 0);
    list.cursor = 0;

    ASSERT_TRUE(datakit::write_file("Save/slot0.dat", {}));
    // The call takes no pattern, so the list has to remember its own. The new empty file counts
    // too: three entries become four.
    EXPECT_EQ(dir_relist(&list), 1);
    EXPECT_EQ(list.count, 4);
}

TEST_F(DirListTest, NothingMatches) {
    DirList list;
    EXPECT_EQ(dir_list(&list, "save\\*.bin"), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_STREQ(dir_name(&list), "ERROR");
    EXPECT_EQ(dir_size(&list), 0);
    EXPECT_EQ(dir_attributes(&list), 0);
    dir_move(&list, DIR_NEXT);
    EXPECT_STREQ(dir_name(&list), "ERROR");
    EXPECT_EQ(dir_list(&list, "..\\*"), 0);
    EXPECT_EQ(dir_list(&list, "nodir\\*"), 0);
}

TEST(FileSearch, Wildcards) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The pattern has to cover the whole name, so *.dat refuses a.data, and ? needs exactly one
    // character. *.* also takes a name without a dot.
    const Case cases[] = {
        {"*.dat", "A.DAT", true},         {"*.dat", "a.data", false},
        {"slot?.dat", "slot1.dat", true}, {"slot?.dat", "slot.dat", false},
        {"*.*", "readme", true},          {"*", "x.y", true},
        {"s*t*.txt", "slot3.txt", true},  {"*.pct", "sma01.pcx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DirListNames, LongNamesAreCutTo99Characters) {
    testsupport::TempWorkDir dir;
    const std::string name(150, 'n');
    ASSERT_TRUE(datakit::write_file(name, {}));
    DirList list;
    ASSERT_EQ(dir_list(&list, "n*"), 1);
    EXPECT_EQ(std::string(dir_name(&list)), name.substr(0, 99));
}

TEST(MemUtils, RectanglesAndNumberFile) {
    uint8_t src[4 * 3], dst[6 * 3] = {};
    for (int i = 0; i < 12; ++i) src[i] = static_cast<uint8_t>(i + 1);
    // The strides are 4 and 6 and the block is 2 wide and 3 high, so row 2 starts at src[8] and
    // lands at dst[12]; its second byte, 10, ends up in dst[13].
    copy_rect_bytes(src, dst, 4, 6, 2, 3);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 2);
    EXPECT_EQ(dst[2], 0);
    EXPECT_EQ(dst[6], 5);
    EXPECT_EQ(dst[13], 10);
    fill_rect_bytes(dst, 3, 0x7F, 6, 2);
    EXPECT_EQ(dst[8], 0x7F);
    EXPECT_EQ(dst[9], 0);
    EXPECT_EQ(dst[12], 9);

    // One column over every row; a fill reaches its first row and no byte beyond its width.
    uint8_t column[3 * 4] = {};
    copy_rect_bytes(src, column, 4, 4, 1, 3);
    EXPECT_EQ(std::vector<uint8_t>(column, column + 12),
              (std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0}));
    fill_rect_bytes(column, 2, 0xEE, 4, 2);
    EXPECT_EQ(std::vector<uint8_t>(column, column + 12),
              (std::vector<uint8_t>{0xEE, 0xEE, 0, 0, 0xEE, 0xEE, 0, 0, 9, 0, 0, 0}));

    testsupport::TempWorkDir dir;
    const std::string text = "  42 frames\nsecond line 7\n";
    ASSERT_TRUE(datakit::write_file("count.txt", datakit::Bytes(text.begin(), text.end())));
    // Leading blanks are skipped and reading stops after the first number, so the 7 on the second
    // line has no effect.
    EXPECT_EQ(read_number_file("COUNT.TXT"), 42);
    EXPECT_EQ(read_number_file("missing.txt"), 0);

    plat::use_test_clock(12345);
    seed_random_from_clock();
    const int32_t first = rand16();
    // Seeding by hand with the clock's value must give the same first number, which ties the seed
    // to the clock reading.
    rand16_seed(12345);
    EXPECT_EQ(rand16(), first);
    plat::use_real_clock();
}

}  // namespace
