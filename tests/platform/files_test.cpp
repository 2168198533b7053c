/*
 * Checks how game paths, with either slash and in any case, become host paths under the working
 * directory, and how the calls that open, measure, read and replace files go through that same
 * lookup. The tests use relative names throughout, and the fixture's directory object is built
 * before SetUp writes its files. Refusals come back as values, such as an empty optional, a null
 * file or false, so the tests compare results and expect no exceptions.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/emu_memory.h"
#include "media/sound_manager.h"
#include "test_support.h"

namespace fs = std::filesystem;

class PathResolver : public ::testing::Test {
protected:
    // The names mix upper and lower case on purpose, so a lookup has to find the spelling on disk.
    // D00.dat is one byte long, which the length test relies on.
    void SetUp() override {
        fs::create_directories("OrgData/Scen");
        std::ofstream("OrgData/Scen/D00.dat") << "x";
        std::ofstream("font.pcx") << "y";
    }
    testsupport::TempWorkDir dir;
};

TEST_F(PathResolver, MatchesEachComponentWithoutRegardToCase) {
    struct Case {
        const char* game;
        const char* host;
    } cases[] = {
        {"orgdata\\scen\\D00.DAT", "OrgData/Scen/D00.dat"},
        {"ORGDATA\\SCEN\\d00.dat", "OrgData/Scen/D00.dat"},
        {"orgdata/scen/d00.dat", "OrgData/Scen/D00.dat"},
        {"FONT.PCX", "font.pcx"},
        {".\\font.pcx", "font.pcx"},
        // A missing component keeps the rest as written, so new files can be created.
        {"orgdata\\NEW\\a.bin", "OrgData/NEW/a.bin"},
        {"kvsave00.dat", "kvsave00.dat"},
    };
    for (const auto& c : cases) {
        auto r = plat::resolve_path(c.game);
        ASSERT_TRUE(r.has_value()) << c.game;
        EXPECT_EQ(*r, c.host) << c.game;
    }
}

TEST_F(PathResolver, RefusesPathsThatLeaveTheWorkingDirectory) {
    // A path with ".." is refused wherever it stands: "a/../b" would end up inside the directory
    // and still gets no answer.
    for (const char* p : {"", "/etc/passwd", "\\etc\\passwd", "..\\x", "orgdata\\..\\..\\x",
                          "a/../b", "C:\\windows\\x", "\\", "."}) {
        EXPECT_FALSE(plat::resolve_path(p).has_value()) << p;
        EXPECT_EQ(plat::open_file(p, "rb"), nullptr) << p;
    }
}

TEST_F(PathResolver, OpenAndLengthGoThroughTheResolver) {
    std::FILE* f = plat::open_file("orgdata\\SCEN\\d00.DAT", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(plat::file_length("ORGDATA\\scen\\D00.DAT"), 1);
    EXPECT_EQ(plat::file_length("orgdata\\missing.bin"), -1);
}

TEST_F(PathResolver, WholeFilesAreReadThroughTheResolver) {
    ASSERT_TRUE(plat::write_file_atomic("orgdata\\empty.bin", "", 0));
    const std::vector<uint8_t> big(10000, 0x5A);  // more than one read of the copy loop
    ASSERT_TRUE(plat::write_file_atomic("orgdata\\big.bin", big.data(), big.size()));
    // An empty file gives an optional holding an empty vector, while a missing one gives no value,
    // so callers can tell the two apart.
    const auto empty = plat::read_file("ORGDATA\\EMPTY.BIN");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(plat::read_file("orgdata\\big.bin"), big);
    EXPECT_EQ(plat::read_file("orgdata\\missing.bin"), std::nullopt);
    EXPECT_EQ(plat::read_file("..\\x"), std::nullopt);
}

TEST_F(PathResolver, AtomicWriteReplacesWholeFile) {
    const char first[] = "first contents";
    const char second[] = "2nd";
    // sizeof counts the closing zero, so the writes are 15 and then 4 bytes. A file merely
    // overwritten from its start would keep length 15.
    ASSERT_TRUE(plat::write_file_atomic("KVSAVE00.DAT", first, sizeof first));
    ASSERT_TRUE(plat::write_file_atomic("kvsave00.dat", second, sizeof second));
    EXPECT_EQ(fs::file_size("KVSAVE00.DAT"), sizeof second);
    EXPECT_FALSE(fs::exists("KVSAVE00.DAT.tmp"));
    EXPECT_FALSE(plat::write_file_atomic("..\\outside.dat", first, sizeof first));
}

// A rename the system refuses (the name is taken by a directory) fails the write, leaves what
// stands under the name, and takes the temporary file away.
TEST_F(PathResolver, AtomicWriteFailsWhenTheRenameIsRefused) {
    // A directory with something in it cannot be replaced by renaming a file over it.
    fs::create_directories("kvsave03.dat/inside");
    const char data[] = "record";
    std::string why;
    EXPECT_FALSE(plat::write_file_atomic("kvsave03.dat", data, sizeof data, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory("kvsave03.dat/inside"));
    EXPECT_FALSE(fs::exists("kvsave03.dat.tmp"));
}
