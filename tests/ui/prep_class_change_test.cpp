/*
 * Runs the class change screen frame by frame with pad input and checks what it lists, draws and
 * changes. The fixture fills the class, troop, hero and unit tables with a small made-up set, and
 * choices() decides which classes the hero may take. The present class comes first among the
 * candidates, followed by the permitted ones. Confirming one leads through a question and a notice
 * to the final step, after which the next call returns 1 and the screen is over.
 */
#include "ui/prep_class_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "prep_screens_fixture.h"
#include "ui/prep_hiring.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"

namespace {

using uitest::PAD_CANCEL;
using uitest::PAD_CONFIRM;
using uitest::PrepScreenFixture;

constexpr uint16_t FOOT = 200;
// Seven cavalry classes follow from here, 201 to 207.
constexpr uint16_t CAVALRY_FIRST = 201;
constexpr int16_t FOOT_A = 10, HORSE_A = 20, HORSE_B = 21;
// The item kind of rows and page marks that are not shown; visible text has kind 1.
constexpr uint8_t HIDDEN = 3;

int cchg() { return CCHG_Main(); }

class ClassChange : public PrepScreenFixture {
protected:
    void SetUp() override {
        PrepScreenFixture::SetUp();
        // The cleared record has category 0, the same as FOOT_A, while the cavalry classes share
        // 13 with the two horses. A class leads the troops of its own category.
        class_table[FOOT] = ClassRecord{};
        for (int i = 0; i < 7; ++i) {
            ClassRecord& c = class_table[CAVALRY_FIRST + i];
            c = ClassRecord{};
            c.category = 13;
            c.movement = 7;
        }
        troop(FOOT_A, 0);
        troop(HORSE_A, 13);
        troop(HORSE_B, 13);
        HeroRecord& h = hero_table[0];
        h = HeroRecord{};
        h.class_code = FOOT;
        h.troop_limit = 8;
        // HORSE_B stands in the list twice and ahead of HORSE_A, so that both the order and the
        // dropping of repeats can be checked. The other entries are -1, meaning none.
        const int16_t list[4] = {HORSE_B, FOOT_A, HORSE_A, HORSE_B};
        for (int i = 0; i < 32; ++i) hero_troop_lists[0][i] = i < 4 ? list[i] : -1;
        h.troop_kinds = 0xf;
        // No class is permitted by default. A test may call choices() again before its first
        // frame, since the candidates it gets reflect that later call.
        choices(0);
        UnitRecord& u = unit_table[0];
        u.class_code = FOOT;
        u.troop_class = static_cast<uint16_t>(FOOT_A);
        name(class_names[FOOT], "F0");
        for (int i = 0; i < 7; ++i) name(class_names[CAVALRY_FIRST + i], class_texts[i]);
        name(troop_type_names[HORSE_A], "HA");
        name(troop_type_names[HORSE_B], "HB");
        money = 100;
        cchg_state.page = 0;
        CCHG_Init();
    }
    static void troop(int code, uint8_t category) {
        TroopClassRecord& t = troop_class_table[code];
        t = TroopClassRecord{};
        t.category = category;
        t.movement = 6;
        t.hire_cost = 12;
    }
    // The class list is in groups of four, and bit 4 * g permits the first class of group g:
    // choices(2) sets bits 0 and 4 and offers 201 and 202. The list entries are written for all
    // groups, so the bits alone decide.
    static void choices(int n) {
        HeroRecord& h = hero_table[0];
        h.class_options = 0;
        for (int g = 0; g < 8; ++g) {
            hero_class_lists[0][4 * g] = static_cast<int16_t>(CAVALRY_FIRST + g);
            if (g < n) h.class_options |= 1u << (4 * g);
        }
    }
    // The class names on the candidate rows, as drawn.
    static std::vector<std::string> rows() {
        std::vector<std::string> r;
        for (int i = 0; i < CCHG_PAGE_ROWS; ++i) {
            const WindowItem& it = cchg_candidates_box.items[i];
            // Hidden rows are skipped, so the length of the result is the number of rows shown.
            if (it.kind == 1) r.emplace_back(static_cast<const char*>(it.data));
        }
        return r;
    }
    static uint8_t mark_kind(int which) {
        // The two page marks follow the candidate rows in the item list: 0 is "<" and 1 is ">".
        return cchg_candidates_box.items[CCHG_PAGE_ROWS + which].kind;
    }
    // Confirms the class on the row and answers the question; after yes, closes the notice.
    static void change_to_row(int row, bool yes) {
        // Expects the cursor on row 0 and a target on the present page, as it moves down without
        // turning pages.
        for (int n = 0; n < row; ++n) frame(cchg, PAD_DOWN);
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(cchg_state.cursor, row);
        frame(cchg, PAD_CONFIRM);
        ASSERT_EQ(cchg_state.step, CCHG_CONFIRM_OPEN);
        answer(cchg, yes);
        if (!yes) return;
        // The notice takes some frames to reach step 1, where the confirm below closes it.
        ASSERT_TRUE(idle_until(cchg, [] { return cchg_state.notice_step == 1; }));
        frame(cchg, PAD_CONFIRM);
    }
    static inline const char* class_texts[7] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7"};
};

TEST(ClassChangeStars, OneForEverySixUpToNine) {
    struct Case {
        int total, stars;
    };
    // The count is total / 6 rounded down and kept within 0 to 9: 53 gives 8, 54 gives 9, and 255
    // would give 42 but stays at 9.
    for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{6, 1}, Case{11, 1}, Case{53, 8}, Case{54, 9},
                          Case{59, 9}, Case{99, 9}, Case{255, 9}, Case{-6, 0}})
        EXPECT_EQ(cchg_star_count(c.total), c.stars) << c.total;
}

