#pragma once
// The rule tables authored in data/tables/, compiled into the program as text.
#include <string_view>

struct EmbeddedTable {
    std::string_view name;  // file name in data/tables/
    std::string_view text;
};

extern const EmbeddedTable embedded_tables[];
extern const int embedded_table_count;

// The text of the named table, or an empty view when there is none.
std::string_view embedded_table_text(std::string_view name);
