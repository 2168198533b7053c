// The preparation runner and menu, the deployment choice with its paged commander list, the
// sortie question, and the commander walk shared by the preparation screens.
#include "ui/preparation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "combat/item_table.h"
#include "core/draw_lists.h"
#include "core/scenario_flow.h"
#include "map/stage_setup.h"
#include "map/unit_sprites.h"
#include "media/char_sprites.h"
#include "platform/files.h"
#include "prep_fixture.h"
#include "test_support.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/prep_commanders.h"
#include "ui/save_records.h"
#include "ui/save_screens.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/yes_no.h"

namespace {

using uitest::PrepFixture;

constexpr uint16_t CONFIRM = PAD_ALT;
constexpr uint16_t CANCEL = PAD_CTRL;

class Preparation : public PrepFixture {
protected:
    // Frames of PREP_Main until the predicate holds; the codes it returned on the way.
    template <typename P>
    static std::vector<int> run_until(P done, int limit = 100) {
        std::vector<int> codes;
        for (int i = 0; i < limit && !done(); ++i) {
            const int r = PREP_Main();
            if (r) codes.push_back(r);
        }
        return codes;
    }
    static int main_frame(uint16_t pressed = 0) {
        return frame([] { return PREP_Main(); }, pressed);
    }
    static bool menu_waits() {
        run_until([] { return prep_state.menu_state == PREP_MENU_INPUT; });
        return prep_state.menu_state == PREP_MENU_INPUT;
    }
    static bool list_waits() {
        run_until([] {
            return prep_state.menu_state == PREP_MENU_SUB &&
                   prep_state.menu_sub == PREP_SUB_DEPLOY && prep_state.deploy_step == 7 &&
                   prep_state.list_step == 4;
        });
        return prep_state.list_step == 4 && prep_state.deploy_step == 7;
    }
    static void open_deployment_list() {
        ASSERT_TRUE(menu_waits());
        for (int i = 0; i < 5; ++i) main_frame(PAD_DOWN);
        ASSERT_EQ(prep_state.menu_cursor, 5);
        main_frame(CONFIRM);
        ASSERT_TRUE(list_waits());
    }
    // Until the message window takes an answer.
    static void wait_message() {
        run_until([] { return msg_window_state == MSG_WIN_WAITING && msg_wait_count >= 5; });
    }
    static std::vector<std::string> list_names() {
        std::vector<std::string> names;
        for (const WindowItem* it = prep_commander_window.items; it->kind != 0; ++it)
            if (it->dx == 3) names.emplace_back(static_cast<const char*>(it->data));
        return names;
    }
    static bool shows(const char* text) {
        for (const WindowItem* it = prep_commander_window.items; it->kind != 0; ++it)
            if (std::string(static_cast<const char*>(it->data)) == text) return true;
        return false;
    }
    // Heroes in unit records 0..n-1 with names "H0", "H1" ...; the first `placed` deployed.
    void party(int n, int placed) {
        names.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            hero(i, static_cast<uint16_t>(i), i < placed);
            names[static_cast<std::size_t>(i)] = "H" + std::to_string(i);
            text_string_assign(character_names[static_cast<std::size_t>(i)],
                               names[static_cast<std::size_t>(i)].c_str());
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < names.size(); ++i) text_string_clear(character_names[i]);
        PrepFixture::TearDown();
    }
    std::vector<std::string> names;
};

