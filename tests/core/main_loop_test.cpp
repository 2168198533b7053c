// The CD-music watchdog, the dissolve of the fade level, the Shift with Esc reset and the mouse
// pointer's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/emu_memory.h"
#include "core/input_state.h"
#include "core/main_loop.h"
#include "media/cd_player.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/sound_control.h"
#include "platform/music_tracks.h"
#include "ui/options.h"

namespace {

// A CD player that reports the track it was last told to play, if it plays at all.
struct FakeCd {
    // -1 stands for no track playing. The members are static because the watchdog is handed status
    // and play as plain functions.
    static inline int32_t playing = -1;
    static inline bool plays = true;
    static inline int play_calls = 0;
    static int32_t status() { return playing; }
    static int32_t play(int32_t track) {
        ++play_calls;
        // A failed play leaves the reported track alone, so the watchdog goes on seeing the wanted
        // track missing.
        if (plays) playing = track;
        return plays ? 0 : -1;
    }
};

class CdWatch : public ::testing::Test {
protected:
    void SetUp() override {
        FakeCd::playing = -1;
        FakeCd::plays = true;
        FakeCd::play_calls = 0;
        // The starting point is music on and wanted but nothing playing, the state in which the
        // watchdog has to act; each test changes what it needs.
        cd_music_ok = 1;
        option_bgm_off = 0;
        bgm_number = 0;  // track 2
        bgm_watch_counter = 0;
    }
    void TearDown() override { cd_music_ok = 0; }
    // Frames until the counter is back at 0, at most limit.
    int run(int limit) {
        // The counter is looked at after each call, so a watch that never starts counting gives 1,
        // and -1 means it was still counting at the limit.
        for (int i = 1; i <= limit; ++i) {
            cd_music_watch(FakeCd::status, FakeCd::play);
            if (bgm_watch_counter == 0) return i;
        }
        return -1;
    }
};

TEST_F(CdWatch, WantedTrackPlayingNeedsNothing) {
    FakeCd::playing = 2;
    EXPECT_EQ(run(10), 1);
    EXPECT_EQ(FakeCd::play_calls, 0);
    EXPECT_EQ(cd_music_ok, 1);
}

TEST_F(CdWatch, MissingTrackIsRestartedAfterAHundredFramesAndMusicStaysOn) {
    EXPECT_EQ(run(1000), 100);
    EXPECT_EQ(FakeCd::play_calls, 1);
    EXPECT_EQ(FakeCd::playing, 2);
    EXPECT_EQ(cd_music_ok, 1);
    // The track ends by itself later: the watch starts over and music is still on.
    FakeCd::playing = -1;
    // A second full count of 100 shows that a successful restart leaves nothing behind that would
    // shorten or block the next one.
    EXPECT_EQ(run(1000), 100);
    EXPECT_EQ(FakeCd::play_calls, 2);
    EXPECT_EQ(cd_music_ok, 1);
}

TEST_F(CdWatch, FailedRestartSwitchesCdMusicOffWhenTheCountEnds) {
    FakeCd::plays = false;
    // The restart fails, so the count runs on past 100 to 500 and then gives up. One play call in
    // all that time means the restart is not tried again.
    EXPECT_EQ(run(1000), 500);
    EXPECT_EQ(FakeCd::play_calls, 1);
    EXPECT_EQ(cd_music_ok, 0);
    // Off for the rest of the run.
    EXPECT_EQ(run(600), 1);
    EXPECT_EQ(FakeCd::play_calls, 1);
}

TEST_F(CdWatch, TrackThatStartsLateWithinTheCountKeepsMusicOn) {
    FakeCd::plays = false;
    // 450 frames lie between the restart by frame 100 and the giving up at frame 500, so the track
    // turns up while the count is still open.
    for (int i = 0; i < 450; ++i) cd_music_watch(FakeCd::status, FakeCd::play);
    FakeCd::playing = 2;
    cd_music_watch(FakeCd::status, FakeCd::play);
    EXPECT_EQ(bgm_watch_counter, 0);
    EXPECT_EQ(cd_music_ok, 1);
}

TEST_F(CdWatch, NothingWatchedForSilenceBgmOffOrNoCd) {
    struct Case {
        const char* what;
        uint8_t number;
        uint8_t bgm_off;
        int32_t ok;
    } cases[] = {
        {"silence", BGM_SILENCE, 0, 1},
        {"bgm off", 0, 1, 1},
        {"no cd music", 0, 0, 0},
        {"number past the table before its request is carried out", 60, 0, 1},
        {"first number past the table", static_cast<uint8_t>(BGM_TRACK_COUNT), 0, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        bgm_number = c.number;
        option_bgm_off = c.bgm_off;
        cd_music_ok = c.ok;
        // 600 frames are more than a whole failed count of 500, so both a wrong restart and a
        // wrong switch-off would have shown by then.
        for (int i = 0; i < 600; ++i) cd_music_watch(FakeCd::status, FakeCd::play);
        EXPECT_EQ(FakeCd::play_calls, 0) << c.what;
        EXPECT_EQ(bgm_watch_counter, 0) << c.what;
        EXPECT_EQ(cd_music_ok, c.ok) << c.what;
    }
    // TearDown does not restore this option, so it is put back here for the tests that follow.
    option_bgm_off = 0;
}

class ScreenDissolve : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(alloc_screen_buffer(), 0); }
    void TearDown() override { fade_level = 0; }
    // Fills the buffer, dissolves and counts the blanked pixels of the game area and below it.
    std::pair<int, int> blanked(int32_t level) {
        // White everywhere first, so that each zero counted afterwards was written by the
        // dissolve.
        std::fill(screen_buffer, screen_buffer + 640 * 480, uint16_t{0xFFFF});
        fade_level = level;
        dissolve_fade();
        const int game = static_cast<int>(std::count(screen_buffer, screen_buffer + 640 * 448, 0));
        const int below =
            static_cast<int>(std::count(screen_buffer + 640 * 448, screen_buffer + 640 * 480, 0));
        return {game, below};
    }
};

