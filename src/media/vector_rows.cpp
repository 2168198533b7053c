#include "media/vector_rows.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(KORVANE_VECTOR_DISPATCH)
#include <immintrin.h>
#endif

#include "media/blit.h"
#include "media/picture16.h"
#include "media/picture_storage.h"
#include "media/pixel_format.h"
#include "platform/cpu_features.h"

namespace {

using picture_storage::rows_overlap;

inline const uint16_t* row_of(const uint16_t* p, int pitch, int r) {
    return p + static_cast<std::ptrdiff_t>(r) * pitch;
}
inline uint16_t* row_of(uint16_t* p, int pitch, int r) {
    return p + static_cast<std::ptrdiff_t>(r) * pitch;
}

void key_rows_scalar(const uint16_t* src, int src_pitch, uint16_t* dst, int dst_pitch, int n,
                     int rows) {
    for (int r = 0; r < rows; ++r)
        row_copy16_key_scalar(row_of(src, src_pitch, r), row_of(dst, dst_pitch, r), n);
}

void half_rows_scalar(const uint16_t* src, int src_pitch, uint16_t* dst, int dst_pitch, int n,
                      int rows) {
    for (int r = 0; r < rows; ++r)
        row_blend_half_scalar(row_of(src, src_pitch, r), row_of(dst, dst_pitch, r), n);
}

#if defined(__SSE2__)
// Eight pixels a step: the destination is kept where the source is 0 and the source taken
// elsewhere, with a compare and a select instead of a branch per pixel. A row that is not a
// whole number of steps ends with a step that overlaps the one before: a keyed copy may repeat
// pixels, as long as source and destination do not share memory. n is at least 8.
[[gnu::always_inline]] inline void key_step_sse2(const uint16_t* src, uint16_t* dst) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i keep = _mm_cmpeq_epi16(s, _mm_setzero_si128());
    __m128i* out = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(out)), s));
}

[[gnu::always_inline]] inline void key_row_sse2(const uint16_t* src, uint16_t* dst, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) key_step_sse2(src + i, dst + i);
    if (i < n) key_step_sse2(src + n - 8, dst + n - 8);
}

void key_rows_sse2(const uint16_t* src, int src_pitch, uint16_t* dst, int dst_pitch, int n,
                   int rows) {
    for (int r = 0; r < rows; ++r) {
        const uint16_t* s = row_of(src, src_pitch, r);
        uint16_t* d = row_of(dst, dst_pitch, r);
        if (n >= 8 && !rows_overlap(s, d, n))
            key_row_sse2(s, d, n);
        else
            row_copy16_key_scalar(s, d, n);
    }
}

// Per channel, with a = s AND m and b = d AND m, (a + b) >> 1 is (a AND b) + ((a XOR b) >> 1):
// the same value, and it cannot carry out of 16 bits, so any masks work in 16-bit lanes. Lanes
// whose source is 0 keep the destination through a select; the pixels after the last whole step
// go one at a time (a blend must not be applied twice).
struct HalfSse2 {
    __m128i masks[3] = {_mm_set1_epi16(static_cast<int16_t>(red_mask & 0xFFFF)),
                        _mm_set1_epi16(static_cast<int16_t>(green_mask & 0xFFFF)),
                        _mm_set1_epi16(static_cast<int16_t>(blue_mask & 0xFFFF))};

    [[gnu::always_inline]] void row(const uint16_t* src, uint16_t* dst, int n) const {
        const __m128i zero = _mm_setzero_si128();
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            __m128i mixed = zero;
            for (const __m128i& m : masks) {
                const __m128i a = _mm_and_si128(s, m), b = _mm_and_si128(d, m);
                const __m128i half =
                    _mm_add_epi16(_mm_and_si128(a, b), _mm_srli_epi16(_mm_xor_si128(a, b), 1));
                mixed = _mm_or_si128(mixed, _mm_and_si128(half, m));
            }
            const __m128i keep = _mm_cmpeq_epi16(s, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mixed)));
        }
        row_blend_half_scalar(src + i, dst + i, n - i);
    }
};

