#pragma once
// Where the game's diagnostic log texts go. The game's log writes nothing; a test may install a
// sink to see the texts the log functions are given.
#include <functional>
#include <string_view>

namespace plat {

using LogSink = std::function<void(std::string_view text)>;

// Installs a sink (an empty one removes it).
void set_log_sink(LogSink sink);
// Hands a text to the sink, if one is installed.
void log_emit(std::string_view text);

}  // namespace plat
