/*
 * Parses the embedded spell text into a fixed array during static initialisation and answers
 * lookups by spell id. Each line is cut into tokens, converted to bytes and stored in the row
 * whose id is expected next. Parsing is all or nothing: one bad line rejects the table and zeroes
 * it. The lookups check their id, so callers may pass one outside the table.
 */
#include "combat/spell_table.h"

#include <charconv>
#include <string_view>

#include "map/rule_tables_text.h"
#include "map/unit_records.h"
#include "media/game_log.h"

namespace {

SpellRecord spell_rows[SPELL_COUNT];

// Level 255 and element 7 also keep an unknown id from being learnt by level or counted as
// elemental.
constexpr SpellRecord no_spell = {255, 255, 0xFF, 0, 255, 0, 7, 0, {}};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One token of a line: runs of non-blank characters; a '#' ends the line.
std::string_view next_token(std::string_view& line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') {
        // Emptying the line makes later calls return empty tokens too, which is how a missing
        // number column gets noticed.
        line = {};
        return {};
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' &&
           line[j] != '#')
        ++j;
    std::string_view t = line.substr(i, j - i);
    line.remove_prefix(j);
    return t;
}

bool byte_value(std::string_view t, uint8_t& out) {
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // The whole token must be used up, so "12a", "300" and an empty token all fail, while "0x1F"
    // gives 31.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 0 || v > 255) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// A name of hexadecimal byte pairs, or "-" for none.
bool name_value(std::string_view t, char (&out)[13]) {
    for (char& c : out) c = 0;
    if (t == "-") return true;
    // Twelve bytes at most leave the 13th as the terminating zero; "4142" becomes the two bytes
    // 0x41 0x42.
    if (t.size() % 2 != 0 || t.size() / 2 > 12) return false;
    for (std::size_t i = 0; i < t.size(); i += 2) {
        const int hi = hex_digit(t[i]);
        const int lo = hex_digit(t[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i / 2] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Rows "id range area targets mp level initiative element heal name", ids 0..58 in order.
bool parse_spells(std::string_view text, SpellRecord (&rows)[SPELL_COUNT]) {
    int next = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        std::string_view t = next_token(line);
        if (t.empty()) continue;
        uint8_t v[9];
        if (!byte_value(t, v[0])) return false;
        for (int k = 1; k < 9; ++k)
            if (!byte_value(next_token(line), v[k])) return false;
        // Demanding the next id in sequence rules out gaps, duplicates and surplus rows in one
        // test.
        if (v[0] != next || next >= SPELL_COUNT) return false;
        SpellRecord& r = rows[next];
        r.range = v[1];
        r.area = v[2];
        r.targets = v[3];
        r.mp_cost = v[4];
        r.learning_level = v[5];
        r.initiative = v[6];
        r.element = v[7];
        r.heal = v[8];
        if (!name_value(next_token(line), r.name)) return false;
        if (!next_token(line).empty()) return false;
        ++next;
    }
    return next == SPELL_COUNT;
}

bool load_spells() {
    if (parse_spells(embedded_table_text("spell_table.txt"), spell_rows)) return true;
    // Parsing writes straight into the rows, so those read before the error must be wiped as well.
    for (SpellRecord& r : spell_rows) r = SpellRecord{};
    log_string("rule table malformed: spell_table.txt\n");
    return false;
}

// Static initialisers in other source files may run earlier and would still see zero rows.
const bool spells_loaded = load_spells();

}  // namespace

const SpellRecord (&spell_table)[SPELL_COUNT] = spell_rows;

const SpellRecord& spell_record(int spell) {
    (void)spells_loaded;
    return spell >= 0 && spell < SPELL_COUNT ? spell_rows[spell] : no_spell;
}

int spell_level_of(const UnitRecord& unit, int spell) {
    if (spell < 0 || spell >= 64) return 0;
    // Ids 12 and 13 share byte 6: with 0x5A there, spell 12 has level 10 and spell 13 level 5.
    const uint8_t b = unit.spell_levels[spell >> 1];
    return (spell & 1) ? b >> 4 : b & 15;
}
