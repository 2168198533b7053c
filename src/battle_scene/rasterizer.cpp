/*
 * Fills convex polygons and single spans into the draw target, clipped to battle_viewport. The
 * poly_ functions go through poly_impl, which finds the topmost vertex, sends two walkers down the
 * outline in opposite directions and hands their values on each row to span_impl; the span_
 * functions reach the same span_impl through span_call. A Rule template argument picks the pixel
 * rule and with it the number of interpolated values, so the rule is settled at compile time and
 * not per pixel. The viewport, the culling flag, the draw target and the pixel format are globals
 * looked up while drawing, so a change takes effect at the next polygon or span.
 */
#include "battle_scene/rasterizer.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The vector path needs the target attribute and __builtin_cpu_supports of GCC and Clang; without
// them the scalar loop in span_impl draws the whole span.
#define KORVANE_SPAN_AVX2 1
#endif

#include "battle_scene/battle_field.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"

BattleViewport battle_viewport = {40, 400, 40, 600};
int32_t backface_cull = 1;

namespace {

// Also the stride of a texture row: texel (u, v) is read at v x 256 + u, without consulting the
// picture's width.
constexpr int TEXTURE_SIDE = 256;

// COPY stores the texel, KEY stores it unless it is 0, LIGHT adds one value to its three channels
// and RGB adds three. WRITE stores the interpolated colour itself, and ADD_FRAME adds that colour
// to the pixel already in the target.
enum class Rule { COPY, KEY, LIGHT, RGB, WRITE, ADD_FRAME };

constexpr bool textured(Rule r) {
    return r == Rule::COPY || r == Rule::KEY || r == Rule::LIGHT || r == Rule::RGB;
}
constexpr int extra_attrs(Rule r) {
    return r == Rule::LIGHT                                               ? 1
           : (r == Rule::RGB || r == Rule::WRITE || r == Rule::ADD_FRAME) ? 3
                                                                          : 0;
}
// Interpolated values per span end: 2 for COPY and KEY, 3 for LIGHT, WRITE and ADD_FRAME, 5 for
// RGB. When there is a texture, slots 0 and 1 are its column and row and the light or colours
// follow.
constexpr int attr_count(Rule r) { return (textured(r) ? 2 : 0) + extra_attrs(r); }

// The viewport cut to the draw target.
struct Window {
    int64_t top, bottom, left, right;
};
// A viewport wholly beside the target gives a window with left at or past right; span_impl's test
// of n catches that case.
Window clip_window() {
    return {std::max<int64_t>(battle_viewport.top, 0),
            std::min<int64_t>(battle_viewport.bottom, DRAW_TARGET_ROWS),
            std::max<int64_t>(battle_viewport.left, 0),
            std::min<int64_t>(battle_viewport.right, draw_pitch)};
}

// The per-row or per-pixel step of a 16.16 value over n: d x 65536, plus 65535 when d is negative,
// divided with truncation.
inline int64_t delta(int64_t d, int64_t n) { return (d * 65536 + (d < 0 ? 65535 : 0)) / n; }

// end - num x (end - start) / den, and start + num x (end - start) / den, in 128 bits: both
// factors may span the whole 32-bit range.
inline int64_t clip_from_end(int64_t start, int64_t end, int64_t num, int64_t den) {
    // With values 0 to 100 over columns 30 to 50 and the window starting at 40, num is 10 and den
    // 20, so the new start is 100 - 10 x 100 / 20 = 50.
    return end - static_cast<int64_t>(static_cast<__int128>(num) * (end - start) / den);
}
inline int64_t clip_from_start(int64_t start, int64_t end, int64_t num, int64_t den) {
    return start + static_cast<int64_t>(static_cast<__int128>(num) * (end - start) / den);
}

// Light and colours come in 5-bit steps, so green needs doubling where its channel has 6 bits: a
// step of 3 becomes 6 of 63.
inline int64_t green_scale() { return pixel_format_is_565() ? 2 : 1; }

#if defined(KORVANE_SPAN_AVX2)
bool have_avx2() {
    // The processor is asked once, on the first call. The test must come before texel_rows_avx2,
    // whose instructions fault on a processor without AVX2.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// Eight texels a step of a copied or keyed span: the same column and row accumulators as one
// pixel at a time, each lane a pixel further on. A lane gathers the aligned pair of texels that
// holds its texel, so no read passes the 65536 texels. Returns the pixels drawn, a multiple of 8,
// and leaves the accumulators at the next pixel.
template <bool Key>
[[gnu::target("avx2")]] int64_t texel_rows_avx2(uint16_t* dst, int64_t n, const uint16_t* tex,
                                                uint32_t& col, uint32_t& row, uint32_t col_step,
                                                uint32_t row_step) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i c =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(col)),
                         _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(col_step))));
    __m256i r =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(row)),
                         _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(row_step))));
    // The steps are multiplied as unsigned numbers, so eight pixels' worth wraps modulo 2^32
    // exactly as eight single additions would.
    const __m256i c8 = _mm256_set1_epi32(static_cast<int>(col_step * 8));
    const __m256i r8 = _mm256_set1_epi32(static_cast<int>(row_step * 8));
    const __m256i low = _mm256_set1_epi32(0xFF), high = _mm256_set1_epi32(0xFF00);
    const __m256i pair_mask = _mm256_set1_epi32(0xFFFE), one = _mm256_set1_epi32(1);
    const __m256i texel_mask = _mm256_set1_epi32(0xFFFF);
    const int* base = reinterpret_cast<const int*>(tex);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The row's top byte lands in bits 8 to 15 and the low byte of the column's whole part in
        // bits 0 to 7, giving the same index as the scalar loop.
        const __m256i idx = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(r, 16), high),
                                            _mm256_and_si256(_mm256_srli_epi32(c, 16), low));
        // Clearing the lowest bit of the index picks the pair, and the scale of 2 turns texels
        // into bytes. Index 7 loads texels 6 and 7, and the shift of 16 below then brings texel 7
        // down.
        const __m256i pair = _mm256_i32gather_epi32(base, _mm256_and_si256(idx, pair_mask), 2);
        const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(idx, one), 4);
        const __m256i texels = _mm256_and_si256(_mm256_srlv_epi32(pair, shift), texel_mask);
        // The pack works within each 128-bit half and leaves the wanted texels in quarters 0 and
        // 2; the permute moves those two together into the low half.
        __m128i px = _mm256_castsi256_si128(
            _mm256_permute4x64_epi64(_mm256_packus_epi32(texels, texels), 0x08));
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        // Where the texel is 0 the blend takes the pixel already in the target, which is written
        // back unchanged.
        if constexpr (Key) {
            const __m128i keyed = _mm_cmpeq_epi16(px, _mm_setzero_si128());
            px = _mm_blendv_epi8(px, _mm_loadu_si128(out), keyed);
        }
        _mm_storeu_si128(out, px);
        c = _mm256_add_epi32(c, c8);
        r = _mm256_add_epi32(r, r8);
    }
    // The scalar tail carries on from these, so they advance by exactly the pixels drawn: for n =
    // 21, i is 16 and five pixels remain.
    col += col_step * static_cast<uint32_t>(i);
    row += row_step * static_cast<uint32_t>(i);
    return i;
}
#endif

