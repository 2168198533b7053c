/*
 * Draws the unit panel from hand-set unit records and reads the result back as character codes and
 * pixels of the window layer, and as the contents of panel_items. PANEL_UnitInfoSet does the
 * drawing and remembers the unit in panel_shown_unit; PANEL_FaceDisp is then called once a frame
 * and brings up the face when panel_face_delay has run out. Both variables outlive a single call,
 * so the order of calls decides whether a face comes late or at once. Tests that loop over cases
 * reset the window system before each one, which keeps the cells of one panel out of the checks of
 * the next.
 */
#include <gtest/gtest.h>

#include "map/unit_records.h"
#include "sheet_fixture.h"
#include "ui/faces.h"
#include "ui/hero_setup.h"
#include "ui/interface_resets.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/unit_panel.h"
#include "ui/window_boxes.h"

namespace {

using uitest::SheetFixture;

class UnitPanel : public SheetFixture {
protected:
    // The unit remembered by the panel is global and would carry over from the test before.
    // Without the close, a test that shows the same unit again could start with delay 0 where 2 is
    // expected.
    void SetUp() override {
        SheetFixture::SetUp();
        PANEL_Close();
        set_table({{30, 0, 0}, {31, 1, 0}});
    }
    // A null pointer gives "(none)", so an item without text is told apart from one whose text is
    // empty, which several tests expect.
    static std::string text_of(int i) {
        return panel_items[i].data ? static_cast<const char*>(panel_items[i].data) : "(none)";
    }
    static bool hidden(int i) { return panel_items[i].kind == WINDOW_ITEM_HIDDEN; }
    // One frame of the face: the main loop clears the window-drawn flag between frames.
    static void face_frame(uint8_t unit) {
        // The flag and the request are cleared before the call, so a request found pending after
        // it was made in this very frame.
        window_drawn_flag = 0;
        face_requests[0].pending = 0;
        PANEL_FaceDisp(&unit_table[unit]);
    }
};

// The gauge's code string for experience 1234 of 2000: 39 of 64, four full cells and a part.
const std::string gauge_1234_of_2000 = "EXP \x80\x8a\x8a\x8a\x8a\x83\x81\x81\x81\x82";

// The last mode of -1 goes to the bottom like 0 and 9, so the mode is compared as a signed number:
// 10 and above put the window at row 1, anything lower at row 20.
TEST_F(UnitPanel, FiguresNamesAndTheGaugeAtTheBottomOrAtTheTop) {
    struct Case {
        int mode;
        int row;  // the window's top row
    };
    const Case cases[] = {{0, 20}, {9, 20}, {10, 1}, {255, 1}, {-1, 20}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        commander(1, 30);
        PANEL_UnitInfoSet(&unit_table[1], k.mode);
        SCOPED_TRACE(k.mode);
        const int y = k.row;
        EXPECT_TRUE(frame_at(1, y, 39, 8));
        EXPECT_EQ(codes_at(2, y + 3, 21), "LV 7 HP45/60 MP12/12 ");
        EXPECT_EQ(codes_at(2, y + 4, 18), "AT33  3X DF21 MV 6");
        EXPECT_EQ(codes_at(21, y + 6, 17), "HP40/40 AT17 DF14");
        // The gauge takes 14 cells: "EXP ", a left end, eight cells of eight steps each and a
        // right end. 1234 * 64 / 2000 gives 39, which is 4 * 8 + 7.
        EXPECT_EQ(codes_at(23, y + 3, 14), gauge_1234_of_2000);
        EXPECT_GT(text_match(2, y + 1, "Aldo", 5), 0);
        EXPECT_GT(text_match(23, y + 1, "Knight", 7), 0);
        EXPECT_GT(text_match(2, y + 5, "Pikes", 7), 0);
        EXPECT_GT(text_match(19, y + 5, system_texts[99], 5), 0);
        EXPECT_TRUE(hidden(PANEL_STATUS));
        EXPECT_TRUE(cells_plain(22, y + 4, 17, 1));
    }
}

// The first case has a next-level value of 0, which must give an empty gauge and no division by
// zero. In the last one, 1 of 64 is one step, and the part-filled cell has the same code as for
// the seven steps of the 1234 of 2000 gauge. Level 100 uses the cell that stays blank after a
// two-digit level, so the HP figures do not move.
TEST_F(UnitPanel, ValuesAtTheirEdges) {
    struct Case {
        uint8_t level, hp, max_hp;
        uint16_t experience, next;
        const char* row3;  // cells 2..13
        std::string gauge;
    };
    const std::string empty_gauge = "EXP \x80\x81\x81\x81\x81\x81\x81\x81\x81\x82";
    const std::string full_gauge = "EXP \x80\x8a\x8a\x8a\x8a\x8a\x8a\x8a\x8a\x82";
    const Case cases[] = {
        {0, 0, 0, 0, 0, "LV 0 HP 0/ 0", empty_gauge},
        {1, 1, 1, 0, 100, "LV 1 HP 1/ 1", empty_gauge},
        {99, 99, 99, 100, 100, "LV99 HP99/99", full_gauge},
        // Experience above its maximum fills the gauge and no more.
        {99, 99, 99, 65535, 100, "LV99 HP99/99", full_gauge},
        {100, 9, 10, 1, 64, "LV100HP 9/10", "EXP \x80\x83\x81\x81\x81\x81\x81\x81\x81\x82"},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(2, 31);
        u.level = k.level;
        u.hp[0] = k.hp;
        u.max_hp = k.max_hp;
        u.experience = k.experience;
        u.next_level_exp = k.next;
        PANEL_UnitInfoSet(&u, 0);
        SCOPED_TRACE(int(k.level));
        EXPECT_EQ(codes_at(2, 23, 12), k.row3);
        EXPECT_EQ(codes_at(23, 23, 14), k.gauge);
    }
}

TEST_F(UnitPanel, EveryUnitButASummonIsNamedByItsCharacterEntry) {
    names({{&character_names[0], "Hero"},
           {&character_names[48], "Twin"},
           {&character_names[CHARACTER_NAME_COUNT - 1], "Last"}});
    // Both switches are set so that PARAM_NameGet has a different name to give for character 0.
    // The panel must still show the table's own entry.
    hero_name_entered = 1;
    hero_story_name_on = 1;
    struct Case {
        uint16_t character;
        std::string name;
    };
    const Case cases[] = {
        {0, "Hero"},
        {48, "Twin"},
        {30, "Aldo"},
        {CHARACTER_NAME_COUNT - 1, "Last"},
        // Ids past the name table have no name.
        {CHARACTER_NAME_COUNT, ""},
        {0x3fff, ""},
        {0xffff, ""},
    };
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(3, k.character);
        PANEL_UnitInfoSet(&u, 0);
        EXPECT_EQ(text_of(PANEL_NAME), k.name) << k.character;
        // An empty name leaves nothing to look for on the layer, so for ids past the table only
        // the item's text is checked.
        if (!k.name.empty()) {
            EXPECT_GT(text_match(2, 21, k.name.c_str(), 5), 0) << k.character;
        }
    }
    // The name lookup of the other screens gives the story name instead.
    EXPECT_STRNE(PARAM_NameGet(0), "Hero");
}

