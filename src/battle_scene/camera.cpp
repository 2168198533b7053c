/*
 * Moves the battle camera and projects scene points to the 640 x 480 screen. For the first frames
 * battle_camera_sweep drives the target directly, then battle_camera_step glides along ten-frame
 * legs towards the focused record or an overall view. battle_camera_update turns the resulting
 * target and offset into the view matrix, so it must run after them and before any projection that
 * should show the new position.
 */
#include "battle_scene/camera.h"

#include <algorithm>
#include <cmath>

#include "battle_scene/scene_records.h"
#include "media/sound_control.h"
#include "platform/matrix3d.h"

plat::Vec3 camera_target{0, 10, 0};
plat::Vec3 camera_offset{0, 10, 50};
plat::Matrix4 view_matrix = plat::matrix_identity();
plat::Matrix4 projection_matrix = plat::matrix_identity();
// The last projected point in view space, overwritten by every projection call.
plat::Vec3 view_point;
int32_t camera_focus = -1;
int32_t camera_prev_focus = -1;

// Converting a float outside the int32_t range is undefined in C++, so the ends saturate and NaN
// becomes 0. The constant 2147483647.0f rounds up to 2^31, so the test catches every value too
// large.
int32_t float_to_i32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void battle_camera_update() {
    const plat::Vec3 eye{camera_target.x + camera_offset.x, camera_target.y + camera_offset.y,
                         camera_target.z + camera_offset.z};
    plat::matrix_look_at(&view_matrix, eye, camera_target, {0, 1, 0});
}

void battle_projection_init() {
    plat::matrix_perspective(&projection_matrix, 0.75f, 0.75f, 1, 1000);
}

// Overwrites the shared projection matrix; battle_projection_init has to run again before the
// scene's own projection applies.
void set_test_projection() { plat::matrix_perspective(&projection_matrix, 1.5f, 1, 1, 10); }

void battle_camera_sweep(BattleScene& scene) {
    const int32_t frame = scene.frame;
    if (frame < 10) {
        camera_target = {0, 10, static_cast<float>(frame * 20)};
        camera_offset = {0, 20, 50};
        if (frame == 0) se_play(0x500, 0);
    } else if (frame < 20) {
        // Leader A's depth is blended in by tenths: at z 180, frame 15 gives 180 * 5 / 10 + 200 =
        // 290.
        camera_target = {0, 10,
                         scene.soldiers[20].pos.z * static_cast<float>(frame - 10) / 10 + 200};
        camera_offset = {0, 20, 50};
    }
    if (frame <= 20) {
        // Both ends of the leg follow the sweep, so the first step after frame 20 starts at rest
        // from where the sweep stopped.
        auto& leg = scene.camera_leg;
        leg[LEG_END_X] = leg[LEG_START_X] = camera_target.x;
        leg[LEG_END_Z] = leg[LEG_START_Z] = camera_target.z;
        leg[LEG_END_Y] = leg[LEG_START_Y] = camera_target.y;
        leg[LEG_END_EYE] = leg[LEG_START_EYE] = camera_offset.y;
    } else {
        battle_camera_step(scene);
    }
}

