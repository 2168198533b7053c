#include "ui/prep_hiring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "map/class_tables.h"
#include "map/unit_records.h"
#include "prep_screens_fixture.h"
#include "ui/text_tables.h"
#include "ui/window_boxes.h"

namespace {

using uitest::PAD_CANCEL;
using uitest::PAD_CONFIRM;
using uitest::PrepScreenFixture;

// Class rows of the tests: an infantry class (category 0, leads troop category 0), eight
// cavalry classes (category 13) and an archer class (category 5).
constexpr uint16_t FOOT = 200;
constexpr uint16_t CAVALRY_FIRST = 201;
constexpr uint16_t ARCHER = 210;
// Troop rows: three of category 0 (attacks 5, 8, 5), two of category 13.
constexpr int16_t FOOT_A = 10, FOOT_B = 11, FOOT_C = 12, HORSE_A = 20, HORSE_B = 21;
constexpr uint8_t PRICE = 12;
constexpr uint8_t LIMIT_ITEM = 122;  // an accessory with stat code 29

int hiring() { return MERC_Main(selected_commander); }

class Hiring : public PrepScreenFixture {
protected:
    void SetUp() override {
        PrepScreenFixture::SetUp();
        class_table[FOOT] = ClassRecord{};
        class_table[FOOT].category = 0;
        class_table[FOOT].movement = 5;
        for (int i = 0; i < 8; ++i) {
            class_table[CAVALRY_FIRST + i] = ClassRecord{};
            class_table[CAVALRY_FIRST + i].category = 13;
            class_table[CAVALRY_FIRST + i].movement = 7;
        }
        class_table[ARCHER] = ClassRecord{};
        class_table[ARCHER].category = 5;
        troop(FOOT_A, 0, 5);
        troop(FOOT_B, 0, 8);
        troop(FOOT_C, 0, 5);
        troop(HORSE_A, 13, 9);
        troop(HORSE_B, 13, 3);
        HeroRecord& h = hero_table[0];
        h = HeroRecord{};
        h.class_code = FOOT;
        h.troop_limit = 8;
        const int16_t list[6] = {HORSE_A, FOOT_A, FOOT_B, FOOT_C, HORSE_B, FOOT_A};
        for (int i = 0; i < 32; ++i) hero_troop_lists[0][i] = i < 6 ? list[i] : -1;
        h.troop_kinds = 0x3f;
        choices(0, 0);
        UnitRecord& u = unit_table[0];
        u.class_code = FOOT;
        u.category = 0;
        u.troop_class = static_cast<uint16_t>(FOOT_A);
        name(troop_type_names[FOOT_A], "TA");
        name(troop_type_names[HORSE_A], "HA");
        for (int i = 0; i < 7; ++i) name(class_names[CAVALRY_FIRST + i], class_texts[i]);
        money = 1000;
        MERC_Init();
    }
    static void troop(int code, uint8_t category, uint8_t attack) {
        TroopClassRecord& t = troop_class_table[code];
        t = TroopClassRecord{};
        t.category = category;
        t.movement = 6;
        t.command_at_bonus = attack;
        t.command_df_bonus = 2;
        t.hire_cost = PRICE;
    }
    // Hero 0's class-change choices: n groups, each of one class from first on.
    static void choices(int n, uint16_t first) {
        HeroRecord& h = hero_table[0];
        h.class_options = 0;
        for (int g = 0; g < 8; ++g) {
            hero_class_lists[0][4 * g] = static_cast<int16_t>(first + g);
            if (g < n) h.class_options |= 1u << (4 * g);
        }
    }
    static void open_menu() {
        ASSERT_TRUE(idle_until(hiring, [] { return merc_state.step == MERC_MENU; }));
    }
    static void open_types() {
        open_menu();
        frame(hiring, PAD_DOWN);
        frame(hiring, PAD_CONFIRM);
        frame(hiring);
        ASSERT_EQ(merc_state.step, MERC_TYPE_INPUT);
    }
    // The count screen of the commander's present troop type.
    static void open_count() {
        open_menu();
        frame(hiring, PAD_CONFIRM);
        if (merc_state.step != MERC_COUNT_BUILD) {
            frame(hiring);
            ASSERT_EQ(merc_state.step, MERC_TYPE_INPUT);
            type_row(unit_table[0].troop_class);
            frame(hiring, PAD_CONFIRM);
        }
        frame(hiring);
        ASSERT_EQ(merc_state.step, MERC_COUNT_INPUT);
    }
    // Moves the type list's cursor onto the type.
    static void type_row(int code) {
        for (int n = 0; n < MERC_TYPE_LIST_SIZE; ++n) {
            if (merc_type_list[merc_state.type_index] == code) return;
            frame(hiring, PAD_DOWN);
        }
        FAIL() << "type " << code << " not in the list";
    }
    static void count_row(int row) {
        while (merc_state.count_cursor != row) frame(hiring, PAD_DOWN);
    }
    static inline const char* class_texts[7] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7"};
};

// ---- Which troops a hero leads ----

TEST_F(Hiring, TroopCheckByUnlockAndCategory) {
    struct Case {
        const char* name;
        int hero, class_code, troop;
        int16_t result;
    };
    const std::vector<Case> cases = {
        {"leadable", 0, FOOT, FOOT_B, TROOP_LEADABLE},
        {"another class's", 0, FOOT, HORSE_A, TROOP_OTHER_CLASS},
        {"the cavalry leads it", 0, CAVALRY_FIRST, HORSE_A, TROOP_LEADABLE},
        {"a category leading nothing", 0, ARCHER, FOOT_A, TROOP_OTHER_CLASS},
        {"not unlocked", 0, FOOT, 13, TROOP_LOCKED},
        {"hero -1", -1, FOOT, FOOT_A, TROOP_LOCKED},
        {"class -1", 0, -1, FOOT_A, TROOP_LOCKED},
        {"troop -1", 0, FOOT, -1, TROOP_LOCKED},
        {"troop none of a record", 0, FOOT, 0xffff, TROOP_LOCKED},
        {"last hero", HERO_MAX - 1, FOOT, FOOT_A, TROOP_LOCKED},
        {"one past the heroes", HERO_MAX, FOOT, FOOT_A, TROOP_LOCKED},
    };
    hero_table[HERO_MAX - 1].troop_kinds = 0;
    for (const Case& c : cases)
        EXPECT_EQ(MERC_TroopCheck(c.hero, c.class_code, c.troop), c.result) << c.name;
    // The last troop row of the table, and one past it, as a hero's list may name them.
    hero_troop_lists[0][6] = TROOP_ROWS - 1;
    hero_troop_lists[0][7] = TROOP_ROWS;
    hero_table[0].troop_kinds = 0xff;
    troop(TROOP_ROWS - 1, 0, 1);
    EXPECT_EQ(MERC_TroopCheck(0, FOOT, TROOP_ROWS - 1), TROOP_LEADABLE);
    EXPECT_EQ(MERC_TroopCheck(0, FOOT, TROOP_ROWS), TROOP_LOCKED);
}

TEST(HiringTable, EveryCategoryLeadsItsRow) {
    const std::vector<std::vector<int>> rows = {{0},
                                                {1, 2, 3},
                                                {},
                                                {},
                                                {1, 2, 3},
                                                {5, 6, 7, 8},
                                                {5, 6, 7, 8},
                                                {5, 6, 7, 8},
                                                {5, 6, 7, 8},
                                                {10, 11, 12, 9},
                                                {10, 11, 12, 9},
                                                {10, 11, 12, 9},
                                                {10, 11, 12, 9},
                                                {13},
                                                {14},
                                                {15},
                                                {16},
                                                {17, 18, 19},
                                                {17, 18, 19},
                                                {17, 18, 19},
                                                {20},
                                                {21},
                                                {0},
                                                {0},
                                                {24},
                                                {25},
                                                {26},
                                                {27},
                                                {28},
                                                {29}};
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(UNIT_CATEGORY_COUNT));
    for (int c = 0; c < UNIT_CATEGORY_COUNT; ++c) {
        std::vector<int> got;
        for (int8_t t : category_troop_table[c])
            if (t >= 0) got.push_back(t);
        EXPECT_EQ(got, rows[static_cast<std::size_t>(c)]) << c;
    }
}

