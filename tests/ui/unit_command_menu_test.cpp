/*
 * Plays the command menu of one unit and the pages behind it by feeding key sequences, one menu
 * call per frame. The command menu is wrapped in a lambda that hands over the unit and the place
 * for the answer; the defence question, formation page and move mode page are also run on their
 * own. Results are read from that answer, from the unit's planned intent, stance and flags, and
 * from the windows on the layer. The menus keep their position in globals, so loops over cases
 * call CMD_Init, WIN_SystemReset or both before each round.
 */
#include "ui/unit_command_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/item_store.h"
#include "core/core.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "map_menu_fixture.h"
#include "ui/command_pages.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

using uitest::CANCEL;
using uitest::CONFIRM;
using uitest::MapMenuFixture;
using uitest::TextLine;

const std::string MOVE = "\xc0\xcc\xb5\xbf";
const std::string MAGIC = "\xb8\xb6\xb9\xfd";
const std::string REST = "\xc4\xa1\xb7\xe1";
const std::string ITEM = "\xb5\xb5\xb1\xb8";
const std::string FORMATION = "\xc1\xf8\xc7\xfc";
const std::string SUMMON = "\xbc\xd2\xc8\xaf";
const std::string ORDERS = "\xc1\xf6\xb7\xc9";
const std::string SKILL = "\xbd\xba\xc5\xb3";

class CommandMenu : public MapMenuFixture {
protected:
    int out = -7;
    // Every call makes a new lambda, yet they all continue the same menu, because its progress is
    // in globals and the lambda carries only this.
    auto menu() {
        return [this] { return CMD_UnitMenu(&unit(), &out); };
    }
    // Moves the cursor to the entry (two columns, four rows) when the menu asks.
    void to_entry(int entry) {
        for (int i = 0; i < entry % 2; ++i) ASSERT_EQ(key(menu(), PAD_RIGHT), 0);
        for (int i = 0; i < entry / 2; ++i) ASSERT_EQ(key(menu(), PAD_DOWN), 0);
        ASSERT_EQ(menu_index, entry);
    }
    // The message window of system text n as the one-line window draws it.
    static bool notice_shows(const char* text) {
        // Builds the expected window with msg_box_build and looks for it on the layer, so text and
        // frame are compared as drawn.
        WindowBox box;
        WindowItem items[2];
        msg_box_build(&box, items, text, static_cast<int>(std::strlen(text)), 14);
        return shows(box);
    }
};

