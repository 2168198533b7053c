#include "platform/data_report.h"

#include <cstdio>
#include <set>

#include "platform/files.h"
#include "platform/log_sink.h"

namespace plat {

namespace {

std::set<std::string>& printed() {
    static std::set<std::string> lines;
    return lines;
}

void emit_once(std::string line) {
    if (!printed().insert(line).second) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    log_emit(line);
}

}  // namespace

std::string data_file_line(std::string_view game_path, std::string_view reason) {
    std::string shown(game_path);
    for (auto& c : shown)
        if (c == '\\') c = '/';
    std::string line = "korvane: " + shown;
    const auto resolved = resolve_path(game_path);
    if (resolved && *resolved != shown) {
        line += " (";
        line += *resolved;
        line += ")";
    }
    line += ": ";
    line += reason;
    return line;
}

void report_data_file(std::string_view game_path, std::string_view reason) {
    emit_once(data_file_line(game_path, reason));
}

void report_data_member(std::string_view archive_path, std::string_view member,
                        std::string_view reason) {
    std::string what(member);
    what += ": ";
    what += reason;
    emit_once(data_file_line(archive_path, what));
}

void report_write_failure(std::string_view game_path, std::string_view reason) {
    std::string line = "korvane: cannot write ";
    line += game_path;
    line += ": ";
    line += reason;
    emit_once(std::move(line));
}

void report_problem(std::string_view text) {
    std::string line = "korvane: ";
    line += text;
    emit_once(std::move(line));
}

void reset_reports() { printed().clear(); }

}  // namespace plat
