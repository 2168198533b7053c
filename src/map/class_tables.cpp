/*
 * Turns rule tables kept as text into fixed arrays and hands out rows of them. rule_tables_load
 * runs one loader per record table and flat_table for the plain grids; each goes through
 * table_numbers, which refuses a text with the wrong count of numbers before an array is touched.
 * The class, monster and troop lookups start the load themselves, while the smaller row lookups
 * read the arrays as they stand and need the load done first. Rows refer to one another by number:
 * a class code leads to a class row, which names its resistance, spell, ability and troop rows.
 */
#include "map/class_tables.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "map/rule_tables_text.h"
#include "map/unit_records.h"
#include "media/game_log.h"
#include "platform/table_rows.h"

ClassRecord class_table[CLASS_ROWS];
TroopClassRecord troop_class_table[TROOP_ROWS];
MonsterClassRecord monster_class_table[MONSTER_ROWS];
uint8_t resistance_rows[RESIST_ROWS][7];
uint8_t class_spell_rows[CLASS_SPELL_ROWS][8];
uint8_t class_ability_rows[CLASS_ABILITY_ROWS][4];
uint8_t class_troop_rows[CLASS_TROOP_ROWS][2];
uint8_t category_stat_row[32];
int8_t npc_base_rows[NPC_BASE_ROWS][8];
uint8_t category_move_type[32];
uint16_t move_cost_table[MOVE_TYPES][TERRAIN_KINDS];
uint8_t terrain_bonus_row[32];
int8_t terrain_bonus_table[TERRAIN_BONUS_ROWS][TERRAIN_KINDS];
int8_t hero_min_growth[NPC_BASE_ROWS][8];
uint8_t hero_class_paths[HERO_MAX][8];
int16_t hero_class_lists[HERO_MAX][32];
int16_t hero_troop_lists[HERO_MAX][32];
int16_t hero_class_sprite_reload[HERO_MAX][32];
// Set here and not by rule_tables_load, so its values hold before the load and whatever its
// result.
uint8_t hero_equipment_class[HERO_MAX] = {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};

HeroRecord hero_table_initial_rows[HERO_MAX];
const HeroRecord (&hero_table_initial)[HERO_MAX] = hero_table_initial_rows;

const int32_t stance_percent_table[3][3] = {{100, 100, 100}, {90, 90, 130}, {100, 110, 0}};

// Row 0 is the ring of neighbouring cells; rows 1 to 4 are lines running out to 4 cells, with the
// two sides taking turns: entries 4 and 5 of row 1 are {0, -3} and {0, 3}.
const int8_t formation_offsets[5][8][2] = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}},
    {{0, -1}, {0, 1}, {0, -2}, {0, 2}, {0, -3}, {0, 3}, {0, -4}, {0, 4}},
    {{-1, 0}, {1, 0}, {-2, 0}, {2, 0}, {-3, 0}, {3, 0}, {-4, 0}, {4, 0}},
    {{-1, -1}, {1, 1}, {-2, -2}, {2, 2}, {-3, -3}, {3, 3}, {-4, -4}, {4, 4}},
    {{-1, 1}, {1, -1}, {-2, 2}, {2, -2}, {-3, 3}, {3, -3}, {-4, 4}, {4, -4}},
};

void unit_spells_from_row(UnitRecord& u, uint8_t row) {
    u.spells[0] = u.spells[1] = 0;
    const uint8_t* r = spell_row(row);
    for (int i = 0; i < 8 && r[i] != 255; ++i) {
        // An id of 64 or more would index past the two words; the ids after it still count.
        if (r[i] >= 64) continue;
        // The upper bits pick the word and the low five the bit: id 37 sets bit 5 of spells[1].
        u.spells[r[i] >> 5] |= 1u << (r[i] & 31);
    }
}

void unit_abilities_from_row(UnitRecord& u, uint8_t row) {
    u.abilities = 0;
    const uint8_t* r = ability_row(row);
    // A shift of a 32-bit value by 32 or more is undefined in C++, hence the test before it.
    for (int i = 0; i < 4 && r[i] != 255; ++i)
        if (r[i] < 32) u.abilities |= 1u << r[i];
}

