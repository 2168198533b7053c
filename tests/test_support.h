#pragma once
// Shared helpers for the test programs.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log_sink.h"

namespace testsupport {

// Collects every text handed to the game's log while it lives.
class LogCapture {
public:
    LogCapture() {
        plat::set_log_sink([this](std::string_view t) { texts.emplace_back(t); });
    }
    ~LogCapture() { plat::set_log_sink({}); }
    bool contains(std::string_view t) const {
        for (const auto& s : texts)
            if (s == t) return true;
        return false;
    }
    std::vector<std::string> texts;
};

// Makes a fresh temporary directory the working directory while it lives.
class TempWorkDir {
public:
    TempWorkDir() {
        char tmpl[] = "/tmp/korvane-test-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        path = d ? d : "/tmp";
        old = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~TempWorkDir() {
        std::error_code ec;
        std::filesystem::current_path(old, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;

private:
    std::filesystem::path old;
};

}  // namespace testsupport