// Draws one row between two ends given in either order. The arrays a and b hold the N values at
// the ends and are changed in place by the swap and the clipping, so a caller cannot reuse them
// afterwards.
template <Rule R>
void span_impl(int64_t y, int64_t xa, int64_t xb, int64_t* a, int64_t* b, const uint16_t* tex) {
    constexpr int N = attr_count(R);
    if (!draw_target) return;
    const Window w = clip_window();
    if (y < w.top || y >= w.bottom) return;
    // No width means no pixels, and the divisions by the width below rely on this exit.
    if (xa == xb) return;
    if (xb < xa) {
        std::swap(xa, xb);
        for (int i = 0; i < N; ++i) std::swap(a[i], b[i]);
    }
    if (xb <= w.left || xa >= w.right) return;
    if (xa < w.left) {
        // The share is measured back from the far end, before xa moves. The right-hand clip then
        // works from the new a and xa, so the two must stay in this order and each must change its
        // values before its column.
        for (int i = 0; i < N; ++i) a[i] = clip_from_end(a[i], b[i], xb - w.left, xb - xa);
        // Only an end that was cut is clamped, and only for COPY; other values outside 0 to 255
        // wrap when the texel is looked up.
        if constexpr (R == Rule::COPY) {
            a[0] = std::clamp<int64_t>(a[0], 0, 255);
            a[1] = std::clamp<int64_t>(a[1], 0, 255);
        }
        xa = w.left;
    }
    if (xb > w.right) {
        for (int i = 0; i < N; ++i) b[i] = clip_from_start(a[i], b[i], w.right - xa, xb - xa);
        if constexpr (R == Rule::COPY) {
            b[0] = std::clamp<int64_t>(b[0], 0, 255);
            b[1] = std::clamp<int64_t>(b[1], 0, 255);
        }
        xb = w.right;
    }
    const int64_t n = xb - xa;
    // Reached with n at or below 0 when the window itself has no columns; the steps below divide
    // by n.
    if (n <= 0) return;

    // 16.16 accumulators; for a textured span slot 1 (the row) is replaced by the 8.24 row below.
    int64_t acc[N > 0 ? N : 1], step[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i) {
        acc[i] = a[i] * 65536;
        // The bias in delta shortens falling steps: from 3 to 0 over 2 pixels the step is -65536,
        // one whole unit, while 0 to 3 gives 98304, one and a half.
        step[i] = delta(b[i] - a[i], n);
    }
    uint32_t row = 0;
    int32_t row_step = 0;
    if constexpr (textured(R)) {
        // Only the low 8 bits of the row survive; the step runs the shorter way round the wrap.
        const int64_t d = b[1] - a[1];
        row = static_cast<uint32_t>(a[1] & 255) << 24;
        uint32_t raw = static_cast<uint32_t>(d & 255) << 24;
        if (d < 0) raw |= 0xFFFFFFu;
        // For rows 10 to 210 over 8 pixels, d is 200, which as a signed top byte reads as -56, so
        // the step is -7 rows a pixel and the texture runs backwards through row 0 to reach 210
        // modulo 256.
        row_step = static_cast<int32_t>(static_cast<int32_t>(raw) / n);
    }
    uint16_t* dst = draw_target + y * draw_pitch + xa;
    if constexpr (R == Rule::COPY || R == Rule::KEY) {
        // Only the low 8 bits of the column's whole part are used, so the column runs modulo 2^32.
        uint32_t col = static_cast<uint32_t>(acc[0]);
        const uint32_t col_step = static_cast<uint32_t>(step[0]);
        const uint32_t rstep = static_cast<uint32_t>(row_step);
        int64_t i = 0;
#if defined(KORVANE_SPAN_AVX2)
        // Below eight pixels the vector loop would draw nothing. It advances col and row by
        // reference, and the loop after it finishes the span.
        if (n >= 8 && have_avx2())
            i = texel_rows_avx2<R == Rule::KEY>(dst, n, tex, col, row, col_step, rstep);
#endif
        for (; i < n; ++i) {
            const uint16_t texel = tex[((row >> 16) & 0xFF00u) | ((col >> 16) & 0xFFu)];
            if constexpr (R == Rule::COPY) {
                dst[i] = texel;
            } else if (texel) {
                dst[i] = texel;
            }
            col += col_step;
            row += rstep;
        }
        return;
    }
    const int64_t gs = green_scale();
    const int red_pos = pixel_format_is_565() ? 11 : 10;
    for (int64_t i = 0; i < n; ++i) {
        uint16_t texel = 0;
        // The row needs no mask, since shifting the 32-bit accumulator by 24 leaves 0 to 255; the
        // column does, as its accumulator is 64 bits wide and may be negative.
        if constexpr (textured(R)) texel = tex[(row >> 24) * TEXTURE_SIDE + ((acc[0] >> 16) & 255)];
        if constexpr (R == Rule::LIGHT) {
            const int64_t l = acc[2] >> 16;
            dst[i] = pixel_add_saturate(texel, l, l * gs, l);
        } else if constexpr (R == Rule::RGB) {
            dst[i] = pixel_add_saturate(texel, acc[2] >> 16, (acc[3] >> 16) * gs, acc[4] >> 16);
        } else if constexpr (R == Rule::WRITE) {
            // The parts are joined without a clamp, so the colours have to fit their channels: a
            // larger value would run into the neighbouring channel.
            dst[i] = static_cast<uint16_t>(static_cast<uint64_t>(acc[2] >> 16) |
                                           static_cast<uint64_t>((acc[1] >> 16) * gs) << 5 |
                                           static_cast<uint64_t>(acc[0] >> 16) << red_pos);
        } else {
            dst[i] = pixel_add_saturate(dst[i], acc[0] >> 16, (acc[1] >> 16) * gs, acc[2] >> 16);
        }
        for (int k = 0; k < N; ++k) acc[k] += step[k];
        if constexpr (textured(R)) row += static_cast<uint32_t>(row_step);
    }
}

