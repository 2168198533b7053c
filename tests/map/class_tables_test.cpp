/*
 * Pins the rule tables of the map: the table texts compiled into the program, the record arrays
 * and the functions that turn an index into a row. Sample rows are first compared with literal
 * values, then the lookups are tried at and past the table ends, and later tests check relations
 * that must hold across whole tables. Tests that read the record arrays run under the map fixture.
 * The arrays are writable globals, and some tests overwrite rows to build an edge case, so such a
 * write is seen by every later read until the row is set again.
 */
#include "map/class_tables.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "map/rule_tables_text.h"
#include "map/unit_records.h"
#include "map_fixture.h"
#include "platform/window.h"

namespace {

class TablesTest : public maptest::MapFixture {};

// An unknown name gives empty text, so a non-empty result means the table was found. The name is
// streamed so that a failure tells which one is absent.
TEST_F(TablesTest, EveryTableIsEmbedded) {
    for (const char* name :
         {"class_table.txt", "troop_class_table.txt", "monster_class_table.txt",
          "resistance_rows.txt", "class_spell_rows.txt", "class_ability_rows.txt",
          "class_troop_rows.txt", "category_tables.txt", "npc_base_rows.txt", "hero_min_growth.txt",
          "move_cost_table.txt", "terrain_bonus_table.txt", "hero_class_paths.txt",
          "hero_class_lists.txt", "hero_troop_lists.txt", "hero_class_sprite_reload.txt",
          "hero_table_initial.txt"})
        EXPECT_FALSE(embedded_table_text(name).empty()) << name;
}

// Every file of data/tables/ is compiled in under its own name with its exact text; any other
// name, a name differing by one character or a bare prefix of one finds nothing.
TEST(EmbeddedTables, EveryFileIsFoundByItsExactNameWithItsText) {
    // The list comes from the source tree when the test runs, so the directory must still exist
    // then, not only at build time.
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(KORVANE_SOURCE_DIR) / "data/tables"))
        if (e.is_regular_file()) files.push_back(e.path());
    // The loop below only goes from files on disk to embedded texts. Equal counts cover the other
    // direction: a table still compiled in after its file was deleted makes them differ. ASSERT
    // stops here because the per-file results would mean little.
    ASSERT_EQ(static_cast<int>(files.size()), embedded_table_count);
    for (const auto& f : files) {
        const std::string name = f.filename().string();
        SCOPED_TRACE(name);
        // Binary mode keeps the bytes as they are. In text mode some platforms turn \r\n into \n,
        // and the comparison with the embedded text would fail.
        std::ifstream in(f, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // An empty file could not be told from a name that is not found, since both give empty
        // text.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(embedded_table_text(name), text);
        // For class_table.txt the three near misses are class_table.tx, the name with a space
        // after it, and Class_table.txt. Together they need a lookup that compares the full length
        // and respects case.
        EXPECT_TRUE(embedded_table_text(name.substr(0, name.size() - 1)).empty());
        EXPECT_TRUE(embedded_table_text(name + " ").empty());
        std::string other = name;
        other[0] = static_cast<char>(other[0] ^ 0x20);  // the first letter in the other case
        EXPECT_TRUE(embedded_table_text(other).empty());
    }
    EXPECT_TRUE(embedded_table_text("").empty());
    EXPECT_TRUE(embedded_table_text("no_such_table.txt").empty());
}

