/*
 * Tests the drawing of the battle scene, from small lookup functions up to whole frames. Frame
 * tests fill each sprite with one flat colour, draw into a cleared screen and then count or locate
 * that colour, so no reference pictures are needed. Sprites, sprite sets, clip rectangle and pixel
 * format are globals, while the soldiers and effects live in the scene record. Most frame tests
 * therefore first set the soldiers' figure counts to zero, then bring back only what they want to
 * see.
 */
#include "battle_scene/scene_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "battle_scene/battle_field.h"
#include "battle_scene/model_packs.h"
#include "battle_scene/particles.h"
#include "battle_scene/scene_records.h"
#include "fight_scene.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"

namespace {

using scenetest::FightScene;

// The index is the facing. Facings 2, 3 and 4 share column 1, and the values above 5, like -1,
// give column 0.
TEST(SceneDrawTables, PictureColumnOfEveryFacing) {
    const int want[] = {0, 3, 1, 1, 1, 2, 0, 0, 0, 0};
    for (int f = 0; f <= 9; ++f) EXPECT_EQ(facing_column(f), want[f]) << f;
    EXPECT_EQ(facing_column(-1), 0);
}

// The ground moves 6 per frame and starts again after ten frames, so frame 19 gives 9 * 6 = 54.
// Terrains 6, 14, 16 and 31 flow; the others listed are mostly their direct neighbours, to catch a
// range test that is too wide.
TEST(SceneDrawTables, OnlyFlowingWaterScrollsTheGround) {
    struct Case {
        int terrain, frame, scroll;
    } cases[] = {{6, 0, 0},   {6, 1, 6},    {6, 9, 54}, {6, 10, 0}, {14, 3, 18},
                 {16, 5, 30}, {31, 19, 54}, {5, 3, 0},  {7, 3, 0},  {13, 3, 0},
                 {15, 3, 0},  {17, 3, 0},   {30, 3, 0}, {32, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ground_scroll(c.terrain, c.frame), c.scroll) << c.terrain << " " << c.frame;
}

class SceneDraw : public FightScene {
protected:
    static void solid(Picture16& p, int w, int h, uint16_t colour) {
        pic_create(&p, w, h);
        std::fill_n(&p.pixels[0], w * h, colour);
    }
    // Sprite sets whose pose p pictures are all of colour pose_colour(p).
    void sets() {
        // A set is 48 pictures, 12 for each of 4 poses, so i / 12 is the pose. The global sets
        // only point into set_pics, which must outlive any drawing.
        for (int set = 0; set < 4; ++set) {
            for (int i = 0; i < 48; ++i) solid(set_pics[set][i], 8, 10, pose_colour(i / 12));
            sprite_sets[set] = set_pics[set].data();
        }
    }
    // Pose 0 gives 0x1011, pose 1 gives 0x2011 and so on. The colours differ from each other and
    // from the 0 that the screen is cleared to.
    static uint16_t pose_colour(int pose) {
        return static_cast<uint16_t>(0x1000 * (pose + 1) + 0x11);
    }
    int count(uint16_t colour) const {
        return static_cast<int>(std::count(screen.begin(), screen.end(), colour));
    }
    // Clears the global pointers while set_pics still exists; the array is destroyed with the
    // fixture and would leave them dangling.
    void TearDown() override {
        sprite_sets = {};
        FightScene::TearDown();
    }
    std::array<std::array<Picture16, 48>, 4> set_pics;
};

TEST_F(SceneDraw, GroundTileSlotFallsBackToTileZero) {
    // Only tiles 3 and 14 get a picture here, so they map to 50 + 3 and 50 + 14. Tile 4 has none
    // and falls back to slot 50, as do 15 and -1.
    solid(sprite_slots[GROUND_SLOT + 3], 4, 4, 1);
    solid(sprite_slots[GROUND_SLOT + 14], 4, 4, 1);
    struct Case {
        int t, slot;
    } cases[] = {{0, 50}, {3, 53}, {4, 50}, {14, 64}, {15, 50}, {-1, 50}};
    for (const Case& c : cases) EXPECT_EQ(ground_tile_slot(c.t), c.slot) << c.t;
}

TEST_F(SceneDraw, AFigureInItsStrikeFramesShowsThatPoseEvenWhileHit) {
    SoldierRecord r;
    // A timer of 11 to 19 means striking and wins over a negative state; 10 and 20 are the values
    // just outside. Otherwise a negative state shows the hit pose.
    struct Case {
        int state, timer, pose;
    } cases[] = {{0, 0, POSE_STAND},   {-1, 0, POSE_HIT},     {0, 10, POSE_STAND},
                 {0, 11, POSE_STRIKE}, {-1, 11, POSE_STRIKE}, {-3, 19, POSE_STRIKE},
                 {-1, 20, POSE_HIT},   {0, 20, POSE_STAND},   {-1, 10, POSE_HIT}};
    for (const Case& c : cases) {
        r.fig_state[4] = c.state;
        r.attack_timer[4] = c.timer;
        EXPECT_EQ(troop_figure_pose(r, 4), c.pose) << c.state << " " << c.timer;
    }
}

TEST_F(SceneDraw, PanelsShowTwoDigitsCappedAtNinetyNine) {
    // Each digit picture has its own colour, 0x0100 plus the digit, so one pixel is enough to read
    // a digit back from the screen.
    for (int d = 0; d < 10; ++d) solid(hp_digits[d], 16, 16, static_cast<uint16_t>(0x0100 + d));
    pic_create(&sprite_slots[123], 160, 140);  // transparent panels: only the digits show
    pic_create(&sprite_slots[124], 160, 140);
    for (SoldierRecord& r : s->soldiers) r.figures = 0;
    // Five troops of 21 make 105, which the panel has to show as 99.
    for (int k = 0; k < 10; ++k) rec(k).figures = k < 5 ? 21 : 0;  // 105
    rec(13).figures = 4;
    rec(14).figures = 6;  // 10
    rec(LEADER_A).figures = 7;
    rec(LEADER_B).figures = 0;
    battle_hud_draw(*s);
    // The panels are 160 by 140 and sit in the bottom corners of the 448-row game area, so their
    // tops are at 308 and the right one starts at 480.
    const int ly = 448 - 140, rx = 640 - 160, ry = ly;
    // Samples the middle of a 16 by 16 digit and returns -1 when no digit was drawn there.
    const auto digit_at = [&](int x, int y) {
        const uint16_t p = at(x + 8, y + 8);
        return p >= 0x0100 && p <= 0x0109 ? p - 0x0100 : -1;
    };
    EXPECT_EQ(digit_at(56, ly + 35), -1);  // 7: no tens digit
    EXPECT_EQ(digit_at(72, ly + 35), 7);
    EXPECT_EQ(digit_at(15, ly + 119), 9);
    EXPECT_EQ(digit_at(31, ly + 119), 9);
    // A count of zero still shows one digit, with the tens place left empty.
    EXPECT_EQ(digit_at(rx + 37, ry + 35), -1);
    EXPECT_EQ(digit_at(rx + 53, ry + 35), 0);
    EXPECT_EQ(digit_at(rx + 84, ry + 117), 1);
    EXPECT_EQ(digit_at(rx + 100, ry + 117), 0);
    // The clip rectangle is the game area afterwards.
    EXPECT_EQ(clip_y2, 448);
}

TEST_F(SceneDraw, SideBsCommanderStandsHalfAPictureHigher) {
    sets();
    set_clip_rect(0, 0, 640, 448);
    int top[2], bottom[2];
    for (int side = 0; side < 2; ++side) {
        screen.assign(640 * 480, 0);
        for (SoldierRecord& r : s->soldiers) r.figures = 0;
        SoldierRecord& r = rec(side ? LEADER_B : LEADER_A);
        r.figures = 10;
        // Previous and current cells are equal, so the commander is not in the middle of a step
        // and both sides are measured at the same spot.
        r.row = r.prev_row = 8;
        r.col = r.prev_col = 9;
        r.step_frame = 0;
        r.mode = 0;
        r.flash = 0;
        s->a_special_active = s->b_special_active = 0;
        draw_battle(*s);
        // These start values are crossed over, so if nothing is drawn the check below fails
        // instead of comparing meaningless heights.
        top[side] = 480;
        bottom[side] = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) == pose_colour(POSE_STAND)) {
                    top[side] = std::min(top[side], y);
                    bottom[side] = std::max(bottom[side], y);
                }
        ASSERT_LT(top[side], bottom[side]) << side;
    }
    const int height = bottom[0] - top[0];
    EXPECT_NEAR(bottom[1] - top[1], height, 1);
    // Rows count downwards, so the higher figure has the smaller top. The two pixels of slack
    // allow for rounding in the scaling.
    EXPECT_NEAR(top[0] - top[1], height / 2, 2);
}