// One edge walker: the segment it is on, as values at the row it was taken up and steps per row.
template <int K>
struct Walker {
    int end = 0;  // index of the segment's end vertex
    int64_t end_y = 0;
    int64_t take_row = 0;  // the row at which the segment was taken up
    // Slot 0 is x and the rest are the attributes in span order, all in 16.16.
    int64_t value[K] = {};
    int64_t step[K] = {};
};

template <int K>
struct Vertices {
    int count;
    const int32_t* x;
    const int32_t* y;
    const int32_t* attr[K - 1];
    // Puts x and the attributes under one index, so the walker interpolates them all in one loop.
    int64_t get(int v, int k) const { return k == 0 ? x[v] : attr[k - 1][v]; }
};

// Takes up segments while the end vertex lies at or above row y; dir -1 walks to the previous
// vertex, +1 to the next.
template <int K>
void walker_reach(Walker<K>& w, const Vertices<K>& vs, int dir, int64_t y) {
    // Horizontal edges and edges running upwards end at or above y and are passed over here. The
    // guard ends the loop for outlines that offer no vertex below y.
    for (int guard = 0; w.end_y <= y && guard <= 2 * vs.count; ++guard) {
        const int s = w.end;
        // Adding count keeps the remainder from going negative when dir is -1 and s is 0.
        const int e = (s + dir + vs.count) % vs.count;
        w.take_row = std::max<int64_t>(vs.y[s], w.take_row);
        const int64_t height = int64_t{vs.y[e]} - vs.y[s];
        for (int k = 0; k < K; ++k) {
            const int64_t d = vs.get(e, k) - vs.get(s, k);
            w.value[k] = vs.get(s, k) * 65536;
            // A segment of no height keeps its step undivided; it is passed over at once.
            w.step[k] = height != 0 ? delta(d, height) : d * 65536 + (d < 0 ? 65535 : 0);
        }
        w.end = e;
        w.end_y = vs.y[e];
    }
}

