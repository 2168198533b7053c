/*
 * Pairs game paths with listing patterns for the paths target, including a missing folder, a step
 * up through dots and an absolute path.
 */
#include <string>

#include "make_fuzz_corpus/seeds.h"

namespace {

// A game path, a zero byte, a listing pattern.
std::vector<uint8_t> path_input(const std::string& path, const std::string& pattern) {
    std::vector<uint8_t> out(path.begin(), path.end());
    // The zero marks where the path ends: "TOP.DAT" and "*.*" give 7 + 1 + 3 = 11 bytes.
    out.push_back(0);
    out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

}  // namespace

KORVANE_FUZZ_SEEDS(paths) {
    return {
        {"nested", path_input("DATA\\sub\\file.txt", "data\\*.bin")},
        {"top", path_input("TOP.DAT", "*.*")},
        {"missing", path_input("nowhere\\x.pcx", "nowhere\\*")},
        {"dots", path_input("data\\..\\top.dat", "?op.d*")},
        {"absolute", path_input("/etc/passwd", "/*")},
    };
}
