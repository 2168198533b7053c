/*
 * Keeps one process-wide callback and passes each log text to it while one is set.
 */
#include "platform/log_sink.h"

#include <utility>

namespace plat {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void set_log_sink(LogSink s) { sink() = std::move(s); }

void log_emit(std::string_view text) {
    if (sink()) sink()(text);
}

}  // namespace plat
