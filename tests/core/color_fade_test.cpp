/*
 * Runs colour fades frame by frame through the action table and checks the levels they pass
 * through, then checks the dither that blanks pixels for a given fade level. MAIN_ColFade enters
 * the fade action, ACT_Exec advances it, and the tests read the shared fade globals after each
 * pass. The fixture resets table, fade state and colour offset, because a finished fade leaves its
 * last level behind.
 */
#include "core/color_fade.h"

#include <gtest/gtest.h>

#include <vector>
#include "core/action_table.h"
#include "core/emu_memory.h"

namespace {

class Fades : public ::testing::Test {
protected:
    void SetUp() override {
        ACT_AllClear();
        fade_state_clear();
        emu_set_color_offset(0, 0, 0);
    }
    void TearDown() override { ACT_AllClear(); }
    // Runs frames until the fade action ends; the levels seen after each pass.
    std::vector<int32_t> run_fade() {
        std::vector<int32_t> levels;
        // The limit of 1000 passes ends the loop even if the fade never leaves the table.
        for (int i = 0; i < 1000 && ACT_Search(MAIN_ColFadeAct) != &action_dummy_slot; ++i) {
            ACT_Exec();
            levels.push_back(fade_level);
        }
        return levels;
    }
};

}  // namespace

TEST_F(Fades, FadeInOverThirtyFramesTakesThirtyOneActionFrames) {
    MAIN_ColFade(0, 30, -255, 0);
    EXPECT_EQ(fade_level, -255);  // the start level holds from this frame on
    EXPECT_EQ(fade_running, 1);
    auto levels = run_fade();
    ASSERT_EQ(levels.size(), 31u);
    EXPECT_EQ(levels[0], -255);
    // One step is 8.5, so the level goes from -255 to -246.5 and reads -247: the fraction is
    // rounded down, not towards zero.
    EXPECT_EQ(levels[1], -247);  // rate 255 * 65536 / 30 per frame
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_GE(levels[i], levels[i - 1]);
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(fade_running, 0);
    EXPECT_EQ(fade_plane_mask, 0);
}

// A fade of 0 frames divides by nothing: it shows its start level once, then its end level.
TEST_F(Fades, FadeOverZeroFramesShowsStartThenEnd) {
    MAIN_ColFade(0, 0, -255, 0);
    EXPECT_EQ(fade_level, -255);
    EXPECT_EQ(run_fade(), (std::vector<int32_t>{-255, 0}));
    EXPECT_EQ(fade_running, 0);
}

TEST_F(Fades, EqualLevelsStartNothingAndAnewFadeReplacesTheRunningOne) {
    emu_set_color_offset(-100, -100, -100);
    MAIN_ColFade(3, 10, -40, -40);
    EXPECT_EQ(ACT_Search(MAIN_ColFadeAct), &action_dummy_slot);
    // The level still matches the colour offset set above, not the -40 that was asked for.
    EXPECT_EQ(fade_level, -100);

    MAIN_ColFade(1, 10, 0, -255);
    ACT_Exec();
    MAIN_ColFade(2, 4, -255, 0);
    int running = 0;
    for (auto& s : action_slots) running += s.active && s.function == MAIN_ColFadeAct;
    EXPECT_EQ(running, 1);
    EXPECT_EQ(fade_plane_mask, 3);
    auto levels = run_fade();
    // The new fade counts from its own start: one pass at -255 and then 4 steps.
    EXPECT_EQ(levels.size(), 5u);
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(fade_plane_mask, 1);  // the replaced fade's planes stay marked
}

TEST_F(Fades, FadeSetKinds) {
    struct Case {
        int kind, frames, extra;
        bool starts;
        int32_t start, end;
    } cases[] = {
        {0, 20, 0, true, -255, 0},    {1, 0, 0, true, 0, -255},  // frames below 1 count as 1
        {2, 0, 40, true, -127, -128}, {2, 30, 30, false, 0, 0},
        {2, 0, 39, false, 0, 0},      {3, 10, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Fade level and colour offset still hold the end of the last case's fade, so each case
        // goes back to the cleared state.
        SetUp();
        EXPECT_EQ(MAIN_FadeSet(c.kind, c.frames, c.extra), 0);
        const bool started = ACT_Search(MAIN_ColFadeAct) != &action_dummy_slot;
        ASSERT_EQ(started, c.starts) << c.kind << "/" << c.frames;
        if (!started) continue;
        EXPECT_EQ(fade_level, c.start);
        auto levels = run_fade();
        EXPECT_EQ(levels.back(), c.end);
    }
}

TEST(Dissolve, LevelsFollowTheOrderedDither) {
    struct Case {
        int32_t fade;
        int blanked_per_block;
    } cases[] = {{0, 0}, {40, 0}, {-8, 0}, {-16, 1}, {-128, 8}, {-254, 15}, {-255, 16}, {-400, 16}};
    std::vector<uint16_t> buf(640 * 448);
    for (const auto& c : cases) {
        std::fill(buf.begin(), buf.end(), 0x1234);
        dissolve_step_into(buf.data(), 640, dissolve_level_of(c.fade));
        long zeros = std::count(buf.begin(), buf.end(), 0);
        // 640 by 448 pixels make 160 by 112 blocks of 4 by 4, so one blanked position counts 17920
        // times. Level -254 still leaves one pixel of a block, -255 leaves none, and -400 blanks
        // no more than that.
        EXPECT_EQ(zeros, c.blanked_per_block * 160L * 112) << c.fade;
    }
    // The first position of the order is the block's top-left pixel, the second two columns on.
    std::fill(buf.begin(), buf.end(), 0x1234);
    dissolve_step_into(buf.data(), 640, 2);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0x1234);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf[640 * 447 + 638], 0x1234);
    // Row 444 and column 638 are the first row and third column of the last block, the second
    // position of the order.
    EXPECT_EQ(buf[640 * 444 + 638], 0);
}

TEST(Dissolve, WritesOnlyInsideTheGameAreaOfAWiderBuffer) {
    const int pitch = 700;
    std::vector<uint16_t> buf(pitch * 480, 0x7777);
    dissolve_step_into(buf.data(), pitch, 16);
    EXPECT_EQ(buf[639], 0);
    EXPECT_EQ(buf[640], 0x7777);
    EXPECT_EQ(buf[pitch * 447], 0);
    EXPECT_EQ(buf[pitch * 448], 0x7777);
}
