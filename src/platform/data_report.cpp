#include "platform/data_report.h"

#include <cstdio>
#include <set>
#include <string>

#include "platform/files.h"

namespace plat {

namespace {
std::set<std::string>& reported() {
    static std::set<std::string> s;
    return s;
}
}  // namespace

void report_data_file(std::string_view game_path, std::string_view reason) {
    if (!reported().emplace(game_path).second) return;
    const auto host = resolve_path(game_path);
    std::fprintf(stderr, "%.*s (%s): %.*s\n", static_cast<int>(game_path.size()), game_path.data(),
                 host ? host->c_str() : "outside the data directory", static_cast<int>(reason.size()),
                 reason.data());
}

void report_data_file_reset() { reported().clear(); }

}  // namespace plat
