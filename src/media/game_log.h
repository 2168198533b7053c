#pragma once
// The diagnostic log. It writes no file in this system; the calls and their texts stay in place and
// reach the platform's log sink, where tests can see them.
#include <string_view>

void log_set_file(const char* file_name);
void log_begin();
void log_string(std::string_view text);
void log_number(long value);
// Two argument-less operations the log offers; empty.
void log_flush();
void log_end();