// The walker's whole parts on row y: the value at the row it was taken up plus one step per row
// walked since, that row included.
template <int K>
void walker_at(const Walker<K>& w, int64_t y, int64_t* out) {
    // The edge is taken one step down, at the bottom of the row. From x 10 at y 5 to x 20 at y 10
    // the step is 2: row 5 gives 12 and row 9 gives 20.
    const int64_t rows = y - w.take_row + 1;
    for (int k = 0; k < K; ++k) out[k] = (w.value[k] + w.step[k] * rows) >> 16;
}

template <Rule R>
void poly_impl(int count, const int32_t* x, const int32_t* y,
               std::initializer_list<const int32_t*> attrs, int32_t slot) {
    constexpr int N = attr_count(R);
    // One more than the attributes, for x in slot 0.
    constexpr int K = N + 1;
    if (count < 3 || !x || !y || !draw_target) return;
    const uint16_t* tex = nullptr;
    if constexpr (textured(R)) {
        const Picture16* p = sprite_slot(slot);
        if (!p || p->empty() || !texture_size_ok(*p)) return;
        tex = p->pixels;
    }
    Vertices<K> vs{count, x, y, {}};
    int k = 0;
    for (const int32_t* a : attrs) {
        if (!a) return;
        vs.attr[k++] = a;
    }
    // The second vertex is the corner between the two edges. On a screen with y downwards, (0,0),
    // (10,0), (10,10) gives 100 and is kept; a result of 0, with the three in line, is kept too.
    if (backface_cull && edge_cross(int64_t{x[0]} - x[1], int64_t{y[0]} - y[1],
                                    int64_t{x[2]} - x[1], int64_t{y[2]} - y[1]) < 0)
        return;
    int top = 0;
    int64_t min_y = y[0], max_y = y[0], min_x = x[0], max_x = x[0];
    for (int i = 1; i < count; ++i) {
        if (y[i] < min_y) {
            min_y = y[i];
            top = i;
        }
        max_y = std::max<int64_t>(max_y, y[i]);
        min_x = std::min<int64_t>(min_x, x[i]);
        max_x = std::max<int64_t>(max_x, x[i]);
    }
    const Window w = clip_window();
    if (max_y < w.top || min_y >= w.bottom) return;
    // A shortcut for polygons wholly to one side; for the other rules span_impl turns away each
    // row by itself.
    if constexpr (R == Rule::COPY || R == Rule::KEY)
        if (max_x < w.left || min_x >= w.right) return;

    Walker<K> wa, wb;
    // Both walkers start with their end on the top vertex, so the first walker_reach takes up the
    // edge leaving it on each side.
    wa.end = wb.end = top;
    wa.end_y = wb.end_y = min_y;
    wa.take_row = wb.take_row = min_y;
    const int64_t first = std::max(min_y, w.top);
    // The row of the lowest vertex is left out, so polygons meeting at that height do not both
    // draw it, and a polygon of no height draws nothing.
    const int64_t last = std::min(max_y, w.bottom);
    for (int64_t row = first; row < last; ++row) {
        // Starting below the top vertex costs nothing extra: the walkers skip whole edges and
        // multiply by the rows passed. Which walker is on the left is not known here; span_impl
        // swaps the ends if needed.
        walker_reach(wa, vs, -1, row);
        walker_reach(wb, vs, +1, row);
        int64_t ea[K], eb[K];
        walker_at(wa, row, ea);
        walker_at(wb, row, eb);
        span_impl<R>(row, ea[0], eb[0], ea + 1, eb + 1, tex);
    }
}

}  // namespace

