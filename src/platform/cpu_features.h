#pragma once
// Which vector instructions the pixel loops use. The program is built for the plain x86-64
// baseline (SSE2); the widest rows are compiled for AVX2 and AVX-512 as well and chosen at run
// time from what the processor reports, so one binary runs everywhere and uses what it can.
// Tests and benches lower the level to check or time each form against the others.

// Set where the wider rows can be compiled beside the baseline and chosen at run time.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && defined(__SSE2__)
#define KORVANE_VECTOR_DISPATCH 1
#endif

namespace plat {

enum class VectorLevel : int {
    SCALAR = 0,  // one pixel at a time
    SSE2 = 1,    // 128-bit vectors: 8 pixels of 16 bits a step
    AVX2 = 2,    // 256-bit vectors: 16 pixels a step
    AVX512 = 3,  // 512-bit vectors with per-lane masks (AVX-512F and BW): 32 pixels a step
};

// The widest level the processor and this build support.
VectorLevel vector_level_supported();
// The level the pixel loops use now: the supported one unless lowered.
VectorLevel vector_level();
// Sets the level the pixel loops use, held to the supported one; returns the level set.
VectorLevel set_vector_level(VectorLevel level);
// "scalar", "sse2", "avx2" or "avx512", for the benches' labels and the tests' traces.
const char* vector_level_name(VectorLevel level);

}  // namespace plat