// On failure out keeps the numbers read so far, so callers must go by the result. An empty text
// succeeds with no numbers.
bool rule_table_parse(std::string_view text, std::vector<int64_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            int64_t v = 0;
            // from_chars never reads past the end given, so the view needs no terminating zero. A
            // lone minus sign fails here. Numbers need no blank between them: 12-5 reads as 12 and
            // -5.
            auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
            if (r.ec != std::errc()) return false;
            out.push_back(v);
            i = static_cast<std::size_t>(r.ptr - text.data());
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

bool tables_loaded = false;
bool tables_ok = false;

// The numbers of one table, which must hold exactly the expected count of them.
bool table_numbers(std::string_view name, std::size_t count, std::vector<int64_t>& out) {
    if (!rule_table_parse(embedded_table_text(name), out)) return false;
    // A dropped or added number would shift every later column. The loaders index the vector
    // without further checks and rely on this one.
    if (out.size() != count) {
        log_string("rule table malformed: ");
        log_string(name);
        log_string("\n");
        out.clear();
        return false;
    }
    return true;
}

// Fills a grid row by row, as the rows of a C++ array lie without gaps. count is in elements, not
// bytes, and each number is narrowed to T, so the text must keep to T's range.
template <typename T>
bool flat_table(std::string_view name, T* dst, std::size_t count) {
    std::vector<int64_t> v;
    if (!table_numbers(name, count, v)) return false;
    for (std::size_t i = 0; i < count; ++i) dst[i] = static_cast<T>(v[i]);
    return true;
}

// Each class takes 26 numbers, so row 2 starts at v[52]. Column 0 is not read: the row number
// comes from the position, so moving a line in the text renumbers the classes.
bool load_classes() {
    constexpr std::size_t cols = 26;
    std::vector<int64_t> v;
    if (!table_numbers("class_table.txt", CLASS_ROWS * cols, v)) return false;
    for (int r = 0; r < CLASS_ROWS; ++r) {
        const int64_t* p = &v[r * cols];
        ClassRecord& c = class_table[r];
        c = {};
        c.row = static_cast<uint16_t>(r);
        c.category = static_cast<uint8_t>(p[1]);
        c.movement = static_cast<uint8_t>(p[2]);
        c.gold_value = static_cast<uint16_t>(p[3]);
        c.exp_value = static_cast<uint16_t>(p[4]);
        c.resist_row = static_cast<uint8_t>(p[5]);
        c.size = static_cast<uint8_t>(p[6]);
        c.combat_kind = static_cast<uint8_t>(p[7]);
        c.strike_base = static_cast<uint8_t>(p[8]);
        c.troop_limit_step = static_cast<uint8_t>(p[9]);
        c.exp_base = static_cast<uint8_t>(p[10]);
        c.hp_percent = static_cast<uint8_t>(p[11]);
        c.mp_percent = static_cast<uint8_t>(p[12]);
        // Six growth values take columns 13 to 18, so the single columns go on at 19.
        for (int g = 0; g < 6; ++g) c.growth[g] = static_cast<uint8_t>(p[13 + g]);
        c.unread_22[0] = static_cast<uint8_t>(p[19]);
        c.unread_22[1] = static_cast<uint8_t>(p[20]);
        c.draw_layer = static_cast<uint8_t>(p[21]);
        c.unread_25 = static_cast<uint8_t>(p[22]);
        c.spell_row = static_cast<uint8_t>(p[23]);
        c.ability_row = static_cast<uint8_t>(p[24]);
        c.troop_row = static_cast<uint8_t>(p[25]);
    }
    return true;
}

// Column 0 is skipped here as well, and the position in the text sets the row.
bool load_troops() {
    constexpr std::size_t cols = 15;
    std::vector<int64_t> v;
    if (!table_numbers("troop_class_table.txt", TROOP_ROWS * cols, v)) return false;
    for (int r = 0; r < TROOP_ROWS; ++r) {
        const int64_t* p = &v[r * cols];
        TroopClassRecord& t = troop_class_table[r];
        t = {};
        t.row = static_cast<uint16_t>(r);
        t.category = static_cast<uint8_t>(p[1]);
        t.movement = static_cast<uint8_t>(p[2]);
        t.unread_4 = static_cast<uint16_t>(p[3]);
        t.exp_value = static_cast<uint16_t>(p[4]);
        t.resist_row = static_cast<uint8_t>(p[5]);
        t.size = static_cast<uint8_t>(p[6]);
        t.combat_kind = static_cast<uint8_t>(p[7]);
        t.unread_11 = static_cast<uint8_t>(p[8]);
        t.hire_cost = static_cast<uint8_t>(p[9]);
        t.command_at_bonus = static_cast<uint8_t>(p[10]);
        t.command_df_bonus = static_cast<uint8_t>(p[11]);
        t.rest_recovery = static_cast<uint8_t>(p[12]);
        t.figure_hp = static_cast<uint8_t>(p[13]);
        t.draw_layer = static_cast<uint8_t>(p[14]);
    }
    return true;
}

bool load_monsters() {
    constexpr std::size_t cols = 22;
    std::vector<int64_t> v;
    if (!table_numbers("monster_class_table.txt", MONSTER_ROWS * cols, v)) return false;
    for (int r = 0; r < MONSTER_ROWS; ++r) {
        const int64_t* p = &v[r * cols];
        MonsterClassRecord& m = monster_class_table[r];
        m = {};
        m.row = static_cast<uint16_t>(r);
        m.category = static_cast<uint8_t>(p[1]);
        m.movement = static_cast<uint8_t>(p[2]);
        m.gold_value = static_cast<uint16_t>(p[3]);
        m.exp_value = static_cast<uint16_t>(p[4]);
        m.resist_row = static_cast<uint8_t>(p[5]);
        m.size = static_cast<uint8_t>(p[6]);
        m.combat_kind = static_cast<uint8_t>(p[7]);
        m.strike_base = static_cast<uint8_t>(p[8]);
        m.hp_percent = static_cast<uint8_t>(p[9]);
        m.mp_percent = static_cast<uint8_t>(p[10]);
        // Growth fills columns 11 to 16, which puts the summon pair at 17 and 18.
        for (int g = 0; g < 6; ++g) m.growth[g] = static_cast<uint8_t>(p[11 + g]);
        m.summon_troop = static_cast<uint16_t>(p[17]);
        m.summon_soldiers = static_cast<uint8_t>(p[18]);
        m.draw_layer = static_cast<uint8_t>(p[19]);
        m.spell_row = static_cast<uint8_t>(p[20]);
        m.ability_row = static_cast<uint8_t>(p[21]);
    }
    return true;
}

// The text holds three numbers side by side for each category, spread here over three arrays:
// category 5 is read from v[15], v[16] and v[17].
bool load_categories() {
    std::vector<int64_t> v;
    if (!table_numbers("category_tables.txt", 32 * 3, v)) return false;
    for (int c = 0; c < 32; ++c) {
        category_stat_row[c] = static_cast<uint8_t>(v[c * 3]);
        category_move_type[c] = static_cast<uint8_t>(v[c * 3 + 1]);
        terrain_bonus_row[c] = static_cast<uint8_t>(v[c * 3 + 2]);
    }
    return true;
}

bool load_heroes() {
    constexpr std::size_t cols = 20;
    std::vector<int64_t> v;
    if (!table_numbers("hero_table_initial.txt", HERO_MAX * cols, v)) return false;
    for (int h = 0; h < HERO_MAX; ++h) {
        const int64_t* p = &v[h * cols];
        HeroRecord& r = hero_table_initial_rows[h];
        // Must come before the spell loop below, which only adds bits to spell_levels.
        r = {};
        r.class_code = static_cast<uint16_t>(p[1]);
        r.level = static_cast<uint8_t>(p[2]);
        r.troop_limit = static_cast<int8_t>(p[3]);
        r.rest_recovery = static_cast<uint8_t>(p[4]);
        r.command_at = static_cast<uint8_t>(p[5]);
        r.command_df = static_cast<uint8_t>(p[6]);
        r.base_at = static_cast<uint8_t>(p[7]);
        r.base_df = static_cast<uint8_t>(p[8]);
        r.hp_base = static_cast<uint8_t>(p[9]);
        r.mp_base = static_cast<uint8_t>(p[10]);
        r.move_bonus = static_cast<uint8_t>(p[11]);
        r.sure_hit = static_cast<uint8_t>(p[12]);
        r.strike_bonus = static_cast<uint8_t>(p[13]);
        r.resist_bonus = static_cast<uint32_t>(p[14]);
        r.troop_kinds = static_cast<uint32_t>(p[15]);
        r.spells[0] = static_cast<uint32_t>(p[16]);
        r.spells[1] = static_cast<uint32_t>(p[17]);
        r.abilities = static_cast<uint32_t>(p[18]);
        r.class_options = static_cast<uint32_t>(p[19]);
        // spell_levels has no column and is worked out from the spell masks. Two spells share a
        // byte, the even one in the low four bits and the odd one in the high four, and each known
        // spell starts at 1: spell 37 adds 0x10 to spell_levels[18].
        for (int s = 0; s < 64; ++s)
            if (r.spells[s >> 5] & (1u << (s & 31)))
                r.spell_levels[s >> 1] |= static_cast<uint8_t>((s & 1) ? 0x10 : 0x01);
    }
    return true;
}

}  // namespace