// A summon's character id is SUMMON_ID_BIT plus the id of its summoner, here 31, and the low bits
// of its class code index summon_names. The monster's name goes in the name item and the
// summoner's in the class item. An index past the table empties the name but leaves the summoner
// and the level in place.
TEST_F(UnitPanel, ASummonedMonsterNamesItsSummonerAndHasNoGauge) {
    commander(4, 31);
    struct Case {
        uint16_t class_code;
        std::string name;
    };
    const Case cases[] = {{0x8000 | 0, summon_names[0]},
                          {0x8000 | (SUMMON_NAME_COUNT - 2), summon_names[SUMMON_NAME_COUNT - 2]},
                          {0x8000 | SUMMON_NAME_COUNT, ""},
                          {0x8000 | 0x1fff, ""}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& s = commander(6, SUMMON_ID_BIT | 31);
        s.class_code = k.class_code;
        PANEL_UnitInfoSet(&s, 0);
        SCOPED_TRACE(k.class_code);
        EXPECT_EQ(text_of(PANEL_NAME), k.name);
        EXPECT_EQ(text_of(PANEL_CLASS), "Cyra");
        EXPECT_GT(text_match(23, 21, "Cyra", 7), 0);
        // These are the 14 cells where the gauge of an ordinary unit would be.
        EXPECT_TRUE(cells_plain(23, 23, 14, 1));
        EXPECT_EQ(codes_at(2, 23, 4), "LV 7");
    }
}

