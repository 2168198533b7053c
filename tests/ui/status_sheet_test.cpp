/*
 * Fills the status sheet's item list from a unit record and checks both the list (kind, place,
 * data) and what the sheet leaves in the window layer. Most tests prepare a record with
 * commander(), change a few fields and call draw(), which runs PARAM_SheetSet and then draws the
 * box in one go. The list holds the figures of its last fill, so a record has to be complete
 * before draw(). Cases in a loop share that list, so a fill must also hide or clear what the
 * previous unit left there. The last two tests drive PARAM_SheetWinMain call by call through fill,
 * open, wait and close.
 */
#include <gtest/gtest.h>

#include "combat/item_table.h"
#include "core/core.h"
#include "core/input_state.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "sheet_fixture.h"
#include "ui/options.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

namespace {

using uitest::SheetFixture;

// Each name is two letters of two bytes, so 4 bytes and 4 screen cells. The line lengths and
// buffer sizes in the status line test rest on this.
const char* const FOOT_SOLDIER = "\xba\xb8\xba\xb4";  // "보병"
const char* const SLEEP = "\xbc\xf6\xb8\xe9";         // "수면"
const char* const CONFUSE = "\xc8\xa5\xb6\xf5";       // "혼란"

// Gives the tests short access to the pop-up's list; the drawn result is read with the base
// fixture's layer readers.
class StatusSheet : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        PARAM_SheetWinReq();
    }
    // Fills the pop-up's list and draws the sheet at once.
    static void draw(uint8_t unit, int live = 1) {
        // The fill comes first because WIN_Draw shows only what the list holds. A live value of 1
        // lets the troop HP follow the battle, 0 keeps it at full strength.
        PARAM_SheetSet(unit, status_sheet_items, live);
        WIN_Draw(&status_sheet_box, 1);
    }
    static const WindowItem& item(int i) { return status_sheet_items[i]; }
    static bool hidden(int i) { return item(i).kind == WINDOW_ITEM_HIDDEN; }
    // A null data pointer reads as "(none)", so an item that was never given a text cannot pass
    // for one with an empty name.
    static std::string text_of(int i) {
        return item(i).data ? static_cast<const char*>(item(i).data) : "(none)";
    }
};

TEST_F(StatusSheet, FiguresLabelsAndNamesStandInTheirCells) {
    commander(1, 30);
    draw(1);
    EXPECT_TRUE(frame_at(1, 1, 38, 26));
    // Window cell (dx, dy) is screen cell (1 + dx, 1 + dy).
    struct Row {
        int x, y;
        const char* codes;
    };
    // The figures are those of commander(): strike_base 3 reads "3X", mp_base 9 is the INT figure
    // and rest_recovery 8 the RECV figure. The troop HP is 10 for each soldier, so soldier_count 4
    // gives 40/40.
    const Row rows[] = {
        {2, 4, "LV 7 HP45/60 MP12/12"},
        {2, 5, "AT33  3X  DF21 MV 6"},
        {2, 6, "INT 9   EXP1234/2000"},
        {2, 24, "HP40/40 AT17 DF14"},
        {2, 25, "RECV 8"},
    };
    for (const Row& r : rows) EXPECT_EQ(codes_at(r.x, r.y, int(strlen(r.codes))), r.codes) << r.y;
    struct Text {
        int x, y;
        const char* text;
        uint8_t colour;
    };
    // Category and stance are 0 after the memset in commander(), and formation 2 selects
    // system_texts[97 + 2].
    const Text texts[] = {
        {2, 2, "Aldo", 5},           {22, 2, "Knight", 7},        {2, 8, FOOT_SOLDIER, 7},
        {8, 8, system_texts[99], 5}, {12, 8, system_texts[8], 7}, {2, 22, "Pikes", 7},
    };
    // text_match gives -1 when a pixel differs and 0 when the text has no pixels at all, so only a
    // count above 0 proves that the text is there.
    for (const Text& t : texts) EXPECT_GT(text_match(t.x, t.y, t.text, t.colour), 0) << t.text;
    // No status: the status line is not drawn.
    EXPECT_TRUE(hidden(SHEET_STATUS));
    EXPECT_TRUE(cells_plain(19, 23, 18, 1));
}

