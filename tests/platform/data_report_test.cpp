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
