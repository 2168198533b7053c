/*
 * Checks how a fight is shown: by the battle scene, which gets its data through
 * battle_input_block, or by a panel action that counts the hit points down. AT_OFF_Start makes the
 * choice and, for the panels, leaves an action slot behind. The tests then call AT_OFF_Act by
 * hand, one call per frame, and read the slot's PanelWork and the draw list. Settings, button
 * state and unit records are globals, so the fixture sets them up before each test, with unit 0
 * attacking unit 1.
 */
#include <gtest/gtest.h>
#include <map>

#include "combat/battle_presentation.h"
#include "combat/battle_scene_input.h"
#include "combat/battle_sides.h"
#include "combat/fight_context.h"
#include "combat/spell_table.h"
#include "core/action_table.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/scenario_flow.h"
#include "map/action_selection.h"
#include "map/unit_records.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "spell_fixture.h"
#include "ui/options.h"

namespace {

using namespace spelltest;

class BattlePresentationTest : public SpellTest {
protected:
    void SetUp() override {
        SpellTest::SetUp();
        // The globals go into the snapshot before the assertion below can fail: a fatal failure in
        // SetUp skips the test body, but TearDown still runs and restores them.
        saved_.keep(option_battle_scene);
        saved_.keep(option_turn_time);
        saved_.keep(attack_is_ranged);
        saved_.keep(effect_target_unit);
        saved_.keep(pad_pressed);
        ASSERT_EQ(AT_AllocTables(), 0);
        ACT_AllClear();
        draw_list_discard();
        caster_or_target(0, 10, 10, 2, FOOT_TROOP, {10, 10});
        caster_or_target(1, 12, 10, 4, FOOT_TROOP, {10, 10});
        // Entry 0 is the attacking unit and entry 2 the defending one.
        battle_pair[0] = 0;
        battle_pair[1] = 0;
        battle_pair[2] = 1;
        battle_pair[3] = 0;
        effect_target_unit = 1;
        attack_is_ranged = 0;
        option_turn_time = 0;
        pad_pressed = 0;
        battle_input_block = BattleSceneInput{};
    }
    void TearDown() override {
        draw_list_discard();
        ACT_AllClear();
        AT_FreeTables();
        saved_.restore();
        SpellTest::TearDown();
    }

    static ActionSlot* panels() {
        // ACT_Search answers with the shared dummy slot when no action runs AT_OFF_Act; null makes
        // that case easy to test for.
        ActionSlot* s = ACT_Search(AT_OFF_Act);
        return s == &action_dummy_slot ? nullptr : s;
    }
    static PanelWork& work(ActionSlot* s) { return *action_work<PanelWork>(s); }

    // Frames until the action ends (at most 1000).
    static int run(ActionSlot* s) {
        int f = 0;
        while (s->active && f < 1000) {
            // Each frame adds its pictures to the draw list, so the list is emptied first or it
            // would grow over the whole run.
            draw_list_discard();
            AT_OFF_Act(s);
            ++f;
        }
        return f;
    }