TEST_F(UnitPanel, TheTroopLineNeedsATroopAndSoldiers) {
    struct Case {
        uint16_t troop_class;
        uint8_t soldiers;
        bool shown;
    };
    const Case cases[] = {{3, 4, true}, {3, 1, true}, {3, 0, false}, {NO_TROOP, 4, false}};
    for (const Case& k : cases) {
        WIN_SystemReset();
        UnitRecord& u = commander(5, 30);
        u.troop_class = k.troop_class;
        u.soldier_count = k.soldiers;
        // Every value starts at 55, so the zeros expected for a hidden troop line have to be
        // written by the call and cannot be leftovers.
        for (int32_t& v : sheet_values) v = 55;
        PANEL_UnitInfoSet(&u, 0);
        SCOPED_TRACE(testing::Message() << k.troop_class << " " << int(k.soldiers));
        // The loop relies on the troop items having consecutive indices from the HP label to DF.
        for (int i = PANEL_TROOP_HP_LABEL; i <= PANEL_TROOP_DF; ++i)
            EXPECT_EQ(hidden(i), !k.shown) << i;
        if (k.shown) {
            // Each soldier counts for 10 HP: 4 soldiers give "HP40/40" and 1 gives "HP10/10", both
            // seven cells long.
            EXPECT_EQ(codes_at(21, 26, 7), "HP" + std::to_string(10 * k.soldiers) + "/" +
                                               std::to_string(10 * k.soldiers));
            EXPECT_EQ(text_of(PANEL_TROOP), "Pikes");
        } else {
            EXPECT_TRUE(cells_plain(21, 26, 17, 1));
            EXPECT_EQ(text_of(PANEL_TROOP), "");
            for (int i : {PANEL_TROOP_HP, PANEL_TROOP_MAX_HP, PANEL_TROOP_AT, PANEL_TROOP_DF})
                EXPECT_EQ(*static_cast<const int32_t*>(panel_items[i].data), 0) << i;
        }
    }
}

TEST_F(UnitPanel, TheStatusLineShowsWhenAStatusIsSet) {
    UnitRecord& u = commander(1, 30);
    u.flags = UNIT_F_SLEEP | UNIT_F_QUICK;
    PANEL_UnitInfoSet(&u, 0);
    // Each Korean character takes two bytes. The names are joined by a space, sleep before quick.
    const std::string line = "\xbc\xf6\xb8\xe9 \xb0\xa1\xbc\xd3";  // "수면 가속"
    EXPECT_EQ(text_of(PANEL_STATUS), line);
    EXPECT_GT(text_match(22, 24, line.c_str(), 6), 0);
    // Quick adds 8 to the movement.
    EXPECT_EQ(codes_at(16, 24, 4), "MV14");
    u.flags = 0;
    WIN_SystemReset();
    // The same record is shown again without flags, so the status item must be hidden anew on each
    // call and not keep its earlier state.
    PANEL_UnitInfoSet(&u, 0);
    EXPECT_TRUE(hidden(PANEL_STATUS));
    EXPECT_TRUE(cells_plain(22, 24, 17, 1));
}

