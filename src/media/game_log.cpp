#include "media/game_log.h"

#include <string>

#include "platform/log_sink.h"

// The selected file is remembered only; "debug.txt" and "textcap.txt" are never created.
static std::string log_file_name;

void log_set_file(const char* file_name) { log_file_name = file_name ? file_name : ""; }
void log_begin() {}
void log_string(std::string_view text) { plat::log_emit(text); }
void log_number(long value) { plat::log_emit(std::to_string(value)); }
void log_flush() {}
void log_end() {}