TEST_F(StatusSheet, NumbersAtTheirEdges) {
    struct Case {
        uint8_t level;
        uint16_t experience, next;
        uint8_t hp, max_hp;
        const char* level_codes;  // cells 4..6 of row 4
        const char* exp_codes;    // cells 13..21 of row 6
        const char* hp_codes;     // cells 9..13 of row 4
    };
    // Numbers are right-aligned and padded with blanks: level 0 fills cells 4 and 5 as " 0", and
    // cell 6 is the gap before "HP". Level 98 still shows its next-level figure; at 99 the stored
    // 5000 is replaced by 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, " 0 ", "   0/   0", " 0/ 0"},
        {1, 9, 10, 9, 10, " 1 ", "   9/  10", " 9/10"},
        {98, 9999, 9999, 99, 99, "98 ", "9999/9999", "99/99"},
        // From level 99 on there is no next level.
        {99, 9999, 5000, 99, 99, "99 ", "9999/   0", "99/99"},
        // Three digits in a two-digit item are drawn whole.
        {100, 1, 5000, 1, 1, "100", "   1/   0", " 1/ 1"},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(2, 31);
        u.level = k.level;
        u.experience = k.experience;
        u.next_level_exp = k.next;
        u.hp[0] = k.hp;
        u.max_hp = k.max_hp;
        draw(2);
        EXPECT_EQ(codes_at(4, 4, 3), k.level_codes) << int(k.level);
        EXPECT_EQ(codes_at(13, 6, 9), k.exp_codes) << int(k.level);
        EXPECT_EQ(codes_at(9, 4, 5), k.hp_codes) << int(k.level);
        // The item's data points to a 32-bit value whatever the width of the record's field, so
        // the cast must stay int32_t.
        EXPECT_EQ(*static_cast<const int32_t*>(item(SHEET_LEVEL).data), k.level);
    }
}

TEST_F(StatusSheet, TheSheetKeepsTheFiguresOfItsFill) {
    UnitRecord& u = commander(1, 30);
    draw(1);
    u.level = 50;
    u.base_at = 90;
    // Only the drawing is repeated here, without PARAM_SheetSet. Level 7 and AT 33 must come back
    // although the record now says 50 and 90.
    WIN_SystemReset();
    WIN_Draw(&status_sheet_box, 1);
    EXPECT_EQ(codes_at(4, 4, 2), " 7");
    EXPECT_EQ(codes_at(4, 5, 2), "33");
}

TEST_F(StatusSheet, EquipmentNamesAndTheirEmptySlots) {
    UnitRecord& u = commander(1, 30);
    // Row 2 and the last row of the item table have names. 255 is the value commander() puts in an
    // unused slot, ITEM_COUNT is the first row past the table and 254 lies past it too; these
    // three must give an empty text.
    const uint8_t slots[5] = {2, 255, ITEM_COUNT - 1, ITEM_COUNT, 254};
    std::memcpy(u.equipment, slots, 5);
    draw(1);
    const std::string expected[5] = {item_names[2], "", item_names[ITEM_COUNT - 1], "", ""};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(text_of(SHEET_EQUIPMENT_FIRST + j), expected[j]) << j;
        // An empty slot keeps its row, so the names below it do not move up: slot 2 stays at dy
        // 14, screen row 15, although slot 1 is empty.
        EXPECT_EQ(item(SHEET_EQUIPMENT_FIRST + j).dy, 10 + 2 * j);
        if (expected[j].empty())
            EXPECT_TRUE(cells_plain(2, 11 + 2 * j, 17, 1)) << j;
        else
            EXPECT_GT(text_match(2, 11 + 2 * j, expected[j].c_str(), 6), 0) << j;
    }
}

