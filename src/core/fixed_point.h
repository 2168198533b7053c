#pragma once
// The console's 16.16 fixed-point numbers and 16-bit angles (65536 to a turn, taken as signed).
#include <cstdint>

constexpr int32_t FIXED_ONE = 0x10000;

int32_t fixed_cos(int32_t angle);
int32_t fixed_sin(int32_t angle);
// The angle of the vector (x, y) as a 16-bit angle, -32768..32768.
int32_t fixed_atan2(int32_t x, int32_t y);
// a * b / 65536 in floating point, truncated toward zero; 0 when b is 0.
int32_t fixed_mul(int32_t a, int32_t b);
