/*
 * Checks the 4x4 matrix helpers by pushing points through them and by reading single cells. Points
 * are row vectors: translation sits in row 3, and a product applies its left matrix first.
 * Builders that can fail return a status and leave their output as it was, so several tests start
 * from known contents and look for them after a refusal.
 */
#include "platform/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MatrixPerspective, SceneProjectionValues) {
    plat::Matrix4 m;
    ASSERT_EQ(plat::matrix_perspective(&m, 0.75f, 0.75f, 1, 1000), plat::MATRIX_OK);
    // The height scale is the cotangent of half the angle, 1 / tan(0.375) = 2.540479, and the
    // width scale is that times the 0.75 aspect, 1.905359.
    EXPECT_NEAR(m.m[0][0], 1.905359f, 1e-5);
    EXPECT_NEAR(m.m[1][1], 2.540479f, 1e-5);
    // With the -1000/999 in row 3, depth 1 maps to 0 and depth 1000 to 1 after the division by w.
    EXPECT_NEAR(m.m[2][2], 1000.0f / 999, 1e-6);
    // This cell copies the view depth into w, which makes the later division a perspective one.
    EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
    EXPECT_NEAR(m.m[3][2], -1000.0f / 999, 1e-6);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!((i == j && i < 3) || (i == 2 && j == 3) || (i == 3 && j == 2))) {
                EXPECT_EQ(m.m[i][j], 0) << i << j;
            }
}

TEST(MatrixPerspective, RefusalsAtTheLimits) {
    // The translation puts 1 in m[3][0], a cell a projection sets to 0, so it shows whether a
    // refused call wrote anything.
    const plat::Matrix4 before = plat::matrix_translation(1, 2, 3);
    struct {
        float fov, near_plane, far_plane;
        bool ok;
    } rows[] = {
        {0.75f, 0.0f, 0.01f, true},     // |far - near| = 0.01 is not below the limit
        {0.75f, 0.0f, 0.0099f, false},  // one step below
        {0.75f, 5.0f, 5.0f, false},    {0.75f, 10.0f, 1.0f, true},    // the sign does not matter
        {0.0f, 1.0f, 10.0f, false},    {0.019f, 1.0f, 10.0f, false},  // sin(0.0095) < 0.01
        {0.021f, 1.0f, 10.0f, true},                                  // sin(0.0105) >= 0.01
    };
    for (auto r : rows) {
        plat::Matrix4 m = before;
        const int res = plat::matrix_perspective(&m, r.fov, 1, r.near_plane, r.far_plane);
        EXPECT_EQ(res == plat::MATRIX_OK, r.ok)
            << r.fov << " " << r.near_plane << " " << r.far_plane;
        if (!r.ok) {
            EXPECT_EQ(m.m[3][0], 1.0f);
        }
    }
}

TEST(TransformPoint, DividesByWAndRefusesANearZeroW) {
    plat::Matrix4 m = plat::matrix_identity();
    // With w = 2 the point (2, 4, 6) comes out as (1, 2, 3).
    m.m[3][3] = 2;
    plat::Vec3 out{7, 7, 7};
    ASSERT_EQ(plat::transform_point(&out, {2, 4, 6}, m), plat::MATRIX_OK);
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 2);
    EXPECT_FLOAT_EQ(out.z, 3);
    struct {
        float w;
        bool ok;
    } rows[] = {
        {0, false}, {0.000005f, false}, {-0.000005f, false}, {0.0001f, true}, {-0.0001f, true}};
    // The origin picks up only row 3, so w is exactly the value put in m[3][3].
    for (auto r : rows) {
        m.m[3][3] = r.w;
        out = {7, 7, 7};
        EXPECT_EQ(plat::transform_point(&out, {0, 0, 0}, m) == plat::MATRIX_OK, r.ok) << r.w;
        if (!r.ok) {
            EXPECT_EQ(out.x, 7);
        }
    }
}

TEST(MatrixLookAt, MapsTheEyeToTheOriginAndTheTargetAlongZ) {
    plat::Matrix4 v;
    ASSERT_EQ(plat::matrix_look_at(&v, {0, 20, 50}, {0, 10, 0}, {0, 1, 0}), plat::MATRIX_OK);
    plat::Vec3 p;
    plat::transform_point(&p, {0, 20, 50}, v);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    plat::transform_point(&p, {0, 10, 0}, v);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    // The eye is 10 above and 50 away from the target, so the distance is sqrt(100 + 2500).
    EXPECT_NEAR(p.z, std::sqrt(2600.0f), 1e-3);
    // Left-handed: looking down -z, world +x appears to the left (negative view x); up stays up.
    plat::transform_point(&p, {10, 10, 0}, v);
    EXPECT_LT(p.x, 0);
    plat::transform_point(&p, {0, 30, 0}, v);
    EXPECT_GT(p.y, 0);
    // Degenerate views are refused.
    const plat::Matrix4 keep = v;
    // Eye and target in one place give no direction; in the next call the view runs along the up
    // vector, which leaves no sideways axis.
    EXPECT_EQ(plat::matrix_look_at(&v, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}), plat::MATRIX_REFUSED);
    EXPECT_EQ(plat::matrix_look_at(&v, {0, 5, 0}, {0, 0, 0}, {0, 1, 0}), plat::MATRIX_REFUSED);
    EXPECT_EQ(v.m[3][2], keep.m[3][2]);
}

TEST(MatrixMultiply, AppliesTheLeftMatrixFirst) {
    // The order shows in the result: turning first would leave the origin in place and then move
    // it to (1, 0, 0).
    const plat::Matrix4 m = plat::matrix_multiply(plat::matrix_translation(1, 0, 0),
                                                  plat::matrix_rotation_z(1.5707963f));
    plat::Vec3 p;
    plat::transform_point(&p, {0, 0, 0}, m);
    // Translated to (1, 0, 0) and then turned a quarter about z: (0, 1, 0).
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
}

}  // namespace

namespace {

// Quarter turns about each axis: the left-handed sense of the look-at (x towards y, y towards z,
// z towards x).
TEST(MatrixRotation, QuarterTurnsAboutEachAxis) {
    const float q = 1.5707963f;
    struct {
        plat::Matrix4 m;
        plat::Vec3 in, out;
    } rows[] = {
        {plat::matrix_rotation_x(q), {0, 1, 0}, {0, 0, 1}},
        {plat::matrix_rotation_y(q), {0, 0, 1}, {1, 0, 0}},
        {plat::matrix_rotation_z(q), {1, 0, 0}, {0, 1, 0}},
        {plat::matrix_rotation_x(-q), {0, 0, 1}, {0, 1, 0}},
    };
    // The last row turns the other way and takes z back to y, undoing the first.
    for (const auto& r : rows) {
        plat::Vec3 p;
        plat::transform_point(&p, r.in, r.m);
        EXPECT_NEAR(p.x, r.out.x, 1e-5);
        EXPECT_NEAR(p.y, r.out.y, 1e-5);
        EXPECT_NEAR(p.z, r.out.z, 1e-5);
    }
}

}  // namespace