TEST_F(StatusSheet, TheTroopBlockNeedsATroopAndSoldiers) {
    struct Case {
        uint16_t troop_class;
        uint8_t soldiers;
        int live;
        uint8_t in_battle;
        bool shown;
        const char* codes;  // row 24 from cell 2
    };
    // The block depends on two fields: a troop class other than NO_TROOP and at least one soldier.
    // Maximum HP is 10 per soldier. The current HP differs from it only when live and in_battle
    // are both set.
    const Case cases[] = {
        {3, 4, 1, 0, true, "HP40/40 AT17 DF14"},
        {3, 4, 0, 1, true, "HP40/40 AT17 DF14"},
        // In battle the live sheet counts the soldiers still alive: 7 + 9 of members 1 and 3.
        {3, 4, 1, 1, true, "HP16/40 AT17 DF14"},
        {3, 1, 1, 0, true, "HP10/10 AT17 DF14"},
        {3, 0, 1, 0, false, ""},
        {NO_TROOP, 4, 1, 0, false, ""},
        // A troop class past the name table shows its figures with an empty name.
        {TROOP_TYPE_NAME_COUNT, 2, 1, 0, true, "HP20/20 AT17 DF14"},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(3, 30);
        u.troop_class = k.troop_class;
        u.soldier_count = k.soldiers;
        // Bits 0 and 2 stand for members 1 and 3, whose HP are in hp[1] and hp[3]. Member 2 has 50
        // HP but a clear bit, so counting it would give 66 instead of 16.
        u.alive_mask = 0x05;
        u.hp[1] = 7;
        u.hp[2] = 50;
        u.hp[3] = 9;
        battle_in_progress = k.in_battle;
        // 77 is in none of the expected figures. When the block is hidden its values must read 0,
        // which shows that the fill wrote them and did not merely hide the items.
        for (int v = 0; v < SHEET_VALUE_COUNT; ++v) sheet_values[v] = 77;
        draw(3, k.live);
        SCOPED_TRACE(testing::Message()
                     << k.troop_class << " " << int(k.soldiers) << " " << k.live);
        // The loop relies on the labels and figures of the block having consecutive indexes from
        // SHEET_TROOP_HP_LABEL to SHEET_RECV; they are shown or hidden together.
        for (int i = SHEET_TROOP_HP_LABEL; i <= SHEET_RECV; ++i)
            EXPECT_EQ(hidden(i), !k.shown) << i;
        if (k.shown) {
            EXPECT_EQ(codes_at(2, 24, 17), k.codes);
            EXPECT_EQ(codes_at(2, 25, 6), "RECV 8");
        } else {
            EXPECT_TRUE(cells_plain(2, 24, 17, 2));
            EXPECT_EQ(text_of(SHEET_TROOP), "");
            for (int i :
                 {SHEET_TROOP_HP, SHEET_TROOP_MAX_HP, SHEET_TROOP_AT, SHEET_TROOP_DF, SHEET_RECV})
                EXPECT_EQ(*static_cast<const int32_t*>(item(i).data), 0) << i;
        }
        // Checked for hidden blocks as well: only troop class 3 with soldiers gives "Pikes", and
        // the class one past the name table gives an empty text without hiding the figures.
        EXPECT_EQ(text_of(SHEET_TROOP),
                  k.shown && k.troop_class == 3 ? std::string("Pikes") : std::string());
    }
}

TEST_F(StatusSheet, ASummonedMonsterNamesItsSummonerAndHasNoChoicesOrExperience) {
    commander(4, 31);  // the summoner
    // A hero first, so that its experience and choices stood in the list before.
    UnitRecord& h = commander(0, 2);
    h.class_code = 9;
    hero_table[2].class_options = 0x1;
    draw(0);
    // The checks for hidden experience below mean something only if the list showed it just
    // before, so the test stops here if it did not.
    ASSERT_FALSE(hidden(SHEET_EXP));
    struct Case {
        uint16_t class_code;
        std::string name;
    };
    // Bit 15 marks a monster class and the low 13 bits are the row in summon_names. 0xA005 has bit
    // 13 set as well and still names row 5; rows without a name, up to the largest value 0x1fff,
    // give an empty text.
    const Case cases[] = {
        {0x8000 | 5, summon_names[5]},
        {0x8000 | 20, summon_names[20]},
        {0x8000 | 21, ""},
        {0x8000 | SUMMON_NAME_COUNT, ""},
        {0x8000 | 0x1fff, ""},
        {0xA000 | 5, summon_names[5]},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& s = commander(7, SUMMON_ID_BIT | 31);
        s.class_code = k.class_code;
        s.troop_class = NO_TROOP;
        draw(7);
        SCOPED_TRACE(k.class_code);
        EXPECT_EQ(text_of(SHEET_NAME), k.name);
        // The class item carries the summoner's name instead of a class: the character id without
        // SUMMON_ID_BIT is 31, "Cyra".
        EXPECT_EQ(text_of(SHEET_CLASS), "Cyra");
        EXPECT_GT(text_match(22, 2, "Cyra", 7), 0);
        for (int c = 0; c < 7; ++c) EXPECT_TRUE(hidden(SHEET_CHOICE_FIRST + c)) << c;
        for (int i : {SHEET_EXP_LABEL, SHEET_EXP, SHEET_EXP_SLASH, SHEET_NEXT_EXP})
            EXPECT_TRUE(hidden(i)) << i;
        // Cells 10 to 21 held "EXP" and both experience figures for the hero; codes_at reads a
        // cell without a code as a blank.
        EXPECT_EQ(codes_at(10, 6, 12), "            ");
        EXPECT_EQ(codes_at(2, 4, 4), "LV 7");
    }
    // A summon id without the monster class is named like any other unit.
    UnitRecord& s = commander(8, SUMMON_ID_BIT | 31);
    s.class_code = 5;
    draw(8);
    // The text now comes from class row 5, which the fixture gives no name. An empty text instead
    // of "Cyra" shows that the id bit alone does not select the summon's naming.
    EXPECT_EQ(text_of(SHEET_CLASS), "");
    EXPECT_FALSE(hidden(SHEET_EXP));
}

