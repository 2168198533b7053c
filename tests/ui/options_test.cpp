/*
 * Checks which globals SYS_SaveDefaultSet resets, which it leaves alone, and how button_pressed
 * matches the pad against the button table. The settings are plain globals shared by the whole
 * test program, so the fixture saves them before a test and puts them back afterwards.
 */
#include "ui/options.h"

#include <gtest/gtest.h>

#include "core/core.h"
#include "globals_snapshot.h"
#include "ui/hero_setup.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    // A global that a new test changes has to be added here, or its value leaks into the tests
    // that run later.
    void SetUp() override {
        saved_.keep(button_assign);
        saved_.keep(option_message_speed);
        saved_.keep(option_turn_time);
        saved_.keep(option_effects);
        saved_.keep(option_voice);
        saved_.keep(option_battle_scene);
        saved_.keep(option_bgm_off);
        saved_.keep(unit_facing_setting);
        saved_.keep(hero_name_entered);
        saved_.keep(hero_story_name_on);
        saved_.keep(window_empty_text);
        saved_.keep(window_zero_value);
        saved_.keep(pad_pressed);
    }
    void TearDown() override { saved_.restore(); }
    testsupport::GlobalsSnapshot saved_;
};

TEST_F(OptionsTest, DefaultsClearTheStartUpFieldsAndSetTheButtonTable) {
    // 0xFFFF is no button's default, so an entry that is not rewritten shows up below.
    for (uint16_t& b : button_assign) b = 0xFFFF;
    option_message_speed = 2;
    unit_facing_setting = 1;
    hero_name_entered = 1;
    hero_story_name_on = 1;
    window_empty_text[0] = 'x';
    window_zero_value = 77;
    SYS_SaveDefaultSet();
    EXPECT_EQ(option_message_speed, 0);
    EXPECT_EQ(unit_facing_setting, 0);
    EXPECT_EQ(hero_name_entered, 0);
    EXPECT_EQ(hero_story_name_on, 0);
    EXPECT_EQ(window_empty_text[0], 0);
    EXPECT_EQ(window_zero_value, 0);
    // A, B (cancel), C (confirm), X, Y, Z, L, R.
    const uint16_t defaults[BUTTON_COUNT] = {0x0400, 0x0100, 0x0200, 0x0040,
                                             0x0020, 0x0010, 0x0008, 0x0080};
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        EXPECT_EQ(button_assign[i], defaults[i]) << i;
        // The constant table must match as well, in the same button order.
        EXPECT_EQ(button_assign_defaults[i], defaults[i]) << i;
    }
}

TEST_F(OptionsTest, DefaultsLeaveTheOtherSettingsAlone) {
    // Three different values rule out a reset to some fixed value, which could equal one of them
    // at most.
    const uint8_t values[] = {0, 1, 2};
    for (uint8_t v : values) {
        SCOPED_TRACE(int(v));
        option_turn_time = v;
        option_effects = v;
        option_voice = v;
        option_battle_scene = v;
        option_bgm_off = v;
        SYS_SaveDefaultSet();
        EXPECT_EQ(option_turn_time, v);
        EXPECT_EQ(option_effects, v);
        EXPECT_EQ(option_voice, v);
        EXPECT_EQ(option_battle_scene, v);
        EXPECT_EQ(option_bgm_off, v);
    }
}

TEST_F(OptionsTest, ALogicalButtonIsPressedByAnyOfItsBitsOnly) {
    // Gives cancel 0x0100, confirm 0x0200 and R 0x0080, which the cases rely on.
    SYS_SaveDefaultSet();
    button_assign[BUTTON_L] = 0x0009;  // two bits
    struct Case {
        int button;
        uint16_t pad;
        bool pressed;
    };
    // One shared bit is enough: L is 0x0008 | 0x0001, so 0x0001 presses it and 0x0006 does not.
    // 0xFDFF holds all bits except confirm's 0x0200 and so must not count.
    const Case cases[] = {
        {BUTTON_CANCEL, 0x0100, true},  {BUTTON_CANCEL, 0x0200, false},
        {BUTTON_CONFIRM, 0x0200, true}, {BUTTON_CONFIRM, 0xFDFF, false},
        {BUTTON_L, 0x0001, true},       {BUTTON_L, 0x0008, true},
        {BUTTON_L, 0x0006, false},      {BUTTON_R, 0x0000, false},
        {BUTTON_R, 0xFFFF, true},
    };
    for (const Case& c : cases) {
        pad_pressed = c.pad;
        EXPECT_EQ(button_pressed(c.button), c.pressed) << c.button << " " << c.pad;
    }
}

}  // namespace
