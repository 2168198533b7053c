/*
 * Detects the widest vector level once and keeps the level in use beside it.
 * convert_565_to_xrgb8888 asks for that level at each call, so a change applies from the next row
 * converted.
 */
#include "platform/cpu_features.h"

namespace plat {

namespace {

VectorLevel detect() {
#if defined(KORVANE_VECTOR_DISPATCH)
    __builtin_cpu_init();
    // Both are required because convert_avx512 is compiled for both; a processor with only
    // AVX-512F falls through to the AVX2 test.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        return VectorLevel::AVX512;
    if (__builtin_cpu_supports("avx2")) return VectorLevel::AVX2;
#endif
#if defined(__SSE2__)
    return VectorLevel::SSE2;
#else
    return VectorLevel::SCALAR;
#endif
}

// -1 until the first question, then the level in use.
int current_level = -1;

}  // namespace

VectorLevel vector_level_supported() {
    static const VectorLevel supported = detect();
    return supported;
}

VectorLevel vector_level() {
    if (current_level < 0) current_level = static_cast<int>(vector_level_supported());
    return static_cast<VectorLevel>(current_level);
}

VectorLevel set_vector_level(VectorLevel level) {
    const int most = static_cast<int>(vector_level_supported());
    int v = static_cast<int>(level);
    if (v < 0) v = 0;
    // Pixel dispatch runs the chosen form without checking again, so an unsupported level must not
    // get through: asking for AVX512 (3) where AVX2 (2) is the most stores 2.
    if (v > most) v = most;
    current_level = v;
    return static_cast<VectorLevel>(v);
}

const char* vector_level_name(VectorLevel level) {
    static const char* const names[] = {"scalar", "sse2", "avx2", "avx512"};
    const int v = static_cast<int>(level);
    return v >= 0 && v <= static_cast<int>(VectorLevel::AVX512) ? names[v] : "unknown";
}

}  // namespace plat
