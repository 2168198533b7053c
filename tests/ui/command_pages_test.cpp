/*
 * Drives the command menu pages for magic, skills and items one frame at a time and checks what
 * they draw, plan and hand back. The list makers, costs and usability checks are tested by direct
 * calls. The pages themselves are wrapped in callables that the fixture's helpers call repeatedly
 * while feeding pad keys: 0 means the page is still open, a positive result means it has ended.
 * Page progress is kept outside those callables, in shared menu and window state, so tests that
 * loop over cases start each one with CMD_Init and often WIN_SystemReset.
 */
#include "ui/command_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/item_store.h"
#include "combat/item_table.h"
#include "combat/spell_table.h"
#include "core/core.h"
#include "map/unit_records.h"
#include "map_menu_fixture.h"
#include "ui/message_window.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace {

using uitest::CANCEL;
using uitest::CONFIRM;
using uitest::MapMenuFixture;
using uitest::TextLine;

constexpr uint8_t SLEEP = 15;   // MP 10, range 10
constexpr uint8_t FIRE = 0;     // MP 3
constexpr uint8_t RANDOM = 33;  // bank 2 bit 1, range 255
constexpr uint8_t MP_SAVER = 126;
constexpr uint8_t CASTING_SWORD = 5;  // a weapon that also casts a spell
constexpr uint8_t MP_TONIC = 143;     // raises the hero's MP base

// Runs one list maker into a full-size buffer and returns the n entries before the end mark. The
// count and the mark must agree, so list[n] is checked even when n is 0. EXPECT is needed here
// because the fatal ASSERT macros only compile in functions returning void.
std::vector<int> made(int (*make)(const UnitRecord*, uint8_t*), const UnitRecord& u) {
    uint8_t list[CMD_LIST_SIZE];
    const int n = make(&u, list);
    EXPECT_EQ(list[n], CMD_LIST_END);
    return std::vector<int>(list, list + n);
}

// Each factory returns a callable that makes one page call with the fixture's own buffers. Apart
// from the discard one they capture this, so they must not outlive the test object.
class Pages : public MapMenuFixture {
protected:
    // The same buffer goes into each call of a page, so a list made on one frame is still there on
    // the next.
    uint8_t list[CMD_LIST_SIZE] = {};
    // Starts at neither 0 nor 1, so a page that ends without writing its answer fails the checks
    // for those values.
    int answer = -7;
    // Differs from each value the tests expect (0, 2, 5, 8 and 0xFFFF), which exposes a page that
    // forgets to write it.
    uint16_t item_out = 0x1234;

    auto magic(int kind) {
        return [this, kind] { return CMD_MagicMenu(&unit(), list, kind, &answer); };
    }
    auto skill() {
        return [this] { return CMD_SkillMenu(&unit(), list, &answer); };
    }
    auto items(int kind) {
        return [this, kind] { return CMD_ItemMenu(&unit(), list, kind, &item_out); };
    }
    auto use_prompt() {
        return [this] { return CMD_ItemUsePrompt(&unit(), &item_out); };
    }
    auto discard_prompt(uint8_t item) {
        return [item] { return CMD_ItemDiscardPrompt(&unit_table[0], item); };
    }
};

TEST(PageLists, SpellsSummonsAndSkillsInBitOrderUpToTheirLastBit) {
    UnitRecord u{};
    // Bits 0 and 31 are the two ends of the first bank, giving spells 0 and 31. The second bank
    // continues at 32, so its bits 0 and 1 become 32 and 33, while bits 2 and 28 become summons 34
    // and 60.
    u.spells[0] = 0x80000001u;
    u.spells[1] = 0x3u | (1u << 2) | (1u << 28) | (1u << 29);
    // Bits 10 and 18 lie just outside the range that is listed; only 11 and 17 may come back.
    u.abilities = (1u << 10) | (1u << 11) | (1u << 17) | (1u << 18);
    EXPECT_EQ(made(CMD_MagicListMake, u), (std::vector<int>{0, 31, 32, 33}));
    // Bit 29 of bank 2 lies past the summons.
    EXPECT_EQ(made(CMD_SummonListMake, u), (std::vector<int>{34, 60}));
    EXPECT_EQ(made(CMD_SkillListMake, u), (std::vector<int>{11, 17}));
    UnitRecord none{};
    EXPECT_TRUE(made(CMD_MagicListMake, none).empty());
    EXPECT_TRUE(made(CMD_SummonListMake, none).empty());
    EXPECT_TRUE(made(CMD_SkillListMake, none).empty());
}