TEST_F(SceneDraw, ADyingFigurePastTheCountIsDrawnHitWithItsSmoke) {
    sets();
    solid(sprite_slots[3], 6, 6, 0x0003);  // the smoke frame of state -3
    set_clip_rect(0, 0, 640, 448);
    for (SoldierRecord& r : s->soldiers) r.figures = 0;
    SoldierRecord& r = rec(2);
    // With a count of 1, figure 6 lies beyond it and can only appear because of its negative
    // state.
    r.figures = 1;
    r.col = 9;
    for (int f = 0; f < SOLDIER_FIGURES; ++f) {
        r.fig_x[f] = static_cast<float>(f * 4 - 20);
        r.fig_z[f] = 0;
        r.fig_y[f] = 0;
        r.fig_state[f] = 0;
        r.attack_timer[f] = 0;
    }
    draw_battle(*s);
    EXPECT_GT(count(pose_colour(POSE_STAND)), 0);
    EXPECT_EQ(count(pose_colour(POSE_HIT)), 0);
    // Without clearing, pixels from the first frame would still be there to be counted.
    screen.assign(640 * 480, 0);
    r.fig_state[6] = -3;
    draw_battle(*s);
    EXPECT_GT(count(pose_colour(POSE_HIT)), 0);
    EXPECT_GT(count(0x0003), 0);
}

