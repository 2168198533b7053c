// The rule table text parser: the input is one table's text.
#include <string_view>
#include <vector>

#include "map/class_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int64_t> numbers;
    (void)rule_table_parse(std::string_view(reinterpret_cast<const char*>(data), size), numbers);
    return 0;
}