// The walk over player commanders in unit-table order, wrapping at both ends of the table.
TEST_F(Preparation, NextCommanderWrapsOverTheTableAndSkipsOtherRecords) {
    hero(0, 0);
    hero(3, 1);
    hero(51, 2);
    hero(10, 3).side = 2;              // an enemy
    hero(20, 4).flags = UNIT_F_EMPTY;  // an empty record
    struct Case {
        uint8_t unit;
        int direction;
        uint16_t want;
    } cases[] = {
        {0, PREP_STEP_NEXT, 3},      {3, PREP_STEP_NEXT, 51},     {51, PREP_STEP_NEXT, 0},
        {0, PREP_STEP_PREVIOUS, 51}, {51, PREP_STEP_PREVIOUS, 3}, {3, PREP_STEP_PREVIOUS, 0},
        {10, PREP_STEP_NEXT, 51},    {10, PREP_STEP_PREVIOUS, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PREP_NextCommander(c.unit, c.direction), c.want)
            << int{c.unit} << " dir " << c.direction;
    clear_units();
    hero(7, 0);
    EXPECT_EQ(PREP_NextCommander(7, PREP_STEP_NEXT), 7) << "the only commander";
    EXPECT_EQ(PREP_NextCommander(7, PREP_STEP_PREVIOUS), 7) << "the only commander";
}

// Greyed entries: SAVE unless save storage is ready, the sortie only while a commander waits
// for one of the stage's deployment squares.
TEST_F(Preparation, MenuGreysSaveAndSortieByTheirConditions) {
    struct Case {
        uint8_t storage;
        uint8_t squares;
        bool undeployed;
        uint8_t save_colour, sortie_colour;
    } cases[] = {
        {2, 4, false, 7, 7}, {1, 4, false, 12, 7}, {3, 4, false, 12, 7},
        {2, 4, true, 7, 12}, {2, 0, true, 7, 7},   {0, 1, true, 12, 12},
    };
    const uint8_t kept = save_storage_state;
    for (const Case& c : cases) {
        PREP_Init();
        WIN_SystemReset();
        clear_units();
        hero(0, 0, !c.undeployed);
        save_storage_state = c.storage;
        deploy_square_count = c.squares;
        ASSERT_TRUE(menu_waits());
        const WindowItem* items = prep_menu_box.items;
        for (int r = 0; r < PREP_MENU_ROWS; ++r) {
            EXPECT_STREQ(static_cast<const char*>(items[r].data), prep_menu_texts[r]);
            EXPECT_EQ(items[r].dy, 1 + 2 * r);
            const uint8_t want = r == 6 ? c.save_colour : r == 8 ? c.sortie_colour : 7;
            EXPECT_EQ(items[r].attribute, want) << "row " << r << " storage " << int{c.storage};
        }
        EXPECT_EQ(items[PREP_MENU_ROWS].kind, 0);
    }
    save_storage_state = kept;
}

// Start sorties only after the question, and only when every commander stands on the map.
TEST_F(Preparation, StartSortiesAfterYesAndIsRefusedWithAnUndeployedCommander) {
    party(2, 1);
    ASSERT_TRUE(menu_waits());
    main_frame(PAD_ENTER);
    EXPECT_EQ(prep_state.menu_sub, PREP_SUB_UNDEPLOYED);
    wait_message();
    EXPECT_TRUE(message_shows(system_texts[161]));
    main_frame(CONFIRM);
    EXPECT_TRUE(menu_waits()) << "the menu stays";

    unit_table[1].flags &= ~UNIT_F_NOT_DEPLOYED;
    unit_table[1].hp[0] = 250;  // above the maximum: the recalculation at the sortie lowers it
    unit_table[1].max_hp = 250;
    main_frame(PAD_ENTER);
    run_until([] { return yesno_step == YESNO_CHOOSING; });
    // "No" keeps the menu.
    main_frame(PAD_DOWN);
    main_frame(CONFIRM);
    EXPECT_TRUE(menu_waits());
    main_frame(PAD_ENTER);
    run_until([] { return yesno_step == YESNO_CHOOSING; });
    main_frame(CONFIRM);
    const auto codes = run_until([] { return prep_state.runner_step == PREP_RUN_BEGIN; }, 60);
    EXPECT_EQ(codes, (std::vector<int>{PREP_SORTIE}));
    EXPECT_LT(unit_table[1].max_hp, 250);
    EXPECT_LE(unit_table[1].hp[0], unit_table[1].max_hp);
    EXPECT_EQ(window_saves.held, 0) << "the layer is cleared with the code";
}

// The question alone: its box opens, the yes/no window asks, the box closes with 1 for yes and 0
// for no or a cancel.
TEST_F(Preparation, TheSortieQuestionAnswersOneForYesAndZeroForNoOrCancel) {
    struct Case {
        int downs;
        uint16_t key;
        int want;
    };
    for (const Case& c : {Case{0, CONFIRM, 1}, Case{1, CONFIRM, 0}, Case{0, CANCEL, 0}}) {
        WIN_SystemReset();
        int out = 7;
        auto ask = [&] { return PREP_SortieConfirm(&out); };
        for (int n = 0; yesno_step != YESNO_CHOOSING; ++n) {
            ASSERT_LT(n, 40);
            ASSERT_EQ(frame(ask), 0);
        }
        for (int d = 0; d < c.downs; ++d) ASSERT_EQ(frame(ask, PAD_DOWN), 0);
        int r = frame(ask, c.key);
        for (int n = 0; r == 0; ++n) {
            ASSERT_LT(n, 40);
            EXPECT_EQ(out, 7) << "written only when the box has closed";
            r = frame(ask);
        }
        EXPECT_EQ(r, 1);
        EXPECT_EQ(out, c.want) << c.downs << " " << c.key;
        EXPECT_EQ(window_save_depth(), 0);
    }
}

// The menu's hold repeat: at once, then 24 frames later, then every 6; the last row wraps.
TEST_F(Preparation, HeldDownMovesAtOnceThenAfter24FramesThenEvery6) {
    party(1, 1);
    ASSERT_TRUE(menu_waits());
    std::vector<int> moves;
    for (int f = 0; f < 56; ++f) {
        const uint8_t before = prep_state.menu_cursor;
        press(f == 0 ? PAD_DOWN : 0, PAD_DOWN);
        PREP_Main();
        if (prep_state.menu_cursor != before) moves.push_back(f);
    }
    release();
    EXPECT_EQ(moves, (std::vector<int>{0, 24, 30, 36, 42, 48, 54}));
    EXPECT_EQ(prep_state.menu_cursor, 7);
    main_frame(PAD_DOWN);
    EXPECT_EQ(prep_state.menu_cursor, 8);
    main_frame(PAD_DOWN);
    EXPECT_EQ(prep_state.menu_cursor, 0) << "wraps from the last row to the first";
}

// Pages of eight names: page marks only where a page lies before or after, the row kept inside
// the page's rows. Nineteen heroes fill three pages.
TEST_F(Preparation, CommanderListPagesAtEightNineAndNineteenHeroes) {
    struct Case {
        int heroes;
        std::vector<int> page_rows;
    } cases[] = {{8, {8}}, {9, {8, 1}}, {16, {8, 8}}, {17, {8, 8, 1}}, {19, {8, 8, 3}}};
    for (const Case& c : cases) {
        PREP_Init();
        WIN_SystemReset();
        clear_units();
        party(c.heroes, 0);
        open_deployment_list();
        main_frame(PAD_DOWN);  // row 1
        for (std::size_t p = 0; p < c.page_rows.size(); ++p) {
            ASSERT_EQ(prep_list_page, p) << c.heroes;
            const auto shown = list_names();
            ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.page_rows[p])) << c.heroes;
            for (std::size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(shown[r], names[p * 8 + r]);
            EXPECT_EQ(shows("<"), p > 0) << c.heroes << " page " << p;
            EXPECT_EQ(shows(">"), p + 1 < c.page_rows.size()) << c.heroes << " page " << p;
            EXPECT_EQ(prep_state.list_row, c.page_rows[p] > 1 ? 1 : 0) << "row kept inside";
            main_frame(PAD_RIGHT);
        }
        EXPECT_EQ(prep_list_page, c.page_rows.size() - 1) << "no page past the last";
        // Confirm picks the highlighted commander of the last page.
        const uint8_t want =
            static_cast<uint8_t>((c.page_rows.size() - 1) * 8 + prep_state.list_row);
        main_frame(CONFIRM);
        const auto codes = run_until([] { return prep_state.runner_step == PREP_RUN_BEGIN; });
        EXPECT_EQ(codes, (std::vector<int>{PREP_PLACE})) << c.heroes;
        EXPECT_EQ(selected_commander, want) << c.heroes;
        main_frame(PAD_LEFT);
    }
}