TEST_F(SceneDraw, TheGroundCoversTheViewBelowTheHorizon) {
    Picture16& tile = sprite_slots[GROUND_SLOT];
    pic_create(&tile, 256, 256);
    std::fill_n(&tile.pixels[0], 256 * 256, uint16_t{0x0421});
    screen.assign(640 * 480, 0);
    draw_ground(*s);
    // draw_ground leaves slot 120 selected for the mesh, not the tile slot filled above.
    EXPECT_EQ(mesh_texture_slot, 120);
    // Bottom rows of the viewport are ground; nothing is drawn outside the viewport.
    for (int x = 40; x < 600; x += 20) EXPECT_EQ(at(x, 399), 0x0421) << x;
    EXPECT_EQ(at(20, 399), 0);
    EXPECT_EQ(at(300, 400), 0);
}

TEST_F(SceneDraw, ShotTrailsAreCappedAtHalfTheirPictureAndHalvedForFlyingEffects) {
    solid(sprite_slots[EFFECT_PICTURE_SLOT], 20, 20, 0x0001);
    set_clip_rect(0, 0, 640, 448);
    // A point five units in front of the eye: uncapped its scale would be 0.595.
    const float ex = 0, ey = 20, ez = 50;
    const float len = std::sqrt(10.0f * 10 + 50.0f * 50);
    // The point lies on the line from the eye (0, 20, 50) towards (0, 10, 0), so it is straight
    // ahead if the view is aimed there. It works out at about y 19.0 and z 45.1.
    const float px = ex, py = ey - 5 * 10 / len, pz = ez - 5 * 50 / len;
    struct Case {
        int kind, width;
    } cases[] = {{EFFECT_SHOT, 21}, {EFFECT_FAST_SHOT, 21}, {EFFECT_STARTED, 11}};
    for (const Case& c : cases) {
        for (SoldierRecord& r : s->soldiers) r.figures = 0;
        for (int i = 0; i < SCENE_EFFECTS; ++i) effect_park(*s, i);
        s->effects[0].figures = c.kind;
        s->effects[0].mode = 0;
        // pos takes pz before py, unlike the order of the variables above.
        s->effects[0].pos = {px, pz, py};
        screen.assign(640 * 480, 0);
        draw_battle(*s);
        int widest = 0;
        for (int y = 0; y < 448; ++y) {
            int w = 0;
            // The screen was cleared to 0 and only this effect is active, so the widest run of
            // other pixels is the picture's drawn width.
            for (int x = 0; x < 640; ++x) w += at(x, y) != 0;
            widest = std::max(widest, w);
        }
        EXPECT_EQ(widest, c.width) << c.kind;
        // Drawing also updates the trail: the current position goes into entry 0, while entry 1 is
        // still parked after this first frame.
        EXPECT_EQ(s->effects[0].fig_x[0], px);
        EXPECT_EQ(s->effects[0].fig_x[1], TRAIL_PARKED);
    }
}

