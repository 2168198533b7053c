#pragma once
// Tells the player on standard error of a data file that is missing or refused: one line with the
// game path, the resolved path and the reason, once per game path for the run.
#include <string_view>

namespace plat {

void report_data_file(std::string_view game_path, std::string_view reason);
// Forgets which files were reported (tests).
void report_data_file_reset();

}  // namespace plat
