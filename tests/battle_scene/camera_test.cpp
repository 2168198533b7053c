/*
 * Checks how the battle camera projects points onto the screen and how it moves from one focus to
 * the next. The eye stands at camera_target plus camera_offset; battle_camera_update turns these
 * into the view that battle_project_point reads, so it must run after either changes. Movement is
 * done in legs whose start and end values are kept in the scene, with the frame number deciding
 * how far along a leg the camera is. Target, offset, focus and projection are globals that outlive
 * a test, so the fixture sets them again each time.
 */
#include "battle_scene/camera.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "battle_scene/model_packs.h"
#include "battle_scene/scene_records.h"
#include "platform/matrix3d.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = std::make_unique<BattleScene>();
        camera_focus = camera_prev_focus = -1;
        camera_target = {0, 10, 0};
        camera_offset = {0, 10, 50};
        battle_projection_init();
    }
    std::unique_ptr<BattleScene> scene;
};

// The x scale is three quarters of the y scale, which fits a 640 by 480 picture. With the near
// plane at 1 and the far plane at 1000, the depth scale is 1000 / (1000 - 1). The 1 in m[2][3]
// copies the view depth into w, which the perspective division needs.
TEST_F(CameraTest, ProjectionMatrixOfTheScene) {
    EXPECT_NEAR(projection_matrix.m[0][0], 1.905359f, 1e-5);
    EXPECT_NEAR(projection_matrix.m[1][1], 2.540479f, 1e-5);
    EXPECT_NEAR(projection_matrix.m[2][2], 1000.0f / 999, 1e-6);
    EXPECT_EQ(projection_matrix.m[2][3], 1.0f);
    EXPECT_NEAR(projection_matrix.m[3][2], -1000.0f / 999, 1e-6);
    set_test_projection();
    EXPECT_NEAR(projection_matrix.m[2][2], 10.0f / 9, 1e-6);
    EXPECT_NEAR(projection_matrix.m[1][1], 1 / std::tan(0.75f), 1e-5);
}

// The offset (0, 10, 50) is the whole distance from target to eye. The returned depth is cut to a
// whole number, while view_point keeps the fraction.
TEST_F(CameraTest, TargetProjectsToTheScreenCentre) {
    battle_camera_update();
    const ScreenPoint p = battle_project_point(0, 10, 0);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    EXPECT_EQ(p.depth, 50);  // sqrt(10^2 + 50^2) = 50.99
    EXPECT_NEAR(view_point.z, std::sqrt(2600.0f), 1e-3);
}

TEST_F(CameraTest, ScreenCoordinatesFromTheNumericExample) {
    // The eye at (0, 0, 100) looks down -z at the origin: a point (10, 5, 0) lies at view
    // (-10, 5, 100); projected x = -10 x 1.905359 / 100, y = 5 x 2.540479 / 100.
    camera_target = {0, 0, 0};
    camera_offset = {0, 0, 100};
    battle_camera_update();
    const ScreenPoint p = battle_project_point(10, 5, 0);
    // The offset from the centre is truncated before 320 is added. It is -60.97, so the result is
    // 320 - 60 = 260; truncating the finished sum of 259.03 would give 259.
    EXPECT_EQ(p.x, 320 + static_cast<int>(-10 * 1.905359f / 100 * 320));  // 320 - 60
    EXPECT_EQ(p.x, 260);
    EXPECT_EQ(p.y, 240 - static_cast<int>(5 * 2.540479f / 100 * 240));  // 240 - 30
    EXPECT_EQ(p.y, 210);
    EXPECT_EQ(p.depth, 100);
}

// A depth of 0 or less is how a caller can tell that the screen coordinates mean nothing.
TEST_F(CameraTest, PointsBehindTheEyeHaveNoPositiveDepth) {
    battle_camera_update();
    // The eye is at (0, 20, 50): points at and behind it.
    EXPECT_LE(battle_project_point(0, 20, 50).depth, 0);
    EXPECT_LE(battle_project_point(0, 20, 80).depth, 0);
    EXPECT_LE(battle_project_point(100, 0, 300).depth, 0);
    // Half a unit in front truncates to 0 as well; the near form raises the depth to 1.
    plat::Vec3 v;
    ScreenPoint near_pt = battle_project_point_near(0, 20, 50);
    EXPECT_EQ(near_pt.depth, 1);
    (void)v;
}