// Deployed commanders are listed in the dark colour, the others in light blue; the summary
// names the class and the troop, or "없음" without soldiers.
TEST_F(Preparation, ListColoursAndSummaryOfTheHighlightedCommander) {
    party(3, 2);
    text_string_assign(class_names[HERO_CLASS], "Knight");
    text_string_assign(troop_type_names[TROOP], "Pikes");
    unit_table[1].troop_class = TROOP;
    unit_table[1].soldier_count = 3;
    open_deployment_list();
    const WindowItem* items = prep_commander_window.items;
    std::vector<int> colours;
    for (int i = 0; items[i].kind != 0; ++i)
        if (items[i].dx == 3) colours.push_back(items[i].attribute);
    EXPECT_EQ(colours, (std::vector<int>{12, 12, 5}));
    // Unit 0 is highlighted: no soldiers, so item name 0 in the troop line.
    auto summary_shows = [](const char* troop) {
        const WindowItem items[] = {
            {1, 1, 1, 7, "Knight"}, {1, 1, 3, 7, troop}, {0, 0, 0, 0, nullptr}};
        // The soldier frame covers the summary's last row.
        return layer_has_box(WindowBox{1, 21, 16, 18, 6, items, 0, 0}, 5);
    };
    EXPECT_TRUE(summary_shows(item_names[0]));
    main_frame(PAD_DOWN);
    EXPECT_TRUE(summary_shows("Pikes")) << "unit 1 leads three soldiers";
    text_string_clear(class_names[HERO_CLASS]);
    text_string_clear(troop_type_names[TROOP]);
}

