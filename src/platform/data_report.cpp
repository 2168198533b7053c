/*
 * Turns failures into one-line messages and passes them through a shared set of lines already
 * told, so a repeat goes neither to standard error nor to the log sink. A file that is not found
 * is first checked for a missing folder, which then replaces the file in the message.
 */
#include "platform/data_report.h"

#include <cctype>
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
    // insert reports false in second when the line is already there. The match is exact, so the
    // same file with another reason is a new line.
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
    // Compared after the slashes are turned, so a path that differs from the resolved one only by
    // backslashes gets no parentheses.
    if (resolved && *resolved != shown) {
        line += " (";
        line += *resolved;
        line += ")";
    }
    line += ": ";
    line += reason;
    return line;
}

std::optional<std::string> missing_folder_line(std::string_view game_path) {
    const auto folder = missing_folder(game_path);
    if (!folder) return std::nullopt;
    std::string line = "korvane: " + folder->game_path;
    if (folder->resolved != folder->game_path) line += " (" + folder->resolved + ")";
    line += ": not found";
    return line;
}

// A missing folder is told once whatever the case the game names it in ("orgdata", "ORGDATA").
void emit_folder_once(std::string line) {
    std::string key = line;
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The prefix keeps these lowercased keys apart from printed lines, which start with "korvane:
    // ". The line itself keeps the case of its first report.
    if (!printed().insert("folder " + key).second) return;
    emit_once(std::move(line));
}

void report_data_file(std::string_view game_path, std::string_view reason) {
    // Matches this exact wording; any other reason names the file even if its folder is missing.
    if (reason == "not found")
        if (auto folder = missing_folder_line(game_path))
            return emit_folder_once(std::move(*folder));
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

// Folder keys share the set, so they are forgotten too.
void reset_reports() { printed().clear(); }

}  // namespace plat