TEST_F(CommandMenu, EightEntriesMarkThePlanAndGreyWhatCannotBeDone) {
    struct Case {
        const char* what;
        void (*set)(UnitRecord&);
        std::vector<int> attributes;
    };
    // Attributes run in entry order, left then right in each row: 7 can be chosen, 12 is greyed
    // and 5 marks the planned action. The plan's mark wins over grey, as with a planned move at
    // movement 0.
    const Case cases[] = {
        {"nothing known", [](UnitRecord&) {}, {7, 12, 7, 12, 7, 12, 7, 12}},
        {"cannot move", [](UnitRecord& u) { u.movement = 0; }, {12, 12, 7, 12, 7, 12, 7, 12}},
        {"move planned even without movement",
         [](UnitRecord& u) {
             u.movement = 0;
             u.intent = 1;
         },
         {5, 12, 7, 12, 7, 12, 7, 12}},
        {"spells, summon bit 2, skill bit 11, an item",
         [](UnitRecord& u) {
             u.spells[1] = 1u << 2;
             u.abilities = 1u << 11;
             item_store[0] = {2, 255};
         },
         {7, 7, 7, 7, 7, 7, 7, 7}},
        {"summon bit 23 and skill bit 17 are the last",
         [](UnitRecord& u) {
             u.spells[1] = 1u << 23;
             u.abilities = 1u << 17;
         },
         {7, 7, 7, 12, 7, 7, 7, 7}},
        {"summon bit 24 and skill bits 10, 18 are outside",
         [](UnitRecord& u) {
             u.spells[1] = 1u << 24;
             u.abilities = (1u << 10) | (1u << 18);
         },
         {7, 7, 7, 12, 7, 12, 7, 12}},
        {"rest planned", [](UnitRecord& u) { u.intent = 3; }, {7, 12, 5, 12, 7, 12, 7, 12}},
        {"item planned", [](UnitRecord& u) { u.intent = 4; }, {7, 12, 7, 5, 7, 12, 7, 12}},
        {"summon planned", [](UnitRecord& u) { u.intent = 6; }, {7, 12, 7, 12, 7, 5, 7, 12}},
        {"skill planned", [](UnitRecord& u) { u.intent = 5; }, {7, 12, 7, 12, 7, 12, 7, 5}},
        {"spell planned", [](UnitRecord& u) { u.intent = 2; }, {7, 5, 7, 12, 7, 12, 7, 12}},
    };
    const std::string names[8] = {MOVE, MAGIC, REST, ITEM, FORMATION, SUMMON, ORDERS, SKILL};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        // 255 marks an empty item slot, so the item entry is grey unless the case puts something
        // in.
        std::memset(item_store, 255, sizeof item_store);
        unit().movement = 6;
        unit().spells[0] = unit().spells[1] = unit().abilities = 0;
        unit().intent = 0;
        // Runs after the defaults above, so a case needs to name only what differs from them.
        c.set(unit());
        ASSERT_EQ(settle(menu()), 0);
        const WindowBox& b = cmd_menu_box;
        EXPECT_EQ((std::vector<int>{b.kind, b.x, b.y, b.w, b.h}),
                  (std::vector<int>{1, 3, 3, 19, 10}));
        std::vector<TextLine> want;
        for (int e = 0; e < 8; ++e)
            want.push_back({e % 2 ? 12 : 3, 1 + 2 * (e / 2), c.attributes[e], names[e]});
        EXPECT_EQ(texts(b), want);
        EXPECT_TRUE(shows(b));
        // The unit's panel and the command window.
        EXPECT_EQ(window_save_depth(), 2);
        EXPECT_EQ(menu_index, 0);
    }
}