TEST_F(UnitPanel, ANewUnitsFaceFollowsTwoFramesLaterTheSameUnitsAtOnce) {
    commander(1, 30);
    commander(2, 31);
    PANEL_UnitInfoSet(&unit_table[1], 0);
    EXPECT_EQ(panel_shown_unit, 1);
    EXPECT_EQ(panel_face_delay, 2);
    // These two frames only use up the delay, from 2 to 1 to 0. The slot must stay unarmed and
    // without a face meanwhile.
    face_frame(1);
    face_frame(1);
    EXPECT_EQ(face_slots[0].armed, 0);
    EXPECT_EQ(face_slots[0].last_face, FACE_NONE);
    EXPECT_EQ(face_slots[0].talk_mode, FACE_SILENT);
    // Third frame: the face is asked for (the face slot takes one frame to arm), then shown.
    face_frame(1);
    EXPECT_EQ(face_slots[0].armed, 1);
    face_frame(1);
    EXPECT_EQ(face_slots[0].last_face, 0);
    EXPECT_EQ(face_requests[0].pending, 1);
    EXPECT_EQ(face_requests[1].pending, 0);
    // The same unit again: no delay.
    PANEL_UnitInfoSet(&unit_table[1], 0);
    EXPECT_EQ(panel_face_delay, 0);
    // One frame is enough here, where the first showing took four: two of delay, one to arm the
    // slot and one to show the face.
    face_frame(1);
    EXPECT_EQ(face_requests[0].pending, 1);
    // Another unit: the delay again.
    PANEL_UnitInfoSet(&unit_table[2], 0);
    EXPECT_EQ(panel_shown_unit, 2);
    EXPECT_EQ(panel_face_delay, 2);
    face_frame(2);
    EXPECT_EQ(face_requests[0].pending, 0);
    EXPECT_EQ(panel_face_delay, 1);
}

// 0xFFFF stands for no unit. Once it is set, the next unit counts as new even if it is the one
// shown before, and its face waits two frames again.
TEST_F(UnitPanel, ClosingAndTheTalkResetForgetTheUnit) {
    commander(1, 30);
    PANEL_UnitInfoSet(&unit_table[1], 0);
    EXPECT_FALSE(layer_blank());
    PANEL_Close();
    EXPECT_TRUE(layer_blank());
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_EQ(panel_shown_unit, 0xFFFF);
    EXPECT_EQ(panel_face_delay, 0);
    PANEL_UnitInfoSet(&unit_table[1], 0);
    EXPECT_EQ(panel_face_delay, 2);
    // The repeated call brings the delay down to 0 first, so the 2 found after TALK_AllReset can
    // only come from the unit having been forgotten.
    PANEL_UnitInfoSet(&unit_table[1], 0);
    EXPECT_EQ(panel_face_delay, 0);
    TALK_AllReset();
    EXPECT_EQ(panel_shown_unit, 0xFFFF);
    PANEL_UnitInfoSet(&unit_table[1], 0);
    EXPECT_EQ(panel_face_delay, 2);
}

TEST_F(UnitPanel, ARecordOutsideTheTableIsNotShown) {
    // Null, one past the end and one before the start are each turned down before anything is
    // drawn or remembered.
    PANEL_UnitInfoSet(nullptr, 0);
    PANEL_UnitInfoSet(unit_table + UNIT_MAX, 0);
    PANEL_UnitInfoSet(unit_table - 1, 0);
    EXPECT_TRUE(layer_blank());
    EXPECT_EQ(panel_shown_unit, 0xFFFF);
    PANEL_FaceDisp(nullptr);
    EXPECT_EQ(face_requests[0].pending, 0);
    // The last unit of the table is shown.
    commander(UNIT_MAX - 1, 30);
    PANEL_UnitInfoSet(&unit_table[UNIT_MAX - 1], 0);
    EXPECT_EQ(panel_shown_unit, UNIT_MAX - 1);
    EXPECT_EQ(codes_at(2, 23, 4), "LV 7");
}

}  // namespace