TEST_F(Pages, CostsRoundAsTheMenusShowThem) {
    // The expected costs below are worked out from these table values. If the spell table changes,
    // the test stops here instead of reporting misleading rounding errors.
    ASSERT_EQ(spell_record(SLEEP).mp_cost, 10);
    ASSERT_EQ(spell_record(FIRE).mp_cost, 3);
    ASSERT_EQ(spell_record(13).mp_cost, 1);
    ASSERT_EQ(spell_record(3).mp_cost, 6);
    struct Case {
        uint8_t spell;
        int kind;
        uint8_t accessory;
        int cost;
    };
    // The chained rows fit cost x 1.2 + 0.8 with the fraction dropped: 10 gives 12.8 and so 12, 3
    // gives 4.4 and so 4. The MP_SAVER rows fit three quarters of the unreduced cost, rounded up:
    // 10 gives 7.5 and so 8, chained 12 gives 9, chained 7 gives 5.25 and so 6. SPELL_COUNT is one
    // past the last valid spell and costs nothing.
    const Case cases[] = {
        {SLEEP, MAGIC_KIND_SPELL, 0, 10},
        {SLEEP, MAGIC_KIND_SUMMON, 0, 10},
        {SLEEP, MAGIC_KIND_CHAIN_FIRST, 0, 12},
        {SLEEP, MAGIC_KIND_CHAIN_SECOND, 0, 12},
        {SLEEP, MAGIC_KIND_SPELL, MP_SAVER, 8},
        {SLEEP, MAGIC_KIND_CHAIN_FIRST, MP_SAVER, 9},
        {FIRE, MAGIC_KIND_SPELL, MP_SAVER, 3},
        {FIRE, MAGIC_KIND_CHAIN_FIRST, 0, 4},
        {FIRE, MAGIC_KIND_CHAIN_FIRST, MP_SAVER, 3},
        {SPELL_COUNT, MAGIC_KIND_SPELL, 0, 0},
        // Cost 1 chained: 1.2 + 0.8 makes 2; cost 6 chained: 6 x 1.2 + 0.8 falls just short of 8
        // in floating point, and the cost is 7.
        {13, MAGIC_KIND_CHAIN_FIRST, 0, 2},
        {3, MAGIC_KIND_CHAIN_SECOND, 0, 7},
        {3, MAGIC_KIND_CHAIN_FIRST, MP_SAVER, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int{c.spell} << " kind " << c.kind << " item " << int{c.accessory});
        // The cost reads the worn accessory from slot 4. It is written for every case, 0 included,
        // so the saver of one row can't cheapen the next.
        unit().equipment[4] = c.accessory;
        EXPECT_EQ(CMD_MagicCost(&unit(), c.spell, c.kind), c.cost);
    }
}

TEST_F(Pages, UsableByBankBitAndTheMpLeftAtEachEdge) {
    unit().spells[0] = 1u << SLEEP;
    // The result has three levels: 0 for a spell the unit doesn't know, whatever its MP, 1 for a
    // known spell it can't afford, and 2 for one it can cast.
    struct Case {
        uint8_t spell;
        int kind;
        int mp;
        uint8_t first_chained;
        int usable;
    };
    // Each pair sits one MP either side of the limit. For the second chained spell the first one's
    // cost comes off beforehand: 24 - 12 leaves 12, just enough for Sleep at its chained cost of
    // 12, while 23 - 12 leaves 11 and fails.
    const Case cases[] = {
        {FIRE, MAGIC_KIND_SPELL, 50, 255, 0},
        {SLEEP, MAGIC_KIND_SPELL, 9, 255, 1},
        {SLEEP, MAGIC_KIND_SPELL, 10, 255, 2},
        {SLEEP, MAGIC_KIND_CHAIN_FIRST, 11, 255, 1},
        {SLEEP, MAGIC_KIND_CHAIN_FIRST, 12, 255, 2},
        {SLEEP, MAGIC_KIND_CHAIN_SECOND, 23, SLEEP, 1},
        {SLEEP, MAGIC_KIND_CHAIN_SECOND, 24, SLEEP, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.spell} << " kind " << c.kind << " mp " << c.mp);
        unit().mp = static_cast<uint8_t>(c.mp);
        // The first spell of a chain is remembered here, and 255 stands for none chosen yet. The
        // second page needs it to know how much MP is already promised.
        unit().intent_args[0] = c.first_chained;
        EXPECT_EQ(CMD_MagicUsable(&unit(), c.spell, c.kind), c.usable);
    }
    // Relies on the last case above having left 24 MP and Sleep as the first chained spell.
    EXPECT_EQ(CMD_MagicMpAvailable(&unit(), MAGIC_KIND_CHAIN_SECOND), 24 - 12);
}