TEST_F(CommandMenu, AUnitThatCannotTakeOrdersIsToldWhyAndGetsNoMenu) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t berserk;
        int text;
    };
    // Each reason has its own text, and the combined cases fix the order: confusion and berserk
    // are both reported ahead of sleep.
    const Case cases[] = {
        {"confused", UNIT_F_CONFUSE, 0, 75},
        {"berserk", 0, 1, 239},
        {"asleep", UNIT_F_SLEEP, 0, 76},
        {"confused and asleep", UNIT_F_CONFUSE | UNIT_F_SLEEP, 0, 75},
        {"berserk and asleep", UNIT_F_SLEEP, 1, 239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        unit().flags = c.flags;
        unit().turn_effects[3] = c.berserk;
        ASSERT_EQ(settle(menu()), 0);
        EXPECT_EQ(msg_window_state, MSG_WIN_WAITING);
        EXPECT_TRUE(notice_shows(system_texts[c.text]));
        // The unit's panel and the notice; no command window.
        EXPECT_EQ(window_save_depth(), 2);
        // The cell at (3, 3), where the command window would have its corner, must be blank.
        EXPECT_EQ(layer_values(3 * 16, 3 * 16, 16, 16), std::set<uint16_t>{0});
        // The confirm that dismisses the notice also ends the menu, with no action chosen.
        EXPECT_GT(script(menu(), {CONFIRM}), 0);
        EXPECT_EQ(out, CMD_OUT_NONE);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(CommandMenu, MoveAndTheDefenceQuestion) {
    struct Case {
        const char* what;
        uint8_t stance;
        std::initializer_list<uint16_t> keys;
        int out;
        uint8_t stance_after;
    };
    // From stance 2, the second confirm answers yes to the question and the stance drops to 0.
    // Answering no returns to the command menu, so that case needs a Cancel to end it.
    const Case cases[] = {
        {"normal stance moves", 0, {CONFIRM}, CMD_OUT_MOVE, 0},
        {"fast stance moves", 1, {CONFIRM}, CMD_OUT_MOVE, 1},
        {"defence given up", 2, {CONFIRM, CONFIRM}, CMD_OUT_MOVE, 0},
        {"defence kept", 2, {CONFIRM, PAD_DOWN, CONFIRM, CANCEL}, CMD_OUT_NONE, 2},
        {"cancelled", 0, {CANCEL}, CMD_OUT_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        unit().stance = c.stance;
        EXPECT_GT(script(menu(), c.keys), 0);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(unit().stance, c.stance_after);
        EXPECT_EQ(window_save_depth(), 0);
        // A finished menu must be back at its start, since the next call opens a new one.
        EXPECT_EQ(cmd_menu_step, CMD_STEP_START);
    }
}

// The question alone: the yes/no window stands at (6, 7), under the question's box; yes answers 1,
// no 0.
TEST_F(CommandMenu, TheDefenceQuestionAsksBelowItsBox) {
    for (const bool yes : {true, false}) {
        WIN_SystemReset();
        int answer = 7;
        auto ask = [&] { return CMD_DefenceCancelAsk(&answer); };
        // The question is run until it accepts input; the limit keeps one that never gets there
        // from hanging the test.
        for (int n = 0; yesno_step != YESNO_CHOOSING; ++n) {
            ASSERT_LT(n, 40);
            ASSERT_EQ(ask(), 0);
        }
        // The layers have to be composed before single pixels of the frame are read.
        compose();
        // Both probes lie just inside a corner cell, at (97, 113) and (254, 206), so the window
        // covers ten by six cells from (6, 7).
        EXPECT_EQ(frame(6 * 16 + 1, 7 * 16 + 1), 0x101);                // top-left tile
        EXPECT_EQ(frame((6 + 9) * 16 + 14, (7 + 5) * 16 + 14), 0x109);  // bottom-right tile
        // Yes is the choice under the cursor at first, so no takes a Down before the confirm.
        EXPECT_GT(yes ? script(ask, {CONFIRM}) : script(ask, {PAD_DOWN, CONFIRM}), 0);
        EXPECT_EQ(answer, yes ? 1 : 0);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(CommandMenu, RestTwiceCancelsThePlanAndLeavesTheMenuOpen) {
    // The first round plans the rest and ends the menu; the second opens it again with the plan in
    // place.
    to_entry(CMD_ENTRY_REST);
    EXPECT_GT(script(menu(), {CONFIRM, CONFIRM}), 0);
    EXPECT_EQ(out, CMD_OUT_REST);
    EXPECT_EQ(unit().intent, 3);
    EXPECT_TRUE(unit().flags & UNIT_F_ACTED);
    // Again: the rest is given up, the entry loses its mark and the menu stays.
    to_entry(CMD_ENTRY_REST);
    EXPECT_EQ(texts(cmd_menu_box)[CMD_ENTRY_REST].attribute, 5);
    // This confirm withdraws the plan and brings up a notice, and the next one only dismisses it.
    // The menu ends with neither, which is why a Cancel is needed at the end.
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_TRUE(notice_shows(system_texts[93]));
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(unit().intent, 0);
    // Intent and acted flag must go together, or a unit with no plan would still count as having
    // acted.
    EXPECT_FALSE(unit().flags & UNIT_F_ACTED);
    EXPECT_EQ(texts(cmd_menu_box)[CMD_ENTRY_REST].attribute, 7);
    EXPECT_TRUE(shows(cmd_menu_box));
    EXPECT_EQ(menu_index, CMD_ENTRY_REST);
    EXPECT_GT(script(menu(), {CANCEL}), 0);
    EXPECT_EQ(out, CMD_OUT_NONE);
}

TEST_F(CommandMenu, EntriesThatCannotBeUsedExplainAndKeepTheMenu) {
    struct Case {
        const char* what;
        int entry;
        uint32_t flags;
        // bank1 and bank2 go into spells[0] and spells[1].
        uint32_t bank1, bank2, abilities;
        const char* text;
    };
    // Spelled out here, while the other cases take their text from system_texts.
    const char* no_summon =
        "\xbc\xd2\xc8\xaf\xc0\xbb \xb1\xe2\xbe\xef\xc7\xcf\xb0\xed \xc0\xd6\xc1\xf6 "
        "\xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
    // Each case sits just outside what its entry accepts: a summon bit is no spell, bit 0 of the
    // second bank is no summon, and ability bit 18 lies above the last skill bit, 17. The mute
    // cases own a fitting bit and are refused for the flag alone.
    const Case cases[] = {
        {"no spell", CMD_ENTRY_MAGIC, 0, 0, 1u << 2, 0, system_texts[53]},
        {"mute", CMD_ENTRY_MAGIC, UNIT_F_MUTE, 1, 0, 0, system_texts[79]},
        {"teleport alone is a spell", CMD_ENTRY_SUMMON, 0, 0, 1u, 0, no_summon},
        {"mute summoner", CMD_ENTRY_SUMMON, UNIT_F_MUTE, 0, 1u << 2, 0, system_texts[79]},
        {"no skill", CMD_ENTRY_SKILL, 0, 0, 0, 1u << 18, system_texts[94]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        unit().flags = c.flags;
        unit().spells[0] = c.bank1;
        unit().spells[1] = c.bank2;
        unit().abilities = c.abilities;
        to_entry(c.entry);
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        ASSERT_EQ(settle(menu()), 0);
        EXPECT_EQ(msg_window_state, MSG_WIN_WAITING);
        EXPECT_TRUE(notice_shows(c.text));
        // Confirming the notice leads back to the menu with the cursor on the same entry and
        // nothing planned.
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        ASSERT_EQ(settle(menu()), 0);
        EXPECT_EQ(menu_index, c.entry);
        EXPECT_EQ(window_save_depth(), 2);
        EXPECT_EQ(unit().intent, 0);
    }
}

TEST_F(CommandMenu, PagesEndTheMenuWithTheirResult) {
    struct Case {
        const char* what;
        int entry;
        // The keys pressed after the page has been opened by the confirm on its entry. A cancelled
        // page lists two Cancels, one for the page and one for the menu beneath.
        std::initializer_list<uint16_t> keys;
        int out;
        uint8_t intent, code;
    };
    // The code is the bit number of what was picked: spell bit 15 gives 15 and skill bit 13 gives
    // 13, while summons continue after the 32 bits of the first bank, so bit 2 gives 34. An item
    // reports its id, 2.
    const Case cases[] = {
        {"spell aimed now", CMD_ENTRY_MAGIC, {CONFIRM, CONFIRM}, CMD_OUT_AIM_SPELL, 2, 15},
        {"spell, range not shown",
         CMD_ENTRY_MAGIC,
         {CONFIRM, PAD_DOWN, CONFIRM},
         CMD_OUT_SPELL,
         2,
         15},
        {"spell page cancelled", CMD_ENTRY_MAGIC, {CANCEL, CANCEL}, CMD_OUT_NONE, 0, 0},
        {"summon", CMD_ENTRY_SUMMON, {CONFIRM}, CMD_OUT_SUMMON, 6, 34},
        {"summon page cancelled", CMD_ENTRY_SUMMON, {CANCEL, CANCEL}, CMD_OUT_NONE, 0, 0},
        {"skill", CMD_ENTRY_SKILL, {CONFIRM}, CMD_OUT_SKILL, 5, 13},
        {"skill page cancelled", CMD_ENTRY_SKILL, {CANCEL, CANCEL}, CMD_OUT_NONE, 0, 0},
        {"item", CMD_ENTRY_ITEM, {CONFIRM, CONFIRM}, CMD_OUT_ITEM, 4, 2},
        {"item page cancelled", CMD_ENTRY_ITEM, {CANCEL, CANCEL}, CMD_OUT_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        std::memset(item_store, 255, sizeof item_store);
        // The item lies in slot 4 and not in slot 2, so a result of 2 can only be its id.
        item_store[4] = {2, 255};
        unit().spells[0] = 1u << 15;
        unit().spells[1] = 1u << 2;
        unit().abilities = 1u << 13;
        unit().mp = 50;
        // The previous case may have left a plan behind, which would hide a page that failed to
        // write one.
        unit().intent = 0;
        unit().intent_code = 0;
        unit().flags = 0;
        to_entry(c.entry);
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        EXPECT_GT(script(menu(), c.keys), 0);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(unit().intent, c.intent);
        EXPECT_EQ(unit().intent_code, c.code);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(CommandMenu, TheBerserkSkillAnsweredNoEndsTheMenuWithNothingPlanned) {
    unit().abilities = 1u << 14;
    to_entry(CMD_ENTRY_SKILL);
    ASSERT_EQ(key(menu(), CONFIRM), 0);
    // Picks the skill, moves to no and confirms.
    EXPECT_GT(script(menu(), {CONFIRM, PAD_DOWN, CONFIRM}), 0);
    // The answer is still CMD_OUT_SKILL although nothing was planned, so a caller has to look at
    // the intent to know whether a skill was really chosen.
    EXPECT_EQ(out, CMD_OUT_SKILL);
    EXPECT_EQ(unit().intent, 0);
    EXPECT_FALSE(unit().flags & UNIT_F_ACTED);
}

TEST_F(CommandMenu, FormationIsChosenOrKept) {
    struct Case {
        const char* what;
        uint8_t formation;
        std::initializer_list<uint16_t> keys;
        uint8_t after;
    };
    // Formations run from 0 to 4: two Downs lead from 1 to 3, and Up from 0 wraps to 4. In the
    // cancel case the cursor has moved to 3, but the unit keeps 2.
    const Case cases[] = {
        {"down twice", 1, {PAD_DOWN, PAD_DOWN, CONFIRM}, 3},
        {"up from the first wraps to the last", 0, {PAD_UP, CONFIRM}, 4},
        {"cancel keeps", 2, {PAD_DOWN, CANCEL}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        unit().formation = c.formation;
        to_entry(CMD_ENTRY_FORMATION);
        ASSERT_EQ(key(menu(), CONFIRM), 0);
        // Each key returns 0 because choosing a formation never ends the command menu; it only
        // returns to it.
        for (uint16_t k : c.keys) ASSERT_EQ(key(menu(), k), 0);
        ASSERT_EQ(settle(menu()), 0);
        EXPECT_EQ(unit().formation, c.after);
        // Back in the menu, drawn again over the panel.
        EXPECT_EQ(window_save_depth(), 2);
        EXPECT_TRUE(shows(cmd_menu_box));
        EXPECT_EQ(menu_index, CMD_ENTRY_FORMATION);
    }
}

TEST_F(CommandMenu, TheHiddenSequenceOfTheFormationPageRestoresTheUnit) {
    // Each value is the complete set of buttons for one press, and the seven must come in this
    // order.
    const uint16_t sequence[7] = {0x2657, 0x8152, 0x1979, 0x5171, 0x6572, 0x3274, 0x4345};
    struct Case {
        const char* what;
        int broken_at;   // a wrong press before this step, -1 none
        uint16_t extra;  // added to the last press
        bool restored;
        int start_experience;
        int experience;
    };
    // Start on the last press does not spoil the sequence and adds 1000 experience. 64535 + 1000
    // is exactly the top, 65535; from 64536 the sum would wrap to 0 in 16 bits, so it has to stop
    // there.
    const Case cases[] = {
        {"whole", -1, 0, true, 500, 500},
        {"with Start on the last press", -1, PAD_ENTER, true, 500, 1500},
        {"Start just below the top", -1, PAD_ENTER, true, 64535, 65535},
        {"Start stops at the top, never wraps", -1, PAD_ENTER, true, 64536, 65535},
        {"a stray press between breaks it", 3, 0, false, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        // Everything the sequence restores starts low, so a change is visible. Three soldiers
        // against four checked places show that only existing ones are refilled.
        unit().soldier_count = 3;
        unit().alive_mask = 0;
        unit().hp[0] = 1;
        unit().hp[1] = unit().hp[2] = unit().hp[3] = unit().hp[4] = 0;
        unit().mp = 0;
        unit().movement = 6;
        unit().experience = static_cast<uint16_t>(c.start_experience);
        // The formation page is run directly, without the command menu in front of it.
        auto form = [this] { return CMD_FormationMenu(&unit()); };
        ASSERT_EQ(settle(form), 0);
        // Each step is one pressed frame and one released frame. With broken_at 3, a Shift press
        // comes between the third and fourth steps and the sequence no longer counts.
        for (int i = 0; i < 7; ++i) {
            if (i == c.broken_at) {
                press(PAD_SHIFT);
                form();
            }
            press(static_cast<uint16_t>(sequence[i] | (i == 6 ? c.extra : 0)));
            ASSERT_EQ(form(), 0);
            release();
            form();
        }
        // A full restore gives movement 100, leader HP 40, MP 20 and 10 HP to each of three
        // soldiers, with bits 0 to 2 of the alive mask set.
        EXPECT_EQ(unit().movement, c.restored ? 100 : 6);
        EXPECT_EQ(unit().hp[0], c.restored ? 40 : 1);
        EXPECT_EQ(unit().mp, c.restored ? 20 : 0);
        const std::vector<int> soldiers = {unit().hp[1], unit().hp[2], unit().hp[3], unit().hp[4]};
        const std::vector<int> want =
            c.restored ? std::vector<int>{10, 10, 10, 0} : std::vector<int>{0, 0, 0, 0};
        EXPECT_EQ(soldiers, want);
        EXPECT_EQ(unit().alive_mask, c.restored ? 0x07 : 0);
        EXPECT_EQ(unit().experience, c.experience);
    }
}

TEST_F(CommandMenu, TheMoveModePreviewAndAPlannedMoveCancelledBySpeed) {
    struct Case {
        const char* what;
        uint8_t stance;
        uint8_t intent;
        std::initializer_list<uint16_t> keys;
        uint8_t stance_after;
        uint8_t intent_after;
        bool notice;
    };
    // The cursor begins on the current stance, so one Down takes fast (1) to defence (2). A
    // planned move is dropped, with a notice, only when the stance really changes; confirming the
    // same one or cancelling leaves it in place.
    const Case cases[] = {
        {"normal to fast with a move planned", 0, 1, {PAD_DOWN, CONFIRM}, 1, 0, true},
        {"normal to normal keeps the move", 0, 1, {CONFIRM}, 0, 1, false},
        {"normal to fast without a move", 0, 0, {PAD_DOWN, CONFIRM}, 1, 0, false},
        {"fast to defence with a move", 1, 1, {PAD_DOWN, CONFIRM}, 2, 0, true},
        {"normal to defence with a move: same attack, no movement",
         0,
         1,
         {PAD_DOWN, PAD_DOWN, CONFIRM},
         2,
         0,
         true},
        {"cancel keeps the stance", 0, 1, {PAD_DOWN, CANCEL}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        unit().stance = c.stance;
        unit().intent = c.intent;
        // A planned action comes with the acted flag, so the two are set together here as well.
        unit().flags = c.intent ? uint32_t{UNIT_F_ACTED} : 0u;
        auto page = [this] { return CMD_MoveModeMenu(&unit()); };
        for (uint16_t k : c.keys) ASSERT_EQ(key(page, k), 0);
        // Returns 0 while the notice waits for a key and 1 when the page has already ended by
        // itself.
        const int r = settle(page);
        if (c.notice) {
            ASSERT_EQ(r, 0);
            EXPECT_TRUE(notice_shows(system_texts[149]));
            EXPECT_TRUE(unit().flags & UNIT_F_ACTED);  // cleared once the notice is read
            EXPECT_GT(script(page, {CONFIRM}), 0);
            EXPECT_FALSE(unit().flags & UNIT_F_ACTED);
        } else {
            EXPECT_EQ(r, 1);
        }
        EXPECT_EQ(unit().stance, c.stance_after);
        EXPECT_EQ(unit().intent, c.intent_after);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(CommandMenu, ThePreviewShowsTheStanceFiguresWithAndWithoutTroops) {
    for (const bool troops : {false, true}) {
        SCOPED_TRACE(troops);
        CMD_Init();
        WIN_SystemReset();
        // Without troops the preview drops the troop figures, and its width shrinks from 26 to 17
        // cells.
        unit().troop_class = troops ? 4 : NO_TROOP;
        unit().soldier_count = troops ? 4 : 0;
        auto page = [this] { return CMD_MoveModeMenu(&unit()); };
        ASSERT_EQ(settle(page), 0);
        // The prompt, the menu and the preview.
        EXPECT_EQ(window_save_depth(), 3);
        const int wide = troops ? 26 : 17;
        // Never drawn: it only gives glyphs_at the position and size at which to look.
        const WindowBox preview = {1, 12, 15, static_cast<int8_t>(wide), 4, nullptr, 0, 0};
        EXPECT_TRUE(glyphs_at(preview, 1, 1, 6));         // "지휘관"
        EXPECT_TRUE(glyphs_at(preview, 12, 1, 2));        // "용병", or "MV" without troops
        EXPECT_EQ(glyphs_at(preview, 18, 1, 2), troops);  // the troops' attack
        EXPECT_EQ(glyphs_at(preview, 21, 1, 2), troops);  // "MV" after the troops
        // No window beyond the preview's width.
        EXPECT_EQ(layer_values((12 + wide) * 16, 15 * 16, 16, 64), std::set<uint16_t>{0});
        // Moving the cursor updates the preview; the depth of 3 shows that the old window was
        // replaced and not covered by another.
        ASSERT_EQ(key(page, PAD_DOWN), 0);
        EXPECT_EQ(window_save_depth(), 3);
        EXPECT_GT(script(page, {CANCEL}), 0);
    }
}

TEST_F(CommandMenu, StartShowsTheStatusPopUpAndComesBackToTheMenu) {
    ASSERT_EQ(settle(menu()), 0);
    // Moves off entry 0, so that the check for index 2 at the end can tell a kept cursor from a
    // reset one.
    ASSERT_EQ(key(menu(), PAD_DOWN), 0);
    // Start is pressed for a single call, so the step can be checked right after that frame.
    press(PAD_ENTER);
    EXPECT_EQ(menu()(), 0);
    release();
    EXPECT_EQ(cmd_menu_step, CMD_STEP_SHEET);
    // Runs until the sheet waits for a key. The loop may also stop at its limit, hence the
    // separate check that follows.
    for (int n = 0; n < 60 && sheet_win_step != SHEET_WAIT; ++n) ASSERT_EQ(menu()(), 0);
    ASSERT_EQ(sheet_win_step, SHEET_WAIT);
    EXPECT_EQ(window_save_depth(), 3);  // the sheet over the panel and the menu
    // The confirm that closes the sheet is not taken by the menu.
    press(CONFIRM);
    EXPECT_EQ(menu()(), 0);
    release();
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(cmd_menu_step, CMD_STEP_CHOOSE);
    EXPECT_EQ(menu_index, 2);
    EXPECT_EQ(unit().intent, 0);
    EXPECT_EQ(window_save_depth(), 2);
    EXPECT_TRUE(shows(cmd_menu_box));
}

TEST_F(CommandMenu, InitPutsAMenuLeftHalfwayBackAtItsStart) {
    ASSERT_EQ(settle(menu()), 0);
    // Leaves the cursor on entry 2, so that the return to 0 comes from CMD_Init.
    ASSERT_EQ(key(menu(), PAD_DOWN), 0);
    EXPECT_EQ(menu_index, 2);
    CMD_Init();
    EXPECT_EQ(cmd_menu_step, CMD_STEP_START);
    EXPECT_EQ(menu_index, 0);
    EXPECT_EQ(menu_key_repeat, 0);
    // The windows are cleared as well before reopening; a depth of 2 then means one panel and one
    // menu, with nothing left from the first opening.
    WIN_SystemReset();
    ASSERT_EQ(settle(menu()), 0);
    EXPECT_EQ(window_save_depth(), 2);
}

}  // namespace
