#include "media/game_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Texts and numbers reach the log sink as given, one piece each, and no log file is made.
TEST(GameLog, TextsAndNumbersReachTheSinkAsGiven) {
    testsupport::TempWorkDir dir;
    testsupport::LogCapture log;
    log_set_file("debug.txt");
    log_begin();
    log_string("file not opened.    ");
    log_string("a");
    log_string("");
    log_number(-70000);
    log_number(0);
    log_string("\n");
    log_flush();
    log_end();
    EXPECT_EQ(log.texts,
              (std::vector<std::string>{"file not opened.    ", "a", "", "-70000", "0", "\n"}));
    EXPECT_FALSE(std::filesystem::exists("debug.txt"));
}

}  // namespace
