/*
 * Runs a battle from begin through its frames to the closing wipe, and the module from startup to
 * shutdown, checking the pixels, counters and globals left behind. The fixture fills both sides of
 * battle_input_block and a screen buffer, and the tests then call the scene through those shared
 * globals. battle_scene_begin comes before any frame, render or update, since it resets the state
 * these read. The dithers and the renderer are tied together by screen_valid: a dither clears it
 * and the next render sets it again.
 */
#include "battle_scene/scene_life.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle_scene/battle_field.h"
#include "battle_scene/battle_scene.h"
#include "battle_scene/behaviour.h"
#include "battle_scene/camera.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "fight_scene.h"
#include "media/cd_player.h"
#include "media/dd_context.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "test_support.h"
#include "ui/options.h"

namespace {

using scenetest::FightScene;

class SceneLife : public FightScene {
protected:
    // The base SetUp runs first and the base TearDown last, so the scene exists for as long as
    // this class touches it.
    void SetUp() override {
        FightScene::SetUp();
        ASSERT_EQ(alloc_screen_buffer(), 0);
        // 0x1234 is neither black nor white, so a pixel that was written can be told from one left
        // alone.
        std::fill_n(screen_buffer, 640 * 480, uint16_t{0x1234});
        // The music flags are globals that one test overwrites, so they are saved here and put
        // back in TearDown.
        saved_ok = cd_music_ok;
        saved_bgm = option_bgm_off;
        side(battle_input_block.side_a, {5, 5}, {2, 2}, 30, 20);
        side(battle_input_block.side_b, {5, 5}, {1, 1}, 30, 20);
        // The battle track comes from this id: 37 % 10 + 2 gives track 9.
        battle_input_block.side_a.character_id = 37;
    }
    void TearDown() override {
        cd_music_ok = saved_ok;
        option_bgm_off = saved_bgm;
        FightScene::TearDown();
    }
    static bool game_area_black() {
        // The game area is the top 448 of the 480 rows; the 32 rows below it are not examined.
        return std::all_of(screen_buffer, screen_buffer + 640 * 448,
                           [](uint16_t p) { return p == 0; });
    }
    int32_t saved_ok = 0;
    uint8_t saved_bgm = 0;
    testsupport::TempWorkDir dir;
};

// A phase names one position in a 4 x 4 cell, and the sixteen rows of the table use each position
// once, so all phases together cover the game area.
TEST_F(SceneLife, DitherPhasesAreOnePixelOfEveryFourByFourCell) {
    struct Case {
        int phase, x, y;
    } cases[] = {{0, 0, 0},  {1, 2, 0},  {2, 2, 2},  {3, 0, 2}, {4, 1, 1},  {5, 3, 3},
                 {6, 3, 1},  {7, 1, 3},  {8, 1, 0},  {9, 3, 2}, {10, 3, 0}, {11, 1, 2},
                 {12, 0, 1}, {13, 2, 3}, {14, 2, 1}, {15, 0, 3}};
    for (const Case& c : cases) {
        std::fill_n(screen_buffer, 640 * 480, uint16_t{0x1234});
        screen_dither_phase(c.phase, 0);
        int written = 0;
        for (int i = 0; i < 640 * 480; ++i) written += screen_buffer[i] == 0;
        // 640 / 4 = 160 cells across and 448 / 4 = 112 down, with one pixel in each.
        EXPECT_EQ(written, 160 * 112) << c.phase;
        EXPECT_EQ(screen_buffer[c.y * 640 + c.x], 0) << c.phase;
        // The last cell starts at x 636, y 444, so this catches a loop that stops short of the
        // right or bottom edge.
        EXPECT_EQ(screen_buffer[(444 + c.y) * 640 + 636 + c.x], 0) << c.phase;
        EXPECT_EQ(screen_buffer[448 * 640 + c.x], 0x1234) << c.phase;  // below the game area
    }
    // Phases outside 0 to 15 have no cell position; the calls only have to return.
    screen_dither_phase(16, 0);
    screen_dither_phase(-1, 0);
}

TEST_F(SceneLife, FlashesPaintTheFirstPhasesAndInvalidateTheScreen) {
    // The count is held to 0 to 16: 17 paints the same sixteen phases as 16, and -3 paints none.
    struct Case {
        int n, painted;
    } cases[] = {{0, 0}, {1, 1}, {8, 8}, {16, 16}, {17, 16}, {-3, 0}};
    for (const bool white : {false, true}) {
        for (const Case& c : cases) {
            std::fill_n(screen_buffer, 640 * 480, uint16_t{0x1234});
            screen_valid = 1;
            white ? screen_dither_white(c.n) : screen_dither_black(c.n);
            const uint16_t v = white ? 0xFFFF : 0;
            // One cell is enough to count phases, because each phase owns one pixel of it.
            int painted = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) painted += screen_buffer[y * 640 + x] == v;
            EXPECT_EQ(painted, c.painted) << c.n << " " << white;
            // Cleared even when nothing was painted, as with a count of 0 or -3.
            EXPECT_EQ(screen_valid, 0);
        }
    }
    // White follows the pixel format: the three 5-bit masks of this one join to 0x7FFF, not
    // 0xFFFF. Phase 0 covers pixel 0, so a count of 1 is enough to see it.
    set_pixel_format(0x7C00, 0x03E0, 0x001F);
    screen_dither_white(1);
    EXPECT_EQ(screen_buffer[0], 0x7FFF);
}

