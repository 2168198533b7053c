#pragma once
// Shared helpers for the test programs.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpu_features.h"
#include "platform/log_sink.h"

namespace testsupport {

// A case of a parameterised test that carries its own name.
template <class T>
concept NamedCase = requires(const T& c) {
    std::string_view(c.name);
};

// Prints such a case as its name in failure messages, instead of its bytes. A test file makes
// it found for its case structs with "using testsupport::PrintTo;" in their namespace.
template <NamedCase T>
void PrintTo(const T& c, std::ostream* os) {
    *os << std::string_view(c.name);
}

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

// Every vector level this processor runs, from one pixel at a time up to the widest.
inline std::vector<plat::VectorLevel> vector_levels() {
    std::vector<plat::VectorLevel> levels;
    for (int l = 0; l <= static_cast<int>(plat::vector_level_supported()); ++l)
        levels.push_back(static_cast<plat::VectorLevel>(l));
    return levels;
}

// Holds the pixel loops at one vector level while it lives.
class ScopedVectorLevel {
public:
    explicit ScopedVectorLevel(plat::VectorLevel level) : old_(plat::vector_level()) {
        plat::set_vector_level(level);
    }
    ~ScopedVectorLevel() { plat::set_vector_level(old_); }
    ScopedVectorLevel(const ScopedVectorLevel&) = delete;
    ScopedVectorLevel& operator=(const ScopedVectorLevel&) = delete;

private:
    plat::VectorLevel old_;
};

}  // namespace testsupport