// After a placement the next call goes straight back to the list while a commander is
// undeployed; once all are placed the menu opens.
TEST_F(Preparation, AfterAPlacementTheListReturnsUntilAllArePlaced) {
    party(2, 0);
    open_deployment_list();
    main_frame(CONFIRM);
    auto codes = run_until([] { return prep_state.runner_step == PREP_RUN_BEGIN; });
    ASSERT_EQ(codes, (std::vector<int>{PREP_PLACE}));
    EXPECT_EQ(selected_commander, 0);
    unit_table[0].flags &= ~UNIT_F_NOT_DEPLOYED;  // the flow placed it
    EXPECT_TRUE(list_waits()) << "no menu in between";
    EXPECT_EQ(prep_state.list_row, 0) << "the row of the commander chosen before";
    main_frame(PAD_DOWN);
    main_frame(CONFIRM);
    codes = run_until([] { return prep_state.runner_step == PREP_RUN_BEGIN; });
    ASSERT_EQ(codes, (std::vector<int>{PREP_PLACE}));
    EXPECT_EQ(selected_commander, 1);
    unit_table[1].flags &= ~UNIT_F_NOT_DEPLOYED;
    EXPECT_TRUE(menu_waits());
    EXPECT_EQ(prep_state.menu_cursor, 5) << "the cursor keeps its row";
}

// Cancel in the list goes back to the menu with nothing handed back.
TEST_F(Preparation, CancelInTheListReturnsToTheMenu) {
    party(2, 0);
    open_deployment_list();
    main_frame(CANCEL);
    const auto codes = run_until([] { return prep_state.menu_state == PREP_MENU_INPUT; });
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(prep_state.menu_result, PREP_RESULT_NONE);
    EXPECT_EQ(selected_commander, 0);
}