TEST_F(Hiring, TypeListLeadableByFallingAttackThenTheOthersInCodeOrder) {
    EXPECT_EQ(MERC_TypeListMake(0), 5);
    const std::vector<int16_t> want = {FOOT_B, FOOT_A, FOOT_C, HORSE_A, HORSE_B};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(merc_type_list[i], want[i]) << i;
    for (int i = 5; i < MERC_TYPE_LIST_SIZE; ++i) EXPECT_EQ(merc_type_list[i], MERC_TYPE_NONE);
}

TEST_F(Hiring, TypeListShowsLeadableRowsInWhiteAndTheOthersInYellow) {
    open_types();
    // Five rows on the one page, their colours by the class's rights; the price times ten.
    EXPECT_EQ(merc_state.type_count, 5);
    EXPECT_TRUE(layer_shows(15 + 3, 20 + 1, "HA", 3, 14));
    EXPECT_TRUE(layer_shows(15 + 3, 14 + 1, "TA", 3, 7));
    EXPECT_EQ(codes_at(15 + 17, 11 + 3, 4), " 120");
    EXPECT_EQ(codes_at(15 + 5, 11 + 3, 2), " 8");  // FOOT_B's attack heads the list
}

// ---- The troop limit ----

TEST_F(Hiring, TroopLimitIsTheHerosClampedToFourToEight) {
    struct Case {
        int8_t limit;
        uint8_t accessory;
        int result;
    };
    for (const Case& c : {Case{3, 0, 4}, Case{4, 0, 4}, Case{5, 0, 5}, Case{8, 0, 8}, Case{9, 0, 8},
                          Case{10, 0, 8}, Case{-1, 0, 4}, Case{3, LIMIT_ITEM, 8}}) {
        hero_table[0].troop_limit = c.limit;
        unit_table[0].equipment[4] = c.accessory;
        EXPECT_EQ(merc_troop_limit(0), c.result) << int(c.limit) << " " << int(c.accessory);
        EXPECT_EQ(MERC_TroopLimitItemCheck(0), c.accessory == LIMIT_ITEM);
    }
}