bool rule_tables_load() {
    // Parsed once; later calls report the first result.
    if (tables_loaded) return tables_ok;
    tables_loaded = true;
    bool ok = true;
    // The results are joined with &= and not &&, so a broken table does not keep the later ones
    // from loading.
    ok &= load_classes();
    ok &= load_troops();
    ok &= load_monsters();
    ok &= load_categories();
    ok &= load_heroes();
    ok &= flat_table("resistance_rows.txt", &resistance_rows[0][0], sizeof resistance_rows);
    ok &= flat_table("class_spell_rows.txt", &class_spell_rows[0][0], sizeof class_spell_rows);
    ok &=
        flat_table("class_ability_rows.txt", &class_ability_rows[0][0], sizeof class_ability_rows);
    ok &= flat_table("class_troop_rows.txt", &class_troop_rows[0][0], sizeof class_troop_rows);
    ok &= flat_table("npc_base_rows.txt", &npc_base_rows[0][0], sizeof npc_base_rows);
    ok &= flat_table("hero_min_growth.txt", &hero_min_growth[0][0], sizeof hero_min_growth);
    // These elements are two bytes wide, so the count must be the product, 16 * 28 = 448; sizeof,
    // which fits the one-byte grids, would ask for 896 numbers and refuse the table.
    ok &= flat_table("move_cost_table.txt", &move_cost_table[0][0], MOVE_TYPES * TERRAIN_KINDS);
    ok &= flat_table("terrain_bonus_table.txt", &terrain_bonus_table[0][0],
                     sizeof terrain_bonus_table);
    ok &= flat_table("hero_class_paths.txt", &hero_class_paths[0][0], sizeof hero_class_paths);
    ok &= flat_table("hero_class_lists.txt", &hero_class_lists[0][0], HERO_MAX * 32);
    ok &= flat_table("hero_troop_lists.txt", &hero_troop_lists[0][0], HERO_MAX * 32);
    ok &=
        flat_table("hero_class_sprite_reload.txt", &hero_class_sprite_reload[0][0], HERO_MAX * 32);
    tables_ok = ok;
    return ok;
}