bool texture_size_ok(const Picture16& pic) {
    return !pic.empty() && pic.width >= TEXTURE_SIDE && pic.height >= TEXTURE_SIDE;
}

int32_t texel_clamp(int32_t v) { return std::clamp(v, 0, 255); }

int64_t edge_cross(int64_t a, int64_t b, int64_t c, int64_t d) { return b * c - a * d; }

uint16_t pixel_add_saturate(uint16_t base, int64_t red, int64_t green, int64_t blue) {
    const bool f565 = pixel_format_is_565();
    const int64_t rmask = f565 ? 0xF800 : 0x7C00, gmask = f565 ? 0x07E0 : 0x03E0, bmask = 0x001F;
    const int rs = f565 ? 11 : 10;
    // Addends beyond a channel's range saturate it either way.
    auto chan = [](int64_t v, int64_t add, int shift, int64_t mask) {
        // The widest channel has 63 steps, so 64 already drives any value to its limit, and the
        // product below stays small.
        add = std::clamp<int64_t>(add, -64, 64);
        // Works on the channel in its place in the pixel. The sum is a multiple of the channel's
        // lowest bit, so nothing leaks below it: red 20 plus 15 on a 5-6-5 display is 35 and is
        // cut to 0xF800.
        return std::clamp<int64_t>(v + add * (int64_t{1} << shift), 0, mask);
    };
    return static_cast<uint16_t>(chan(base & rmask, red, rs, rmask) |
                                 chan(base & gmask, green, 5, gmask) |
                                 chan(base & bmask, blue, 0, bmask));
}