TEST_F(SceneLife, TheFirstFrameWipesInOverFifteenRendersAndTheLastWipesOut) {
    battle_scene_begin();
    EXPECT_EQ(battle_input_block.finished, 0u);
    const int before = battle_scene_presents;
    battle_scene_frame();
    // Fifteen renders of the wipe plus the ordinary one make 16, and s->frame advances with each
    // of them.
    EXPECT_EQ(battle_scene_presents - before, 16);
    EXPECT_EQ(s->frame, 16);
    EXPECT_EQ(wipe_in_done, 1);
    battle_scene_frame();
    EXPECT_EQ(battle_scene_presents - before, 17);
    EXPECT_EQ(s->frame, 17);
    battle_input_block.finished = 1;
    battle_scene_frame();
    // The closing call presents 17 times but moves s->frame by one, from 17 to 18, so presents and
    // frames no longer run in step here.
    EXPECT_EQ(battle_scene_presents - before, 17 + 17);
    EXPECT_EQ(s->frame, 18);
    EXPECT_TRUE(game_area_black());
    // The presentation's skip: the counts are the resolved ones.
    EXPECT_EQ(rec(0).figures, 2);
    EXPECT_EQ(rec(10).figures, 1);
    EXPECT_EQ(rec(LEADER_A).figures, 20);
}

TEST_F(SceneLife, AfterAFlashTheNextRenderStartsFromBlack) {
    battle_scene_begin();
    battle_camera_update();
    battle_scene_render();
    EXPECT_EQ(screen_buffer[5 * 640 + 5], 0);  // the first render cleared the game area
    // Painting over the cleared area shows whether the next render clears again; with screen_valid
    // set it must not.
    std::fill_n(screen_buffer, 640 * 448, uint16_t{0x1234});
    battle_scene_render();
    EXPECT_EQ(screen_buffer[5 * 640 + 5], 0x1234);  // outside the view nothing is drawn
    // The flash clears screen_valid, which is what makes the following render start from black.
    screen_dither_white(4);
    std::fill_n(screen_buffer, 640 * 448, uint16_t{0x1234});
    battle_scene_render();
    EXPECT_EQ(screen_buffer[5 * 640 + 5], 0);
    EXPECT_EQ(screen_valid, 1);
}

TEST_F(SceneLife, TerrainPicturesAreReloadedOnlyForAnotherTerrainOrAMissingPicture) {
    struct Case {
        const char* name;
        int scene_terrain;
        bool sky, ground, kept;
    } cases[] = {{"same terrain", 0, true, true, true},
                 {"another terrain", 1, true, true, false},
                 {"no sky", 0, false, true, false},
                 {"no ground tile", 0, true, false, false}};
    // The input block always asks for terrain 0. A missing ground tile also costs the sky picture,
    // because a reload replaces both.
    for (const Case& c : cases) {
        s->terrain = c.scene_terrain;
        pic_free(&sprite_slots[SKY_SLOT]);
        pic_free(&sprite_slots[GROUND_SLOT]);
        if (c.sky) pic_create(&sprite_slots[SKY_SLOT], 7, 7);
        if (c.ground) pic_create(&sprite_slots[GROUND_SLOT], 256, 256);
        battle_input_block.background = 0;
        battle_scene_begin();
        // There is no scene directory here: a reload leaves the slots empty.
        EXPECT_EQ(!sprite_slots[SKY_SLOT].empty(), c.kept) << c.name;
        EXPECT_EQ(s->terrain, 0) << c.name;
    }
}

TEST_F(SceneLife, TheBattleTrackFollowsTheMusicOptionAndStopsAtTheEnd) {
    struct Case {
        int32_t cd_ok;
        uint8_t bgm_off;
        int32_t watchdog_after_first;
    } cases[] = {{1, 0, 500}, {1, 1, -1}, {0, 0, -1}};
    // The track needs a working CD and the option not switched off; either one missing leaves the
    // watchdog at -1 and battle_track at 0.
    for (const Case& c : cases) {
        cd_music_ok = c.cd_ok;
        option_bgm_off = c.bgm_off;
        battle_track = 0;
        battle_scene_begin();
        EXPECT_EQ(music_watchdog, -1);
        battle_scene_update(*s);
        EXPECT_EQ(music_watchdog, c.watchdog_after_first) << c.cd_ok << " " << int{c.bgm_off};
        EXPECT_EQ(battle_track, c.watchdog_after_first == 500 ? 37 % 10 + 2 : 0);
        // Not playing (no track files): restarted only once 500 frames have passed.
        for (int i = 0; i < 10; ++i) battle_scene_update(*s);
        if (c.watchdog_after_first == 500) {
            // The first update set 500 and each of the ten that follow takes one off.
            EXPECT_EQ(music_watchdog, 490);
        }
    }
}

TEST_F(SceneLife, StartupMakesTheResidentPicturesAndShutdownFreesThem) {
    battle_scene_startup();
    EXPECT_EQ(sprite_slots.size(), static_cast<std::size_t>(SPRITE_SLOTS));
    EXPECT_EQ(battle_grid.size(), static_cast<std::size_t>(GRID_ROWS));
    // Startup also builds the cosine table, which deg_cos reads.
    EXPECT_NEAR(deg_cos(60), 0.5f, 1e-5);
    EXPECT_EQ(load_resident_pictures(), 0);
    BattleScene* first = battle_scene;
    battle_scene_startup();
    EXPECT_EQ(battle_scene, first);  // created once
    battle_scene_shutdown();
    EXPECT_TRUE(sprite_slots.empty());
    EXPECT_TRUE(battle_grid.empty());
    // A fight after the shutdown starts the module again rather than drawing into freed slots.
    battle_scene_begin();
    EXPECT_EQ(sprite_slots.size(), static_cast<std::size_t>(SPRITE_SLOTS));
    battle_scene_frame();
}

}  // namespace