TEST_F(StatusSheet, ClassChoicesUpToTheFirstMissingOne) {
    // Hero 2's class groups: entry 4g + t of its row is the class of group g's highest bit t.
    int16_t saved[32];
    // TearDown does not put the hero tables back, so the row and the option bits are saved here
    // and restored at the end of the test. Use EXPECT rather than ASSERT in between, or a failure
    // would skip the restoring.
    std::memcpy(saved, hero_class_lists[2], sizeof saved);
    const uint32_t saved_options = hero_table[2].class_options;
    // The class number tells its origin: group 2, bit 1 is entry 4 * 2 + 1 = 9 and holds class
    // 121.
    for (int g = 0; g < 8; ++g)
        for (int t = 0; t < 4; ++t) hero_class_lists[2][4 * g + t] = int16_t(100 + 10 * g + t);
    // Passing the entries through names() puts them in the list that TearDown clears. The direct
    // text_string_assign calls below touch only classes 100 to 179 and are covered by it.
    for (int c = 100; c < 180; ++c) names({{&class_names[c], nullptr}});
    const char* labels[] = {"C100", "C110", "C121", "C130", "C140", "C150", "C160", "C170"};
    for (int g = 0; g < 8; ++g)
        text_string_assign(class_names[100 + 10 * g + (g == 2 ? 1 : 0)], labels[g]);
    struct Case {
        uint32_t options;
        uint16_t current_class;
        std::vector<std::string> shown;
    };
    // Each hex digit of the options is one group, the lowest digit being group 0. 0x311 has 1, 1
    // and 3: bit 0 of groups 0 and 1 gives classes 100 and 110, and the highest bit of 3 is bit 1,
    // which gives class 121.
    const Case cases[] = {
        {0, 9, {}},
        {0x00000001, 9, {"C100"}},
        {0x00000311, 9, {"C100", "C110", "C121"}},
        // The current class is not offered.
        {0x00000311, 110, {"C100", "C121"}},
        {0x01111111, 9, {"C100", "C110", "C120", "C130", "C140", "C150", "C160"}},
        // Eight groups: the seventh choice is the last shown.
        {0x11111111, 9, {"C100", "C110", "C120", "C130", "C140", "C150", "C160"}},
    };
    // Class 120 needs its own name because the label loop named 121 for group 2, while the options
    // with digit 1 in that group select 120.
    text_string_assign(class_names[120], "C120");
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(0, 2);
        u.class_code = k.current_class;
        hero_table[2].class_options = k.options;
        draw(0);
        SCOPED_TRACE(k.options);
        for (int c = 0; c < 7; ++c) {
            // The shown choices are packed from the first item on. With class 110 current, "C121"
            // moves up to the second choice and leaves no gap.
            const bool on = c < int(k.shown.size());
            EXPECT_EQ(hidden(SHEET_CHOICE_FIRST + c), !on) << c;
            EXPECT_EQ(item(SHEET_CHOICE_FIRST + c).dy, 4 + 2 * c);
            if (on) {
                EXPECT_EQ(text_of(SHEET_CHOICE_FIRST + c), k.shown[size_t(c)]) << c;
                EXPECT_GT(text_match(22, 5 + 2 * c, k.shown[size_t(c)].c_str(), 12), 0) << c;
            } else {
                EXPECT_TRUE(cells_plain(22, 5 + 2 * c, 16, 1)) << c;
            }
        }
    }
    std::memcpy(hero_class_lists[2], saved, sizeof saved);
    hero_table[2].class_options = saved_options;
}