// Drops the flag bit 0x2000, so 0x2005 gives row 5. Bit 0x8000 stays in the index, so a monster
// code lands past the 236 rows and gives row 0.
const ClassRecord& class_row(uint16_t class_code) {
    rule_tables_load();
    unsigned r = class_code & 0xDFFFu;
    return plat::row_or_first(class_table, r);
}

// Drops both 0x8000 and 0x2000, so 0xA003 gives row 3.
const MonsterClassRecord& monster_row(uint16_t class_code) {
    rule_tables_load();
    unsigned r = class_code & 0x5FFFu;
    return plat::row_or_first(monster_class_table, r);
}

const TroopClassRecord& troop_row(uint16_t troop_class) {
    rule_tables_load();
    unsigned r = troop_class & 0xDFFFu;
    return plat::row_or_first(troop_class_table, r);
}

// This lookup and the three after it do not start the load; until it has run they give rows of
// zeros.
const uint8_t* resist_row(uint8_t row) { return plat::row_or_first(resistance_rows, row); }
const uint8_t* spell_row(uint8_t row) { return plat::row_or_first(class_spell_rows, row); }
const uint8_t* ability_row(uint8_t row) { return plat::row_or_first(class_ability_rows, row); }
const uint8_t* troop_kind_row(uint8_t row) { return plat::row_or_first(class_troop_rows, row); }
// Goes from category to row number to row. The mask keeps the first index inside the 32 entries,
// so category 33 reads as 1.
const int8_t* npc_base_row(uint8_t category) {
    uint8_t r = category_stat_row[category & 31];
    return plat::row_or_first(npc_base_rows, r);
}
// A move type of 16 or more becomes 0, so the result can index move_cost_table directly.
uint8_t category_move_type_of(uint8_t category) {
    uint8_t t = category_move_type[category & 31];
    return t < MOVE_TYPES ? t : 0;
}

// Spares callers the choice of table: bit 0x8000 selects the monster row.
CommanderValues commander_values(uint16_t class_code) {
    CommanderValues v{};
    if (class_code & 0x8000) {
        const MonsterClassRecord& m = monster_row(class_code);
        // The list fills CommanderValues by position. Its order must match the struct in both
        // branches, since two swapped byte columns would still compile.
        v = {m.category,    m.movement,   m.resist_row, m.size,       m.combat_kind,
             m.strike_base, m.hp_percent, m.mp_percent, m.draw_layer, m.spell_row,
             m.ability_row, m.gold_value, m.exp_value};
    } else {
        const ClassRecord& c = class_row(class_code);
        v = {c.category,    c.movement,   c.resist_row, c.size,       c.combat_kind,
             c.strike_base, c.hp_percent, c.mp_percent, c.draw_layer, c.spell_row,
             c.ability_row, c.gold_value, c.exp_value};
    }
    return v;
}