// Converting a float outside the int32_t range is undefined in C++, so the projection has to limit
// the value first. The subtraction for y needs the same care, because 240 minus the lowest integer
// does not fit either.
TEST_F(CameraTest, HugeProjectionsSaturateInsteadOfOverflowing) {
    camera_target = {0, 0, 0};
    camera_offset = {0, 0, 100};
    battle_camera_update();
    // A point a hair in front of the eye, far to the side: x / w is enormous.
    const ScreenPoint p = battle_project_point(1e30f, -1e30f, 99.99f);
    // World +x is view -x here: x saturates low and then takes the 320; y = 240 - (very low)
    // saturates high.
    EXPECT_EQ(p.x, INT32_MIN + 320);
    EXPECT_EQ(p.y, INT32_MAX);
    // A NaN coordinate spreads through the matrix product into the depth, which then becomes 0.
    const ScreenPoint q = battle_project_point(NAN, 0, 0);
    EXPECT_EQ(q.depth, 0);
}

// Fractions are cut towards zero, so 0.999 * 255 = 254.745 gives 254 and -3.7 gives -3. 2147483520
// is the largest float below 2^31 and passes unchanged, while 2^31 itself is already too large.
// NaN gives 0.
TEST(FloatToI32, TruncatesAndSaturates) {
    struct {
        float in;
        int32_t out;
    } rows[] = {{254.9f, 254},
                {-3.7f, -3},
                {0.999f * 255, 254},
                {1.0f * 255, 255},
                {2147483648.0f, INT32_MAX},
                {-2147483648.0f, INT32_MIN},
                {2147483520.0f, 2147483520},
                {1e20f, INT32_MAX},
                {-1e20f, INT32_MIN},
                {INFINITY, INT32_MAX},
                {-INFINITY, INT32_MIN},
                {NAN, 0}};
    for (auto r : rows) EXPECT_EQ(float_to_i32(r.in), r.out) << r.in;
}

// The frames must run in sequence, because the first leg starts from where the sweep ended. In its
// second half the target moves by tenths of the record's z of 300: frame 15 gives 150 + 200 = 350
// and frame 19 gives 270 + 200 = 470, which frame 20 stores as the leg's start.
TEST_F(CameraTest, OpeningSweepThenLegsFromFrame21) {
    scene->soldiers[20].pos = {0, 300, 0};  // x, z, y
    for (int f = 0; f <= 21; ++f) {
        scene->frame = f;
        battle_camera_sweep(*scene);
        if (f == 5) {
            EXPECT_EQ(camera_target.z, 100);
            EXPECT_EQ(camera_offset.z, 50);
        }
        if (f == 15) {
            EXPECT_FLOAT_EQ(camera_target.z, 300.0f * 5 / 10 + 200);
        }
        if (f == 19) {
            EXPECT_FLOAT_EQ(camera_target.z, 300.0f * 9 / 10 + 200);
        }
        if (f == 20) {
            EXPECT_EQ(camera_offset.z, 50);
            EXPECT_FLOAT_EQ(scene->camera_leg[LEG_START_Z], 470);
            EXPECT_FLOAT_EQ(scene->camera_leg[LEG_END_EYE], 20);
        }
    }
    // On frame 21 the offset changes from 50 to 100 while the target still stands where the sweep
    // left it.
    EXPECT_EQ(camera_offset.z, 100);
    EXPECT_FLOAT_EQ(camera_target.z, 470);
    EXPECT_FLOAT_EQ(camera_target.y, 10);
}

struct LegCase {
    const char* name;
    ScenePoint focus_pos;
    int32_t mode, target, engaged, a_special_active;
    ScenePoint target_pos;
    float end_x, end_z, end_y, end_eye;
};

// A lone record ends the leg at its own x, 40 beyond its z and 10 above its y, so 180 becomes 220.
// Flying raises the eye value from 10 to 20. An engaged record brings its target into the picture:
// x ends at 30, halfway between 60 and 0. That needs the engaged flag, a valid target index and no
// special attack by side A.
TEST_F(CameraTest, NewLegEndValues) {
    const LegCase rows[] = {
        {"alone", {60, 180, 0}, 0, -1, 0, 0, {}, 60, 220, 10, 10},
        {"flying alone", {60, 180, 30}, 1, -1, 0, 0, {}, 60, 220, 40, 20},
        {"mounted is not flying", {60, 180, 0}, 2, -1, 0, 0, {}, 60, 220, 10, 10},
        {"engaged", {60, 180, 0}, 0, 5, 1, 0, {0, -60, 10}, 30, -20, 25, 10},
        {"target but not engaged", {60, 180, 0}, 0, 5, 0, 0, {0, -60, 10}, 60, 220, 10, 10},
        {"engaged during side A's special",
         {60, 180, 0},
         0,
         5,
         1,
         1,
         {0, -60, 10},
         60,
         220,
         10,
         10},
        {"target index past the records", {60, 180, 0}, 0, 22, 1, 0, {}, 60, 220, 10, 10},
    };
    for (const auto& r : rows) {
        // A new scene has a leg with equal ends, which counts as being at rest, and carries
        // nothing over from the previous row.
        scene = std::make_unique<BattleScene>();
        SoldierRecord& rec = scene->soldiers[3];
        rec.pos = r.focus_pos;
        rec.mode = r.mode;
        rec.target = r.target;
        rec.engaged = r.engaged;
        // One row has a target index of 22, past the last record. The test must not write there,
        // and the camera must not read there.
        if (r.target >= 0 && r.target < SCENE_SOLDIERS)
            scene->soldiers[r.target].pos = r.target_pos;
        scene->a_special_active = r.a_special_active;
        camera_focus = 3;
        camera_prev_focus = -1;
        scene->frame = 23;  // mid-leg, but a change of focus at rest starts a leg at once
        battle_camera_step(*scene);
        EXPECT_FLOAT_EQ(scene->camera_leg[LEG_END_X], r.end_x) << r.name;
        EXPECT_FLOAT_EQ(scene->camera_leg[LEG_END_Z], r.end_z) << r.name;
        EXPECT_FLOAT_EQ(scene->camera_leg[LEG_END_Y], r.end_y) << r.name;
        EXPECT_FLOAT_EQ(scene->camera_leg[LEG_END_EYE], r.end_eye) << r.name;
        EXPECT_EQ(camera_prev_focus, 3);
    }
}