// ---- The count screen ----

TEST_F(Hiring, HiringStopsAtTheTroopLimit) {
    for (int8_t limit : {int8_t{3}, int8_t{6}, int8_t{10}}) {
        SCOPED_TRACE(int(limit));
        hero_table[0].troop_limit = limit;
        unit_table[0].soldier_count = 0;
        money = 1000;
        MERC_Init();
        WIN_SystemReset();
        open_count();
        const int most = std::clamp<int>(limit, 4, 8);
        EXPECT_EQ(codes_at(15 + 20, 11 + 10, 2), " " + std::to_string(most));
        for (int n = 0; n < most + 1; ++n) frame(hiring, PAD_CONFIRM);  // one past the limit
        EXPECT_EQ(unit_table[0].soldier_count, most);
        EXPECT_EQ(merc_state.money_display, static_cast<int32_t>((1000 - PRICE * most) * 10));
        EXPECT_EQ(codes_at(15 + 17, 11 + 10, 2), " " + std::to_string(most));
        // Money is written back when the count screen is left.
        EXPECT_EQ(money, 1000u);
        count_row(2);
        frame(hiring, PAD_CONFIRM);
        EXPECT_EQ(money, 1000u - PRICE * most);
    }
}

TEST_F(Hiring, HiringStopsWhenTheMoneyNoLongerCoversASoldier) {
    money = PRICE * 2 + PRICE - 1;
    open_count();
    EXPECT_EQ(codes_at(15 + 14, 11 + 15, 8), "    350p");
    for (int n = 0; n < 4; ++n) frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(unit_table[0].soldier_count, 2);
    EXPECT_EQ(codes_at(15 + 14, 11 + 15, 8), "    110p");
    frame(hiring, PAD_CANCEL);
    EXPECT_EQ(money, static_cast<uint32_t>(PRICE - 1));
}