// Without deployment squares the stage places everyone: the notice, the legend, and confirm
// hands back 8 for a look at the map, cancel returns to the menu; the sortie is never greyed.
TEST_F(Preparation, ForcedDeploymentShowsTheNoticeAndTheLegend) {
    party(2, 0);
    deploy_square_count = 0;
    for (uint16_t answer : {CANCEL, CONFIRM}) {
        ASSERT_TRUE(menu_waits());
        EXPECT_EQ(prep_menu_box.items[8].attribute, 7);
        while (prep_state.menu_cursor != 5) main_frame(PAD_DOWN);
        main_frame(CONFIRM);
        wait_message();
        EXPECT_TRUE(message_shows(system_texts[103]));
        main_frame(CONFIRM);
        run_until([] { return prep_state.deploy_step == 3; });
        ASSERT_EQ(prep_state.deploy_step, 3);
        main_frame(answer);
        const auto codes = run_until(
            [] { return prep_state.menu_state == PREP_MENU_INPUT || prep_state.runner_step == 0; });
        if (answer == CONFIRM)
            EXPECT_EQ(codes, (std::vector<int>{PREP_PLACE}));
        else
            EXPECT_TRUE(codes.empty());
    }
}

// A stage without player commanders: the list is empty and only leaving works.
TEST_F(Preparation, AnEmptyCommanderListOnlyLeaves) {
    open_deployment_list();
    EXPECT_TRUE(list_names().empty());
    main_frame(CONFIRM);
    const auto codes = run_until([] { return prep_state.menu_state == PREP_MENU_INPUT; });
    EXPECT_TRUE(codes.empty());
}

// Hiring is run by the runner; the menu opens again when it ends. SAVE without ready storage
// shows the notice and keeps the menu.
TEST_F(Preparation, HiringReturnsToTheMenuAndSaveOpensByTheStorage) {
    party(1, 1);
    ASSERT_TRUE(menu_waits());
    main_frame(CONFIRM);
    run_until([] { return prep_state.runner_step == PREP_RUN_HIRING; });
    EXPECT_EQ(prep_state.runner_step, PREP_RUN_HIRING);
    // The hiring screen is left by cancel, back to the menu.
    for (int n = 0; n < 100 && prep_state.runner_step == PREP_RUN_HIRING; ++n) main_frame(CANCEL);
    ASSERT_TRUE(menu_waits());

    const uint8_t kept = save_storage_state;
    save_storage_state = 0;
    for (int n = 0; n < 20 && prep_state.menu_cursor != 6; ++n) main_frame(PAD_DOWN);
    ASSERT_EQ(prep_state.menu_cursor, 6);
    main_frame(CONFIRM);
    EXPECT_EQ(prep_state.menu_sub, PREP_SUB_SAVE_FULL);
    wait_message();
    EXPECT_TRUE(message_shows(system_texts[106]));
    main_frame(CONFIRM);
    EXPECT_TRUE(menu_waits());
    // With the storage ready the row opens the SAVE screen; its cancel returns to the menu.
    save_storage_state = 2;
    main_frame(CONFIRM);
    EXPECT_EQ(prep_state.menu_sub, PREP_SUB_SAVE);
    EXPECT_EQ(prep_state.menu_state, PREP_MENU_SUB);
    for (int n = 0; n < 200 && prep_state.menu_state == PREP_MENU_SUB; ++n)
        main_frame(n % 10 == 9 ? CANCEL : 0);
    EXPECT_TRUE(menu_waits());
    EXPECT_EQ(prep_state.menu_cursor, 6);
    save_storage_state = kept;
}

