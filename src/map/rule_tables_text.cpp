/*
 * Looks up compiled-in table text by exact name, first match winning.
 */
#include "map/rule_tables_text.h"

std::string_view embedded_table_text(std::string_view name) {
    for (int i = 0; i < embedded_table_count; ++i)
        if (embedded_tables[i].name == name) return embedded_tables[i].text;
    return {};
}
