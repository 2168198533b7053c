#pragma once
// The battle scene's camera: a target point looked at from an eye placed at an offset behind and
// above it, the view and projection matrices, and the projection of world points to the
// 640 x 480 screen.
#include <cstdint>

#include "platform/matrix3d.h"

struct BattleScene;

extern plat::Vec3 camera_target;  // the point looked at
extern plat::Vec3 camera_offset;  // eye position relative to the target
extern plat::Matrix4 view_matrix;
extern plat::Matrix4 projection_matrix;
extern plat::Vec3 view_point;      // the last point transformed into view space
extern int32_t camera_focus;       // soldier record followed, -1 none
extern int32_t camera_prev_focus;  // the focus when the last leg was chosen

struct ScreenPoint {
    int32_t x = 0, y = 0;
    int32_t depth = 0;  // truncated view-space z; a point is drawn only when above 0
};

// The float truncated toward zero, saturated to the i32 range (NaN gives 0), so that a point
// projected from near the eye gives a far off-screen value and never an undefined conversion.
int32_t float_to_i32(float v);

// Rebuilds view_matrix from the target and the offset.
void battle_camera_update();
// The scene's projection: field of view 0.75, aspect 0.75, near 1, far 1000.
void battle_projection_init();
// A projection of field of view 1.5, aspect 1, near 1, far 10 (offered; no caller in the game).
void set_test_projection();

// The opening sweep of the first 20 frames and the leg set-up, then the leg motion.
void battle_camera_sweep(BattleScene& scene);
// One frame of the leg motion.
void battle_camera_step(BattleScene& scene);

// Projects a world point: view space (kept in view_point), then the projection; screen
// x = trunc(p.x x 320) + 320, y = 240 - trunc(p.y x 240), depth = trunc(view z).
ScreenPoint battle_project_point(float x, float y, float z);
// The same with the view depth raised to at least 1 before the perspective divide.
ScreenPoint battle_project_point_near(float x, float y, float z);

// Stores four way-points (the target's x and z, then three random points) and sets the flag word
// to 1.0; nothing reads them.
void battle_camera_points(BattleScene& scene);