TEST_F(ClassChange, GrowthStarsAndPresentValuesAreDrawnForTheHighlightedClass) {
    choices(1);
    ClassRecord& c = class_table[CAVALRY_FIRST];
    // Growth columns: command AT, command DF, AT, DF, HP, MP; drawn HP, MP, AT, DF, A+, D+.
    const uint8_t growth[6] = {6, 11, 53, 54, 5, 99};
    for (int i = 0; i < 6; ++i) c.growth[i] = growth[i];
    unit_table[0].max_hp = 42;
    frame(cchg);
    frame(cchg, PAD_DOWN);
    ASSERT_EQ(cchg_state.highlighted, CAVALRY_FIRST);
    const int want[6] = {0, 9, 8, 9, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(codes_at(2 + 26, 1 + 3 + 2 * i, 10),
                  std::string(static_cast<std::size_t>(want[i]), '*') +
                      std::string(static_cast<std::size_t>(10 - want[i]), ' '))
            << i;
    // The present value comes from the unit, not from the highlighted class.
    EXPECT_EQ(codes_at(2 + 23, 1 + 3, 2), "42");
    // The category shown is the highlighted class's.
    EXPECT_EQ(cchg_state.category, 13);
}

TEST_F(ClassChange, CandidatesWithNoneOneAndSevenChoices) {
    struct Case {
        int choices;
        int count;
        std::vector<std::string> page0, page1;
    };
    // The count is the choices plus the present class "F0", split into pages of four: 4 choices
    // make 5 candidates, with "C4" alone on the second page.
    const std::vector<Case> cases = {
        {0, 1, {"F0"}, {}},
        {1, 2, {"F0", "C1"}, {}},
        {4, 5, {"F0", "C1", "C2", "C3"}, {"C4"}},
        {7, 8, {"F0", "C1", "C2", "C3"}, {"C4", "C5", "C6", "C7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        choices(c.choices);
        cchg_state.page = 0;
        CCHG_Init();
        WIN_SystemReset();
        frame(cchg);
        EXPECT_EQ(cchg_state.candidate_count, c.count);
        EXPECT_EQ(rows(), c.page0);
        const bool paged = !c.page1.empty();
        EXPECT_EQ(mark_kind(0), HIDDEN);              // "<"
        EXPECT_EQ(mark_kind(1), paged ? 1 : HIDDEN);  // ">"
        // Unused entries are filled with 0xffff, not left over from a case with more choices.
        for (int i = c.count; i < CCHG_CANDIDATES; ++i) EXPECT_EQ(cchg_state.candidates[i], 0xffff);
        // Without a second page the key has no effect.
        frame(cchg, PAD_RIGHT);
        if (!paged) {
            EXPECT_EQ(cchg_state.page, 0);
            continue;
        }
        EXPECT_EQ(cchg_state.page, 1);
        EXPECT_EQ(rows(), c.page1);
        EXPECT_EQ(mark_kind(0), 1);
        EXPECT_EQ(mark_kind(1), HIDDEN);
        // The first row of page 1 is candidate 4. As candidate 0 is the present class, that is the
        // fourth choice, 201 + 3.
        EXPECT_EQ(cchg_state.highlighted, CAVALRY_FIRST + 3);
        frame(cchg, PAD_LEFT);
        EXPECT_EQ(cchg_state.page, 0);
    }
}

TEST_F(ClassChange, ThePresentClassCannotBeChosenAndWithoutChoicesNothingChanges) {
    frame(cchg);
    // The cursor is on the present class, the sole candidate, so confirming does not even open the
    // question.
    for (int n = 0; n < 3; ++n) frame(cchg, PAD_CONFIRM);
    EXPECT_EQ(cchg_state.step, CCHG_INPUT);
    EXPECT_EQ(unit_table[0].class_code, FOOT);
    EXPECT_EQ(frame(cchg, PAD_CANCEL), 1);
    EXPECT_EQ(equip_after_class_change, 0);
}

TEST_F(ClassChange, TroopsWindowListsWhatTheHighlightedClassLeadsOnce) {
    choices(1);
    frame(cchg);
    // The foot class leads only the foot soldiers of the list...
    EXPECT_EQ(cchg_state.troops[0], FOOT_A);
    EXPECT_EQ(cchg_state.troops[1], -1);
    frame(cchg, PAD_DOWN);
    // ...the cavalry both horses, in the hero's list order, the repeated entry once.
    EXPECT_EQ(cchg_state.troops[0], HORSE_B);
    EXPECT_EQ(cchg_state.troops[1], HORSE_A);
    EXPECT_EQ(cchg_state.troops[2], -1);
    EXPECT_TRUE(layer_shows(21 + 1, 17 + 1, "HB", 3, 6));
    // Two troops fill two rows; the third row is hidden.
    EXPECT_EQ(cchg_troops_box.items[2].kind, HIDDEN);
}

TEST_F(ClassChange, AChangeRefundsTheSoldiersAndTakesTheHighestLeadableTroop) {
    choices(2);
    // Five soldiers at a hire cost of 12 are worth 60, added to the 100 from the fixture.
    unit_table[0].soldier_count = 5;
    frame(cchg);
    // Row 0 is the present class, so row 2 is the second choice, 202.
    change_to_row(2, true);
    EXPECT_TRUE(idle_until(cchg, [] { return cchg_state.step == CCHG_LEAVE; }));
    EXPECT_EQ(money, 160u);  // 5 soldiers of price 12 back
    const UnitRecord& u = unit_table[0];
    EXPECT_EQ(u.soldier_count, 0);
    // The new class is written to both the unit and the hero record, which have to agree.
    EXPECT_EQ(u.class_code, CAVALRY_FIRST + 1);
    EXPECT_EQ(hero_table[0].class_code, CAVALRY_FIRST + 1);
    // HORSE_B, code 21, is taken over HORSE_A, code 20; the old foot troop no longer fits the
    // category.
    EXPECT_EQ(u.troop_class, static_cast<uint16_t>(HORSE_B));
    EXPECT_EQ(u.category, 13);
    EXPECT_EQ(equip_after_class_change, 1);
    EXPECT_EQ(cchg_state.cursor, 0);
    EXPECT_EQ(cchg_state.page, 0);
    // Leaving takes one more call after the step is reached, and that call returns 1.
    EXPECT_EQ(frame(cchg), 1);
}

TEST_F(ClassChange, AnsweringNoKeepsEverythingAndTheCursor) {
    choices(3);
    // With soldiers present, a refund made too early would show up as 124 instead of 100.
    unit_table[0].soldier_count = 2;
    frame(cchg);
    change_to_row(2, false);
    EXPECT_TRUE(idle_until(cchg, [] { return cchg_state.step == CCHG_INPUT; }));
    EXPECT_EQ(cchg_state.cursor, 2);
    EXPECT_EQ(unit_table[0].class_code, FOOT);
    EXPECT_EQ(unit_table[0].soldier_count, 2);
    EXPECT_EQ(money, 100u);
    EXPECT_EQ(equip_after_class_change, 0);
}

}  // namespace