void half_rows_sse2(const uint16_t* src, int src_pitch, uint16_t* dst, int dst_pitch, int n,
                    int rows) {
    const HalfSse2 half;
    for (int r = 0; r < rows; ++r) {
        const uint16_t* s = row_of(src, src_pitch, r);
        uint16_t* d = row_of(dst, dst_pitch, r);
        if (n >= 8 && !rows_overlap(s, d, n))
            half.row(s, d, n);
        else
            row_blend_half_scalar(s, d, n);
    }
}
#endif

#if defined(KORVANE_VECTOR_DISPATCH)
// Sixteen pixels a step, as the eight-pixel rows; a row shorter than a step goes at eight.
[[gnu::always_inline, gnu::target("avx2")]] inline void key_step_avx2(const uint16_t* src,
                                                                      uint16_t* dst) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i keep = _mm256_cmpeq_epi16(s, _mm256_setzero_si256());
    __m256i* out = reinterpret_cast<__m256i*>(dst);
    _mm256_storeu_si256(out, _mm256_or_si256(_mm256_and_si256(keep, _mm256_loadu_si256(out)), s));
}

[[gnu::target("avx2")]] void key_rows_avx2(const uint16_t* src, int src_pitch, uint16_t* dst,
                                           int dst_pitch, int n, int rows) {
    for (int r = 0; r < rows; ++r) {
        const uint16_t* s = row_of(src, src_pitch, r);
        uint16_t* d = row_of(dst, dst_pitch, r);
        if (n < 8 || rows_overlap(s, d, n)) {
            row_copy16_key_scalar(s, d, n);
        } else if (n < 16) {
            key_row_sse2(s, d, n);
        } else {
            int i = 0;
            for (; i + 16 <= n; i += 16) key_step_avx2(s + i, d + i);
            if (i < n) key_step_avx2(s + n - 16, d + n - 16);
        }
    }
}

[[gnu::target("avx2")]] void half_rows_avx2(const uint16_t* src, int src_pitch, uint16_t* dst,
                                            int dst_pitch, int n, int rows) {
    const __m256i masks[3] = {_mm256_set1_epi16(static_cast<int16_t>(red_mask & 0xFFFF)),
                              _mm256_set1_epi16(static_cast<int16_t>(green_mask & 0xFFFF)),
                              _mm256_set1_epi16(static_cast<int16_t>(blue_mask & 0xFFFF))};
    const __m256i zero = _mm256_setzero_si256();
    const HalfSse2 narrow;
    for (int r = 0; r < rows; ++r) {
        const uint16_t* s = row_of(src, src_pitch, r);
        uint16_t* d = row_of(dst, dst_pitch, r);
        if (n < 8 || rows_overlap(s, d, n)) {
            row_blend_half_scalar(s, d, n);
            continue;
        }
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            __m256i mixed = zero;
            for (const __m256i& m : masks) {
                const __m256i a = _mm256_and_si256(sv, m), b = _mm256_and_si256(dv, m);
                const __m256i half = _mm256_add_epi16(_mm256_and_si256(a, b),
                                                      _mm256_srli_epi16(_mm256_xor_si256(a, b), 1));
                mixed = _mm256_or_si256(mixed, _mm256_and_si256(half, m));
            }
            const __m256i keep = _mm256_cmpeq_epi16(sv, zero);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_blendv_epi8(mixed, dv, keep));
        }
        narrow.row(s + i, d + i, n - i);
    }
}

// Thirty-two pixels a step with per-lane masks: only the lanes whose source is not 0 are stored,
// so the destination is not read for the keyed copy, and the last step of a row is cut to the
// pixels left instead of overlapping the one before. Masked-off lanes are neither read nor
// written, so no step reaches past the row.
[[gnu::always_inline, gnu::target("avx512f,avx512bw")]] inline __mmask32 lanes_left(int left) {
    return left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << left) - 1u);
}

