#pragma once
// The 3D framework's matrix operations: 4 x 4 float matrices in the row-vector convention (a point
// is the row (x, y, z, 1) multiplied from the left; translation in the fourth row), a left-handed
// look-at view, a perspective projection, and the vector transform with division by w.
#include <cstdint>

namespace plat {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Matrix4 {
    float m[4][4] = {};
};

// Result codes of the operations that can refuse.
inline constexpr int MATRIX_OK = 0;
inline constexpr int MATRIX_REFUSED = -1;

Matrix4 matrix_identity();
Matrix4 matrix_translation(float x, float y, float z);
// Rotations by an angle in radians about one axis (left-handed, as the look-at).
Matrix4 matrix_rotation_x(float angle);
Matrix4 matrix_rotation_y(float angle);
Matrix4 matrix_rotation_z(float angle);
// a x b: a point transformed by the result is transformed by a, then by b.
Matrix4 matrix_multiply(const Matrix4& a, const Matrix4& b);

// View matrix looking from eye at the point at, with the given up direction. Refused (out
// unchanged) when the eye is on the point or the line of sight is parallel to up.
int matrix_look_at(Matrix4* out, Vec3 eye, Vec3 at, Vec3 up);
// Perspective projection: m11 = aspect x c, m22 = c with c = cos(fov/2) / sin(fov/2), m33 = q,
// m34 = 1, m43 = -near x q with q = far / (far - near). Refused (out unchanged) when
// |far - near| < 0.01 or |sin(fov/2)| < 0.01.
int matrix_perspective(Matrix4* out, float fov, float aspect, float near_plane, float far_plane);
// (x, y, z, 1) x m, divided by w. Refused (out unchanged) when |w| < 0.00001.
int transform_point(Vec3* out, Vec3 in, const Matrix4& m);

}  // namespace plat