TEST_F(SceneDraw, ACommanderSteppingBackIsDrawnOnce) {
    sets();
    set_clip_rect(0, 0, 640, 448);
    solid(sprite_slots[4], 6, 6, 0x0001);  // the smoke frame of flash -4, added once per draw
    for (SoldierRecord& r : s->soldiers) r.figures = 0;
    SoldierRecord& r = rec(LEADER_A);
    r.figures = 10;
    r.flash = -4;
    // It stepped from column 8 to column 7: drawn at 7 and put back on 8.
    r.prev_row = r.row = 8;
    r.prev_col = 8;
    r.col = 7;
    r.step_frame = 0;
    s->a_special_active = 0;
    screen.assign(640 * 480, 0);
    draw_battle(*s);
    // draw_battle changes the record it draws, so the column has to be read after the call.
    EXPECT_EQ(r.col, 8);
    EXPECT_GT(count(0x0001), 0);
    EXPECT_EQ(count(0x0002), 0);  // two smoke puffs added on each other would give 2
}

// Green moves two steps for each step of red and blue in 5-6-5. Brightening 0x0821 by 2 takes red
// 1 to 3, green 1 to 5 and blue 1 to 3, which packs to 0x18A3.
TEST(ScenePictureHelpers, DarkenAndBrightenSaturatePerChannel) {
    struct Case {
        bool is565;
        uint16_t pixel;
        int n;
        uint16_t darker, brighter;
    } cases[] = {
        {true, 0x0000, 1, 0x0000, 0x0841},  {true, 0xFFFF, 1, 0xF7BE, 0xFFFF},
        {true, 0x0841, 1, 0x0000, 0x1082},  {true, 0x0821, 2, 0x0000, 0x18A3},
        {false, 0x7FFF, 1, 0x7BDE, 0x7FFF}, {false, 0x0421, 1, 0x0000, 0x0842},
        {true, 0xF800, 31, 0x0000, 0xFFDF},  // green moves 62 of its 63 steps
    };
    for (const Case& c : cases) {
        c.is565 ? set_pixel_format(0xF800, 0x07E0, 0x001F)
                : set_pixel_format(0x7C00, 0x03E0, 0x001F);
        Picture16 p;
        pic_create(&p, 1, 1);
        p.pixels[0] = c.pixel;
        pic_darken(&p, c.n);
        EXPECT_EQ(p.pixels[0], c.darker) << std::hex << c.pixel;
        // The darkening changed the pixel in place, so it is put back before brightening.
        p.pixels[0] = c.pixel;
        pic_brighten(&p, c.n);
        EXPECT_EQ(p.pixels[0], c.brighter) << std::hex << c.pixel;
        pic_free(&p);
    }
    set_pixel_format(0xF800, 0x07E0, 0x001F);
    Picture16 a, b;
    pic_create(&a, 3, 2);
    a.x_offset = 9;
    a.y_offset = 4;
    pic_create(&b, 5, 4);
    // Index 7 lies outside the 6 pixels of a, so it can only be read there after the copy has
    // resized it.
    b.pixels[7] = 0x1111;
    b.x_offset = 1;
    b.y_offset = 2;
    pic_copy_pixels(&a, &b);
    EXPECT_EQ(a.width, 5);
    EXPECT_EQ(a.height, 4);
    EXPECT_EQ(a.pixels[7], 0x1111);
    // The copy takes over size and pixels, but the target keeps its own offsets.
    EXPECT_EQ(a.x_offset, 9);
    EXPECT_EQ(a.y_offset, 4);
    // The half goes to 2 here, where std::round would give 3.
    EXPECT_EQ(round_nearest(2.5f), 2);
    EXPECT_EQ(round_nearest(2.6f), 3);
    EXPECT_EQ(round_nearest(-1.4f), -1);
    pic_free(&a);
    pic_free(&b);
}

}  // namespace
