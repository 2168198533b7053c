#pragma once
// The file search of the original platform: the files of one directory whose names match a
// pattern with the wildcards '*' and '?', without regard to case ("map\\*.pct").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Attribute bits of a found file, as the original platform reports them.
inline constexpr uint32_t FILE_ATTR_READ_ONLY = 0x01;
inline constexpr uint32_t FILE_ATTR_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTR_ARCHIVE = 0x20;

struct FoundFile {
    std::string name;  // the name alone, without its directory
    uint32_t size = 0;
    uint32_t attributes = 0;
};

// The matches of a game path pattern whose last component may hold wildcards, in name order;
// "." and ".." are never reported. A pattern the resolver refuses matches nothing.
std::vector<FoundFile> find_files(std::string_view pattern);

// Whether a name matches a wildcard pattern without regard to case; "*.*" also matches names
// without a dot, as on the original platform.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace plat