TEST_F(ScreenDissolve, FadeLevelBlanksItsShareOfEveryBlock) {
    struct Case {
        int32_t level;
        // Blanked pixels in each 4 by 4 block: the negated level divided by 16 and rounded down,
        // so -8 gives 0 and -254 gives 15. From -255 on the whole block goes, and a level of 0 or
        // above blanks nothing. For -128 that is 8 of 16, or 143360 of the 286720 pixels.
        int sixteenths;
    } cases[] = {{0, 0}, {40, 0}, {-8, 0}, {-16, 1}, {-128, 8}, {-254, 15}, {-255, 16}, {-300, 16}};
    for (const auto& c : cases) {
        const auto [game, below] = blanked(c.level);
        EXPECT_EQ(game, c.sixteenths * 640 * 448 / 16) << c.level;
        EXPECT_EQ(below, 0) << c.level;
    }
}

TEST_F(ScreenDissolve, HalfDarknessBlanksTheFirstEightDitherPositions) {
    blanked(-128);
    for (int k = 0; k < 16; ++k) {
        const auto [row, col] = dither_order[k];
        // Looks into the block 5 down and 7 across, whose corner is row 20, column 28, to show
        // that the dither order repeats away from the screen's origin. Positions 0 to 7 must be
        // black and 8 to 15 untouched.
        EXPECT_EQ(screen_buffer[(4 * 5 + row) * 640 + 4 * 7 + col] == 0, k < 8) << k;
    }
}

TEST(ResetKeys, ShiftWithEscResetsToTheTitleReset) {
    ASSERT_EQ(alloc_console_memory(), 0);
    input_reset();
    top_state = TOP_SCENARIO;
    // Values other than 0, so that the checks below can tell that the reset cleared them.
    flow_step = 7;
    play_mode = 1;
    stage_result = 2;
    key_held[KEY_ESC] = 1;
    main_reset_key_check();
    EXPECT_EQ(top_state, TOP_SCENARIO) << "Esc alone";
    key_held[KEY_SHIFT] = 1;
    main_reset_key_check();
    EXPECT_EQ(top_state, TOP_TITLE_RESET);
    EXPECT_EQ(flow_step, 0);
    EXPECT_EQ(play_mode, 0);
    EXPECT_EQ(stage_result, 0);
    // Esc is taken back by the reset, so the pair no longer stands while Shift is still marked as
    // held.
    EXPECT_EQ(key_held[KEY_ESC], 0);
    EXPECT_EQ(display_enabled, 0);
    // Shift is still set at this point, so the input is reset once more before other tests run.
    input_reset();
    free_console_memory();
}