// Rows from the start, the middle and the far end of the table are compared field by field, so a
// column that is shifted or swapped on loading shows up as a wrong value.
TEST_F(TablesTest, TellingClassRows) {
    const ClassRecord& c0 = class_table[0];
    EXPECT_EQ(c0.category, 0);
    EXPECT_EQ(c0.movement, 12);
    EXPECT_EQ(c0.gold_value, 6);
    EXPECT_EQ(c0.exp_value, 8);
    EXPECT_EQ(c0.resist_row, 0);
    EXPECT_EQ(c0.size, 2);
    EXPECT_EQ(c0.exp_base, 18);
    EXPECT_EQ(c0.hp_percent, 84);
    EXPECT_EQ(c0.mp_percent, 50);
    const uint8_t g0[] = {42, 41, 38, 37, 30, 22};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c0.growth[i], g0[i]);
    const ClassRecord& c27 = class_table[27];
    EXPECT_EQ(c27.category, 27);
    EXPECT_EQ(c27.movement, 8);
    EXPECT_EQ(c27.gold_value, 15);
    EXPECT_EQ(c27.size, 4);
    EXPECT_EQ(c27.exp_base, 28);
    EXPECT_EQ(c27.hp_percent, 95);
    EXPECT_EQ(c27.mp_percent, 40);
    const ClassRecord& c220 = class_table[220];
    EXPECT_EQ(c220.category, 24);
    EXPECT_EQ(c220.movement, 14);
    EXPECT_EQ(c220.resist_row, 57);
    EXPECT_EQ(c220.size, 3);
    EXPECT_EQ(c220.hp_percent, 90);
    EXPECT_EQ(c220.mp_percent, 90);
    const uint8_t g220[] = {49, 40, 52, 45, 50, 60};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c220.growth[i], g220[i]);
    // Each record carries its own index, so code holding only a reference to it can still tell
    // which row it is.
    for (int r = 0; r < CLASS_ROWS; ++r) EXPECT_EQ(class_table[r].row, r);
}

// Troop and monster records have columns the class records lack, such as the command bonuses and
// the summon fields, so they are sampled separately.
TEST_F(TablesTest, TellingTroopAndMonsterRows) {
    const TroopClassRecord& t0 = troop_class_table[0];
    EXPECT_EQ(t0.category, 0);
    EXPECT_EQ(t0.movement, 14);
    EXPECT_EQ(t0.exp_value, 1);
    EXPECT_EQ(t0.size, 2);
    EXPECT_EQ(t0.command_at_bonus, 34);
    EXPECT_EQ(t0.command_df_bonus, 13);
    EXPECT_EQ(t0.rest_recovery, 15);
    EXPECT_EQ(t0.figure_hp, 1);
    const TroopClassRecord& t35 = troop_class_table[35];
    EXPECT_EQ(t35.category, 7);
    EXPECT_EQ(t35.movement, 8);
    EXPECT_EQ(t35.resist_row, 73);
    EXPECT_EQ(t35.size, 3);
    EXPECT_EQ(t35.combat_kind, 15);
    EXPECT_EQ(t35.command_at_bonus, 27);
    EXPECT_EQ(t35.command_df_bonus, 6);
    const TroopClassRecord& t157 = troop_class_table[157];
    EXPECT_EQ(t157.category, 28);
    EXPECT_EQ(t157.movement, 12);
    EXPECT_EQ(t157.resist_row, 100);
    EXPECT_EQ(t157.figure_hp, 5);
    const MonsterClassRecord& m0 = monster_class_table[0];
    EXPECT_EQ(m0.category, 6);
    EXPECT_EQ(m0.movement, 14);
    EXPECT_EQ(m0.gold_value, 6);
    EXPECT_EQ(m0.exp_value, 7);
    EXPECT_EQ(m0.resist_row, 74);
    EXPECT_EQ(m0.size, 2);
    EXPECT_EQ(m0.hp_percent, 70);
    EXPECT_EQ(m0.mp_percent, 60);
    EXPECT_EQ(m0.spell_row, 40);
    const MonsterClassRecord& m20 = monster_class_table[20];
    EXPECT_EQ(m20.category, 0);
    EXPECT_EQ(m20.movement, 13);
    EXPECT_EQ(m20.gold_value, 15);
    EXPECT_EQ(m20.exp_value, 11);
    EXPECT_EQ(m20.hp_percent, 95);
}