    testsupport::GlobalsSnapshot saved_;
};

TEST_F(BattlePresentationTest, SceneOrPanelsBySettingSidesAndRange) {
    struct Case {
        const char* name;
        uint8_t option;
        uint8_t side_a, side_b;
        uint8_t ranged;
        bool scene;
    } cases[] = {
        {"setting 0 always panels", 0, 1, 1, 0, false},
        {"setting 1, two computer units", 1, 2, 4, 0, false},
        {"setting 1, the player attacks", 1, 1, 4, 0, true},
        {"setting 1, the player defends", 1, 2, 1, 0, true},
        {"setting 1, a guest is not the player", 1, 3, 4, 0, false},
        {"setting 2 always the scene", 2, 2, 4, 0, true},
        {"setting 2, ranged", 2, 1, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ACT_AllClear();
        battle_input_block.finished = 0;
        // 99 marks the field as untouched. The real attacker index is 0 here and could not be told
        // from a cleared block.
        battle_input_block.attacker = 99;
        option_battle_scene = c.option;
        attack_is_ranged = c.ranged;
        unit_table[0].side = c.side_a;
        unit_table[1].side = c.side_b;
        AT_OFF_Start();
        EXPECT_EQ(panels() != nullptr, !c.scene);
        EXPECT_EQ(battle_input_block.finished, c.scene ? 1u : 0u);
        EXPECT_EQ(battle_input_block.attacker, c.scene ? 0u : 99u);
        if (!c.scene) {
            // A ranged attack enters at the shot step, ahead of the panels' own step 0.
            EXPECT_EQ(work(panels()).step, c.ranged ? PANEL_STEP_SHOT : 0);
        }
    }
}

TEST_F(BattlePresentationTest, PanelsRecordTheFightBeforeAndAfter) {
    option_battle_scene = 0;
    rand16_seed(11);
    AT_OFF_Start();
    ActionSlot* s = panels();
    ASSERT_NE(s, nullptr);
    const PanelWork& w = work(s);
    // The first index is the side; the second is 0 for the leader and 1 for the sum of the
    // soldiers, here 10 + 10 = 20. The after values below already match the unit records, so the
    // fight is settled within AT_OFF_Start and the panels replay it.
    EXPECT_EQ(w.before[0][0], 20);
    EXPECT_EQ(w.before[0][1], 20);
    EXPECT_EQ(w.before[1][0], 20);
    EXPECT_EQ(w.after[0][0], unit_table[0].hp[0]);
    EXPECT_EQ(w.after[1][0], unit_table[1].hp[0]);
    EXPECT_EQ(w.after[1][1], AT_SoldierHpSum(1));
    for (int side = 0; side < 2; ++side)
        for (int v = 0; v < 2; ++v) {
            EXPECT_EQ(w.shown[side][v], w.before[side][v]);
            // Loss per frame in 16.16 fixed point over 60 frames: a loss of 10 gives 655360 / 60 =
            // 10922, with the fraction dropped.
            EXPECT_EQ(w.rate[side][v],
                      static_cast<uint32_t>((w.before[side][v] - w.after[side][v]) * 65536 / 60));
        }
}

TEST_F(BattlePresentationTest, StepsTakeTheirFramesAndTheHoldFollowsTheTurnTime) {
    // The opening steps take 1 + 11 + 4 = 16 frames, the countdown 60, the hold 31 or 46 by the
    // turn time and the closing step 10, which makes 117 and 132. With turn time 2 the hold waits
    // for a button that never comes, so run() stops at its limit of 1000.
    const struct {
        uint8_t turn_time;
        int frames;
    } cases[] = {{0, 1 + 11 + 4 + 60 + 31 + 10}, {1, 1 + 11 + 4 + 60 + 46 + 10}, {2, 1000}};
    for (const auto& c : cases) {
        ACT_AllClear();
        option_battle_scene = 0;
        option_turn_time = c.turn_time;
        AT_OFF_Start();
        EXPECT_EQ(run(panels() ? panels() : &action_dummy_slot), c.frames) << int(c.turn_time);
    }
}

TEST_F(BattlePresentationTest, CountdownMovesTowardsTheAfterValues) {
    option_battle_scene = 0;
    AT_OFF_Start();
    ActionSlot* s = panels();
    PanelWork& w = work(s);
    // Leader 40 to 10 (30 in 60 frames), soldiers 12 to 12 (unchanged).
    w.before[0][0] = 40;
    w.after[0][0] = 10;
    w.rate[0][0] = 30 * 65536 / 60;
    w.before[0][1] = w.after[0][1] = 12;
    w.rate[0][1] = 0;
    w.shown[0][0] = 40;
    w.shown[0][1] = 12;
    for (int f = 0; f < 16; ++f) AT_OFF_Act(s);  // steps 0-2
    ASSERT_EQ(w.step, PANEL_STEP_COUNT);
    // The rate is 32768, half a point per frame, and the part lost is rounded down: after frame 1
    // it is 0.5, so 40 still shows; after frame 59 it is 29.5, which shows 11.
    const std::map<int, int> shown = {{1, 40}, {2, 39}, {30, 25}, {59, 11}, {60, 10}};
    for (int c = 1; c <= 60; ++c) {
        AT_OFF_Act(s);
        if (auto it = shown.find(c); it != shown.end()) {
            EXPECT_EQ(w.shown[0][0], it->second) << c;
        }
        EXPECT_EQ(w.shown[0][1], 12) << c;
    }
    EXPECT_EQ(w.step, PANEL_STEP_HOLD);
}

TEST_F(BattlePresentationTest, AButtonJumpsToTheAfterValuesAndEndsTheHold) {
    option_battle_scene = 0;
    option_turn_time = 2;
    AT_OFF_Start();
    ActionSlot* s = panels();
    PanelWork& w = work(s);
    w.before[1][0] = w.shown[1][0] = 30;
    w.after[1][0] = 5;
    w.rate[1][0] = 25 * 65536 / 60;
    // 16 opening frames and 4 of the countdown, so the press below lands in the middle of the
    // count.
    for (int f = 0; f < 20; ++f) AT_OFF_Act(s);
    pad_pressed = PAD_ENTER;
    AT_OFF_Act(s);
    EXPECT_EQ(w.shown[1][0], 5);
    EXPECT_EQ(w.step, PANEL_STEP_HOLD);
    pad_pressed = 0;
    // 200 frames outlast both timed holds (31 and 46), so still holding here means that no timer
    // is running.
    for (int f = 0; f < 200; ++f) AT_OFF_Act(s);
    EXPECT_EQ(w.step, PANEL_STEP_HOLD);  // held until a button
    pad_pressed = PAD_SPACE;
    AT_OFF_Act(s);
    EXPECT_EQ(w.step, 5);
}

TEST_F(BattlePresentationTest, PanelsDrawTheirPicturesAndTwoDigitNumbers) {
    option_battle_scene = 0;
    AT_OFF_Start();
    ActionSlot* s = panels();
    PanelWork& w = work(s);
    w.shown[0][0] = 9;
    w.shown[0][1] = 10;
    w.shown[1][0] = 0;
    w.shown[1][1] = 99;
    draw_list_discard();
    AT_OFF_Act(s);
    struct At {
        const Picture16* p;
        int x, y;
    };
    const Picture16* d = &ui_pictures[UI_SLOT_HP_DIGITS];
    // Two panels, then the digits. A value below 10 takes one picture without a leading zero, 0
    // itself is drawn as a single 0, and two-digit values put their digits 16 pixels apart: 2 + 1
    // + 2 + 1 + 2 = 8 entries.
    const std::vector<At> want = {{&ui_pictures[137], 128, 200},
                                  {&ui_pictures[138], 400, 200},
                                  {d + 9, 200, 235},
                                  {d + 1, 143, 319},
                                  {d + 0, 159, 319},
                                  {d + 0, 453, 235},
                                  {d + 9, 484, 317},
                                  {d + 9, 500, 317}};
    ASSERT_EQ(draw_list_count, static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(draw_list[i].picture, want[i].p) << i;
        EXPECT_EQ(draw_list[i].x, want[i].x) << i;
        EXPECT_EQ(draw_list[i].y, want[i].y) << i;
    }
}

TEST_F(BattlePresentationTest, RangedAttackPlaysTheShotFirst) {
    option_battle_scene = 2;
    attack_is_ranged = 1;
    AT_OFF_Start();
    ActionSlot* s = panels();
    ASSERT_NE(s, nullptr);
    PanelWork& w = work(s);
    AT_OFF_Act(s);  // the load queue is empty: the shot starts
    EXPECT_EQ(cast_spell, SPELL_SHOT);
    EXPECT_EQ(w.step, PANEL_STEP_SHOT_RUN);
    EXPECT_TRUE(marked(12, 10));  // the defender's leader
    EXPECT_TRUE(marked(14, 10));  // and its soldiers
    // Counts the calls made after the one that started the shot; the limit of 1000 ends the loop
    // if step 0 never comes back.
    int frames = 1;
    for (AT_OFF_Act(s); w.step != 0 && frames < 1000; ++frames) AT_OFF_Act(s);
    EXPECT_EQ(w.step, 0);
    EXPECT_GT(frames, 16);  // the volley plays before the panels come back
}

TEST_F(BattlePresentationTest, SoldierSumLeavesOutWhatThePanelsDoNotCount) {
    struct Case {
        const char* name;
        uint32_t flags;
        uint16_t troop;
        uint8_t alive;
        int want;
    } cases[] = {
        {"two soldiers", 0, FOOT_TROOP, 0x03, 20},
        {"one alive", 0, FOOT_TROOP, 0x02, 10},
        {"leader only", UNIT_F_LEADER_ONLY, FOOT_TROOP, 0x03, 0},
        {"no troop", 0, NO_TROOP, 0x03, 0},
        {"none alive", 0, FOOT_TROOP, 0, 0},
    };
    for (const Case& c : cases) {
        // The soldiers keep their 10 hit points each from SetUp, so the flags, the class and the
        // alive bits alone decide the sum: mask 0x02 leaves out the first soldier and gives 10.
        UnitRecord& u = unit_table[0];
        u.flags = c.flags;
        u.troop_class = c.troop;
        u.alive_mask = c.alive;
        EXPECT_EQ(AT_SoldierHpSum(0), c.want) << c.name;
    }
    EXPECT_EQ(AT_SoldierHpSum(52), 0);
}

TEST_F(BattlePresentationTest, SceneIsSkippedWhenTheSettingIsOff) {
    option_battle_scene = 0;
    const uint8_t hp = unit_table[1].hp[0];
    AT_RunScene();
    EXPECT_EQ(battle_input_block.finished, 0u);
    // Unchanged hit points show that AT_RunScene did not resolve a fight either.
    EXPECT_EQ(unit_table[1].hp[0], hp);
}

}  // namespace