void battle_camera_step(BattleScene& scene) {
    auto& leg = scene.camera_leg;
    int32_t n = scene.frame % 10;
    // Dividing by 9 puts the tenth frame exactly on the end of the leg, so the next leg can begin
    // there without a jump.
    const float t = static_cast<float>(n) / 9;
    camera_target.x = leg[LEG_START_X] + (leg[LEG_END_X] - leg[LEG_START_X]) * t;
    camera_target.z = leg[LEG_START_Z] + (leg[LEG_END_Z] - leg[LEG_START_Z]) * t;
    camera_target.y = leg[LEG_START_Y] + (leg[LEG_END_Y] - leg[LEG_START_Y]) * t;
    camera_offset.y = leg[LEG_START_EYE] + (leg[LEG_END_EYE] - leg[LEG_START_EYE]) * t;
    camera_offset.z = 100;
    camera_offset.x = 0;
    const bool at_rest = leg[LEG_START_X] == leg[LEG_END_X] && leg[LEG_START_Z] == leg[LEG_END_Z] &&
                         leg[LEG_START_Y] == leg[LEG_END_Y] &&
                         leg[LEG_START_EYE] == leg[LEG_END_EYE];
    // A resting camera answers a change of focus at once; a moving one finishes its leg first.
    if (camera_focus != camera_prev_focus && at_rest) n = 9;
    if (n == 9) {
        // The copy needs the four start indices and the four end indices to be consecutive and in
        // the same order.
        for (int i = 0; i < 4; ++i) leg[LEG_START_X + i] = leg[LEG_END_X + i];
        const int32_t r = camera_focus;
        if (r < 0 || r >= SCENE_SOLDIERS) {
            leg[LEG_END_X] = 0;
            leg[LEG_END_Y] = 50;
            leg[LEG_END_Z] = 360;
            leg[LEG_END_EYE] = 30;
        } else {
            const SoldierRecord& rec = scene.soldiers[r];
            const int32_t t_index = rec.target;
            // A target index outside the records frames the focus alone.
            if (t_index >= 0 && t_index < SCENE_SOLDIERS && rec.engaged &&
                !scene.a_special_active) {
                const SoldierRecord& tgt = scene.soldiers[t_index];
                // Both fighters are framed from the midpoint in x, with depth taken from the
                // smaller z: 120 and 60 give 60 + 40 = 100.
                leg[LEG_END_X] = (rec.pos.x + tgt.pos.x) / 2;
                leg[LEG_END_Z] = std::min(rec.pos.z, tgt.pos.z) + 40;
                leg[LEG_END_Y] = (rec.pos.y + tgt.pos.y) / 2 + 20;
            } else {
                leg[LEG_END_X] = rec.pos.x;
                leg[LEG_END_Z] = rec.pos.z + 40;
                leg[LEG_END_Y] = rec.pos.y + 10;
            }
            leg[LEG_END_EYE] = (rec.mode & 1) ? 20.0f : 10.0f;
        }
    }
    camera_prev_focus = camera_focus;
}

namespace {

ScreenPoint project(float x, float y, float z, bool near_guard) {
    plat::Vec3 v;
    plat::transform_point(&v, {x, y, z}, view_matrix);
    // A point level with or behind the eye is projected as if at depth 1, and the depth returned
    // is limited too.
    if (near_guard) v.z = std::max(v.z, 1.0f);
    view_point = v;
    plat::Vec3 p;
    plat::transform_point(&p, v, projection_matrix);
    ScreenPoint s;
    // Computed in 64 bits: a saturated value plus 320 must not overflow.
    s.x = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{float_to_i32(p.x * 320)} + 320, INT32_MIN, INT32_MAX));
    // Screen y grows downwards, hence the subtraction: a projected y of 0.5 lands on row 120.
    s.y = static_cast<int32_t>(
        std::clamp<int64_t>(240 - int64_t{float_to_i32(p.y * 240)}, INT32_MIN, INT32_MAX));
    s.depth = float_to_i32(v.z);
    return s;
}

}  // namespace

ScreenPoint battle_project_point(float x, float y, float z) { return project(x, y, z, false); }
ScreenPoint battle_project_point_near(float x, float y, float z) { return project(x, y, z, true); }

void battle_camera_points(BattleScene& scene) {
    auto& p = scene.camera_points;
    // The first pair is the current camera target; the other six values are random offsets about
    // zero, drawn anew on each call.
    p[0] = camera_target.x;
    p[1] = camera_target.z;
    for (int i = 2; i < 8; ++i) p[i] = static_cast<float>(rand_below(400) - 200);
    scene.camera_points_flag = 1.0f;
}