TEST_F(Hiring, CategoryFollowsTheSoldiersAndDismissingRefundsInFull) {
    open_count();
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(unit_table[0].soldier_count, 1);
    EXPECT_EQ(unit_table[0].category, 0);     // the troop's category
    troop_class_table[FOOT_A].category = 22;  // a troop category apart from the class's
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(unit_table[0].category, 22);
    count_row(1);
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(unit_table[0].soldier_count, 1);
    EXPECT_EQ(unit_table[0].category, 22);
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(unit_table[0].soldier_count, 0);
    EXPECT_EQ(unit_table[0].category, class_table[FOOT].category);
    EXPECT_EQ(merc_state.money_display, 10000);
    // With no soldiers "줄이다" leaves the count screen as "결정" does.
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(merc_state.step, MERC_COUNT_LEAVE);
    EXPECT_EQ(money, 1000u);
}

TEST_F(Hiring, AnotherLeadableTypeRefundsEverySoldierAtTheOldPrice) {
    unit_table[0].soldier_count = 3;
    troop_class_table[FOOT_A].hire_cost = 20;
    open_types();
    type_row(FOOT_B);
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(money, 1000u + 60u);
    EXPECT_EQ(unit_table[0].soldier_count, 0);
    EXPECT_EQ(unit_table[0].troop_class, static_cast<uint16_t>(FOOT_B));
    frame(hiring);
    EXPECT_EQ(merc_state.step, MERC_COUNT_INPUT);
}

TEST_F(Hiring, ConfirmingThePresentTypeRefundsNothing) {
    unit_table[0].soldier_count = 2;
    open_types();
    type_row(FOOT_A);
    frame(hiring, PAD_CONFIRM);
    frame(hiring);
    EXPECT_EQ(merc_state.step, MERC_COUNT_INPUT);
    EXPECT_EQ(unit_table[0].soldier_count, 2);
    EXPECT_EQ(money, 1000u);
}

// ---- Class offers ----

TEST_F(Hiring, ATypeNoChoiceCanLeadOffersNothingAndChangesNothing) {
    choices(3, ARCHER);  // choices whose classes cannot lead horses
    unit_table[0].soldier_count = 1;
    open_types();
    type_row(HORSE_A);
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(merc_state.offer_count, 0);
    EXPECT_EQ(merc_state.step, MERC_TYPE_INPUT);
    for (int n = 0; n < 5; ++n) frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(unit_table[0].class_code, FOOT);
    EXPECT_EQ(hero_table[0].class_code, FOOT);
    EXPECT_EQ(unit_table[0].troop_class, static_cast<uint16_t>(FOOT_A));
    EXPECT_EQ(unit_table[0].soldier_count, 1);
    EXPECT_EQ(money, 1000u);
}

TEST_F(Hiring, OneOfferChangesClassEmptiesTheUnitAndOpensTheCount) {
    choices(1, CAVALRY_FIRST);
    unit_table[0].soldier_count = 2;
    open_types();
    type_row(HORSE_A);
    frame(hiring, PAD_CONFIRM);
    ASSERT_EQ(merc_state.step, MERC_OFFERS);
    frame(hiring);
    EXPECT_EQ(merc_state.step, MERC_OFFER_SINGLE);
    EXPECT_EQ(merc_offer_box.y, 13);
    EXPECT_EQ(merc_offer_box.h, 4);
    EXPECT_TRUE(layer_shows(14 + 3, 13 + 1, "C1", 3, 7));
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(hero_table[0].class_code, CAVALRY_FIRST);
    EXPECT_EQ(unit_table[0].class_code, CAVALRY_FIRST);
    EXPECT_EQ(unit_table[0].troop_class, static_cast<uint16_t>(HORSE_A));
    EXPECT_EQ(unit_table[0].soldier_count, 0);
    EXPECT_EQ(unit_table[0].category, 13);
    EXPECT_EQ(money, 1000u + 2u * PRICE);
    frame(hiring);
    frame(hiring);
    EXPECT_EQ(merc_state.step, MERC_COUNT_INPUT);
}