TEST(StancePercent, EveryStanceGivesItsAttackDefenceAndMovement) {
    // Rows: stance 0, 1, 2; columns: attack, defence, movement in percent.
    const int32_t want[3][3] = {{100, 100, 100}, {90, 90, 130}, {100, 110, 0}};
    // The two indices are printed without a gap: a failure marked 12 means stance 1, column 2, the
    // movement percent that should be 130.
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(stance_percent_table[s][c], want[s][c]) << s << c;
}

// One or a few rows of each small table are compared. In the spell and troop rows 255 is no id but
// the end mark, so a row that starts with it is empty.
TEST_F(TablesTest, TellingRowsOfTheSmallTables) {
    for (int e = 0; e < 7; ++e) EXPECT_EQ(resistance_rows[0][e], 50);
    EXPECT_EQ(class_spell_rows[0][0], 255);
    // Row 4 holds the spells 34, 26 and 11, and the 255 in the fourth place ends it. Entries after
    // that mark are not compared.
    EXPECT_EQ(class_spell_rows[4][0], 34);
    EXPECT_EQ(class_spell_rows[4][1], 26);
    EXPECT_EQ(class_spell_rows[4][2], 11);
    EXPECT_EQ(class_spell_rows[4][3], 255);
    EXPECT_EQ(class_ability_rows[1][0], 8);
    EXPECT_EQ(class_troop_rows[13][0], 255);
    EXPECT_EQ(category_stat_row[0], 0);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(category_stat_row[c], 1);
    EXPECT_EQ(category_stat_row[4], 2);
    for (int c = 5; c <= 9; ++c) EXPECT_EQ(category_stat_row[c], 5);
    const int8_t npc0[] = {32, 15, 32, 8, 1, 1, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(npc_base_rows[0][i], npc0[i]);
    EXPECT_EQ(category_move_type[6], 5);
    EXPECT_EQ(terrain_bonus_row[6], 6);
    const int8_t bonus0[] = {5, 10, 0, 20, 25, 0, 0,  40, 10, 0, 10, 40, 0, 0,
                             0, 10, 0, 5,  5,  0, 10, 5,  0,  0, 0,  5,  0, 0};
    for (int k = 0; k < 28; ++k) EXPECT_EQ(terrain_bonus_table[0][k], bonus0[k]);
    // Only the first 26 terrain kinds of this row are compared; the last two are left open.
    for (int k = 0; k < 26; ++k) EXPECT_EQ(terrain_bonus_table[3][k], 25);
    // Move type 3 cannot enter kinds 26 and 27, while type 9 is stopped by kind 27 alone. Every
    // other kind costs both of them 1.
    for (int k = 0; k < 28; ++k) {
        EXPECT_EQ(move_cost_table[3][k], k >= 26 ? MOVE_IMPASSABLE : 1);
        EXPECT_EQ(move_cost_table[9][k], k <= 26 ? 1 : MOVE_IMPASSABLE);
    }
    const uint8_t path0[] = {0, 13, 22, 20, 17, 10, 6, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(hero_class_paths[0][i], path0[i]);
    // Five entries are compared, up to and including the 255; what follows in the row is not
    // checked.
    const uint8_t path3[] = {17, 14, 15, 0, 255};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hero_class_paths[3][i], path3[i]);
    // In the class and troop lists -1 stands for a slot with no entry. It may appear between
    // filled slots, as in troops0, so a reader cannot stop at the first one.
    const int16_t list0[] = {0, 5, 10, 15, 139, 142, 145, 148};
    const int16_t list5[] = {43, 47, 52, 56, 2, 7, 12, -1};
    const int16_t troops0[] = {1, 0, 2, -1, 78, 77, 79, -1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hero_class_lists[0][i], list0[i]);
        EXPECT_EQ(hero_class_lists[5][i], list5[i]);
        EXPECT_EQ(hero_troop_lists[0][i], troops0[i]);
    }
    const int8_t min0[] = {40, 32, 40, 30, 45, 37};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(hero_min_growth[0][i], min0[i]);
    EXPECT_EQ(hero_min_growth[18][0], 0);
}

