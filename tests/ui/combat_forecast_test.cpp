/*
 * Plays the combat forecast frame by frame: the windows comparing both sides, stepping through the
 * possible attacks, and the face exchange that follows. The fixture writes units and attack
 * candidates into the game's globals, plan() sets the intended pair, FORECAST_PairFind() finds its
 * entry and resets the forecast, and each main_step() runs one frame. The helpers steer by the
 * forecast's step value and the message window's state. Results come back through out, battle_pair
 * and the pixels of the layer, where out is 1 for an attack and 0 for none.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "combat/fight_context.h"
#include "core/core.h"
#include "core/input_state.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/unit_records.h"
#include "sheet_fixture.h"
#include "ui/combat_forecast.h"
#include "ui/faces.h"
#include "ui/message_window.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/unit_attributes.h"
#include "ui/window_boxes.h"

namespace {

using uitest::SheetFixture;

const char* const NO_ATTACK =
    "\xb0\xf8\xb0\xdd\xc7\xcf\xc1\xf6 \xbe\xca\xc0\xbd";  // "공격하지 않음"
const char* const FOREST = "\xbd\xa3";                    // "숲"
const char* const FORTRESS = "\xbf\xe4\xbb\xf5";          // "요새"

// Unit 0, on side 1, is the attacker whose player chooses; unit 1 and unit 2 are its two possible
// targets. Unit 2 differs in class and level and has no soldiers, so a window still showing unit 1
// is noticed.
class CombatForecast : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        set_table({{30, 0, 0}, {31, 1, 0}, {32, 0, 0}});
        commander(0, 30).side = 1;
        commander(1, 31);
        UnitRecord& bo = commander(2, 32);
        bo.class_code = 10;
        bo.level = 12;
        bo.soldier_count = 0;
        // Entries not set below hold 255, which no test plans as a unit, so a lookup over a larger
        // count finds no accidental match.
        std::memset(attack_candidates, 0xff, sizeof attack_candidates);
        // Each entry is attacker, its member, terrain and bonus, then the same four for the
        // defender. The second one is an attack on member 3 of unit 2, with terrain 7 on both
        // sides and bonuses of 40 and 10.
        attack_candidates[0] = {0, 0, 3, 20, 1, 0, 3, 25};
        attack_candidates[1] = {0, 0, 7, 40, 2, 3, 7, 10};
        attack_candidate_count = 2;
        plan(1);
        forecast_state = {};
        effect_source_unit = effect_target_unit = 0;
        battle_terrain = 0;
        out = -1;
    }
    void TearDown() override {
        attack_candidate_count = 0;
        SheetFixture::TearDown();
    }
    // The pair is attacker unit, attacker member, defender unit, defender member; the attacker is
    // fixed as member 0 of unit 0.
    static void plan(uint8_t defender) {
        battle_pair[0] = 0;
        battle_pair[1] = 0;
        battle_pair[2] = defender;
        battle_pair[3] = 0;
    }
    int main_step() {
        window_drawn_flag = 0;
        return FORECAST_Main(&out);
    }
    // Steps until the forecast stands at the step: the number of calls, or -1.
    int run_to(uint8_t step, int limit = 400) {
        // The step is tested before each call, so a forecast already there gives 0 and no frame is
        // run.
        for (int n = 0; n <= limit; ++n) {
            if (forecast_state.step == step) return n;
            main_step();
        }
        return -1;
    }
    // Starts the forecast and answers the prompt: the player chooses from here.
    void open_for_choice() {
        // The lookup has to come first: it puts the step back to the start and picks the entry
        // that the planned pair names.
        FORECAST_PairFind();
        ASSERT_GE(run_to(FORECAST_PROMPT), 0);
        // The window needs some frames to open; the limit of 50 keeps a stuck one from hanging the
        // test.
        for (int i = 0; i < 50 && msg_window_state != MSG_WIN_WAITING; ++i) main_step();
        ASSERT_EQ(msg_window_state, MSG_WIN_WAITING);
        // The prompt takes an answer from its fifth frame on.
        for (int i = 0; i < 5; ++i) main_step();
        press(PAD_ALT);
        main_step();
        release();
        ASSERT_GE(run_to(FORECAST_CHOOSE), 0);
    }
    // One input in the choice, then until the choice again.
    void input(uint16_t pressed, int32_t mouse = MOUSE_NONE) {
        press(pressed);
        mouse_event = mouse;
        main_step();
        release();
        mouse_event = MOUSE_NONE;
        // A step to another entry begins within the same frame, so an input that was ignored fails
        // here instead of passing as a step back to the same entry.
        ASSERT_EQ(forecast_state.step, FORECAST_STEP_MARKER);
        ASSERT_GE(run_to(FORECAST_CHOOSE), 0);
    }
    // Calls until FORECAST_Main reports the end: the number of calls, or -1.
    int run_to_end(int limit = 600) {
        for (int n = 1; n <= limit; ++n)
            if (main_step() == 1) return n;
        return -1;
    }
    int out = -1;
};

TEST_F(CombatForecast, BothSidesAndTheirTerrainAreShown) {
    open_for_choice();
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(frame_at(1, 13, 18, 14));
    EXPECT_TRUE(frame_at(21, 13, 18, 14));
    EXPECT_TRUE(frame_at(1, 1, 6, 6));
    EXPECT_TRUE(frame_at(33, 1, 6, 6));
    // Window cell (dx, dy) of the left window is screen cell (1 + dx, 13 + dy), of the right one
    // (21 + dx, 13 + dy).
    for (int side = 0; side < 2; ++side) {
        // The text starts one cell inside the frame: column 2 for the window at 1, column 22 for
        // the one at 21.
        const int x = 2 + 20 * side;
        SCOPED_TRACE(side);
        EXPECT_EQ(codes_at(x, 18, 13), "LV 7 AT33  3X");
        EXPECT_EQ(codes_at(x, 19, 9), "HP45 DF21");
        EXPECT_EQ(codes_at(x, 23, 15), "HP40  AT17 DF14");
        EXPECT_GT(text_match(x, 14, side == 0 ? "Aldo" : "Cyra", 5), 0);
        EXPECT_GT(text_match(x, 16, "Knight", 7), 0);
        EXPECT_GT(text_match(x + 11, 19, category_names[0], 7), 0);
        EXPECT_GT(text_match(x, 21, "Pikes", 7), 0);
        EXPECT_TRUE(cells_plain(x, 24, 16, 1));
    }
    EXPECT_EQ(codes_at(2, 4, 4), "+20%");
    EXPECT_EQ(codes_at(34, 4, 4), "+25%");
    EXPECT_GT(text_match(2, 2, FOREST, 7), 0);
    EXPECT_GT(text_match(34, 2, FOREST, 7), 0);
    // The figures are the ten ints of each side.
    EXPECT_EQ(sheet_values[0], 7);
    // The right side starts at index 10, so its bonus is at 10 + 8 = 18.
    EXPECT_EQ(sheet_values[10], 7);
    EXPECT_EQ(sheet_values[8], 20);
    EXPECT_EQ(sheet_values[18], 25);
}

TEST_F(CombatForecast, StepsThroughTheCandidatesAndTheNoAttackEntry) {
    open_for_choice();
    struct Step {
        uint16_t pressed;
        int32_t mouse;
        int position;
        int defender;  // 255: the no-attack entry
    };
    // There are three positions, 0 and 1 for the candidates and 2 for no attack, and stepping
    // wraps at both ends. Right, R, A and the right mouse button go forward; left and L go back.
    // From 0, left gives 2; from 2, a right click gives 0.
    const Step steps[] = {
        {PAD_RIGHT, MOUSE_NONE, 1, 2},
        {button_assign_defaults[7], MOUSE_NONE, 2, 255},  // R
        {button_assign_defaults[0], MOUSE_NONE, 0, 1},    // A
        {PAD_LEFT, MOUSE_NONE, 2, 255},
        {button_assign_defaults[6], MOUSE_NONE, 1, 2},  // L
        {0, MOUSE_RIGHT, 2, 255},
        {0, MOUSE_RIGHT, 0, 1},
    };
    for (const Step& s : steps) {
        input(s.pressed, s.mouse);
        SCOPED_TRACE(testing::Message() << s.pressed << " " << s.mouse << " -> " << s.position);
        EXPECT_EQ(forecast_state.position, s.position);
        EXPECT_EQ(forecast_state.direction, 0);
        EXPECT_EQ(battle_pair[2], s.defender);
        EXPECT_EQ(effect_target_unit, s.defender);
        // Two status and two terrain windows stay open; a higher number would mean that a step had
        // left old ones behind.
        EXPECT_EQ(window_save_depth(), 4);
        EXPECT_TRUE(frame_at(1, 13, 18, 14));
        EXPECT_EQ(codes_at(2, 18, 4), "LV 7");
        EXPECT_TRUE(frame_at(33, 1, 6, 6));
        if (s.defender == 255) {
            // No attack is written into the pair itself, as 255 for both the defender unit and its
            // member.
            EXPECT_EQ(out, 0);
            EXPECT_EQ(battle_pair[3], 255);
            EXPECT_EQ(forecast_status_boxes[1].h, 4);
            EXPECT_TRUE(frame_at(21, 13, 18, 4));
            EXPECT_GT(text_match(22, 14, NO_ATTACK, 5), 0);
            // Below the short window nothing of the other is left.
            EXPECT_EQ(layer_values(21 * 16, 17 * 16, 18 * 16, 10 * 16), std::set<uint16_t>{0});
            EXPECT_TRUE(cells_plain(34, 2, 4, 4));
        } else {
            const AttackCandidate& c = attack_candidates[s.position];
            EXPECT_EQ(out, 1);
            EXPECT_EQ(battle_pair[0], c.attacker);
            EXPECT_EQ(battle_pair[1], c.attacker_member);
            EXPECT_EQ(battle_pair[3], c.defender_member);
            EXPECT_EQ(effect_source_unit, c.attacker);
            EXPECT_EQ(battle_terrain, c.defender_terrain);
            EXPECT_EQ(forecast_status_boxes[1].h, 14);
            EXPECT_TRUE(frame_at(21, 13, 18, 14));
            const UnitRecord& d = unit_table[c.defender];
            // The level takes two cells: 7 is shown as "LV 7" and 12 as "LV12".
            EXPECT_EQ(codes_at(22, 18, 4),
                      "LV" + std::string(d.level < 10 ? " " : "") + std::to_string(d.level));
            EXPECT_GT(text_match(22, 14, d.character_id == 31 ? "Cyra" : "Bo", 5), 0);
            const std::string left = "+" + std::to_string(c.attacker_bonus) + "%";
            const std::string right = "+" + std::to_string(c.defender_bonus) + "%";
            EXPECT_EQ(codes_at(2, 4, 4), left);
            EXPECT_EQ(codes_at(34, 4, 4), right);
            const char* terrain = c.defender_terrain == 3 ? FOREST : FORTRESS;
            EXPECT_GT(text_match(2, 2, terrain, 7), 0);
            EXPECT_GT(text_match(34, 2, terrain, 7), 0);
        }
    }
}

TEST_F(CombatForecast, ADefenderWithoutSoldiersShowsNoTroopBlock) {
    open_for_choice();
    input(PAD_RIGHT);
    ASSERT_EQ(battle_pair[2], 2);
    EXPECT_TRUE(cells_plain(22, 21, 16, 3));
    EXPECT_EQ(codes_at(22, 23, 15), "               ");
    EXPECT_GT(text_match(22, 16, "Lancer", 7), 0);
    // The left side keeps its troop block.
    EXPECT_EQ(codes_at(2, 23, 15), "HP40  AT17 DF14");
}

TEST_F(CombatForecast, ConfirmingACandidateRunsTheFaceExchange) {
    open_for_choice();
    press(PAD_ALT);
    main_step();
    release();
    EXPECT_EQ(forecast_state.step, FORECAST_FACE_START);
    // The terrain windows vanish, the status windows stay.
    EXPECT_EQ(window_save_depth(), 2);
    EXPECT_EQ(layer_values(16, 16, 96, 96), std::set<uint16_t>{0});
    EXPECT_EQ(layer_values(33 * 16, 16, 96, 96), std::set<uint16_t>{0});
    EXPECT_TRUE(frame_at(21, 13, 18, 14));
    int n = 0;
    // Waits until the faces stand at their places, with a limit so that a stalled slide fails the
    // assertion below.
    while (!(forecast_state.step == FORECAST_FACES && forecast_state.phase == 1) && n < 100) {
        main_step();
        ++n;
    }
    ASSERT_LT(n, 100);
    EXPECT_EQ(face_slides[0].x, 4);
    EXPECT_EQ(face_slides[1].x, 27);
    // The player's exchange waits for a button; a click does not end it.
    mouse_event = MOUSE_LEFT;
    for (int i = 0; i < 300; ++i) main_step();
    mouse_event = MOUSE_NONE;
    EXPECT_EQ(forecast_state.step, FORECAST_FACES);
    press(PAD_CTRL);
    main_step();
    release();
    EXPECT_EQ(forecast_state.step, FORECAST_FACES_OUT);
    EXPECT_GT(run_to_end(), 0);
    EXPECT_EQ(out, 1);
    // Each face leaves across the screen to the far side: the first goes from 4 to 43, the second
    // from 27 to -9.
    EXPECT_EQ(face_slides[0].x, 43);
    EXPECT_EQ(face_slides[1].x, -9);
    EXPECT_EQ(battle_pair[0], 0);
    EXPECT_EQ(battle_pair[2], 1);
    EXPECT_EQ(forecast_state.step, FORECAST_START);
    EXPECT_EQ(window_save_depth(), 0);
    EXPECT_TRUE(layer_blank());
}

TEST_F(CombatForecast, ConfirmingTheNoAttackEntryClosesWithoutFaces) {
    open_for_choice();
    input(PAD_LEFT);
    ASSERT_EQ(forecast_state.position, 2);
    // A left click confirms in the choice, though it does not end the player's face exchange.
    mouse_event = MOUSE_LEFT;
    main_step();
    mouse_event = MOUSE_NONE;
    EXPECT_EQ(forecast_state.step, FORECAST_CLOSE);
    const int n = run_to_end();
    EXPECT_GT(n, 0);
    // The upper limit shows that no face exchange was run in between.
    EXPECT_LT(n, 20);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(battle_pair[2], 255);
    EXPECT_EQ(battle_pair[3], 255);
    EXPECT_EQ(face_slides[0].state, 0);
    EXPECT_EQ(face_slides[1].state, 0);
    EXPECT_TRUE(layer_blank());
    EXPECT_EQ(window_save_depth(), 0);
}

TEST_F(CombatForecast, APlannedDefenderOutsideTheCandidatesOpensOnTheNoAttackEntry) {
    // Unit 9 is in no entry: the forecast shows the no-attack entry, and confirming it reports
    // that nothing is attacked.
    commander(9, 31);
    plan(9);
    open_for_choice();
    // The no-attack entry sits just after the candidates, so with two of them it is position 2.
    EXPECT_EQ(forecast_state.position, 2);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(forecast_status_boxes[1].h, 4);
    EXPECT_GT(text_match(22, 14, NO_ATTACK, 5), 0);
    EXPECT_TRUE(cells_plain(2, 2, 4, 4));
    EXPECT_TRUE(cells_plain(34, 2, 4, 4));
    press(PAD_ALT);
    main_step();
    release();
    EXPECT_GT(run_to_end(), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(battle_pair[2], 255);
    // Stepping right from there reaches the first candidate.
    plan(9);
    // The pair had to be planned again before this, because closing left 255 as the defender.
    open_for_choice();
    input(PAD_RIGHT);
    EXPECT_EQ(forecast_state.position, 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(battle_pair[2], 1);
}

TEST_F(CombatForecast, ThePairIsLookedUpByDefenderThenByAttackerByte) {
    struct Case {
        uint8_t planned;
        int16_t count;
        int position;
    };
    // A third entry with attacker 5 and defender 4, which is only seen when the count is 3 or
    // more.
    attack_candidates[2] = {5, 0, 0, 0, 4, 0, 0, 0};
    // Position 2 comes about in different ways. For {4, 2, 2} the third entry is outside the
    // count, so the answer is the no-attack entry; for {4, 3, 2} it is inside and its defender
    // matches. A pair that is not found gives the count itself, held between 0 and UNIT_MAX.
    const Case cases[] = {
        {1, 2, 0},
        {2, 2, 1},
        // No defender byte matches: the first entry whose attacker byte is the planned unit.
        {0, 2, 0},
        {5, 3, 2},
        // Neither: the no-attack entry.
        {9, 2, 2},
        {4, 2, 2},
        {4, 3, 2},
        // The count is held to the table.
        {9, 0, 0},
        {9, -1, 0},
        {9, UNIT_MAX, UNIT_MAX},
        {9, UNIT_MAX + 1, UNIT_MAX},
        {9, INT16_MAX, UNIT_MAX},
    };
    for (const Case& k : cases) {
        attack_candidate_count = k.count;
        plan(k.planned);
        // Stale values, to show that the lookup resets step and direction whatever the last
        // forecast left.
        forecast_state.step = FORECAST_CHOOSE;
        forecast_state.direction = 1;
        FORECAST_PairFind();
        EXPECT_EQ(forecast_state.position, k.position) << int(k.planned) << " " << k.count;
        EXPECT_EQ(forecast_state.step, FORECAST_START);
        EXPECT_EQ(forecast_state.direction, 0);
        EXPECT_EQ(forecast_state.shown[0], 0);
        EXPECT_EQ(forecast_state.shown[1], k.planned);
    }
}

TEST_F(CombatForecast, WithoutCandidatesOnlyTheNoAttackEntryIsOffered) {
    attack_candidate_count = 0;
    open_for_choice();
    EXPECT_EQ(out, 0);
    // With no candidates the no-attack entry is the only position, so a step in either direction
    // wraps back to 0.
    for (uint16_t pad : {PAD_RIGHT, PAD_LEFT, PAD_RIGHT}) {
        input(pad);
        EXPECT_EQ(forecast_state.position, 0);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(battle_pair[2], 255);
    }
}

TEST_F(CombatForecast, HoldingCancelHidesTheForecastBehindTheVeil) {
    open_for_choice();
    const std::vector<uint16_t> before = layer_copy();
    press(PAD_CTRL);
    main_step();
    EXPECT_EQ(forecast_state.step, FORECAST_HOLD);
    // The stippled fill over the game area, over the windows too.
    EXPECT_EQ(layer_values(300, 100, 40, 40).size(), 2u);
    EXPECT_FALSE(frame_at(1, 13, 18, 14));
    for (int i = 0; i < 30; ++i) {
        // Held but not newly pressed: the second argument carries the held buttons. The veil stays
        // as long as cancel is down.
        press(0, PAD_CTRL);
        main_step();
    }
    EXPECT_EQ(forecast_state.step, FORECAST_HOLD);
    release();
    main_step();
    EXPECT_EQ(forecast_state.step, FORECAST_CHOOSE);
    EXPECT_TRUE(layer_copy() == before);
    EXPECT_EQ(window_save_depth(), 4);
    // The choice goes on from where it stood.
    input(PAD_RIGHT);
    EXPECT_EQ(forecast_state.position, 1);
}

TEST_F(CombatForecast, AnAttackThePlayerDoesNotChooseShowsOnlyTheFaces) {
    struct Case {
        uint8_t side;
        uint32_t flags;
        uint8_t alone;
        bool ends_by_itself;
    };
    // Sides 2, 3 and 4 end the exchange by time. Side 1 with sleep, confusion or turn effect 3 set
    // skips the choice but still waits for a button.
    const Case cases[] = {
        {4, 0, 0, true},
        {2, 0, 0, true},
        {3, 0, 0, true},
        {1, UNIT_F_SLEEP, 0, false},
        {1, UNIT_F_CONFUSE, 0, false},
        {1, 0, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.side) << " " << k.flags << " " << int(k.alone));
        // Each case starts with no window left from the one before, since the number of saved
        // windows is checked below.
        WIN_SystemReset();
        MSG_Reset();
        UnitRecord& a = unit_table[0];
        a.side = k.side;
        a.flags = k.flags;
        a.turn_effects[3] = k.alone;
        plan(2);
        FORECAST_PairFind();
        ASSERT_GE(run_to(FORECAST_FACE_START), 0);
        EXPECT_EQ(forecast_state.position, 1);
        EXPECT_EQ(out, 1);
        // No terrain windows and no prompt.
        EXPECT_EQ(window_save_depth(), 2);
        EXPECT_EQ(layer_values(16, 16, 96, 96), std::set<uint16_t>{0});
        EXPECT_NE(msg_window_state, MSG_WIN_WAITING);
        if (k.ends_by_itself) {
            const int n = run_to_end();
            EXPECT_GT(n, 90);
            EXPECT_LT(n, 200);
        } else {
            // Far beyond the 200 frames that bound the timed exchange, so a timer would have ended
            // it.
            for (int i = 0; i < 500; ++i) ASSERT_EQ(main_step(), 0);
            EXPECT_EQ(forecast_state.step, FORECAST_FACES);
            press(PAD_ALT);
            main_step();
            release();
            EXPECT_GT(run_to_end(), 0);
        }
        EXPECT_EQ(out, 1);
        EXPECT_EQ(battle_pair[2], 2);
        EXPECT_TRUE(layer_blank());
        EXPECT_EQ(window_save_depth(), 0);
    }
    // A computer's attack is also ended by confirm or cancel before its time.
    unit_table[0].side = 4;
    unit_table[0].flags = 0;
    unit_table[0].turn_effects[3] = 0;
    FORECAST_PairFind();
    while (!(forecast_state.step == FORECAST_FACES && forecast_state.phase == 1)) main_step();
    press(PAD_CTRL);
    main_step();
    release();
    EXPECT_EQ(forecast_state.step, FORECAST_FACES_OUT);
    // A unit that does not choose and has nothing to attack closes at once with nothing chosen.
    plan(9);
    FORECAST_PairFind();
    const int n = run_to_end();
    EXPECT_GT(n, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(face_slides[1].state, 0);
}

TEST_F(CombatForecast, SideAndTerrainWindowsFromTheirTables) {
    commander(4, 31);
    UnitRecord& s = commander(7, SUMMON_ID_BIT | 31);
    // The low bits of a summon's class code choose its name. Its character id, without the summon
    // bit, gives the name shown on the class line, here 31 for Cyra.
    s.class_code = 0x8000 | 3;
    s.flags = UNIT_F_MUTE;
    FORECAST_SideSet(7, 1);
    // Points into the right window's own items, so the checks further down see the effect of each
    // later FORECAST_SideSet call.
    const WindowItem* r = forecast_status_items[1];
    EXPECT_STREQ(static_cast<const char*>(r[FORECAST_NAME].data), summon_names[3]);
    EXPECT_STREQ(static_cast<const char*>(r[FORECAST_CLASS].data), "Cyra");
    EXPECT_STREQ(static_cast<const char*>(r[FORECAST_STATUS].data), "\xc4\xa7\xb9\xac");
    EXPECT_EQ(r[FORECAST_STATUS].kind, 1);
    s.class_code = 0x8000 | SUMMON_NAME_COUNT;
    FORECAST_SideSet(7, 1);
    EXPECT_STREQ(static_cast<const char*>(r[FORECAST_NAME].data), "");
    // A unit past the table shows nothing; the no-attack window only its text.
    FORECAST_SideSet(UNIT_MAX, 0);
    for (int i = 0; i < FORECAST_ITEM_END; ++i)
        EXPECT_EQ(forecast_status_items[0][i].kind, WINDOW_ITEM_HIDDEN) << i;
    // Side 2 means the right window in its no-attack form; the unit number is not shown.
    FORECAST_SideSet(0, 2);
    for (int i = 1; i < FORECAST_ITEM_END; ++i) EXPECT_EQ(r[i].kind, WINDOW_ITEM_HIDDEN) << i;
    EXPECT_STREQ(static_cast<const char*>(r[FORECAST_NAME].data), NO_ATTACK);
    FORECAST_SideSet(1, 1);
    EXPECT_EQ(forecast_status_boxes[1].h, 14);
    // Every item but the status line of a unit without a status is shown again.
    for (int i = 0; i < FORECAST_STATUS; ++i) EXPECT_NE(r[i].kind, WINDOW_ITEM_HIDDEN) << i;
    EXPECT_EQ(r[FORECAST_STATUS].kind, WINDOW_ITEM_HIDDEN);
    FORECAST_SideSet(1, 3);  // no such side: nothing changes
    FORECAST_SideSet(1, -1);

    struct Terrain {
        uint8_t kind;
        int8_t bonus;
        std::string name;
        const char* codes;
    };
    // Terrain names start at system text 199, so kind 27 uses 199 + 27 = 226; kinds 28 and 255
    // have no name. The plus sign is fixed and the number takes two cells, so -5 comes out as
    // +-5%.
    const Terrain terrains[] = {
        {0, 0, system_texts[199], "+ 0%"},
        {27, 50, system_texts[226], "+50%"},
        {28, 5, "", "+ 5%"},
        {255, -5, "", "+-5%"},
    };
    for (const Terrain& t : terrains) {
        WIN_SystemReset();
        attack_candidates[0] = {0, 0, t.kind, t.bonus, 1, 0, t.kind, t.bonus};
        forecast_state.position = 0;
        FORECAST_TerrainSet(0, 0);
        FORECAST_TerrainSet(0, 1);
        WIN_Draw(&forecast_terrain_boxes[0], 1);
        WIN_Draw(&forecast_terrain_boxes[1], 1);
        SCOPED_TRACE(int(t.kind));
        EXPECT_STREQ(static_cast<const char*>(forecast_terrain_items[0][0].data), t.name.c_str());
        EXPECT_EQ(codes_at(2, 4, 4), t.codes);
        EXPECT_EQ(codes_at(34, 4, 4), t.codes);
    }
    // Side 2 hides the right terrain window's items, as for the no-attack entry, and leaves the
    // left window alone.
    FORECAST_TerrainSet(0, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(forecast_terrain_items[1][i].kind, WINDOW_ITEM_HIDDEN);
    EXPECT_EQ(forecast_terrain_items[0][0].kind, 1);
}

}  // namespace
