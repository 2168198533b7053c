#pragma once
// Shared by the fuzz targets: a private temporary working directory for targets whose parsers
// read files, and the input written as such a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/log_sink.h"

namespace fuzzsupport {

// Makes a fresh directory under the system's temporary folder the working directory for the
// process's life and removes it at exit. The game's log goes nowhere meanwhile.
inline void enter_private_dir() {
    static bool done = false;
    if (done) return;
    done = true;
    static std::string dir;
    // In memory where the system has a memory file system: the targets write every input.
    std::error_code shm_ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", shm_ec) && ::access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "korvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    std::filesystem::current_path(dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(dir, ec);
    });
    plat::set_log_sink([](std::string_view) {});
}

// Writes the bytes as a file of the working directory (a host path, subfolders made); false when
// it cannot be written.
inline bool write_input(const std::string& host_path, const uint8_t* data, size_t size) {
    const std::filesystem::path p = host_path;
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // A new file rather than the old one cut short, which some file systems flush to disk.
    std::filesystem::remove(p, ec);
    std::FILE* f = std::fopen(host_path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace fuzzsupport