[[gnu::target("avx512f,avx512bw")]] void key_rows_avx512(const uint16_t* src, int src_pitch,
                                                         uint16_t* dst, int dst_pitch, int n,
                                                         int rows) {
    for (int r = 0; r < rows; ++r) {
        const uint16_t* s = row_of(src, src_pitch, r);
        uint16_t* d = row_of(dst, dst_pitch, r);
        if (rows_overlap(s, d, n)) {
            row_copy16_key_scalar(s, d, n);
            continue;
        }
        for (int i = 0; i < n; i += 32) {
            const __mmask32 lanes = lanes_left(n - i);
            const __m512i sv = _mm512_maskz_loadu_epi16(lanes, s + i);
            _mm512_mask_storeu_epi16(d + i, _mm512_test_epi16_mask(sv, sv), sv);
        }
    }
}

[[gnu::target("avx512f,avx512bw")]] void half_rows_avx512(const uint16_t* src, int src_pitch,
                                                          uint16_t* dst, int dst_pitch, int n,
                                                          int rows) {
    const __m512i masks[3] = {_mm512_set1_epi16(static_cast<int16_t>(red_mask & 0xFFFF)),
                              _mm512_set1_epi16(static_cast<int16_t>(green_mask & 0xFFFF)),
                              _mm512_set1_epi16(static_cast<int16_t>(blue_mask & 0xFFFF))};
    for (int r = 0; r < rows; ++r) {
        const uint16_t* s = row_of(src, src_pitch, r);
        uint16_t* d = row_of(dst, dst_pitch, r);
        if (rows_overlap(s, d, n)) {
            row_blend_half_scalar(s, d, n);
            continue;
        }
        for (int i = 0; i < n; i += 32) {
            const __mmask32 lanes = lanes_left(n - i);
            const __m512i sv = _mm512_maskz_loadu_epi16(lanes, s + i);
            const __m512i dv = _mm512_maskz_loadu_epi16(lanes, d + i);
            __m512i mixed = _mm512_setzero_si512();
            for (const __m512i& m : masks) {
                const __m512i a = _mm512_and_si512(sv, m), b = _mm512_and_si512(dv, m);
                const __m512i half = _mm512_add_epi16(_mm512_and_si512(a, b),
                                                      _mm512_srli_epi16(_mm512_xor_si512(a, b), 1));
                mixed = _mm512_or_si512(mixed, _mm512_and_si512(half, m));
            }
            _mm512_mask_storeu_epi16(d + i, _mm512_test_epi16_mask(sv, sv), mixed);
        }
    }
}
#endif

}  // namespace

void key_rows_at(plat::VectorLevel level, const uint16_t* src, int src_pitch, uint16_t* dst,
                 int dst_pitch, int n, int rows) {
    switch (level) {
#if defined(KORVANE_VECTOR_DISPATCH)
    case plat::VectorLevel::AVX512:
        key_rows_avx512(src, src_pitch, dst, dst_pitch, n, rows);
        return;
    case plat::VectorLevel::AVX2: key_rows_avx2(src, src_pitch, dst, dst_pitch, n, rows); return;
#endif
#if defined(__SSE2__)
    case plat::VectorLevel::SSE2: key_rows_sse2(src, src_pitch, dst, dst_pitch, n, rows); return;
#endif
    default: key_rows_scalar(src, src_pitch, dst, dst_pitch, n, rows); return;
    }
}

void half_rows_at(plat::VectorLevel level, const uint16_t* src, int src_pitch, uint16_t* dst,
                  int dst_pitch, int n, int rows) {
    switch (level) {
#if defined(KORVANE_VECTOR_DISPATCH)
    case plat::VectorLevel::AVX512:
        half_rows_avx512(src, src_pitch, dst, dst_pitch, n, rows);
        return;
    case plat::VectorLevel::AVX2: half_rows_avx2(src, src_pitch, dst, dst_pitch, n, rows); return;
#endif
#if defined(__SSE2__)
    case plat::VectorLevel::SSE2: half_rows_sse2(src, src_pitch, dst, dst_pitch, n, rows); return;
#endif
    default: half_rows_scalar(src, src_pitch, dst, dst_pitch, n, rows); return;
    }
}
