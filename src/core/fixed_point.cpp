#include "core/fixed_point.h"

#include <cmath>

// The console library used this short value of pi; results depend on it.
static constexpr double CONSOLE_PI = 3.141592;
static constexpr double CONSOLE_TWO_PI = 6.283184;

static double angle_radians(int32_t angle) {
    return static_cast<int16_t>(angle) / 65536.0 * CONSOLE_PI * 2;
}

// Truncation toward zero with the result kept inside the 32-bit range.
static int32_t to_i32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t fixed_cos(int32_t angle) { return to_i32(std::cos(angle_radians(angle)) * 65536.0); }
int32_t fixed_sin(int32_t angle) { return to_i32(std::sin(angle_radians(angle)) * 65536.0); }

int32_t fixed_atan2(int32_t x, int32_t y) {
    return to_i32(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 65536.0 /
                  CONSOLE_TWO_PI);
}

int32_t fixed_mul(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return to_i32(static_cast<double>(a) * static_cast<double>(b) / 65536.0);
}
