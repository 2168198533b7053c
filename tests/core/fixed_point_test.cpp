#include "core/fixed_point.h"

#include <gtest/gtest.h>

struct AngleCase {
    const char* what;
    int32_t (*fn)(int32_t);
    int32_t angle;
    int32_t expected;
};

TEST(FixedPoint, TrigonometryUsesTheShortPiAndTruncates) {
    const AngleCase cases[] = {
        {"cos 0", fixed_cos, 0, 65536},
        {"sin 0", fixed_sin, 0, 0},
        // The short pi leaves a quarter turn just short of 90 degrees: the sine is not quite 1,
        // and the cosine's tiny remainder truncates to 0.
        {"sin quarter", fixed_sin, 16384, 65535},
        {"cos quarter", fixed_cos, 16384, 0},
        // 32768 is taken as -32768: the cosine is just above -1.
        {"cos half", fixed_cos, 32768, -65535},
        {"cos -half", fixed_cos, -32768, -65535},
        {"cos full turn wraps", fixed_cos, 65536, 65536},
        {"sin -quarter", fixed_sin, -16384, -65535},
        {"cos eighth", fixed_cos, 8192, 46340},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.angle), c.expected) << c.what;
}

TEST(FixedPoint, Atan2GivesSixteenBitAngles) {
    struct Case {
        int32_t x, y, expected;
    } cases[] = {
        {65536, 0, 0},       {0, 65536, 16384},
        {-65536, 0, 32768},  // the full half turn is reachable
        {0, -65536, -16384}, {65536, 65536, 8192},
        {0, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(fixed_atan2(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(FixedPoint, MultiplyTruncatesTowardZero) {
    struct Case {
        int32_t a, b, expected;
    } cases[] = {
        {65536, 65536, 65536},
        {12345, 0, 0},
        {-3, 1, 0},
        {3, 1, 0},
        {-65536, 98304, -98304},
        {-1, 65535, 0},
        {-131072, 32769, -65538},
        {0x7FFF0000, 0x20000, INT32_MAX},  // overflow saturates instead of being undefined
        // -2147483647.5: inside the range, truncated toward zero; -2^31 exactly stays.
        {-16711935, 8421376, -2147483647},
        {-65536 * 32768, 65536, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(fixed_mul(c.a, c.b), c.expected) << c.a << "*" << c.b;
}