TEST_F(StatusSheet, NamesCategoriesFormationsAndStancesFromTheirTables) {
    names({{&character_names[CHARACTER_NAME_COUNT - 1], "Last"},
           {&class_names[CLASS_NAME_COUNT - 1], "Top"}});
    struct Case {
        uint16_t character;
        uint16_t class_code;
        uint8_t category, formation, stance;
        std::string name, class_name, category_name, formation_glyph, stance_name;
    };
    // Each table is tried at its first or last row and just past its end. Formations 0 to 4 map to
    // system_texts[97] to [101] and stances 0 to 2 to system_texts[8] to [10]; formation 5 and
    // stance 3 give empty texts.
    const Case cases[] = {
        {30, 9, 0, 0, 0, "Aldo", "Knight", FOOT_SOLDIER, system_texts[97], system_texts[8]},
        {CHARACTER_NAME_COUNT - 1, CLASS_NAME_COUNT - 1, CATEGORY_NAME_COUNT - 1, 4, 2, "Last",
         "Top", category_names[CATEGORY_NAME_COUNT - 1], system_texts[101], system_texts[10]},
        {CHARACTER_NAME_COUNT, CLASS_NAME_COUNT, CATEGORY_NAME_COUNT, 5, 3, "", "", "", "", ""},
        {0x3fff, 0x1fff, 255, 255, 255, "", "", "", "", ""},
        // Bit 13 of a class code is not part of the row.
        {31, 0x2000 | 10, 1, 1, 1, "Cyra", "Lancer", category_names[1], system_texts[98],
         system_texts[9]},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(9, k.character);
        u.class_code = k.class_code;
        u.category = k.category;
        u.formation = k.formation;
        u.stance = k.stance;
        draw(9);
        SCOPED_TRACE(k.character);
        EXPECT_EQ(text_of(SHEET_NAME), k.name);
        EXPECT_EQ(text_of(SHEET_CLASS), k.class_name);
        EXPECT_EQ(text_of(SHEET_CATEGORY), k.category_name);
        EXPECT_EQ(text_of(SHEET_FORMATION), k.formation_glyph);
        EXPECT_EQ(text_of(SHEET_STANCE), k.stance_name);
    }
}

TEST_F(StatusSheet, ANameAtItsLongestIsDrawnWhole) {
    // Ten two-byte letters fill the twenty cells left of the class name.
    const char* longest =
        "\xb0\xa1\xb3\xaa\xb4\xd9\xb6\xf3\xb8\xb6\xb9\xd9\xbb\xe7\xbe\xc6\xc0\xda\xc2\xf7";
    // The name starts at cell 2 and takes 20 cells, so it ends at cell 21, directly before the
    // class name at cell 22. One more letter would run into it.
    names({{&character_names[33], longest}});
    commander(1, 33);
    draw(1);
    EXPECT_GT(text_match(2, 2, longest, 5), 0);
    EXPECT_GT(text_match(22, 2, "Knight", 7), 0);
    // The last letter reaches cell 20 and not the class name's cell.
    EXPECT_NE(layer_values(20 * 16, 2 * 16, 32, 32), std::set<uint16_t>{0x105});
}