// Flag bits are dropped before the range is checked: 0xA000 + 5 loses both 0x8000 and 0x2000 and
// gives row 5. An index still too large gives row 0, not the last row. Comparing addresses shows
// that the table's own record is returned rather than an equal copy.
TEST_F(TablesTest, IndexRulesMaskFlagBitsAndClampPastTheTable) {
    EXPECT_EQ(&class_row(0x2000 + 27), &class_table[27]);
    EXPECT_EQ(&monster_row(0xA000 + 5), &monster_class_table[5]);
    EXPECT_EQ(&monster_row(0x8000 + 5), &monster_class_table[5]);
    EXPECT_EQ(&troop_row(0x2000 + 35), &troop_class_table[35]);
    EXPECT_EQ(&class_row(236), &class_table[0]);
    EXPECT_EQ(&monster_row(0x8000 + 21), &monster_class_table[0]);
    // With its flag bits removed 0xFFFF is still far past the table, so the fallback to row 0
    // applies after masking too.
    EXPECT_EQ(&troop_row(0xFFFF), &troop_class_table[0]);
    EXPECT_EQ(resist_row(200), resistance_rows[0]);
}

// Each index rule at the last row of its table and at the first past it.
TEST_F(TablesTest, IndexRulesAtTheLastRowAndOnePast) {
    EXPECT_EQ(&class_row(CLASS_ROWS - 1), &class_table[CLASS_ROWS - 1]);
    EXPECT_EQ(&class_row(CLASS_ROWS), &class_table[0]);
    EXPECT_EQ(&monster_row(0x8000 + MONSTER_ROWS - 1), &monster_class_table[MONSTER_ROWS - 1]);
    EXPECT_EQ(&monster_row(0x8000 + MONSTER_ROWS), &monster_class_table[0]);
    EXPECT_EQ(&troop_row(TROOP_ROWS - 1), &troop_class_table[TROOP_ROWS - 1]);
    EXPECT_EQ(&troop_row(TROOP_ROWS), &troop_class_table[0]);
    EXPECT_EQ(resist_row(RESIST_ROWS - 1), resistance_rows[RESIST_ROWS - 1]);
    EXPECT_EQ(resist_row(RESIST_ROWS), resistance_rows[0]);
    EXPECT_EQ(spell_row(CLASS_SPELL_ROWS - 1), class_spell_rows[CLASS_SPELL_ROWS - 1]);
    EXPECT_EQ(spell_row(CLASS_SPELL_ROWS), class_spell_rows[0]);
    EXPECT_EQ(ability_row(CLASS_ABILITY_ROWS - 1), class_ability_rows[CLASS_ABILITY_ROWS - 1]);
    EXPECT_EQ(ability_row(CLASS_ABILITY_ROWS), class_ability_rows[0]);
    EXPECT_EQ(troop_kind_row(CLASS_TROOP_ROWS - 1), class_troop_rows[CLASS_TROOP_ROWS - 1]);
    EXPECT_EQ(troop_kind_row(CLASS_TROOP_ROWS), class_troop_rows[0]);

    // Categories 30 and 31 pointed at the last stat row and move type, then one past each.
    const uint8_t saved_stat[2] = {category_stat_row[30], category_stat_row[31]};
    // Both arrays are shared globals, so the entries are kept here and written back at the end of
    // the test.
    const uint8_t saved_move[2] = {category_move_type[30], category_move_type[31]};
    category_stat_row[30] = NPC_BASE_ROWS - 1;
    category_stat_row[31] = NPC_BASE_ROWS;
    category_move_type[30] = MOVE_TYPES - 1;
    category_move_type[31] = MOVE_TYPES;
    EXPECT_EQ(npc_base_row(30), npc_base_rows[NPC_BASE_ROWS - 1]);
    EXPECT_EQ(npc_base_row(31), npc_base_rows[0]);
    EXPECT_EQ(npc_base_row(31 + 32), npc_base_rows[0]);  // the category is taken modulo 32
    EXPECT_EQ(category_move_type_of(30), MOVE_TYPES - 1);
    // A stored move type past the table reads as type 0, so the result can always index
    // move_cost_table.
    EXPECT_EQ(category_move_type_of(31), 0);
    // EXPECT does not leave the test on failure, so these lines run even when a check above has
    // failed. Without them category 31 would keep row numbers past the tables, which the
    // consistency test rejects.
    category_stat_row[30] = saved_stat[0];
    category_stat_row[31] = saved_stat[1];
    category_move_type[30] = saved_move[0];
    category_move_type[31] = saved_move[1];
}