TEST_F(Pages, SkillsNeedTheirBitTheDrawingBladeAndAnUnusedFocus) {
    struct Case {
        const char* what;
        int bit;
        uint8_t weapon;
        uint8_t focus_state;
        bool has;
        int usable;
    };
    // Takes the first weapon of type 2 and the first weapon of another type from the item table,
    // so the test doesn't depend on fixed ids. The search begins at 1 because 0 stands for an
    // empty slot, both here and in the equipment.
    uint8_t drawn_blade = 0, other_weapon = 0;
    for (int i = 1; i < ITEM_COUNT && (!drawn_blade || !other_weapon); ++i) {
        // Types are compared among weapons only; an item of another category with type 2 must not
        // pass as the blade.
        if (ITEM_Category(static_cast<uint8_t>(i)) != ITEM_CAT_WEAPON) continue;
        if (ITEM_TypeGet(static_cast<uint8_t>(i)) == 2)
            drawn_blade = drawn_blade ? drawn_blade : static_cast<uint8_t>(i);
        else
            other_weapon = other_weapon ? other_weapon : static_cast<uint8_t>(i);
    }
    ASSERT_NE(drawn_blade, 0);
    // Only bit 12 looks at the weapon and only bit 11 at the focus state. The last row shows that
    // a spent focus (2) leaves the chain usable.
    const Case cases[] = {
        {"lacking", 13, 0, 0, false, 0},
        {"hide", 13, 0, 0, true, 1},
        {"draw with the blade", 12, drawn_blade, 0, true, 1},
        {"draw with another weapon", 12, other_weapon, 0, true, 0},
        {"focus", 11, 0, 1, true, 1},
        {"focus spent", 11, 0, 2, true, 0},
        {"chain", 17, 0, 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole ability mask, so a skill from an earlier case can't make the
        // "lacking" row pass.
        unit().abilities = c.has ? 1u << c.bit : 0;
        unit().equipment[0] = c.weapon;
        unit().turn_effects[0] = c.focus_state;
        EXPECT_EQ(CMD_SkillUsable(&unit(), c.bit), c.usable);
    }
}

TEST_F(Pages, TheSpellPageShowsNamesByPlanAndMpAndTheMpWindow) {
    unit().spells[0] = (1u << FIRE) | (1u << SLEEP);
    unit().spells[1] = 1u << (RANDOM - 32);
    unit().mp = 12;
    // Intent 2 with a spell as its code is how a planned spell is stored. The page compares its
    // lines with it to pick out the current plan.
    unit().intent = 2;
    unit().intent_code = SLEEP;
    auto step = magic(MAGIC_KIND_SPELL);
    ASSERT_EQ(settle(step), 0);
    const WindowBox& box = cmd_list_window(CMD_PAGE_MAGIC);
    EXPECT_EQ((std::vector<int>{box.kind, box.x, box.y, box.w, box.h}),
              (std::vector<int>{1, 4, 6, 21, 14}));
    // Fire usable, Sleep the current plan, Random (MP 15 > 12) greyed; no page arrows.
    EXPECT_EQ(texts(box), (std::vector<TextLine>{{3, 1, 7, spell_names[FIRE]},
                                                 {3, 3, 5, spell_names[SLEEP]},
                                                 {3, 5, 12, spell_names[RANDOM]}}));
    // Kind 0 ends a window's item list. Finding it straight after three text lines proves that no
    // arrow items were added.
    EXPECT_EQ(box.items[3].kind, 0);
    // The prompt, the list and the MP window of the first line above it.
    EXPECT_EQ(window_save_depth(), 3);
    const WindowBox& mp = cmd_mp_window(CMD_PAGE_MAGIC);
    EXPECT_EQ((std::vector<int>{mp.x, mp.y, mp.w, mp.h}), (std::vector<int>{24, 16, 12, 3}));
    // The window's items point at the numbers instead of holding them, so this reads the current
    // cost and MP anew on each call.
    auto values = [&] {
        return std::vector<int>{*static_cast<const int32_t*>(mp.items[1].data),
                                *static_cast<const int32_t*>(mp.items[3].data)};
    };
    EXPECT_EQ(values(), (std::vector<int>{3, 12}));
    EXPECT_TRUE(shows(mp));
    // Down: the MP window is taken down and drawn again for Sleep.
    ASSERT_EQ(key(step, PAD_DOWN), 0);
    EXPECT_EQ(values(), (std::vector<int>{10, 12}));
    // An unchanged depth shows that the old MP window was taken off the save stack before the new
    // one was pushed. Otherwise each cursor move would leave one more saved area behind.
    EXPECT_EQ(window_save_depth(), 3);
    EXPECT_TRUE(shows(mp));
    // The list below it is still whole outside the MP window's cells.
    EXPECT_TRUE(glyphs_at(box, 3, 5, 4));
}

TEST_F(Pages, ASpellWithARangeAsksWhetherToShowItAndOneWithoutDoesNot) {
    struct Case {
        const char* what;
        int downs;
        std::initializer_list<uint16_t> keys;
        int answer;
        uint8_t code;
    };
    // The range question opens on its first choice, yes, so a second CONFIRM shows the range and
    // Down moves to no. Both answers plan the spell; only the value handed back differs. Random
    // ends after a single CONFIRM because no question follows it.
    const Case cases[] = {
        {"range shown", 1, {CONFIRM, CONFIRM}, MAGIC_SHOW_RANGE, SLEEP},
        {"range not shown", 1, {CONFIRM, PAD_DOWN, CONFIRM}, 0, SLEEP},
        {"no range: planned at once on line 3", 2, {CONFIRM}, 0, RANDOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both resets are needed: the cursor and the open windows belong to the menu modules, not
        // to this test, and would carry over from the previous case.
        CMD_Init();
        WIN_SystemReset();
        unit().spells[0] = (1u << FIRE) | (1u << SLEEP);
        unit().spells[1] = 1u << (RANDOM - 32);
        unit().mp = 50;
        unit().intent = 0;
        unit().flags = 0;
        // A new callable is made for every key, yet the presses add up on one page, because the
        // page's progress isn't stored in the callable.
        for (int d = 0; d < c.downs; ++d) ASSERT_EQ(key(magic(MAGIC_KIND_SPELL), PAD_DOWN), 0);
        EXPECT_GT(script(magic(MAGIC_KIND_SPELL), c.keys), 0);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(unit().intent, 2);
        EXPECT_EQ(unit().intent_code, c.code);
        EXPECT_TRUE(unit().flags & UNIT_F_ACTED);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(Pages, LackingMpIsRefusedWithANoticeAndTheListStays) {
    unit().spells[0] = 1u << SLEEP;
    // One MP below Sleep's cost of 10, the closest value that must still be refused.
    unit().mp = 9;
    auto step = magic(MAGIC_KIND_SPELL);
    ASSERT_EQ(key(step, CONFIRM), 0);
    ASSERT_EQ(settle(step), 0);
    ASSERT_EQ(msg_window_state, MSG_WIN_WAITING);
    EXPECT_EQ(unit().intent, 0);
    EXPECT_FALSE(unit().flags & UNIT_F_ACTED);
    ASSERT_EQ(key(step, CONFIRM), 0);  // the notice closes
    EXPECT_GT(script(step, {CANCEL}), 0);
    EXPECT_EQ(answer, PAGE_CANCELLED);
    EXPECT_EQ(unit().intent, 0);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(Pages, EightSpellsMakeTwoPagesWithTheirArrows) {
    unit().spells[0] = 0xFFu;  // spells 0..7
    unit().mp = 99;
    auto step = magic(MAGIC_KIND_SPELL);
    ASSERT_EQ(settle(step), 0);
    const WindowBox& box = cmd_list_window(CMD_PAGE_MAGIC);
    // The items of a page: its text lines, then the arrows there are (code strings).
    auto arrows = [&] {
        // Writes each code-string item as "dx,dy" followed by its text, so one comparison checks
        // the number of arrows, their places and their direction.
        std::string a;
        for (const WindowItem* it = box.items; it->kind; ++it)
            if (it->kind == 2)
                a += std::to_string(it->dx) + "," + std::to_string(it->dy) +
                     static_cast<const char*>(it->data);
        return a;
    };
    EXPECT_EQ(texts(box).size(), 6u);
    EXPECT_EQ(texts(box)[5].text, spell_names[5]);
    EXPECT_EQ(arrows(), "20,2>");
    EXPECT_TRUE(shows(box) || window_save_depth() == 3);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(key(step, PAD_DOWN), 0);
    // Left on the first page does nothing; Right turns and keeps the cursor on the lines there.
    ASSERT_EQ(key(step, PAD_LEFT), 0);
    EXPECT_EQ(texts(box).size(), 6u);
    ASSERT_EQ(key(step, PAD_RIGHT), 0);
    EXPECT_EQ(window_save_depth(), 3);
    EXPECT_EQ(texts(box),
              (std::vector<TextLine>{{3, 1, 7, spell_names[6]}, {3, 3, 7, spell_names[7]}}));
    EXPECT_EQ(arrows(), "20,1<");
    // Right on the last page does nothing.
    ASSERT_EQ(key(step, PAD_RIGHT), 0);
    EXPECT_EQ(texts(box).size(), 2u);
    // The first CONFIRM picks the spell, and the other two keys answer its range question with no,
    // which is why the answer below is 0.
    EXPECT_GT(script(step, {CONFIRM, PAD_DOWN, CONFIRM}), 0);
    // Line 2 of page 1 is spell 7, the last.
    EXPECT_EQ(unit().intent_code, 7);
    EXPECT_EQ(answer, 0);
}

TEST_F(Pages, ASummonWhileTheLastOneServesWarnsItWillBeSentBack) {
    unit().spells[1] = 1u << 2;  // spell 34
    unit().mp = 99;
    for (const bool serving : {false, true}) {
        SCOPED_TRACE(serving);
        CMD_Init();
        unit().intent = 0;
        // Slot 7 plays the earlier summon. The id bit marks the record as a summon, and
        // UNIT_F_EMPTY decides whether the slot counts as occupied, so the same id triggers the
        // warning only when that flag is clear.
        UnitRecord& old = unit_table[7];
        old = UnitRecord{};
        old.character_id = SUMMON_ID_BIT | 0;
        old.flags = serving ? 0u : uint32_t{UNIT_F_EMPTY};
        auto step = magic(MAGIC_KIND_SUMMON);
        ASSERT_EQ(key(step, CONFIRM), 0);
        const int r = settle(step);
        // The warning is a notice and not a question: one CONFIRM closes it and the summon is
        // planned just as in the other case. Without a summon in service the page ends before any
        // message appears.
        if (serving) {
            ASSERT_EQ(r, 0);
            EXPECT_EQ(msg_window_state, MSG_WIN_WAITING);
            EXPECT_GT(script(step, {CONFIRM}), 0);
        } else {
            EXPECT_EQ(r, 1);
        }
        EXPECT_EQ(unit().intent, 6);
        EXPECT_EQ(unit().intent_code, 34);
        EXPECT_EQ(answer, 1);
    }
}

TEST_F(Pages, SkillsArePlannedByBitAndTheBerserkAnswerDecides) {
    struct Case {
        const char* what;
        int bit;
        std::initializer_list<uint16_t> keys;
        uint8_t intent, code;
        int answer;
    };
    // Declining berserk ends the page with answer 0, the same as a planned skill; only CANCEL
    // gives PAGE_CANCELLED. A caller that needs to know whether something was planned has to look
    // at the intent or the acted flag.
    const Case cases[] = {
        {"hide", 13, {CONFIRM}, 5, 13, 0},
        {"berserk yes", 14, {CONFIRM, CONFIRM}, 5, 14, 0},
        {"berserk no", 14, {CONFIRM, PAD_DOWN, CONFIRM}, 0, 0, 0},
        {"cancelled", 13, {CANCEL}, 0, 0, PAGE_CANCELLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        unit().abilities = 1u << c.bit;
        unit().intent = 0;
        unit().intent_code = 0;
        unit().flags = 0;
        EXPECT_GT(script(skill(), c.keys), 0);
        EXPECT_EQ(unit().intent, c.intent);
        EXPECT_EQ(unit().intent_code, c.code);
        EXPECT_EQ(answer, c.answer);
        // The masked flag is reduced to 0 or 1 so that it can be compared with whether an intent
        // is expected, whatever bit the flag occupies.
        EXPECT_EQ(unit().flags & UNIT_F_ACTED ? 1 : 0, c.intent ? 1 : 0);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(Pages, TheSkillListNamesAbilitiesWithTheirAttributes) {
    unit().abilities = (1u << 11) | (1u << 12) | (1u << 13);
    unit().intent = 5;
    unit().intent_code = 13;
    ASSERT_EQ(settle(skill()), 0);
    // The skill prompt, then the list with "기합" usable, "발도" greyed (no blade), "잠복" planned.
    EXPECT_EQ(window_save_depth(), 2);
    // Lines are two rows apart, so rows 1 and 5 hold the first and third skill. Row 7 would be a
    // fourth and must stay blank.
    EXPECT_TRUE(glyphs_at({1, 4, 6, 21, 14, nullptr, 0, 0}, 3, 1, 4));
    EXPECT_TRUE(glyphs_at({1, 4, 6, 21, 14, nullptr, 0, 0}, 3, 5, 4));
    EXPECT_FALSE(glyphs_at({1, 4, 6, 21, 14, nullptr, 0, 0}, 3, 7, 4));
    // The ability's name is found at its bit number plus 24: bit 12 is entry 36 of the table.
    EXPECT_STREQ(summon_spell_names[24 + 12], "\xb9\xdf\xb5\xb5");  // "발도"
}

TEST_F(Pages, ChainedMagicTakesTwoSpellsAndCancellingTheSecondGoesBackToTheFirst) {
    unit().abilities = 1u << 17;
    unit().spells[0] = (1u << FIRE) | (1u << SLEEP);
    // Enough for both chained costs, 4 for Fire and 12 for Sleep, so that MP can't refuse either
    // choice.
    unit().mp = 99;
    auto step = skill();
    ASSERT_EQ(key(step, CONFIRM), 0);  // the chain: first page
    ASSERT_EQ(key(step, PAD_DOWN), 0);
    ASSERT_EQ(key(step, CONFIRM), 0);  // first: sleep
    EXPECT_EQ(unit().intent_args[0], SLEEP);
    // 255 says that the second spell is still open while its page is showing.
    EXPECT_EQ(unit().intent_args[1], 255);
    ASSERT_EQ(key(step, CANCEL), 0);                  // second cancelled: the first page again
    // No Down is pressed here and Fire is still chosen, so the reopened first page starts at the
    // top and not on Sleep, the spell picked before.
    ASSERT_EQ(key(step, CONFIRM), 0);                 // first: fire
    EXPECT_GT(script(step, {PAD_DOWN, CONFIRM}), 0);  // second: sleep
    EXPECT_EQ(unit().intent_args[0], FIRE);
    EXPECT_EQ(unit().intent_args[1], SLEEP);
    EXPECT_EQ(unit().intent, 5);
    EXPECT_EQ(unit().intent_code, 17);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(Pages, ChainedMagicWithoutASpellSaysSoAndStaysOnTheSkills) {
    unit().abilities = 1u << 17;
    // Set beforehand so that the check below proves the page clears the flag, rather than just
    // leaving it alone.
    unit().flags = UNIT_F_ACTED;
    auto step = skill();
    ASSERT_EQ(key(step, CONFIRM), 0);
    ASSERT_EQ(settle(step), 0);
    EXPECT_EQ(msg_window_state, MSG_WIN_WAITING);
    EXPECT_FALSE(unit().flags & UNIT_F_ACTED);
    ASSERT_EQ(key(step, CONFIRM), 0);
    EXPECT_GT(script(step, {CANCEL}), 0);
    EXPECT_EQ(answer, PAGE_CANCELLED);
    EXPECT_EQ(unit().intent, 0);
}

TEST_F(Pages, AnEmptyItemPageShowsNoneAndPlansNothing) {
    auto step = items(ITEM_PAGE_ORDERS);
    ASSERT_EQ(settle(step), 0);
    EXPECT_TRUE(glyphs_at({1, 4, 6, 21, 14, nullptr, 0, 0}, 3, 1, 4));
    EXPECT_FALSE(glyphs_at({1, 4, 6, 21, 14, nullptr, 0, 0}, 3, 3, 4));
    EXPECT_STREQ(item_names[0], "\xbe\xf8\xc0\xbd");  // "없음"
    EXPECT_GT(script(step, {CONFIRM}), 0);
    // With nothing to choose, CONFIRM still ends the page, and 0 tells the caller that no line was
    // picked.
    EXPECT_EQ(item_out, 0);
    EXPECT_EQ(unit().intent, 0);
    EXPECT_FALSE(unit().flags & UNIT_F_ACTED);
}

TEST_F(Pages, AnItemPlannedInTheOrdersPhase) {
    // A store entry is an item id and an owner: 0 is this hero and 255 is nobody.
    item_store[3] = {2, 0};  // worn by this hero: listed first
    item_store[9] = {MP_TONIC, 255};
    unit().equipment[0] = 2;
    auto step = items(ITEM_PAGE_ORDERS);
    EXPECT_GT(script(step, {PAD_DOWN, CONFIRM, CONFIRM}), 0);  // the second line, then the notice
    EXPECT_EQ(unit().intent, 4);
    EXPECT_EQ(unit().intent_code, MP_TONIC);
    // This is the number of the chosen line counted from 1, not the store index, which is 9. The
    // use prompt hands back a store index instead, so the two results can't be exchanged.
    EXPECT_EQ(item_out, 2);
    EXPECT_TRUE(unit().flags & UNIT_F_ACTED);
    // Nothing is used or moved while planning.
    EXPECT_EQ(item_store[9].item_id, MP_TONIC);
}

TEST_F(Pages, ItemLinesMarkWhatTheUnitWearsAndGreyWhatItCanNeitherWearNorUse) {
    item_store[0] = {57, 255};             // a katana: neither worn nor used by this class
    item_store[1] = {2, 0};                // the sword the unit wears
    item_store[2] = {MP_TONIC, 255};       // usable
    item_store[3] = {CASTING_SWORD, 255};  // may be worn
    item_store[4] = {2, 3};                // worn by another hero: not listed
    unit().equipment[0] = 2;
    // The greyed line depends on both answers being no for this hero's class. Checking them first
    // separates a change in the item tables from a drawing error.
    ASSERT_EQ(ITEM_CanEquip(0, 57), 0);
    ASSERT_EQ(ITEM_IsUsable(0, 57), 0);
    ASSERT_EQ(settle(items(ITEM_PAGE_ORDERS)), 0);
    const WindowBox& box = cmd_list_window(CMD_PAGE_ITEM);
    // The worn sword comes first although it is stored second; the rest keep their store order.
    // Attribute 6 marks the worn item, 12 one that can be neither worn nor used, and 7 the others.
    EXPECT_EQ(texts(box), (std::vector<TextLine>{{3, 1, 6, item_names[2]},
                                                 {3, 3, 12, item_names[57]},
                                                 {3, 5, 7, item_names[MP_TONIC]},
                                                 {3, 7, 7, item_names[CASTING_SWORD]}}));
    EXPECT_TRUE(shows(box));
}

TEST_F(Pages, EquippingSendsTheWornItemBackAndUpdatesTheHero) {
    item_store[0] = {2, 0};  // the sword worn now
    item_store[5] = {CASTING_SWORD, 255};
    unit().equipment[0] = 2;
    // The unit record and the hero record each hold a copy of the equipment. Both start with the
    // same sword so that the checks can tell whether both were changed.
    hero_table[0].equipment[0] = 2;
    auto step = use_prompt();
    ASSERT_EQ(key(step, CONFIRM), 0);  // the use prompt's message
    ASSERT_EQ(key(step, PAD_DOWN), 0);
    // Both choices allowed: equip.
    EXPECT_GT(script(step, {CONFIRM, CONFIRM, CONFIRM}), 0);
    // 0xFFFF means that no item was used. Equipping ends this way as well as cancelling, so it
    // doesn't tell the caller that nothing changed.
    EXPECT_EQ(item_out, 0xFFFF);
    EXPECT_EQ(item_store[0].owner, ITEM_NO_OWNER);
    EXPECT_EQ(item_store[5].owner, 0);
    EXPECT_EQ(unit().equipment[0], CASTING_SWORD);
    EXPECT_EQ(hero_table[0].equipment[0], CASTING_SWORD);
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(Pages, UsingACastingItemHandsItsStoreIndexBackAndKeepsIt) {
    item_store[5] = {CASTING_SWORD, 255};
    auto step = use_prompt();
    ASSERT_EQ(key(step, CONFIRM), 0);
    // CONFIRM picks the item, Down moves from equip to use, and the last two keys choose it and
    // close the notice.
    EXPECT_GT(script(step, {CONFIRM, PAD_DOWN, CONFIRM, CONFIRM}), 0);
    EXPECT_EQ(item_out, 5);
    EXPECT_EQ(item_store[5].item_id, CASTING_SWORD);
}

TEST_F(Pages, UsingAConsumableSpendsItAndRaisesTheHero) {
    item_store[8] = {MP_TONIC, 255};
    // The gain is measured against the value found here, so the test doesn't depend on the hero's
    // starting figures.
    const uint8_t mp_base = hero_table[0].mp_base;
    auto step = use_prompt();
    ASSERT_EQ(key(step, CONFIRM), 0);
    // Only "사용" is allowed: the cursor starts on it.
    ASSERT_EQ(key(step, CONFIRM), 0);
    ASSERT_EQ(key(step, CONFIRM), 0);
    // The action notice, then the report of what the item did.
    ASSERT_EQ(settle(step), 0);
    EXPECT_EQ(msg_window_state, MSG_WIN_WAITING);
    EXPECT_GT(mash(step, CONFIRM), 0);
    // The index is still reported although the entry has just been emptied, so a caller can't read
    // from the store which item was used.
    EXPECT_EQ(item_out, 8);
    EXPECT_EQ(item_store[8].item_id, ITEM_STORE_EMPTY);
    EXPECT_EQ(item_store[8].owner, ITEM_NO_OWNER);
    EXPECT_EQ(hero_table[0].mp_base, mp_base + 1);
    EXPECT_EQ(unit().movement, 6);  // the class's movement, no troop
}

TEST_F(Pages, CancellingTheUsePromptAsksFirst) {
    item_store[5] = {CASTING_SWORD, 255};
    auto step = use_prompt();
    ASSERT_EQ(key(step, CONFIRM), 0);
    ASSERT_EQ(key(step, CANCEL), 0);   // cancel: the question's message
    ASSERT_EQ(key(step, CONFIRM), 0);  // message read
    // The question opens on yes, so Down is needed for no. Its message has to be confirmed before
    // the choices take keys, hence the separate steps.
    ASSERT_EQ(key(step, PAD_DOWN), 0);
    ASSERT_EQ(key(step, CONFIRM), 0);  // no: back to the list
    ASSERT_EQ(key(step, CANCEL), 0);
    ASSERT_EQ(key(step, CONFIRM), 0);
    EXPECT_GT(script(step, {CONFIRM}), 0);  // yes
    EXPECT_EQ(item_out, 0xFFFF);
    EXPECT_EQ(item_store[5].item_id, CASTING_SWORD);
}

TEST_F(Pages, TheDiscardPageOffersTheNewItemFirstAndKeepsTheStoreWhole) {
    struct Case {
        const char* what;
        int downs;
        bool refused;
        int first_id;  // item id of store entry 0 afterwards
    };
    // The list shows the new item first and then the store, so Down once reaches entry 0 and twice
    // reaches entry 1, which holds item 11. Discarding entry 0 puts 77 there, while discarding the
    // new item leaves the 2 in place.
    const Case cases[] = {
        {"the new item itself", 0, false, 2},
        {"a stored item: the new one takes its place", 1, false, 77},
        {"item 11 cannot be thrown away", 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_Init();
        WIN_SystemReset();
        std::memset(item_store, 255, sizeof item_store);
        // The page is about a full store, so every entry gets an item, with no owner.
        for (int i = 0; i < ITEM_STORE_SIZE; ++i) item_store[i] = {2, 255};
        item_store[1] = {11, 255};
        auto step = discard_prompt(77);
        ASSERT_EQ(key(step, CONFIRM), 0);  // "아이템 가득합니다"
        ASSERT_EQ(settle(step), 0);
        for (int d = 0; d < c.downs; ++d) ASSERT_EQ(key(step, PAD_DOWN), 0);
        // A refusal leaves the page open, so this case checks the list and skips the checks made
        // after the page has ended.
        if (c.refused) {
            ASSERT_EQ(key(step, CONFIRM), 0);
            // Still the list: cancel does nothing on the discard page.
            ASSERT_EQ(key(step, CANCEL), 0);
            EXPECT_EQ(settle(step), 0);
            EXPECT_EQ(item_store[1].item_id, 11);
            const WindowBox& box = cmd_list_window(CMD_PAGE_ITEM);
            EXPECT_EQ(texts(box)[0], (TextLine{3, 1, 7, item_names[77]}));
            EXPECT_EQ(texts(box)[2], (TextLine{3, 5, 7, item_names[11]}));
            continue;
        }
        EXPECT_GT(script(step, {CONFIRM, CONFIRM}), 0);
        EXPECT_EQ(item_store[0].item_id, c.first_id);
        EXPECT_EQ(item_store[1].item_id, 11);
        // Counts copies over the whole store: one when the new item replaced another, none when it
        // was itself thrown away. Checking entry 0 alone would miss a second copy elsewhere.
        int new_items = 0;
        for (const ItemStoreEntry& e : item_store) new_items += e.item_id == 77;
        EXPECT_EQ(new_items, c.first_id == 77 ? 1 : 0);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

TEST_F(Pages, TheMagicCancelQuestionAnswersOneForYesAndTwoForNo) {
    struct Case {
        int downs;
        uint16_t pressed;
        int want;
    };
    // CANCEL gives the same answer as choosing no, even with the cursor on yes.
    for (const Case& c : {Case{0, CONFIRM, 1}, Case{1, CONFIRM, 2}, Case{0, CANCEL, 2}}) {
        // 0 is neither answer, so a question that ends without writing its result fails the check.
        int out = 0;
        auto step = [&] { return CMD_MagicCancelConfirm(&out); };
        for (int d = 0; d < c.downs; ++d) ASSERT_EQ(key(step, PAD_DOWN), 0);
        EXPECT_GT(script(step, {c.pressed}), 0);
        const int want = c.want;
        EXPECT_EQ(out, want);
        EXPECT_EQ(window_save_depth(), 0);
    }
}

}  // namespace
