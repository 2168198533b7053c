#include <string>
#include <string_view>

#include "make_fuzz_corpus/seeds.h"
#include "map/rule_tables_text.h"

namespace {

std::vector<uint8_t> text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

// The tables the game builds in, as they are, and a few small ones.
KORVANE_FUZZ_SEEDS(rule_tables) {
    std::vector<FuzzSeed> seeds = {
        {"small", text_bytes("# rows\n1 2 3\r\n-4\t5 # end\n")},
        {"limits", text_bytes("9223372036854775807 -9223372036854775808\n")},
    };
    for (const char* name : {"class_table.txt", "move_cost_table.txt", "hero_class_lists.txt"})
        seeds.push_back({name, text_bytes(embedded_table_text(name))});
    return seeds;
}