PixelAdd::PixelAdd() {
    const bool f565 = pixel_format_is_565();
    red = f565 ? 0xF800 : 0x7C00;
    // On a 5-5-5 display a set top bit in the added pixel alone exceeds the red mask, so it drives
    // red to full.
    red_add = f565 ? 0xF800 : 0xFC00;
    green = f565 ? 0x07E0 : 0x03E0;
}

uint16_t pixel_add_pixels(uint16_t base, uint16_t add) { return PixelAdd{}(base, add); }

void poly_textured(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                   const int32_t* v, int32_t slot) {
    poly_impl<Rule::COPY>(count, x, y, {u, v}, slot);
}
void poly_textured_key(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                       const int32_t* v, int32_t slot) {
    poly_impl<Rule::KEY>(count, x, y, {u, v}, slot);
}
void poly_textured_light(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                         const int32_t* v, const int32_t* light, int32_t slot) {
    poly_impl<Rule::LIGHT>(count, x, y, {u, v, light}, slot);
}
void poly_textured_rgb(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                       const int32_t* v, const int32_t* r, const int32_t* g, const int32_t* b,
                       int32_t slot) {
    poly_impl<Rule::RGB>(count, x, y, {u, v, r, g, b}, slot);
}
void poly_gouraud(int count, const int32_t* x, const int32_t* y, const int32_t* r, const int32_t* g,
                  const int32_t* b) {
    // The slot is ignored, as a rule without a texture never looks it up.
    poly_impl<Rule::WRITE>(count, x, y, {r, g, b}, 0);
}
void poly_gouraud_add(int count, const int32_t* x, const int32_t* y, const int32_t* r,
                      const int32_t* g, const int32_t* b) {
    poly_impl<Rule::ADD_FRAME>(count, x, y, {r, g, b}, 0);
}

namespace {
// A texture of at least 256 x 256 texels is assumed for the pixel pointer handed to a span.
template <Rule R>
void span_call(int32_t y, int32_t xa, int32_t xb, std::initializer_list<int32_t> ends,
               const uint16_t* tex) {
    constexpr int N = attr_count(R);
    if (textured(R) && !tex) return;
    int64_t a[N], b[N];
    int i = 0;
    // The list holds pairs, first the value at xa and then at xb, in the slot order span_impl
    // expects.
    for (auto it = ends.begin(); it != ends.end() && i < N; ++i) {
        a[i] = *it++;
        b[i] = *it++;
    }
    span_impl<R>(y, xa, xb, a, b, tex);
}
}  // namespace

void span_textured(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                   int32_t vb, const uint16_t* tex) {
    span_call<Rule::COPY>(y, xa, xb, {ua, ub, va, vb}, tex);
}
void span_textured_key(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                       int32_t vb, const uint16_t* tex) {
    span_call<Rule::KEY>(y, xa, xb, {ua, ub, va, vb}, tex);
}
void span_textured_light(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                         int32_t vb, int32_t la, int32_t lb, const uint16_t* tex) {
    span_call<Rule::LIGHT>(y, xa, xb, {ua, ub, va, vb, la, lb}, tex);
}
void span_textured_rgb(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                       int32_t vb, int32_t ra, int32_t rb, int32_t ga, int32_t gb, int32_t ba,
                       int32_t bb, const uint16_t* tex) {
    span_call<Rule::RGB>(y, xa, xb, {ua, ub, va, vb, ra, rb, ga, gb, ba, bb}, tex);
}
void span_gouraud(int32_t y, int32_t xa, int32_t xb, int32_t ra, int32_t rb, int32_t ga, int32_t gb,
                  int32_t ba, int32_t bb) {
    span_call<Rule::WRITE>(y, xa, xb, {ra, rb, ga, gb, ba, bb}, nullptr);
}
void span_gouraud_add(int32_t y, int32_t xa, int32_t xb, int32_t ra, int32_t rb, int32_t ga,
                      int32_t gb, int32_t ba, int32_t bb) {
    span_call<Rule::ADD_FRAME>(y, xa, xb, {ra, rb, ga, gb, ba, bb}, nullptr);
}
