#pragma once
// What the player is told on standard error: a data file the game looked for and did not find or
// refused, and a file the game could not write (a save, a screenshot). Each distinct line is
// printed once per run, as "korvane: <path>: <reason>"; the same line goes to the log sink, where
// tests read it.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// A game data file that is missing or refused. The line names the game path (with slashes) and,
// where the resolver maps it elsewhere, the resolved path: "korvane: cs/cs.qk (cs/CS.QK): ...".
void report_data_file(std::string_view game_path, std::string_view reason);
// A member of an archive that is missing or refused: "korvane: cs/cs.qk: logo.pcx: <reason>".
void report_data_member(std::string_view archive_path, std::string_view member,
                        std::string_view reason);
// A file the game could not write.
void report_write_failure(std::string_view game_path, std::string_view reason);
// Any other line for the player ("korvane: <text>"), printed once.
void report_problem(std::string_view text);

// A file not found whose folder is missing is not reported itself: the shallowest missing folder
// is, once for all the files under it ("korvane: tdt/fidx/: not found").
std::optional<std::string> missing_folder_line(std::string_view game_path);
// The line report_data_file prints for a path and reason (without the line end).
std::string data_file_line(std::string_view game_path, std::string_view reason);
// Forgets which lines were printed (tests start each case afresh).
void reset_reports();

}  // namespace plat