TEST_F(Hiring, SevenOffersAllShownAndTheLastCanBeTaken) {
    choices(7, CAVALRY_FIRST);
    open_types();
    type_row(HORSE_A);
    frame(hiring, PAD_CONFIRM);
    frame(hiring);
    ASSERT_EQ(merc_state.step, MERC_OFFER_CHOICE);
    ASSERT_EQ(merc_state.offer_count, 7);
    EXPECT_EQ(merc_offer_box.y, 1);
    EXPECT_EQ(merc_offer_box.h, 16);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(merc_state.offers[i], CAVALRY_FIRST + i);
        EXPECT_TRUE(layer_shows(14 + 3, 1 + 1 + 2 * i, class_texts[i], 3, 7)) << i;
    }
    for (int i = 0; i < 6; ++i) frame(hiring, PAD_DOWN);
    EXPECT_EQ(merc_state.offer_cursor, 6);
    frame(hiring, PAD_CONFIRM);
    EXPECT_EQ(hero_table[0].class_code, CAVALRY_FIRST + 6);
}

// A present class outside every unlocked group leaves eight choices that could lead the type;
// the offers window has room for seven and takes the first seven.
TEST_F(Hiring, EightChoicesOfferTheFirstSeven) {
    choices(8, CAVALRY_FIRST);
    open_types();
    type_row(HORSE_A);
    frame(hiring, PAD_CONFIRM);
    frame(hiring);
    ASSERT_EQ(merc_state.step, MERC_OFFER_CHOICE);
    ASSERT_EQ(merc_state.offer_count, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(merc_state.offers[i], CAVALRY_FIRST + i) << i;
    EXPECT_EQ(merc_offer_box.h, 16);
    EXPECT_EQ(merc_state.offer_cursor, 0);
    for (int i = 0; i < 7; ++i) frame(hiring, PAD_DOWN);
    EXPECT_LT(merc_state.offer_cursor, 7);
    frame(hiring, PAD_CONFIRM);
    EXPECT_GE(hero_table[0].class_code, CAVALRY_FIRST);
    EXPECT_LT(hero_table[0].class_code, CAVALRY_FIRST + 7);
}

TEST_F(Hiring, CancellingTheOffersReturnsToTheTypeList) {
    choices(2, CAVALRY_FIRST);
    open_types();
    type_row(HORSE_A);
    frame(hiring, PAD_CONFIRM);
    frame(hiring);
    frame(hiring, PAD_CANCEL);
    EXPECT_EQ(merc_state.step, MERC_TYPE_INPUT);
    EXPECT_EQ(hero_table[0].class_code, FOOT);
}

// ---- The screen ----

TEST_F(Hiring, TheSummaryShowsTheCommandersOwnValues) {
    unit_table[0].level = 12;
    unit_table[0].soldier_count = 3;
    open_menu();
    EXPECT_EQ(codes_at(15 + 4, 1 + 6, 2), "12");
    // The present troops: the soldier count after "x".
    EXPECT_EQ(codes_at(15 + 20, 11 + 1, 2), " 3");
    EXPECT_EQ(codes_at(15 + 14, 11 + 11, 8), "  10000p");
    // Leaving hands back 1.
    frame(hiring, PAD_CANCEL);
    EXPECT_EQ(frame(hiring), 1);
}

}  // namespace