// A hero starts every spell it knows at level 1: spell 2k in the low half of byte k, spell 2k + 1
// in the high half.
TEST_F(TablesTest, KnownSpellsStartAtLevelOneInTheirHalfByte) {
    // The counters prove that the loop met known spells of both parities. Without them a table
    // with no known spells would pass.
    int known = 0, odd = 0;
    for (int h = 0; h < HERO_MAX; ++h) {
        const HeroRecord& r = hero_table_initial[h];
        for (int sp = 0; sp < 64; ++sp) {
            // Spell 37 is bit 5 of word 1 (37 >> 5 = 1, 37 & 31 = 5), and its level is the high
            // half of byte 18 (37 >> 1 = 18, shift 4).
            const bool knows = (r.spells[sp >> 5] >> (sp & 31)) & 1u;
            const int level = (r.spell_levels[sp >> 1] >> ((sp & 1) * 4)) & 0x0F;
            // The check works both ways: a known spell has level 1, and an unknown one must have
            // 0, so no stray level may be left in the other half of a byte.
            EXPECT_EQ(level, knows ? 1 : 0) << "hero " << h << " spell " << sp;
            known += knows;
            odd += knows && (sp & 1);
        }
    }
    EXPECT_GT(odd, 0);
    EXPECT_GT(known - odd, 0);
}

// Formation 0 rings the leader; formations 1 to 4 are lines through it, the members in pairs on
// opposite sides at distances 1 to 4.
TEST(FormationOffsets, PairsAreOppositeAndLinesStepOut) {
    for (int f = 0; f < 5; ++f) {
        std::set<std::pair<int, int>> seen;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "formation " << f << " pair " << k);
            const int8_t* a = formation_offsets[f][2 * k];
            const int8_t* b = formation_offsets[f][2 * k + 1];
            EXPECT_EQ(a[0], -b[0]);
            EXPECT_EQ(a[1], -b[1]);
            seen.insert({a[0], a[1]});
            seen.insert({b[0], b[1]});
            // Distance is the larger of the two absolute offsets, so a diagonal step counts as 1.
            // Pair 2 of a line lies at distance 3, for example (3, 3) and (-3, -3). In formation 0
            // all pairs stay at distance 1.
            if (f > 0)
                EXPECT_EQ(std::max(std::abs(a[0]), std::abs(a[1])), k + 1);
            else
                EXPECT_EQ(std::max(std::abs(a[0]), std::abs(a[1])), 1);
        }
        // Eight different cells, none of them the leader's. For formation 0, where the distance is
        // 1, this means that all eight neighbours are filled.
        EXPECT_EQ(seen.size(), 8u) << f;
        EXPECT_EQ(seen.count({0, 0}), 0u) << f;
    }
    // The direction of each line.
    const int dir[5][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, -1}};
    for (int f = 1; f < 5; ++f)
        for (int m = 0; m < 8; ++m) {
            const int8_t* o = formation_offsets[f][m];
            // The cross product is zero exactly when the offset lies on the line, whichever side
            // it is on. For direction (1, -1), the offset (2, -2) gives 2 * -1 = -2 * 1.
            EXPECT_EQ(o[0] * dir[f][1], o[1] * dir[f][0]) << f << " " << m;
        }
}

