#pragma once
// Seeds made by the game's own writers: the bytes a writer puts into a file, read back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzzseeds {

// Calls write(path) with a fresh file path in a private temporary folder and returns the bytes
// written there (empty when nothing was written).
template <typename Write>
std::vector<uint8_t> written_by(Write write) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-seed-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return {};
    const std::filesystem::path file = std::filesystem::path(tmpl) / "seed.bin";
    write(file.string().c_str());
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return bytes;
}

// Width x height indices counting up from first.
inline std::vector<uint8_t> ramp(int width, int height, uint8_t first = 0) {
    std::vector<uint8_t> v(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

// A grey ramp palette of 256 RGB entries.
inline std::vector<uint8_t> grey_palette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = static_cast<uint8_t>(i);
    return p;
}

}  // namespace fuzzseeds