// The loss of focus starts a leg on frame 30, and the run covers two full legs up to frame 49, so
// the camera has both reached the overview and stayed there.
TEST_F(CameraTest, NoFocusSettlesOnTheOverview) {
    camera_focus = -1;
    camera_prev_focus = 4;
    scene->frame = 30;
    for (int f = 30; f <= 49; ++f) {
        scene->frame = f;
        battle_camera_step(*scene);
    }
    EXPECT_FLOAT_EQ(camera_target.x, 0);
    EXPECT_FLOAT_EQ(camera_target.y, 50);
    EXPECT_FLOAT_EQ(camera_target.z, 360);
    EXPECT_FLOAT_EQ(camera_offset.y, 30);
    EXPECT_EQ(camera_offset.z, 100);
    EXPECT_EQ(camera_offset.x, 0);
}

// The share of the leg is the frame's last digit divided by 9, so that digit 9 lands exactly on
// the end. With an end of 90, frame 43 gives 90 * 3 / 9 = 30.
TEST_F(CameraTest, LegMovesLinearlyOverTenFrames) {
    auto& leg = scene->camera_leg;
    leg[LEG_START_X] = 0, leg[LEG_END_X] = 90;
    // Equal focus values mean no change of focus, so the leg set by hand is not replaced.
    camera_focus = camera_prev_focus = 2;
    struct {
        int frame;
        float x;
    } rows[] = {{40, 0}, {41, 10}, {43, 30}, {48, 80}};
    for (auto r : rows) {
        scene->frame = r.frame;
        battle_camera_step(*scene);
        EXPECT_FLOAT_EQ(camera_target.x, r.x) << r.frame;
    }
    // Frame 49 reaches the end and begins a new leg from it.
    scene->frame = 49;
    battle_camera_step(*scene);
    EXPECT_FLOAT_EQ(camera_target.x, 90);
    EXPECT_FLOAT_EQ(leg[LEG_START_X], 90);
}

// The new focus is recorded at once, but the running leg keeps its end, so the camera does not
// jerk sideways halfway through a move.
TEST_F(CameraTest, FocusChangeWhileMovingWaitsForTheLegsEnd) {
    auto& leg = scene->camera_leg;
    leg[LEG_START_X] = 0, leg[LEG_END_X] = 90;
    scene->soldiers[6].pos = {300, 0, 0};
    camera_prev_focus = 2;
    camera_focus = 6;
    scene->frame = 43;
    battle_camera_step(*scene);
    EXPECT_FLOAT_EQ(leg[LEG_END_X], 90);  // no new leg yet
    EXPECT_FLOAT_EQ(camera_target.x, 30);
    EXPECT_EQ(camera_prev_focus, 6);
    // At rest the same change starts a leg at once.
    leg[LEG_START_X] = 90;
    camera_prev_focus = 2;
    battle_camera_step(*scene);
    EXPECT_FLOAT_EQ(leg[LEG_END_X], 300);
}

// The first pair is the camera target's x and z. The other six values are tested by range, from
// -200 up to but not including 200.
TEST_F(CameraTest, WayPoints) {
    camera_target = {7, 0, 9};
    battle_camera_points(*scene);
    EXPECT_EQ(scene->camera_points[0], 7);
    EXPECT_EQ(scene->camera_points[1], 9);
    for (int i = 2; i < 8; ++i) {
        EXPECT_GE(scene->camera_points[i], -200);
        EXPECT_LT(scene->camera_points[i], 200);
    }
    EXPECT_EQ(scene->camera_points_flag, 1.0f);
}

}  // namespace