// The authored values make a sound game: every row points inside its tables, tiers grow, and
// hiring costs follow strength.
TEST_F(TablesTest, AuthoredDataIsConsistent) {
    // These bounds matter because the fields are used as row numbers. The row functions would
    // quietly turn a bad one into row 0, so a typing error in the data would otherwise show only
    // as wrong play.
    for (const ClassRecord& c : class_table) {
        EXPECT_LT(c.category, 32);
        EXPECT_LT(c.resist_row, RESIST_ROWS);
        EXPECT_GE(c.size, 2);
        EXPECT_LE(c.size, 4);
        EXPECT_LT(c.spell_row, CLASS_SPELL_ROWS);
        EXPECT_LT(c.ability_row, CLASS_ABILITY_ROWS);
        EXPECT_LT(c.troop_row, CLASS_TROOP_ROWS);
        EXPECT_LE(c.troop_limit_step, 1);
        EXPECT_GT(c.movement, 0);
    }
    for (const TroopClassRecord& t : troop_class_table) {
        EXPECT_LT(t.resist_row, RESIST_ROWS);
        EXPECT_TRUE(t.size == 2 || t.size == 3);
        EXPECT_TRUE(t.figure_hp == 1 || t.figure_hp == 2 || t.figure_hp == 5 || t.figure_hp == 10);
        EXPECT_GE(t.hire_cost, 1);
    }
    for (const MonsterClassRecord& m : monster_class_table) {
        EXPECT_LT(m.spell_row, CLASS_SPELL_ROWS);
        EXPECT_LT(m.ability_row, CLASS_ABILITY_ROWS);
        // NO_TROOP is the one value allowed outside the troop table; it has to be tested for
        // before the field is used as an index.
        EXPECT_TRUE(m.summon_troop == NO_TROOP || m.summon_troop < TROOP_ROWS);
        EXPECT_LE(m.summon_soldiers, 8);
    }
    // A category is a number below 32, and each of these three arrays is indexed by it. The values
    // they hold are row numbers in turn.
    for (int c = 0; c < 32; ++c) {
        EXPECT_LT(category_stat_row[c], NPC_BASE_ROWS);
        EXPECT_LT(category_move_type[c], MOVE_TYPES);
        EXPECT_LT(terrain_bonus_row[c], TERRAIN_BONUS_ROWS);
    }
    for (int t = 0; t < MOVE_TYPES; ++t)
        for (int k = 0; k < TERRAIN_KINDS; ++k) EXPECT_GE(move_cost_table[t][k], 1);
    for (int h = 0; h < HERO_MAX; ++h) {
        bool start_class_listed = false;
        // The 32 slots form eight groups of four tiers. The hero's starting class must be in one
        // of them, and negative slots are skipped because they cannot index class_table.
        for (int i = 0; i < 32; ++i) {
            const int16_t c = hero_class_lists[h][i];
            EXPECT_LT(c, CLASS_ROWS);
            if (c == hero_table_initial[h].class_code) start_class_listed = true;
            // Within a group each tier grows more than the one before it.
            if (i % 4 != 0 && c >= 0 && hero_class_lists[h][i - 1] >= 0) {
                // Tiers are compared by the sum of their six growth values, so a single value may
                // fall as long as the total does not. Equal totals pass.
                int sum = 0, prev = 0;
                for (int g = 0; g < 6; ++g) {
                    sum += class_table[c].growth[g];
                    prev += class_table[hero_class_lists[h][i - 1]].growth[g];
                }
                // Entry 3 of hero 16 is the one exemption: its total may be lower than that of
                // entry 2.
                if (!(h == 16 && i == 3)) {
                    EXPECT_GE(sum, prev) << h << " " << i;
                }
            }
        }
        EXPECT_TRUE(start_class_listed) << h;
    }
    // Among troops of one category a stronger troop never costs less.
    for (int a = 0; a < TROOP_ROWS; ++a)
        for (int b = 0; b < TROOP_ROWS; ++b) {
            const TroopClassRecord& x = troop_class_table[a];
            const TroopClassRecord& y = troop_class_table[b];
            // Strength is the sum of the two command bonuses, and it must lead by more than 6
            // before the prices are compared. With 30 against 24 the pair is passed over; with 31
            // against 24 the first must cost at least as much. The margin also keeps a row from
            // being compared with itself.
            if (x.category == y.category && x.figure_hp == y.figure_hp && x.size == y.size &&
                x.command_at_bonus + x.command_df_bonus >
                    y.command_at_bonus + y.command_df_bonus + 6) {
                EXPECT_GE(x.hire_cost, y.hire_cost) << a << " " << b;
            }
        }
}

