// The lines that tell the player about missing, refused and unwritable files.
#include "platform/data_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace {

TEST(DataReport, LinesNameTheGamePathAndWhereItResolved) {
    testsupport::TempWorkDir dir;
    std::filesystem::create_directories("cs");
    std::ofstream("cs/CS.QK") << "x";
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"cs\\cs.qk", "korvane: cs/cs.qk (cs/CS.QK): damaged"},
        {"cs/CS.QK", "korvane: cs/CS.QK: damaged"},
        {"orgdata\\FONT.BIN", "korvane: orgdata/FONT.BIN: damaged"},  // missing: kept as written
        {"..\\up.qk", "korvane: ../up.qk: damaged"},                  // refused by the resolver
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::data_file_line(c.path, "damaged"), c.line) << c.path;
}

// A file under a folder that is not there is told as the shallowest missing folder, once for all
// the files under it and whatever the case the game names it in.
TEST(DataReport, AFileInAMissingFolderIsToldAsTheFolder) {
    testsupport::TempWorkDir dir;
    std::filesystem::create_directories("TDT/gt");
    std::ofstream("TDT/fidx") << "a file, not a folder";
    std::ofstream("top.pcx") << "x";
    const struct {
        const char* path;
        const char* folder;  // the folder line, or "" when the file is told itself
    } cases[] = {
        {"tdt\\gt\\yname.tdt", ""},
        {"top.pcx", ""},
        {"missing.pcx", ""},
        {"tdt\\sibr\\sibr000.tdt", "korvane: tdt/sibr/ (TDT/sibr/): not found"},
        {"tdt\\fidx\\face000.tdt", "korvane: tdt/fidx/ (TDT/fidx/): not found"},
        {"TDT/GT/deeper/x.tdt", "korvane: TDT/GT/deeper/ (TDT/gt/deeper/): not found"},
        {"music\\track02.*", "korvane: music/: not found"},
        {"a\\b\\c\\d.bin", "korvane: a/: not found"},
        {".\\a\\d.bin", "korvane: a/: not found"},
        {"..\\up\\x.qk", ""},  // refused by the resolver
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::missing_folder_line(c.path).value_or(""), c.folder) << c.path;

    plat::reset_reports();
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    plat::report_data_file("orgdata\\FONT.BIN", "not found");
    plat::report_data_file("ORGDATA\\FNT_SYS.BIN", "not found");
    plat::report_data_file("orgdata\\scen\\D00.DAT", "not found");
    plat::report_data_file("TDT\\gt\\missing.tdt", "not found");
    // Other reasons are about the bytes of a file, and name it.
    plat::report_data_file("orgdata\\TITLE.DG2", "damaged");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvane: orgdata/: not found\n"
              "korvane: TDT/gt/missing.tdt: not found\n"
              "korvane: orgdata/TITLE.DG2: damaged\n");
    EXPECT_EQ(log.texts.size(), 3u);
}

TEST(DataReport, EachLineIsPrintedOnceAndReachesTheLogSink) {
    plat::reset_reports();
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    plat::report_data_file("a.qk", "not found");
    plat::report_data_file("a.qk", "not found");
    plat::report_data_file("a.qk", "damaged archive directory");
    plat::report_write_failure("kvc000.pcx", "Permission denied");
    plat::report_problem("no game data in /x");
    plat::report_problem("no game data in /x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvane: a.qk: not found\n"
              "korvane: a.qk: damaged archive directory\n"
              "korvane: cannot write kvc000.pcx: Permission denied\n"
              "korvane: no game data in /x\n");
    EXPECT_EQ(log.texts.size(), 4u);
    EXPECT_TRUE(log.contains("korvane: a.qk: not found"));
    plat::reset_reports();
    testing::internal::CaptureStderr();
    plat::report_data_file("a.qk", "not found");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvane: a.qk: not found\n");
}

}  // namespace
