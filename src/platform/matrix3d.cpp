/*
 * Builds and applies 4 x 4 transforms for row vectors. The builders start from an identity or an
 * all-zero matrix and fill in the cells they need, matrix_multiply chains the results, and
 * transform_point applies one to a point. Operations that can refuse work in locals and store
 * through out only at the end.
 */
#include "platform/matrix3d.h"

#include <cmath>

namespace plat {

namespace {

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// False when the vector is too short to have a direction.
bool normalise(Vec3* v) {
    const float len = std::sqrt(dot(*v, *v));
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(len > 1e-6f)) return false;
    v->x /= len;
    v->y /= len;
    v->z /= len;
    return true;
}

}  // namespace

Matrix4 matrix_identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Matrix4 matrix_translation(float x, float y, float z) {
    Matrix4 r = matrix_identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

namespace {
// A rotation in the plane of axes a and b: a turns towards b.
Matrix4 plane_rotation(int a, int b, float angle) {
    Matrix4 r = matrix_identity();
    const float c = std::cos(angle), s = std::sin(angle);
    r.m[a][a] = c;
    r.m[a][b] = s;
    r.m[b][a] = -s;
    r.m[b][b] = c;
    return r;
}
}  // namespace

Matrix4 matrix_rotation_x(float angle) { return plane_rotation(1, 2, angle); }
// The axes are given as z then x, not x then z, which keeps the turning sense in step with the
// other two: x to y, y to z, z to x.
Matrix4 matrix_rotation_y(float angle) { return plane_rotation(2, 0, angle); }
Matrix4 matrix_rotation_z(float angle) { return plane_rotation(0, 1, angle); }

Matrix4 matrix_multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

int matrix_look_at(Matrix4* out, Vec3 eye, Vec3 at, Vec3 up) {
    Vec3 f = sub(at, eye);
    if (!normalise(&f)) return MATRIX_REFUSED;
    const float along = dot(up, f);
    // Removes the part of up that lies along the line of sight, leaving it perpendicular to f.
    // When the two are parallel nothing is left, and normalise refuses.
    Vec3 u{up.x - f.x * along, up.y - f.y * along, up.z - f.z * along};
    if (!normalise(&u)) return MATRIX_REFUSED;
    // Already of unit length, as u and f are perpendicular unit vectors. With u = (0,1,0) and f =
    // (0,0,1) it is (1,0,0).
    const Vec3 r = cross(u, f);
    Matrix4 m = matrix_identity();
    m.m[0][0] = r.x;
    m.m[0][1] = u.x;
    m.m[0][2] = f.x;
    m.m[1][0] = r.y;
    m.m[1][1] = u.y;
    m.m[1][2] = f.y;
    m.m[2][0] = r.z;
    m.m[2][1] = u.z;
    m.m[2][2] = f.z;
    // The fourth row moves the eye to the origin, measured along the new axes.
    m.m[3][0] = -dot(eye, r);
    m.m[3][1] = -dot(eye, u);
    m.m[3][2] = -dot(eye, f);
    *out = m;
    return MATRIX_OK;
}

int matrix_perspective(Matrix4* out, float fov, float aspect, float near_plane, float far_plane) {
    if (std::fabs(far_plane - near_plane) < 0.01f) return MATRIX_REFUSED;
    const float s = std::sin(fov / 2);
    if (std::fabs(s) < 0.01f) return MATRIX_REFUSED;
    const float c = std::cos(fov / 2) / s;
    // Maps depth to 0 at the near plane and 1 at the far one. For near 1 and far 100, q is 100/99:
    // z = 1 gives q - q = 0, and z = 100 gives 99q = 100, divided by w = 100.
    const float q = far_plane / (far_plane - near_plane);
    Matrix4 m;
    m.m[0][0] = aspect * c;
    m.m[1][1] = c;
    m.m[2][2] = q;
    // Copies z into w, so the later division shrinks distant points.
    m.m[2][3] = 1.0f;
    m.m[3][2] = -near_plane * q;
    *out = m;
    return MATRIX_OK;
}

int transform_point(Vec3* out, Vec3 in, const Matrix4& m) {
    const float x = in.x * m.m[0][0] + in.y * m.m[1][0] + in.z * m.m[2][0] + m.m[3][0];
    const float y = in.x * m.m[0][1] + in.y * m.m[1][1] + in.z * m.m[2][1] + m.m[3][1];
    const float z = in.x * m.m[0][2] + in.y * m.m[1][2] + in.z * m.m[2][2] + m.m[3][2];
    const float w = in.x * m.m[0][3] + in.y * m.m[1][3] + in.z * m.m[2][3] + m.m[3][3];
    // A NaN w fails this comparison too and is refused.
    if (!(std::fabs(w) >= 0.00001f)) return MATRIX_REFUSED;
    *out = {x / w, y / w, z / w};
    return MATRIX_OK;
}

}  // namespace plat