TEST_F(StatusSheet, TheStatusLineNamesTheStatusesThatFit) {
    struct Case {
        uint32_t flags;
        std::string line;
        bool shown;
    };
    const std::string at_up = "\xb0\xf8\xb0\xdd\xa1\xe8";
    // UNIT_F_AT12 and UNIT_F_AT8 lead to the same name. With all 16 low bits set, four names of 4
    // bytes and three blanks make exactly 19; a further name would need a blank and its own bytes,
    // so it is left out whole.
    const Case cases[] = {
        {0, "", false},
        {UNIT_F_SLEEP, SLEEP, true},
        {UNIT_F_SLEEP | UNIT_F_CONFUSE, std::string(SLEEP) + " " + CONFUSE, true},
        {UNIT_F_AT12, at_up, true},
        {UNIT_F_AT8, at_up, true},
        // Every status at once: as many whole names as the 19 cells hold.
        {0xFFFF, "\xc6\xaf\xbc\xf6 " + std::string(SLEEP) + " \xc4\xa7\xb9\xac \xbc\xe8\xbe\xe0",
         true},
        // Flags that name no status.
        {UNIT_F_ACTED | UNIT_F_NO_PLAN, "", false},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(1, 30);
        u.flags = k.flags;
        draw(1);
        SCOPED_TRACE(k.flags);
        EXPECT_EQ(hidden(SHEET_STATUS), !k.shown);
        if (k.shown) {
            EXPECT_EQ(text_of(SHEET_STATUS), k.line);
            EXPECT_GT(text_match(19, 23, k.line.c_str(), 6), 0);
        } else {
            // Flags without a status name must leave the line hidden, just as no flags at all do.
            EXPECT_TRUE(cells_plain(19, 23, 18, 1));
        }
    }
    char small[6];
    UnitRecord& u = commander(1, 30);
    u.flags = UNIT_F_SLEEP | UNIT_F_CONFUSE;
    // Six bytes hold the first name and its terminator (4 + 1). Adding the second would need 4 + 1
    // + 4 + 1 = 10, so the line ends after the first and no letter is cut in half.
    EXPECT_TRUE(status_line_text(1, small, sizeof small));
    EXPECT_STREQ(small, SLEEP);
    // Five bytes are the exact fit for one name and its terminator.
    EXPECT_TRUE(status_line_text(1, small, 5));
    EXPECT_STREQ(small, SLEEP);
    // With four bytes there is no room for the terminator after the name, so the text is empty.
    // The result is still true: it tells that the unit has a status, not that a name fitted.
    EXPECT_TRUE(status_line_text(1, small, 4));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(status_line_text(UNIT_MAX, small, sizeof small));
}

TEST_F(StatusSheet, TheCommanderPagesListPutsTheNameOneCellFurther) {
    commander(1, 30);
    // Only the page's list is filled here; the places compared below for the pop-up's list are
    // there without a fill of their own.
    PARAM_SheetSet(1, status_page_sheet_items, 0);
    EXPECT_EQ(status_page_sheet_items[SHEET_NAME].dx, 2);
    EXPECT_EQ(status_sheet_items[SHEET_NAME].dx, 1);
    EXPECT_STREQ(static_cast<const char*>(status_page_sheet_items[SHEET_NAME].data), "Aldo");
    // Starts at 1 because item 0 is the name, the one item whose dx differs between the two lists.
    for (int i = 1; i < STATUS_SHEET_ITEM_COUNT; ++i) {
        EXPECT_EQ(status_page_sheet_items[i].dx, status_sheet_items[i].dx) << i;
        EXPECT_EQ(status_page_sheet_items[i].dy, status_sheet_items[i].dy) << i;
    }
    // The list ends after the two spare text items.
    EXPECT_EQ(status_sheet_items[SHEET_SPARE_FIRST].kind, 1);
    EXPECT_EQ(status_sheet_items[SHEET_SPARE_FIRST + 1].kind, 1);
    // Kind 0 ends the list, so an item added to it has to stand before this one.
    EXPECT_EQ(status_sheet_items[SHEET_ITEM_END].kind, 0);
}

TEST_F(StatusSheet, AUnitPastTheTableDrawsAnEmptySheet) {
    PARAM_SheetSet(UNIT_MAX, status_sheet_items, 1);
    WIN_Draw(&status_sheet_box, 1);
    EXPECT_TRUE(frame_at(1, 1, 38, 26));
    // 36 x 24 cells from (2, 2) are the whole inside of the 38 x 26 frame, so not even a label may
    // remain.
    EXPECT_TRUE(cells_plain(2, 2, 36, 24));
    PARAM_SheetSet(1, nullptr, 1);  // no list: nothing happens
    // The next fill shows every item of the unit again.
    commander(1, 30);
    WIN_SystemReset();
    draw(1);
    EXPECT_EQ(codes_at(2, 4, 20), "LV 7 HP45/60 MP12/12");
    EXPECT_EQ(codes_at(2, 25, 6), "RECV 8");
    EXPECT_GT(text_match(2, 2, "Aldo", 5), 0);
}