// The pointer shows its five pictures in the first five frames of every 40 and its first picture
// in the other 35.
TEST(MousePointer, FivePicturesInTheFirstFiveFramesOfEveryForty) {
    ASSERT_EQ(alloc_screen_buffer(), 0);
    uint16_t* const old_target = draw_target;
    set_draw_target(screen_buffer);
    set_clip_rect(0, 0, GAME_AREA_WIDTH, GAME_AREA_HEIGHT);
    // One lit pixel of its own colour for each picture of the pointer.
    Picture16 kept[5];
    for (int k = 0; k < 5; ++k) {
        Picture16& p = ui_pictures[UI_SLOT_MOUSE_POINTER + k];
        // The real picture is moved out to kept and an empty one takes its place; the swap at the
        // end brings it back, and the test pictures go away with kept.
        std::swap(kept[k], p);
        pic_create(&p, 1, 1);
        // The colours 0x100 to 0x104 differ from each other and from 0, so the pixel tells which
        // picture was drawn, or that none was.
        p.pixels[0] = static_cast<uint16_t>(0x100 + k);
    }
    mouse_x = 20;
    mouse_y = 30;
    const struct {
        uint32_t counter;
        // The counter modulo 40 picks the picture when it is below 5, otherwise picture 0 is
        // shown: 44 leaves 4 and gives picture 4, 45 leaves 5 and gives picture 0.
        int picture;
    } cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {4, 4},  {5, 0},  {39, 0},
                 {40, 0}, {41, 1}, {44, 4}, {45, 0}, {79, 0}, {80, 0}, {84, 4}};
    uint16_t& shown = screen_buffer[30 * draw_pitch + 20];
    for (const auto& c : cases) {
        // Cleared before each draw, so a row cannot pass on the pixel of the row before.
        shown = 0;
        draw_mouse_pointer(c.counter);
        EXPECT_EQ(shown, 0x100 + c.picture) << c.counter;
    }
    for (int k = 0; k < 5; ++k) std::swap(kept[k], ui_pictures[UI_SLOT_MOUSE_POINTER + k]);
    mouse_x = mouse_y = 0;
    set_draw_target(old_target);
}

}  // namespace

namespace {

// The numbers of the top-level states and the load kinds are those of the console program: its
// scripts, saves and data name them by number.
TEST(NamedNumbers, TopLevelStatesAndLoadKindsKeepTheirValues) {
    // Each pair is a name and its fixed number. The numbers have a gap: 15 is followed by 18, so a
    // state added in between must not shift TOP_FULL_RESET.
    const int states[][2] = {
        {TOP_TITLE_RESET, 1},
        {TOP_BOOT_LOADS, 2},
        {TOP_SAVE_CHECK, 3},
        {TOP_LOGO, 4},
        {TOP_OPENING_MOVIE, 5},
        {TOP_TITLE_LOADS, 6},
        {TOP_TITLE_DATA_WAIT, 7},
        {TOP_TITLE, 8},
        {TOP_BACK_TO_TITLE, 9},
        {TOP_SCENE_42_END, 10},
        {TOP_ENDING, 11},
        {TOP_AFTER_ENDING, 12},
        {TOP_SCENARIO_DATA_WAIT, 13},
        {TOP_SCENARIO, 14},
        {TOP_ROUTE_END, 15},
        {TOP_FULL_RESET, 18},
    };
    for (const auto& s : states) EXPECT_EQ(s[0], s[1]);
    // The last two pairs are second names for the ends of the bank range: LOAD_BANK_FIRST equals
    // LOAD_BANK0_HALF1 and LOAD_BANK_LAST equals LOAD_BANK_RESET, so the range takes in the reset
    // as well as the six halves.
    const int kinds[][2] = {
        {LOAD_FONT, 0},         {LOAD_MUSIC_DRIVER, 1},  {LOAD_MUSIC_DATA, 2},
        {LOAD_MUSIC, 3},        {LOAD_SOUND_SAMPLES, 4}, {LOAD_SOUND_BANK, 5},
        {LOAD_TITLE, 6},        {LOAD_ENDING, 7},        {LOAD_SCENARIO, 8},
        {LOAD_FACES, 9},        {LOAD_UNUSED, 10},       {LOAD_MAP, 11},
        {LOAD_MAP_SPRITES, 12}, {LOAD_PC_CMP, 13},       {LOAD_HERO_TROOPS, 14},
        {LOAD_SUMMONS, 15},     {LOAD_HERO_SPRITES, 16}, {LOAD_UNIT_SPRITES, 17},
        {LOAD_SYSWIN, 18},      {LOAD_ANIME, 19},        {LOAD_FNT_SYS, 20},
        {LOAD_BANK0_HALF1, 21}, {LOAD_BANK0_HALF2, 22},  {LOAD_BANK1_HALF1, 23},
        {LOAD_BANK1_HALF2, 24}, {LOAD_BANK2_HALF1, 25},  {LOAD_BANK2_HALF2, 26},
        {LOAD_BANK_RESET, 27},  {LOAD_PLOT, 28},         {LOAD_OPS, 29},
        {LOAD_NOTHING, 30},     {LOAD_CLEAR, 31},        {LOAD_BANK_FIRST, 21},
        {LOAD_BANK_LAST, 27},
    };
    for (const auto& k : kinds) EXPECT_EQ(k[0], k[1]);
}

}  // namespace
