/*
 * Lists the entries of one directory whose names fit a wildcard pattern. find_files splits the
 * pattern at its last separator, has resolve_path turn the directory part into a host path, and
 * puts each entry's name through wildcard_match before asking the system for its size and
 * attributes. The matching itself is a single loop with one remembered star, so it needs neither
 * recursion nor extra memory.
 */
#include "platform/file_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/files.h"

namespace plat {

namespace {

bool same_letter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// On a mismatch the loop returns to the latest '*' and lets it take one more character. With "a*c"
// and "abcc", the star first takes nothing, then "b", then "bc", after which the final 'c' matches
// and the name is used up. Going back to the latest star is enough, since an earlier one could
// gain nothing by taking more.
bool match_from(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && same_letter(p[pi], n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Only stars may remain in the pattern here, as they can match nothing; a leftover '?' or
    // letter means the name was too short.
    return pi == p.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (match_from(pattern, name)) return true;
    // "*." at the end of a pattern (as in "*.*") also takes a name without an extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return match_from(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// For "map\\*.pct" the directory part is "map" and the name part "*.pct". Wildcards work only in
// the name part; the directory part is resolved as an ordinary path.
std::vector<FoundFile> find_files(std::string_view pattern) {
    std::vector<FoundFile> found;
    size_t cut = pattern.find_last_of("/\\");
    std::string_view dir_part =
        cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut);
    std::string_view name_part = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (name_part.empty()) return found;
    std::string dir = ".";
    if (!dir_part.empty()) {
        auto host = resolve_path(dir_part);
        if (!host) return found;
        dir = *host;
    } else if (!pattern.empty() && (pattern.front() == '/' || pattern.front() == '\\')) {
        return found;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return found;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == ".." || !wildcard_match(name_part, name)) continue;
        struct stat st;
        std::string full = dir + "/" + e->d_name;
        // An entry that cannot be examined, such as a link whose target is gone, is left out.
        if (::stat(full.c_str(), &st) != 0) continue;
        FoundFile f;
        f.name = e->d_name;
        bool is_dir = S_ISDIR(st.st_mode);
        // Sizes beyond 32 bits are held at 0xFFFFFFFF instead of wrapping round to a small number.
        f.size = is_dir ? 0 : static_cast<uint32_t>(std::min<long long>(st.st_size, 0xFFFFFFFFll));
        f.attributes = is_dir ? FILE_ATTR_DIRECTORY : FILE_ATTR_ARCHIVE;
        if (::access(full.c_str(), W_OK) != 0) f.attributes |= FILE_ATTR_READ_ONLY;
        found.push_back(std::move(f));
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the result repeatable; the comparison is by
    // bytes, which puts "B" before "a".
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

}  // namespace plat