TEST_F(StatusSheet, ThePopUpOpensWaitsForConfirmCancelOrAClickAndCloses) {
    struct Case {
        uint16_t pressed;
        int32_t mouse;
    };
    const Case closing[] = {{PAD_CTRL, MOUSE_NONE}, {PAD_ALT, MOUSE_NONE}, {0, MOUSE_LEFT}};
    // Enter does not count as confirm here, and neither a right click nor a double click closes
    // the sheet.
    const Case ignored[] = {{PAD_SHIFT, MOUSE_NONE},
                            {PAD_LEFT, MOUSE_NONE},
                            {PAD_ENTER, MOUSE_NONE},
                            {0, MOUSE_RIGHT},
                            {0, MOUSE_LEFT_DOUBLE}};
    commander(1, 30);
    for (const Case& k : closing) {
        SCOPED_TRACE(testing::Message() << k.pressed << " " << k.mouse);
        WIN_SystemReset();
        PARAM_SheetWinReq();
        release();
        // Fill, then the default opening {0, 6}: six calls, and one that reports it open.
        EXPECT_EQ(PARAM_SheetWinMain(1), 0);
        EXPECT_EQ(sheet_win_step, SHEET_OPEN);
        int opening = 0;
        // The limit of 50 calls makes a sheet that never finishes opening fail the count below
        // instead of hanging the test.
        while (sheet_win_step == SHEET_OPEN && opening < 50) {
            EXPECT_EQ(PARAM_SheetWinMain(1), 0);
            ++opening;
        }
        EXPECT_EQ(opening, 8);
        EXPECT_TRUE(frame_at(1, 1, 38, 26));
        EXPECT_EQ(codes_at(2, 4, 4), "LV 7");
        // Each of these inputs must leave the step at SHEET_WAIT, so all five can be tried on the
        // same open sheet.
        for (const Case& other : ignored) {
            press(other.pressed);
            mouse_event = other.mouse;
            EXPECT_EQ(PARAM_SheetWinMain(1), 0);
            EXPECT_EQ(sheet_win_step, SHEET_WAIT);
        }
        release();
        mouse_event = MOUSE_NONE;
        // A hundred calls without input show that the sheet does not close by itself after a time.
        for (int i = 0; i < 100; ++i) PARAM_SheetWinMain(1);
        EXPECT_EQ(sheet_win_step, SHEET_WAIT);
        press(k.pressed);
        mouse_event = k.mouse;
        // The call that sees the input only moves the step to SHEET_CLOSE and still returns 0; the
        // closing itself takes the calls after it.
        EXPECT_EQ(PARAM_SheetWinMain(1), 0);
        release();
        mouse_event = MOUSE_NONE;
        EXPECT_EQ(sheet_win_step, SHEET_CLOSE);
        const int closing_calls = calls_until([] { return PARAM_SheetWinMain(1); });
        EXPECT_GT(closing_calls, 1);
        // Back at SHEET_FILL the pop-up can be opened again. The save depth of 0 and the blank
        // layer show that the closed sheet left nothing behind.
        EXPECT_EQ(sheet_win_step, SHEET_FILL);
        EXPECT_EQ(window_save_depth(), 0);
        EXPECT_TRUE(layer_blank());
    }
}

TEST_F(StatusSheet, ThePopUpFillsFromTheUnitOfItsFirstStep) {
    commander(1, 30);
    UnitRecord& other = commander(2, 31);
    other.level = 33;
    // Only this first call names unit 2. The twenty calls after it pass unit 1, more than the
    // opening needs, and the sheet must still show level 33 and "Cyra", because the unit is read
    // in the fill step alone.
    PARAM_SheetWinMain(2);
    for (int i = 0; i < 20; ++i) PARAM_SheetWinMain(1);
    EXPECT_EQ(codes_at(2, 4, 4), "LV33");
    EXPECT_EQ(text_of(SHEET_NAME), "Cyra");
}

}  // namespace