// SAVE with the storage ready runs the SAVE screen: the first slot takes a mid-battle record, and
// cancel on the slot list brings the menu back.
TEST_F(Preparation, SaveWithTheStorageReadyWritesAMidBattleRecordAndComesBackToTheMenu) {
    testsupport::TempWorkDir dir;
    party(1, 1);
    ASSERT_TRUE(menu_waits());
    const uint8_t kept = save_storage_state;
    save_storage_state = 2;
    for (int n = 0; n < 20 && prep_state.menu_cursor != 6; ++n) main_frame(PAD_DOWN);
    ASSERT_EQ(prep_state.menu_cursor, 6);
    main_frame(CONFIRM);
    EXPECT_EQ(prep_state.menu_sub, PREP_SUB_SAVE);
    int n = 0;
    for (; n < 400 && !std::filesystem::exists(save_file_names[0]); ++n)
        main_frame(n % 10 == 9 ? CONFIRM : 0);
    const auto file = plat::read_file(save_file_names[0]);
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->size(), std::size_t{SAVE_HEADER_SIZE + SAVE_BATTLE_SIZE});
    EXPECT_EQ((*file)[1], SAVE_TYPE_BATTLE);
    for (n = 0; n < 400 && prep_state.menu_state != PREP_MENU_INPUT; ++n)
        main_frame(n % 10 == 9 ? CANCEL : 0);
    EXPECT_TRUE(menu_waits());
    EXPECT_EQ(prep_state.menu_cursor, 6);
    save_storage_state = kept;
}

// The runner's first step starts the turn count again and clears the interlude mark.
TEST_F(Preparation, TheFirstStepClearsTheTurnAndTheInterludeMark) {
    turn_number = 7;
    interlude_loaded = 1;
    EXPECT_EQ(PREP_Main(), 0);
    EXPECT_EQ(turn_number, 0);
    EXPECT_EQ(interlude_loaded, 0);
    EXPECT_EQ(prep_state.runner_step, PREP_RUN_MENU);
}

}  // namespace

namespace {

// A unit's sprite in a window: the cell of its animation frame at 16 pixels a cell, blended when
// not opaque; soldiers of a unit without troop class draw nothing.
TEST_F(Preparation, UnitSpriteDrawAddsTheFramesCellAtTheWindowCell) {
    CharSpriteSet set;
    for (int c = 0; c < 3; ++c) uitest::fill_picture(set.cells[c], 8, 8, uint16_t(0x400 + c));
    hero(5, 5).troop_class = TROOP;
    char_sprite_slots[5].leader = &set;
    char_sprite_slots[5].soldier = &set;
    struct Case {
        int part, x, y, opaque;
        uint8_t frame;
        int cell;  // -1 nothing drawn
    } cases[] = {
        {0, 19, 22, 1, 0, 0},  {1, 33, 22, 1, 2, 2}, {1, 0, 0, 0, 0x81, 1},
        {0, 2, 3, 0, 0x80, 0}, {2, 1, 1, 1, 0, -1},  {1, 1, 1, 1, 47, -1},
    };
    for (const Case& c : cases) {
        draw_list_discard();
        unit_anim_frames[5][c.part & 1] = c.frame;
        PREP_UnitSpriteDraw(5, c.part, c.x, c.y, c.opaque);
        if (c.cell < 0) {
            EXPECT_EQ(draw_list_count, 0) << c.part << " frame " << int{c.frame};
            continue;
        }
        ASSERT_EQ(draw_list_count, 1) << c.part << " frame " << int{c.frame};
        EXPECT_EQ(draw_list[0].picture, &set.cells[c.cell]);
        EXPECT_EQ(draw_list[0].x, 16 * c.x);
        EXPECT_EQ(draw_list[0].y, 16 * c.y);
        EXPECT_EQ(draw_list[0].blend, c.opaque ? 0 : 1);
        EXPECT_EQ(draw_blend_flag, 0) << "the flag is put back";
    }
    draw_list_discard();
    unit_table[5].troop_class = NO_TROOP;
    PREP_UnitSpriteDraw(5, 1, 1, 1, 1);
    EXPECT_EQ(draw_list_count, 0) << "no troop class, no soldiers";
    PREP_UnitSpriteDraw(5, 0, 1, 1, 1);
    EXPECT_EQ(draw_list_count, 1) << "the leader still";
    draw_list_discard();
    char_sprite_slots[5] = CharSpriteSlot{};
    unit_anim_frames[5][0] = unit_anim_frames[5][1] = 0;
}

}  // namespace