TEST(RuleTableParse, ReadsNumbersCommentsAndSeparatorsOnly) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int64_t> numbers;
    };
    // A comment may start right after a digit, so 8#9 gives 8, and it ends with its line. Commas
    // and the vertical tab are not separators. The smallest number has a magnitude one larger than
    // the largest, so a parser that reads the digits first and negates afterwards would overflow
    // on it.
    const Case cases[] = {
        {"", true, {}},
        {"1 2\t3\r\n4\n", true, {1, 2, 3, 4}},
        {"-7 0 -0", true, {-7, 0, 0}},
        {"# only a comment", true, {}},
        {"5 # comment 6\n7", true, {5, 7}},
        {"8#9\n10", true, {8, 10}},
        {"9223372036854775807", true, {INT64_MAX}},   // the largest
        {"9223372036854775808", false, {}},           // one past it
        {"-9223372036854775808", true, {INT64_MIN}},  // the smallest
        {"-9223372036854775809", false, {}},
        {"-", false, {}},
        {"1 x 2", false, {}},
        {"1,2", false, {}},
        {"1\v2", false, {}},
    };
    for (const Case& c : cases) {
        // The 99 must be gone after a successful parse, even of empty text, so the function
        // replaces the contents and does not append. After a failed parse the contents are not
        // checked.
        std::vector<int64_t> out = {99};
        const bool ok = rule_table_parse(c.text, out);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.numbers) << c.text;
        }
    }
}

TEST_F(TablesTest, SpellAndAbilityRowsBecomeTheUnitsBits) {
    struct Case {
        uint8_t spells[8];
        uint32_t want_spells[2];
        uint8_t abilities[4];
        uint32_t want_abilities;
    };
    // An id sets bit id % 32 of word id / 32, so 40 becomes bit 8 of the second word, 0x100. Ids
    // past the last bit set nothing, and 255 ends the row, which is why the 1 and 2 after it in
    // the first case leave no bits.
    const Case cases[] = {
        // The last ids that fit (63, 31) and the first past them (64, 32).
        {{0, 31, 32, 63, 64, 255, 1, 2}, {0x80000001u, 0x80000001u}, {0, 31, 32, 255}, 0x80000001u},
        // All eight entries used, no terminator; all four abilities.
        {{1, 2, 3, 4, 5, 6, 7, 40}, {0xFEu, 0x100u}, {1, 2, 3, 4}, 0x1Eu},
        // An empty row.
        {{255, 1, 1, 1, 1, 1, 1, 1}, {0, 0}, {255, 1, 1, 1}, 0},
    };
    const uint8_t row = 3;
    for (const Case& c : cases) {
        std::memcpy(class_spell_rows[row], c.spells, 8);
        std::memcpy(class_ability_rows[row], c.abilities, 4);
        UnitRecord u{};
        // All bits are set beforehand, so the expected values only come out if the functions clear
        // the old bits instead of adding to them.
        u.spells[0] = u.spells[1] = 0xFFFFFFFFu;
        u.abilities = 0xFFFFFFFFu;
        unit_spells_from_row(u, row);
        unit_abilities_from_row(u, row);
        EXPECT_EQ(u.spells[0], c.want_spells[0]);
        EXPECT_EQ(u.spells[1], c.want_spells[1]);
        EXPECT_EQ(u.abilities, c.want_abilities);
    }
}

}  // namespace
