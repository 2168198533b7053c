#include "map/move_range.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/color_fade.h"
#include "core/core.h"
#include "core/data_prepare.h"
#include "map/class_tables.h"
#include "map/map_view.h"
#include "map/range_overlay.h"
#include "map/stage_setup.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "media/sound_manager.h"
#include "platform/cpu_features.h"
#include "platform/table_rows.h"

uint8_t occupancy_map[MAP_CELLS_MAX];
uint16_t range_grid[MAP_CELLS_MAX];
CellXY cell_queue[CELL_QUEUE_SIZE];
int16_t path_length = 0;
uint8_t range_fill_size = 2;

uint8_t pos_unit = 255;
uint8_t pos_member = 255;
uint8_t pos_side = 255;

namespace {

constexpr int IMPASSABLE = -1;

int grid_w = 0;
int grid_h = 0;
uint32_t grid_changes = 0;
// The grid indices from written_lo to written_hi hold every cell of range_grid written since the
// last clear, and columns written_x0 to written_x1 at the grid's width of the time; none were
// written while written_lo > written_hi.
int written_lo = 0;
int written_hi = MAP_CELLS_MAX - 1;
int written_x0 = 0;
int written_x1 = MAP_DIM_MAX - 1;
int written_w = 0;  // the grid width the columns are of

void written(int lo, int hi, int x0, int x1) {
    written_lo = std::min(written_lo, lo);
    written_hi = std::max(written_hi, hi);
    written_x0 = std::min(written_x0, x0);
    written_x1 = std::max(written_x1, x1);
}

// The terrain bytes, or null when the map has none or they do not lie wholly in memory.
const uint8_t* terrain = nullptr;

struct FillUnit {
    int size;
    int move_type;
};

void sync_map() {
    grid_w = map_width < MAP_DIM_MAX ? map_width : MAP_DIM_MAX;
    grid_h = map_height < MAP_DIM_MAX ? map_height : MAP_DIM_MAX;
    if (grid_w != written_w) {
        // Columns at another width say nothing of where cells lie now.
        written_x0 = 0;
        written_x1 = MAP_DIM_MAX - 1;
        written_w = grid_w;
    }
    terrain = nullptr;
    if (grid_w > 0 && grid_h > 0 &&
        terrain_map.size() >= static_cast<std::size_t>(map_width) * grid_h)
        terrain = terrain_map.data();
}

const UnitRecord& unit_at(uint8_t unit) { return plat::row_or_first(unit_table, unit); }

// Footprint sizes come from the tables (2..4); a damaged record is kept within 1..8.
int footprint_size(const UnitRecord& u, uint8_t soldier) {
    int s = soldier ? u.soldier_size : u.leader_size;
    if (s < 1) s = 1;
    if (s > 8) s = 8;
    return s;
}

FillUnit fill_unit(uint8_t unit, uint8_t soldier) {
    const UnitRecord& u = unit_at(unit);
    FillUnit f;
    f.size = footprint_size(u, soldier);
    f.move_type = UNIT_AltMoveCheck(&u) ? 15 : category_move_type_of(u.category);
    return f;
}

int idx(int x, int y) { return y * grid_w + x; }
uint16_t points_at(int x, int y) { return range_grid[idx(x, y)] & RANGE_POINTS; }

int entry_cost(const FillUnit& f, int x, int y) {
    if (!terrain) return 1;
    const uint8_t kind = terrain[y * static_cast<int>(map_width) + x];
    if (kind >= TERRAIN_KINDS) return IMPASSABLE;
    const uint16_t c = move_cost_table[f.move_type][kind];
    return c >= MOVE_IMPASSABLE ? IMPASSABLE : c;
}

// Sum of the entry costs of the footprint at (x, y); a footprint off the map is impassable.
int footprint_cost(const FillUnit& f, int x, int y) {
    if (x < 0 || y < 0 || x + f.size > grid_w || y + f.size > grid_h) return IMPASSABLE;
    int sum = 0;
    for (int cy = y; cy < y + f.size; ++cy)
        for (int cx = x; cx < x + f.size; ++cx) {
            const int c = entry_cost(f, cx, cy);
            if (c == IMPASSABLE) return IMPASSABLE;
            sum += c;
        }
    return sum;
}

int ring_next(int i) { return i + 1 == CELL_QUEUE_SIZE ? 0 : i + 1; }

// The fill works on grids built for the cells it can touch. Per cell it keeps the points plus
// the footprint cost (level_grid): a try from a cell holding r points is taken exactly when r
// exceeds the neighbour's level, and then sets the level to r, so a try is one load, a compare,
// a conditional move and two stores. A cost of COST_BLOCKED never leaves points (a cell holds
// at most RANGE_POINTS), so impassable and off-map footprints are stored as it and sums
// saturate at it; a level is at most 2 * RANGE_POINTS and fits 16 bits.
constexpr uint32_t COST_BLOCKED = RANGE_POINTS;

uint16_t level_grid[MAP_CELLS_MAX];     // points plus footprint cost per cell
uint16_t expanded_grid[MAP_CELLS_MAX];  // points a cell had when last expanded, 0 for none
// The footprint cost per cell, and per cell as a source the steps it may take: bit 0 both
// horizontal steps allowed (x > 0 and x + size < the width), bit 1 both vertical ones (y > 0
// and y + size < the height). Both point into the kept costs the fill uses.
uint16_t* cost_grid = nullptr;
uint8_t* step_grid = nullptr;

// The fill's queue: grid indices in the order they are appended. Positions only grow; when the
// end comes near the buffer's end, the last CELL_QUEUE_SIZE entries (all pending ones and all
// that the ring keeps) move to the front.
constexpr int FILL_QUEUE_SIZE = 16384;
static_assert(FILL_QUEUE_SIZE >= 4 * CELL_QUEUE_SIZE);
constexpr int QUEUE_ROOM = CELL_QUEUE_SIZE - 1;  // pending entries the ring holds
uint16_t fill_queue[FILL_QUEUE_SIZE];

// Costs are at most COST_BLOCKED, the largest signed 16-bit value, so a sum of them saturated
// at it is a signed saturating add.
#if !defined(__SSE2__)
uint16_t add_costs(uint16_t a, uint16_t b) {
    const uint16_t sum = static_cast<uint16_t>(a + b);
    return sum < COST_BLOCKED ? sum : static_cast<uint16_t>(COST_BLOCKED);
}
#endif

// Row buffers are read and written a whole vector at a time, up to ROW_PAD lanes past the last
// cell of a row.
constexpr int ROW_PAD = 16;
constexpr int ROW_LANES = 8;

#if defined(__SSE2__)
// Sixteen bytes, or eight 16-bit lanes, from any address.
inline __m128i load_lanes(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
#endif

// The entry costs of terrain bytes 0..31 as bytes, 255 for an impassable one, for a lookup of
// sixteen bytes at once; usable when every passable kind costs less than 255 and every byte from
// 32 up is impassable.
struct EntryBytes {
    alignas(16) uint8_t low[16];
    alignas(16) uint8_t high[16];
    bool wide = false;  // usable, and the processor runs the AVX2 lookup
};
EntryBytes entry_bytes;

// kind_cost is a cost source's, whose bytes from TERRAIN_KINDS (below 32) up are impassable.
void set_entry_bytes(const uint16_t* kind_cost) {
    static_assert(TERRAIN_KINDS <= 32);
    entry_bytes.wide = false;
    uint8_t b[32];
    for (int k = 0; k < 32; ++k) {
        const uint16_t c = kind_cost[k];
        if (c != COST_BLOCKED && c >= 255) return;
        b[k] = c == COST_BLOCKED ? uint8_t{255} : static_cast<uint8_t>(c);
    }
    std::memcpy(entry_bytes.low, b, 16);
    std::memcpy(entry_bytes.high, b + 16, 16);
    entry_bytes.wide = plat::vector_level() >= plat::VectorLevel::AVX2;
}

#if defined(KORVANE_VECTOR_DISPATCH)
// Thirty-two cells a step from the byte tables; returns the first cell not done.
[[gnu::target("avx2")]] int entry_costs_avx2(const uint8_t* kinds, uint16_t* entry, int lo,
                                             int hi) {
    const __m256i low = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(entry_bytes.low)));
    const __m256i high = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(entry_bytes.high)));
    const __m256i nibble = _mm256_set1_epi8(0x0F), bit4 = _mm256_set1_epi8(0x10);
    const __m256i above = _mm256_set1_epi8(static_cast<char>(0xE0));
    const __m256i byte_blocked = _mm256_set1_epi16(255);
    const __m256i blocked = _mm256_set1_epi16(static_cast<short>(COST_BLOCKED));
    int x = lo;
    for (; x + 32 <= hi + 1; x += 32) {
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kinds + x));
        const __m256i i = _mm256_and_si256(k, nibble);
        const __m256i from_high = _mm256_cmpeq_epi8(_mm256_and_si256(k, bit4), bit4);
        __m256i c = _mm256_blendv_epi8(_mm256_shuffle_epi8(low, i), _mm256_shuffle_epi8(high, i),
                                       from_high);
        // Bytes from 32 up are impassable.
        const __m256i small = _mm256_cmpeq_epi8(_mm256_and_si256(k, above), _mm256_setzero_si256());
        c = _mm256_or_si256(c, _mm256_andnot_si256(small, _mm256_set1_epi8(-1)));
        for (int half = 0; half < 2; ++half) {
            const __m128i part = half ? _mm256_extracti128_si256(c, 1) : _mm256_castsi256_si128(c);
            __m256i wide = _mm256_cvtepu8_epi16(part);
            wide = _mm256_blendv_epi8(wide, blocked, _mm256_cmpeq_epi16(wide, byte_blocked));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(entry + x + 16 * half), wide);
        }
    }
    return x;
}
#endif

// entry[x] = the cost of terrain byte kinds[x], for x in [lo, hi]. Ground is mostly runs of one
// or two kinds, so sixteen bytes of at most two kinds take two lookups; on mixed ground the costs
// are looked up from the byte tables thirty-two at a time where the processor has AVX2.
void entry_costs(const uint8_t* kinds, const uint16_t* kind_cost, uint16_t* entry, int lo, int hi) {
    int x = lo;
#if defined(KORVANE_VECTOR_DISPATCH)
    if (entry_bytes.wide) x = entry_costs_avx2(kinds, entry, lo, hi);
#endif
#if defined(__SSE2__)
    for (; x + 16 <= hi + 1; x += 16) {
        const __m128i bytes = load_lanes(kinds + x);
        const uint8_t a = kinds[x];
        const __m128i is_a = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(a)));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(is_a)) & 0xFFFF;
        const uint8_t b = other ? kinds[x + std::countr_zero(other)] : a;
        const __m128i is_b = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(b)));
        if (_mm_movemask_epi8(_mm_or_si128(is_a, is_b)) != 0xFFFF) {
            for (int k = 0; k < 16; ++k) entry[x + k] = kind_cost[kinds[x + k]];
            continue;
        }
        const __m128i cost_a = _mm_set1_epi16(static_cast<short>(kind_cost[a]));
        const __m128i cost_b = _mm_set1_epi16(static_cast<short>(kind_cost[b]));
        const __m128i lo_b = _mm_unpacklo_epi8(is_b, is_b), hi_b = _mm_unpackhi_epi8(is_b, is_b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entry + x),
                         _mm_or_si128(_mm_and_si128(lo_b, cost_b), _mm_andnot_si128(lo_b, cost_a)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entry + x + 8),
                         _mm_or_si128(_mm_and_si128(hi_b, cost_b), _mm_andnot_si128(hi_b, cost_a)));
    }
#endif
    for (; x <= hi; ++x) entry[x] = kind_cost[kinds[x]];
}

#if defined(__SSE2__)
// in[x + K .. x + K + 7] from a = in[x .. x + 7] and b = in[x + 8 .. x + 15].
template <int K>
__m128i lanes_from(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_srli_si128(a, 2 * K), _mm_slli_si128(b, 16 - 2 * K));
}

template <int... K>
__m128i sum_lanes(__m128i a, [[maybe_unused]] __m128i b, std::integer_sequence<int, K...>) {
    __m128i sum = a;
    ((sum = _mm_adds_epi16(sum, lanes_from<K + 1>(a, b))), ...);
    return sum;
}
#endif

// out[x] = the S costs from in[x] summed (saturated), for x in [lo, hi]. Lanes past hi are
// written with sums of whatever the buffer holds there.
template <int S>
void sum_along(const uint16_t* in, uint16_t* out, int lo, int hi) {
#if defined(__SSE2__)
    // The S runs are shifted out of two loads: loads at other offsets would straddle the entry
    // costs' stores just made, which the processor cannot forward.
    __m128i a = load_lanes(in + lo);
    for (int x = lo; x <= hi; x += ROW_LANES) {
        const __m128i b = load_lanes(in + x + ROW_LANES);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         sum_lanes(a, b, std::make_integer_sequence<int, S - 1>{}));
        a = b;
    }
#else
    for (int x = lo; x <= hi; ++x) {
        uint16_t sum = in[x];
        for (int k = 1; k < S; ++k) sum = add_costs(sum, in[x + k]);
        out[x] = sum;
    }
#endif
}

// out[x] = rows[0][x] + ... + rows[S - 1][x] (saturated), for x in [lo, hi], as sum_along.
template <int S>
void sum_down(const uint16_t* const* rows, uint16_t* out, int lo, int hi) {
#if defined(__SSE2__)
    for (int x = lo; x <= hi; x += ROW_LANES) {
        __m128i sum = load_lanes(rows[0] + x);
        for (int k = 1; k < S; ++k) sum = _mm_adds_epi16(sum, load_lanes(rows[k] + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
#else
    for (int x = lo; x <= hi; ++x) {
        uint16_t sum = rows[0][x];
        for (int k = 1; k < S; ++k) sum = add_costs(sum, rows[k][x]);
        out[x] = sum;
    }
#endif
}
// The cells a fill can touch: rows y0..y1, row y holding the cells lo[y]..hi[y] (inclusive,
// all on the map). A fill reaches no farther than a number of steps from its queued cells, so
// the rows narrow by one cell a side for each row above or below those cells.
struct CellSpans {
    int y0 = 0, y1 = -1;
    int16_t lo[MAP_DIM_MAX], hi[MAP_DIM_MAX];
};

// The cells of row y whose footprints cover some cell of the row: the union of the spans of
// the S rows ending at y, which is the span of the widest of them (spans widen toward the
// middle rows).
void covering_span(const CellSpans& sp, int s, int y, int* lo, int* hi) {
    const int first = std::max(sp.y0, y - s + 1), last = std::min(sp.y1, y);
    int l = sp.lo[first], h = sp.hi[first];
    for (int k = first + 1; k <= last; ++k) {
        l = std::min(l, int(sp.lo[k]));
        h = std::max(h, int(sp.hi[k]));
    }
    *lo = l;
    *hi = h;
}

// Footprint costs and steps of every cell of the spans, S the footprint size, in one pass down
// the rows: each row of entry costs is summed along runs of S cells into a ring of the last S
// such rows, and a row of cells sums S of them. With Levels the pass also sets the fill's levels
// and clears its expanded points. A row of the spans may be empty (lo > hi). *least and *most
// are lowered and raised to the least footprint cost and the dearest passable one.
template <int S, bool Levels>
void build_costs(const uint16_t* kind_cost, const CellSpans& sp, uint16_t* least, uint16_t* most) {
    const int w = grid_w;
    const int last_x = w - S, last_y = grid_h - S;
    alignas(16) static uint16_t entry_row[MAP_DIM_MAX + ROW_PAD];
    alignas(16) static uint16_t ring[S][MAP_DIM_MAX + ROW_PAD];
    alignas(16) static uint16_t cost_row[MAP_DIM_MAX + ROW_PAD];
#if defined(__SSE2__)
    // Costs are at most COST_BLOCKED, so signed 16-bit minima and maxima order them; the lanes'
    // least and dearest are taken together after the last row.
    const __m128i blocked = _mm_set1_epi16(static_cast<short>(COST_BLOCKED));
    __m128i least8 = blocked, most8 = _mm_setzero_si128();
#endif
    // Per column the horizontal step bit: both steps are allowed from x = 1 to w - S - 1.
    alignas(16) static uint8_t horizontal[MAP_DIM_MAX];
    for (int x = 0; x < w; ++x) horizontal[x] = x >= 1 && x <= w - S - 1;
    int next = sp.y0;  // the next row of entry costs to sum
    auto sum_row = [&](int y) {
        int lo, hi;
        covering_span(sp, S, y, &lo, &hi);
        uint16_t* sums = ring[y % S];
        const int on_map_hi = std::min(hi, last_x);
        if (lo <= on_map_hi) {
            const int entry_hi = on_map_hi + S - 1;
            if (terrain) {
                entry_costs(terrain + y * static_cast<int>(map_width), kind_cost, entry_row, lo,
                            entry_hi);
            } else {
                std::fill(entry_row + lo, entry_row + entry_hi + 1, uint16_t{1});
            }
            sum_along<S>(entry_row, sums, lo, on_map_hi);
        }
        // Footprints reaching past the right edge are blocked.
        for (int x = std::max(lo, last_x + 1); x <= hi; ++x) sums[x] = COST_BLOCKED;
    };
    for (int y = sp.y0; y <= sp.y1; ++y) {
        const int lo = sp.lo[y], hi = sp.hi[y];
        if (lo > hi) continue;
        if (y <= last_y) {
            for (; next < y + S; ++next) sum_row(next);
            const uint16_t* rows[S];
            for (int k = 0; k < S; ++k) rows[k] = ring[(y + k) % S];
            sum_down<S>(rows, cost_row, lo, hi);
        } else {
            // Footprints reaching past the bottom edge are blocked.
            std::fill(cost_row + lo, cost_row + hi + 1, uint16_t{COST_BLOCKED});
        }
        const int row = y * w;
        uint16_t* const cost = cost_grid + row;
        uint16_t* const level = level_grid + row;
        uint16_t* const points = range_grid + row;
        int x = lo;
#if defined(__SSE2__)
        for (; x + ROW_LANES <= hi + 1; x += ROW_LANES) {
            const __m128i c = load_lanes(cost_row + x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cost + x), c);
            if constexpr (Levels) {
                const __m128i p = load_lanes(points + x);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(level + x),
                                 _mm_add_epi16(_mm_and_si128(p, blocked), c));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(expanded_grid + row + x),
                                 _mm_setzero_si128());
            }
            least8 = _mm_min_epi16(least8, c);
            most8 = _mm_max_epi16(most8, _mm_andnot_si128(_mm_cmpeq_epi16(c, blocked), c));
        }
#endif
        for (; x <= hi; ++x) {
            const uint16_t c = cost_row[x];
            cost[x] = c;
            if constexpr (Levels) {
                level[x] = static_cast<uint16_t>((points[x] & RANGE_POINTS) + c);
                expanded_grid[row + x] = 0;
            }
            *least = std::min(*least, c);
            *most = std::max(*most, c < COST_BLOCKED ? c : uint16_t{0});
        }
        // Both vertical steps are allowed from y = 1 to h - S - 1.
        const uint8_t vertical = (y > 0 && y + S < grid_h) ? 2 : 0;
        uint8_t* const steps = step_grid + row;
        for (int k = lo; k <= hi; ++k) steps[k] = horizontal[k] | vertical;
    }
#if defined(__SSE2__)
    alignas(16) uint16_t lanes[2][ROW_LANES];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), least8);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), most8);
    for (int k = 0; k < ROW_LANES; ++k) {
        *least = std::min(*least, lanes[0][k]);
        *most = std::max(*most, lanes[1][k]);
    }
#endif
}
// What footprint costs are built from: the map's shape and terrain bytes, the footprint and the
// cost per terrain byte of the movement type.
struct CostSource {
    const uint8_t* terrain;
    int map_width, w, h, size;
    uint16_t kind_cost[256];  // bytes from TERRAIN_KINDS up are always impassable
    bool operator==(const CostSource& o) const {
        return terrain == o.terrain && map_width == o.map_width && w == o.w && h == o.h &&
               size == o.size &&
               std::memcmp(kind_cost, o.kind_cost, TERRAIN_KINDS * sizeof kind_cost[0]) == 0;
    }
};

// Footprint costs and steps kept for one source over the spans they were built for, with a copy
// of the terrain rows they were built from (at grid indices). A unit's range is filled again and
// again while its move is chosen, and the units of a side take turns: a fill that finds costs of
// its source whose spans hold its own and whose terrain rows there are unchanged uses them as they
// are.
struct KeptCosts {
    bool built = false;
    uint32_t used = 0;  // when last used, for choosing the one to drop
    // The least footprint cost over the spans and the dearest passable one: every passable cell
    // has one footprint cost exactly when most <= least.
    uint16_t least = COST_BLOCKED, most = 0;
    CostSource source;
    CellSpans spans;
    std::vector<uint16_t> cost;
    std::vector<uint8_t> steps;
    std::vector<uint8_t> terrain_copy;  // rows copy_y0..copy_y1 hold the terrain's bytes
    int copy_y0 = 0, copy_y1 = -1;
    bool uniform() const { return most <= least; }
};
constexpr int KEPT_COSTS = 8;
KeptCosts kept[KEPT_COSTS];
uint32_t kept_clock = 0;
// The kept costs the last fill used and the terrain rows its footprint costs were summed from.
const KeptCosts* fill_costs = nullptr;
int fill_rows_y0 = 0, fill_rows_y1 = -1;

bool spans_hold(const CellSpans& outer, const CellSpans& inner) {
    if (inner.y0 < outer.y0 || inner.y1 > outer.y1) return false;
    for (int y = inner.y0; y <= inner.y1; ++y)
        if (inner.lo[y] < outer.lo[y] || inner.hi[y] > outer.hi[y]) return false;
    return true;
}

// The terrain rows the footprint costs of the spans' rows are summed from.
void footprint_rows(const CellSpans& sp, int size, int* y0, int* y1) {
    *y0 = sp.y0;
    *y1 = std::min(sp.y1 + size - 1, grid_h - 1);
}

// Copies terrain rows y0..y1 into the kept copy, which then holds the rows from the lower of
// the two firsts to the higher of the two lasts (the rows between are held already).
void copy_terrain(KeptCosts& k, int y0, int y1) {
    if (!terrain || y0 > y1) return;
    const int w = grid_w, mw = map_width;
    for (int y = y0; y <= y1; ++y)
        if (y < k.copy_y0 || y > k.copy_y1)
            std::memcpy(k.terrain_copy.data() + y * w, terrain + y * mw,
                        static_cast<std::size_t>(w));
    if (k.copy_y0 > k.copy_y1) {
        k.copy_y0 = y0;
        k.copy_y1 = y1;
        return;
    }
    k.copy_y0 = std::min(k.copy_y0, y0);
    k.copy_y1 = std::max(k.copy_y1, y1);
}

// True when rows y0..y1 of the terrain equal the copy kept with the costs; rows the copy does not
// hold are unequal.
bool terrain_kept(const KeptCosts& k, int y0, int y1) {
    if (!terrain) return true;
    if (y0 > y1) return true;
    if (y0 < k.copy_y0 || y1 > k.copy_y1) return false;
    const int w = grid_w, mw = map_width;
    if (mw == w)
        return std::memcmp(terrain + y0 * w, k.terrain_copy.data() + y0 * w,
                           static_cast<std::size_t>(y1 - y0 + 1) * w) == 0;
    for (int y = y0; y <= y1; ++y)
        if (std::memcmp(terrain + y * mw, k.terrain_copy.data() + y * w,
                        static_cast<std::size_t>(w)) != 0)
            return false;
    return true;
}

bool costs_reusable(const KeptCosts& k, const CostSource& src, const CellSpans& sp) {
    if (!k.built || !(src == k.source) || !spans_hold(k.spans, sp)) return false;
    int y0, y1;
    footprint_rows(sp, src.size, &y0, &y1);
    return terrain_kept(k, y0, y1);
}

// Costs and steps of the cells of the spans into k, and with Levels the fill's levels there.
template <bool Levels>
void build_part(KeptCosts& k, const CostSource& src, const CellSpans& sp) {
    set_entry_bytes(src.kind_cost);
    cost_grid = k.cost.data();
    step_grid = k.steps.data();
    uint16_t* const least = &k.least;
    uint16_t* const most = &k.most;
    switch (src.size) {
    case 1: build_costs<1, Levels>(src.kind_cost, sp, least, most); break;
    case 2: build_costs<2, Levels>(src.kind_cost, sp, least, most); break;
    case 3: build_costs<3, Levels>(src.kind_cost, sp, least, most); break;
    case 4: build_costs<4, Levels>(src.kind_cost, sp, least, most); break;
    case 5: build_costs<5, Levels>(src.kind_cost, sp, least, most); break;
    case 6: build_costs<6, Levels>(src.kind_cost, sp, least, most); break;
    case 7: build_costs<7, Levels>(src.kind_cost, sp, least, most); break;
    default: build_costs<8, Levels>(src.kind_cost, sp, least, most); break;
    }
}

template <bool Levels>
void build_costs(KeptCosts& k, const CostSource& src, const CellSpans& sp) {
    const std::size_t cells = static_cast<std::size_t>(grid_w) * grid_h;
    if (k.cost.size() < cells) {
        k.cost.resize(cells);
        k.steps.resize(cells);
        k.terrain_copy.resize(cells);
    }
    k.least = COST_BLOCKED;
    k.most = 0;
    build_part<Levels>(k, src, sp);
    k.copy_y0 = 0;
    k.copy_y1 = -1;
    int y0, y1;
    footprint_rows(sp, src.size, &y0, &y1);
    copy_terrain(k, y0, y1);
    k.source = src;
    k.spans = sp;
    k.built = true;
}

CostSource cost_source(const FillUnit& f) {
    CostSource src{};
    src.terrain = terrain;
    src.map_width = map_width;
    src.w = grid_w;
    src.h = grid_h;
    src.size = f.size;
    for (int k = 0; k < TERRAIN_KINDS; ++k) {
        const uint16_t c = move_cost_table[f.move_type][k];
        src.kind_cost[k] = static_cast<uint16_t>(c >= MOVE_IMPASSABLE ? COST_BLOCKED : c);
    }
    std::fill(src.kind_cost + TERRAIN_KINDS, src.kind_cost + 256, uint16_t{COST_BLOCKED});
    return src;
}

// Kept costs of the source valid over the spans: kept ones when they hold the spans; else, when
// the terrain is the one the source's kept costs were built from, those grown to the whole map,
// left and right of each row's old cells; else built anew over the spans, into the kept costs of
// the same source or the longest unused. Costs are grown to the whole map at once: the fills
// that follow (the other units of a side, a search extended frame by frame) then find them kept,
// and a whole row is built for much less a cell than the narrow strips a fill lacks. With Levels a
// build anew also sets the fill's levels over the spans; *levels_set tells whether it did.
template <bool Levels>
KeptCosts& costs_over(const CostSource& src, const CellSpans& sp, bool* levels_set) {
    *levels_set = false;
    KeptCosts* use = nullptr;
    for (KeptCosts& k : kept)
        if (k.built && k.source == src) use = &k;
    const bool holds = use && costs_reusable(*use, src, sp);
    int kept_y0 = 0, kept_y1 = -1;
    if (use) footprint_rows(use->spans, src.size, &kept_y0, &kept_y1);
    if (use && !holds && terrain_kept(*use, kept_y0, kept_y1)) {
        static CellSpans left, right, merged, whole;
        whole.y0 = 0;
        whole.y1 = grid_h - 1;
        std::fill(whole.lo, whole.lo + grid_h, int16_t{0});
        std::fill(whole.hi, whole.hi + grid_h, static_cast<int16_t>(grid_w - 1));
        const CellSpans& old = use->spans;
        merged.y0 = left.y0 = right.y0 = std::min(old.y0, whole.y0);
        merged.y1 = left.y1 = right.y1 = std::max(old.y1, whole.y1);
        constexpr int16_t EMPTY_LO = MAP_DIM_MAX, EMPTY_HI = -1;
        for (int y = merged.y0; y <= merged.y1; ++y) {
            int lo = EMPTY_LO, hi = EMPTY_HI;
            if (y >= old.y0 && y <= old.y1) {
                lo = old.lo[y];
                hi = old.hi[y];
            }
            left.lo[y] = right.lo[y] = EMPTY_LO;
            left.hi[y] = right.hi[y] = EMPTY_HI;
            if (y >= whole.y0 && y <= whole.y1) {
                const int nlo = whole.lo[y], nhi = whole.hi[y];
                if (lo > hi) {
                    left.lo[y] = static_cast<int16_t>(nlo);
                    left.hi[y] = static_cast<int16_t>(nhi);
                    lo = nlo;
                    hi = nhi;
                } else {
                    if (nlo < lo) {
                        left.lo[y] = static_cast<int16_t>(nlo);
                        left.hi[y] = static_cast<int16_t>(lo - 1);
                        lo = nlo;
                    }
                    if (nhi > hi) {
                        right.lo[y] = static_cast<int16_t>(hi + 1);
                        right.hi[y] = static_cast<int16_t>(nhi);
                        hi = nhi;
                    }
                }
            }
            merged.lo[y] = static_cast<int16_t>(lo);
            merged.hi[y] = static_cast<int16_t>(hi);
        }
        build_part<false>(*use, src, left);
        build_part<false>(*use, src, right);
        use->spans = merged;
        int y0, y1;
        footprint_rows(merged, src.size, &y0, &y1);
        copy_terrain(*use, y0, y1);
    } else if (!holds) {
        if (!use) {
            use = &kept[0];
            for (KeptCosts& k : kept)
                if (!k.built || (use->built && k.used < use->used)) use = &k;
        }
        build_costs<Levels>(*use, src, sp);
        *levels_set = Levels;
    }
    use->used = ++kept_clock;
    return *use;
}

// The fill's grids over the spans: footprint costs and steps of the source, levels from the
// points in range_grid, and no cell expanded yet. Returns true when every passable cell of the
// kept costs has one footprint cost.
bool build_grids(const FillUnit& f, const CellSpans& sp) {
    bool levels_set;
    KeptCosts& use = costs_over<true>(cost_source(f), sp, &levels_set);
    fill_costs = &use;
    footprint_rows(sp, f.size, &fill_rows_y0, &fill_rows_y1);
    cost_grid = use.cost.data();
    step_grid = use.steps.data();
    if (levels_set) return use.uniform();
    const int w = grid_w;
    for (int y = sp.y0; y <= sp.y1; ++y) {
        const int row = y * w;
        int x = sp.lo[y];
#if defined(__SSE2__)
        const __m128i point_bits = _mm_set1_epi16(static_cast<short>(RANGE_POINTS));
        for (; x + ROW_LANES <= sp.hi[y] + 1; x += ROW_LANES) {
            const __m128i p = load_lanes(range_grid + row + x);
            const __m128i c = load_lanes(cost_grid + row + x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(level_grid + row + x),
                             _mm_add_epi16(_mm_and_si128(p, point_bits), c));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(expanded_grid + row + x),
                             _mm_setzero_si128());
        }
#endif
        for (; x <= sp.hi[y]; ++x) {
            level_grid[row + x] =
                static_cast<uint16_t>((range_grid[row + x] & RANGE_POINTS) + cost_grid[row + x]);
            expanded_grid[row + x] = 0;
        }
    }
    return use.uniform();
}

// Back into range_grid: the points of cell n, its mark kept.
inline void store_point(int n) {
    range_grid[n] =
        static_cast<uint16_t>((range_grid[n] & RANGE_MARK) | (level_grid[n] - cost_grid[n]));
}

// The same for every cell of the spans.
void store_points(const CellSpans& sp) {
    const int w = grid_w;
    for (int y = sp.y0; y <= sp.y1; ++y) {
        const int row = y * w;
        int x = sp.lo[y];
#if defined(__SSE2__)
        const __m128i mark_bit = _mm_set1_epi16(static_cast<short>(RANGE_MARK));
        for (; x + ROW_LANES <= sp.hi[y] + 1; x += ROW_LANES) {
            const int n = row + x;
            const __m128i points =
                _mm_sub_epi16(load_lanes(level_grid + n), load_lanes(cost_grid + n));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(range_grid + n),
                _mm_or_si128(_mm_and_si128(load_lanes(range_grid + n), mark_bit), points));
        }
#endif
        for (; x <= sp.hi[y]; ++x) store_point(row + x);
    }
}

// The least entry cost of any cell for the movement type; 0 when some terrain is free.
uint32_t least_entry_cost(const FillUnit& f) {
    if (!terrain) return 1;
    uint32_t least = COST_BLOCKED;
    for (int k = 0; k < TERRAIN_KINDS; ++k)
        if (move_cost_table[f.move_type][k] < least) least = move_cost_table[f.move_type][k];
    return least;
}

bool on_map(int x, int y) { return x >= 0 && y >= 0 && x < grid_w && y < grid_h; }

// True when the fill reached c from n on a cheapest route (cost_c: footprint cost of c).
bool is_predecessor(int nx, int ny, int cx, int cy, int cost_c) {
    return static_cast<int>(points_at(nx, ny)) - cost_c == static_cast<int>(points_at(cx, cy));
}

bool usable(const FillUnit& f, int cx, int cy, int nx, int ny) {
    if (!on_map(nx, ny)) return false;
    if (!(range_grid[idx(nx, ny)] & RANGE_MARK)) return false;
    const int c = footprint_cost(f, cx, cy);
    if (c == IMPASSABLE) return false;
    return is_predecessor(nx, ny, cx, cy, c);
}

bool rects_overlap(int ax, int ay, int as, int bx, int by, int bs) {
    return ax < bx + bs && bx < ax + as && ay < by + bs && by < ay + as;
}

bool in_square(int x, int y, int cx, int cy, int size) {
    return x >= cx && x < cx + size && y >= cy && y < cy + size;
}

}  // namespace

int map_grid_width() {
    sync_map();
    return grid_w;
}

int map_grid_height() {
    sync_map();
    return grid_h;
}

uint32_t MAP_RangeGridChanges() { return grid_changes; }

void MAP_RangeGridTouched(int index) {
    ++grid_changes;
    sync_map();
    if (index < 0 || index >= MAP_CELLS_MAX) return;
    const int x = grid_w > 0 ? index % grid_w : 0;
    written(index, index, x, x);
}

void MAP_CostGridClear(uint16_t mask) {
    sync_map();
    ++grid_changes;
    if (written_lo > written_hi || grid_w <= 0) return;
    // Every written cell lies in the rows of the written indices and the written columns.
    const int w = grid_w;
    const int x0 = std::max(written_x0, 0), x1 = std::min(written_x1, w - 1);
    for (int row = written_lo / w * w; row <= written_hi; row += w) {
        uint16_t* const first = range_grid + row + x0;
        uint16_t* const last = range_grid + std::min(row + x1, MAP_CELLS_MAX - 1) + 1;
        if (mask != 0)
            for (uint16_t* c = first; c < last; ++c) *c &= mask;
        else if (first < last)
            std::fill(first, last, uint16_t{0});
    }
    if (mask != 0) return;
    written_lo = MAP_CELLS_MAX;
    written_hi = -1;
    written_x0 = MAP_DIM_MAX;
    written_x1 = -1;
}

void MAP_RangeExpand(uint8_t unit, uint8_t soldier, int head, int tail) {
    sync_map();
    ++grid_changes;
    const FillUnit f = fill_unit(unit, soldier);
    range_fill_size = static_cast<uint8_t>(f.size);
    if (head < 0 || head >= CELL_QUEUE_SIZE || tail < 0 || tail >= CELL_QUEUE_SIZE) return;
    const int queued = tail >= head ? tail - head : tail + CELL_QUEUE_SIZE - head;
    auto queued_cell = [&](int p) { return cell_queue[(head + p) % CELL_QUEUE_SIZE]; };

    // Every cell the fill can touch lies within the steps the largest queued points pay for at
    // the least footprint cost, plus the one step that is tried and refused.
    int min_x = grid_w, min_y = grid_h, max_x = -1, max_y = -1, most = 0;
    for (int p = 0; p < queued; ++p) {
        const CellXY c = queued_cell(p);
        if (c.x >= grid_w || c.y >= grid_h) continue;
        min_x = std::min(min_x, int(c.x));
        max_x = std::max(max_x, int(c.x));
        min_y = std::min(min_y, int(c.y));
        max_y = std::max(max_y, int(c.y));
        most = std::max(most, int(range_grid[idx(c.x, c.y)] & RANGE_POINTS));
    }
    if (max_x < 0) return;  // nothing on the map to expand from
    const uint32_t least = least_entry_cost(f) * static_cast<uint32_t>(f.size * f.size);
    const int reach =
        (least == 0 ? MAP_DIM_MAX : (most > 0 ? (most - 1) / static_cast<int>(least) : 0)) + 1;
    static CellSpans spans;
    spans.y0 = std::max(0, min_y - reach);
    spans.y1 = std::min(grid_h - 1, max_y + reach);
    int span_count = 0;
    for (int y = spans.y0; y <= spans.y1; ++y) {
        const int side = reach - (y < min_y ? min_y - y : (y > max_y ? y - max_y : 0));
        spans.lo[y] = static_cast<int16_t>(std::max(0, min_x - side));
        spans.hi[y] = static_cast<int16_t>(std::min(grid_w - 1, max_x + side));
        span_count += spans.hi[y] - spans.lo[y] + 1;
    }
    // The widest rows, those of the queued cells, hold the spans' first and last columns.
    const int span_x0 = std::max(0, min_x - reach), span_x1 = std::min(grid_w - 1, max_x + reach);
    const bool uniform = build_grids(f, spans);
    // The fill and the ring's update, with the tries chosen for the ground.
    auto fill = [&]<bool Uniform>() {
        const int w = grid_w;
        // Buffer positions: 0..queued-1 stand for the queued cells (read from the ring), then the
        // appended ones, up to end; base is how many positions were dropped from the front.
        int base = 0;
        uint16_t* end = fill_queue + queued;
        // One try of neighbour n, whose level is at lv, from a cell holding r points: taken when
        // the neighbour holds less than r minus its footprint cost and the ring has room. On
        // ground of mixed costs about half the tries are refused, in no pattern a branch
        // predictor learns, so a try always writes its entry at end and moves end only when
        // taken.
        auto try_cell = [&](unsigned r, uint16_t* lv, int n, bool has_room) {
            const unsigned level = *lv;
            const bool taken = (level < r) & has_room;
            *lv = static_cast<uint16_t>(taken ? r : level);
            *end = static_cast<uint16_t>(n);
            end += taken;
        };
        // Where every passable cell costs the same, the refusals follow the shape of the ground,
        // which a branch predictor learns, and a branch that skips the stores of a refused try is
        // cheaper.
        auto try_fast = [&](unsigned r, uint16_t* lv, int n) {
            if constexpr (Uniform) {
                if (*lv < r) {
                    *lv = static_cast<uint16_t>(r);
                    *end++ = static_cast<uint16_t>(n);
                }
            } else {
                try_cell(r, lv, n, true);
            }
        };
        // A cell queued again whose points have not changed since it was last expanded finds every
        // neighbour holding at least what it would give (points only grow), so its tries change
        // nothing, unless one was refused for a full ring. So while the ring has room for four more
        // entries such a cell is skipped and no try checks for room; once the ring first comes near
        // full, every cell is expanded with the checks.
        bool crowded = false;
        auto expand_fast = [&](int n) {
            uint16_t* const lv = level_grid + n;
            const unsigned r = *lv - cost_grid[n];
            if (r == expanded_grid[n]) return;
            expanded_grid[n] = static_cast<uint16_t>(r);
            const int steps = step_grid[n];
            if (steps == 3) {
                try_fast(r, lv - 1, n - 1);
                try_fast(r, lv + 1, n + 1);
                try_fast(r, lv - w, n - w);
                try_fast(r, lv + w, n + w);
                return;
            }
            if (steps & 1) {
                try_fast(r, lv - 1, n - 1);
                try_fast(r, lv + 1, n + 1);
            }
            if (steps & 2) {
                try_fast(r, lv - w, n - w);
                try_fast(r, lv + w, n + w);
            }
        };
        // Cell n popped at buffer position p.
        auto expand = [&](int p, int n) {
            auto has_room = [&] { return static_cast<int>(end - fill_queue) - p < QUEUE_ROOM; };
            if (!crowded && static_cast<int>(end - fill_queue) - p <= QUEUE_ROOM - 4)
                return expand_fast(n);
            crowded = true;
            uint16_t* const lv = level_grid + n;
            const unsigned r = *lv - cost_grid[n];
            const int steps = step_grid[n];
            if (steps & 1) {
                try_cell(r, lv - 1, n - 1, has_room());
                try_cell(r, lv + 1, n + 1, has_room());
            }
            if (steps & 2) {
                try_cell(r, lv - w, n - w, has_room());
                try_cell(r, lv + w, n + w, has_room());
            }
        };
        for (int p = 0; p < queued; ++p) {
            const CellXY c = queued_cell(p);
            if (c.x < grid_w && c.y < grid_h) expand(p, idx(c.x, c.y));
        }
        uint16_t* next = fill_queue + queued;  // the next entry to pop
        auto make_room = [&] {
            // At most CELL_QUEUE_SIZE - 1 entries are pending, so the last CELL_QUEUE_SIZE hold
            // them.
            const std::ptrdiff_t drop = (end - fill_queue) - CELL_QUEUE_SIZE;
            std::memmove(fill_queue, fill_queue + drop, CELL_QUEUE_SIZE * sizeof fill_queue[0]);
            base += static_cast<int>(drop);
            next -= drop;
            end -= drop;
        };
        uint16_t* const shift_at = fill_queue + (FILL_QUEUE_SIZE - 2 * CELL_QUEUE_SIZE);
        if (!crowded) {
            while (next != end && end <= next + (QUEUE_ROOM - 4)) {
                if (next > shift_at) make_room();
                expand_fast(*next++);
            }
        }
        for (; next != end; ++next) {
            if (next > shift_at) make_room();
            expand(static_cast<int>(next - fill_queue), *next);
        }
        // Only the cells a try took changed level. When they are few beside the spans (a search
        // extended at the border of a wide fill) they are stored one by one, if the buffer still
        // holds every one of them.
        const uint16_t* const taken = fill_queue + queued;
        if (base == 0 && (end - taken) * 4 < span_count)
            for (const uint16_t* e = taken; e != end; ++e) store_point(*e);
        else
            store_points(spans);
        written(spans.y0 * w, (spans.y1 + 1) * w - 1, span_x0, span_x1);

        // Into the ring, where each appended entry lands: the last CELL_QUEUE_SIZE are all that
        // stay. y = n / w by a multiply: exact for n below 2^16 and w up to 256.
        const uint64_t inverse = (uint64_t{1} << 32) / static_cast<uint64_t>(w) + 1;
        const int last = base + static_cast<int>(end - fill_queue);
        const int first = std::max(queued, last - CELL_QUEUE_SIZE);
        int slot = (head + first) % CELL_QUEUE_SIZE;
        const uint16_t* e = fill_queue + (first - base);
#if defined(__SSE2__)
        static_assert(sizeof(CellXY) == 2 && alignof(CellXY) == 1);
        if ((w & (w - 1)) == 0) {
            // A width of a power of two: x and y by a mask and a shift, eight entries a step,
            // each cell's two bytes x then y.
            const int shift = std::countr_zero(static_cast<unsigned>(w));
            const __m128i mask = _mm_set1_epi16(static_cast<short>(w - 1));
            const __m128i shift_by = _mm_cvtsi32_si128(shift);
            for (; end - e >= 8; e += 8, slot += 8) {
                if (slot + 8 > CELL_QUEUE_SIZE) break;
                const __m128i n = load_lanes(e);
                const __m128i xy = _mm_or_si128(_mm_and_si128(n, mask),
                                                _mm_slli_epi16(_mm_srl_epi16(n, shift_by), 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cell_queue + slot), xy);
            }
            if (slot == CELL_QUEUE_SIZE) slot = 0;
        }
#endif
        for (; e != end; ++e) {
            const uint32_t n = *e;
            const uint32_t y = static_cast<uint32_t>((n * inverse) >> 32);
            cell_queue[slot] = {static_cast<uint8_t>(n - y * static_cast<uint32_t>(w)),
                                static_cast<uint8_t>(y)};
            if (++slot == CELL_QUEUE_SIZE) slot = 0;
        }
    };
    if (uniform)
        fill.template operator()<true>();
    else
        fill.template operator()<false>();
}

void MAP_RangeCostsForget() {
    for (KeptCosts& k : kept) k.built = false;
}

int MAP_RangeSeed(uint8_t unit, uint8_t soldier, uint8_t x, uint8_t y, uint16_t points) {
    sync_map();
    ++grid_changes;
    if (!on_map(x, y)) return 1;
    cell_queue[0] = {x, y};
    uint16_t& cell = range_grid[idx(x, y)];
    cell = static_cast<uint16_t>((cell & RANGE_MARK) | (points & RANGE_POINTS));
    written(idx(x, y), idx(x, y), x, x);
    MAP_RangeExpand(unit, soldier, 0, 1);
    if (x > 0 && points_at(x - 1, y)) return 0;
    if (x < grid_w - 1 && points_at(x + 1, y)) return 0;
    if (y > 0 && points_at(x, y - 1)) return 0;
    if (y < grid_h - 1 && points_at(x, y + 1)) return 0;
    return 1;
}

int MAP_RangeSeedAfresh(uint8_t unit, uint8_t soldier, uint8_t x, uint8_t y, uint16_t points) {
    sync_map();
    const FillUnit f = fill_unit(unit, soldier);
    const CostSource src = cost_source(f);
    // The last fill made here, and the change count it left.
    static struct {
        bool valid = false;
        uint32_t changes = 0;
        uint8_t x = 0, y = 0;
        uint16_t points = 0;
        int result = 0;
        int y0 = 0, y1 = -1;
        const KeptCosts* costs = nullptr;
        CostSource source{};
    } last;
    // Nothing changed the grid since, and the costs it was filled with still hold for the
    // terrain rows it used: the grid holds what this fill would make.
    if (last.valid && last.changes == grid_changes && last.x == x && last.y == y &&
        last.points == points && last.source == src && last.costs->built &&
        last.costs->source == src && terrain_kept(*last.costs, last.y0, last.y1)) {
        range_fill_size = static_cast<uint8_t>(f.size);
        return last.result;
    }
    last.valid = false;
    MAP_CostGridClear(0);
    if (!on_map(x, y)) return 1;
    last.result = MAP_RangeSeed(unit, soldier, x, y, points);
    last.valid = fill_costs != nullptr;
    last.changes = grid_changes;
    last.x = x;
    last.y = y;
    last.points = points;
    last.y0 = fill_rows_y0;
    last.y1 = fill_rows_y1;
    last.costs = fill_costs;
    last.source = src;
    return last.result;
}

int MAP_RangeExtend(uint8_t unit, uint8_t soldier, uint16_t points, int* count) {
    sync_map();
    ++grid_changes;
    if (count) *count = 0;
    if (grid_w <= 0) return 0;
    // Rows and columns outside the written cells hold no points.
    const int x0 = std::max(3, written_x0), x1 = std::min(grid_w - 4, written_x1);
    const int y0 = std::max(3, written_lo / grid_w);
    const int y1 = std::min(grid_h - 4, written_hi / grid_w);
    if (x1 < x0 || y1 < y0) return 0;
    // The inner rows and columns holding points: only they are raised and only their cells
    // queued.
    static uint16_t columns[MAP_DIM_MAX];
    std::fill(columns + x0, columns + x1 + 1, uint16_t{0});
    int ry0 = -1, ry1 = -1;
    for (int y = y0; y <= y1; ++y) {
        const uint16_t* row = range_grid + idx(0, y);
        uint16_t any = 0;
        for (int x = x0; x <= x1; ++x) {
            any |= row[x];
            columns[x] |= row[x];
        }
        if (any & RANGE_POINTS) {
            if (ry0 < 0) ry0 = y;
            ry1 = y;
        }
    }
    if (ry0 < 0) return 0;
    int rx0 = x0, rx1 = x1;
    while ((columns[rx0] & RANGE_POINTS) == 0) ++rx0;
    while ((columns[rx1] & RANGE_POINTS) == 0) --rx1;

    // Only the terrain part of the footprint check decides here (it gives 3 for impassable
    // terrain or a footprint off the map whatever stands on it), so the unit's footprint costs
    // are taken over the cells with points and those around them. A cost below COST_BLOCKED is
    // an enterable footprint, COST_BLOCKED an impassable one unless a passable footprint's sum
    // can reach it.
    const FillUnit f = fill_unit(unit, soldier);
    const CostSource src = cost_source(f);
    static CellSpans around;
    around.y0 = ry0 - 1;
    around.y1 = ry1 + 1;
    for (int y = around.y0; y <= around.y1; ++y) {
        around.lo[y] = static_cast<int16_t>(rx0 - 1);
        around.hi[y] = static_cast<int16_t>(rx1 + 1);
    }
    bool levels_set;
    const uint16_t* const cost = costs_over<false>(src, around, &levels_set).cost.data();
    uint32_t dearest = 0;
    for (int k = 0; k < 256; ++k)
        if (src.kind_cost[k] < COST_BLOCKED)
            dearest = std::max<uint32_t>(dearest, src.kind_cost[k]);
    const bool blocked_exact = dearest * static_cast<uint32_t>(f.size * f.size) < COST_BLOCKED;
    auto enterable = [&](int x, int y) {
        if (cost[idx(x, y)] < COST_BLOCKED) return true;
        return !blocked_exact && footprint_cost(f, x, y) != IMPASSABLE;
    };
    // Raised points saturate below the mark bit instead of spilling into it.
    auto raise = [points](uint16_t c) {
        const uint32_t p = c & RANGE_POINTS;
        const uint32_t raised = std::min<uint32_t>(p + points, RANGE_POINTS);
        return static_cast<uint16_t>((c & RANGE_MARK) | (p != 0 ? raised : 0));
    };
    const int w = grid_w;
    int n = 0;
    for (int y = ry0; y <= ry1; ++y) {
        uint16_t* const row = range_grid + idx(0, y);
        if (n >= CELL_QUEUE_SIZE - 1) {
            for (int x = rx0; x <= rx1; ++x) row[x] = raise(row[x]);
            continue;
        }
        int x_done = rx0;
#if defined(__SSE2__)
        if (blocked_exact) {
            // Eight cells a step: the border test and the raise in one pass. A raise keeps a
            // cell with points above 0 and one without at 0, so the neighbours raised before
            // their turn test the same; the signed saturating add stops at RANGE_POINTS.
            const uint16_t* const c = cost + idx(0, y);
            const __m128i point_bits = _mm_set1_epi16(static_cast<short>(RANGE_POINTS));
            const __m128i mark_bit = _mm_set1_epi16(static_cast<short>(RANGE_MARK));
            const __m128i blocked = _mm_set1_epi16(static_cast<short>(COST_BLOCKED));
            const __m128i zero = _mm_setzero_si128();
            const __m128i add = _mm_set1_epi16(static_cast<short>(std::min(points, RANGE_POINTS)));
            // Lanes whose cell holds no points and whose footprint is enterable.
            auto open_cells = [&](__m128i cells, const uint16_t* footprint) {
                const __m128i empty = _mm_cmpeq_epi16(_mm_and_si128(cells, point_bits), zero);
                return _mm_andnot_si128(_mm_cmpeq_epi16(load_lanes(footprint), blocked), empty);
            };
            auto open = [&](const uint16_t* cell, const uint16_t* footprint) {
                return open_cells(load_lanes(cell), footprint);
            };
            // The left neighbours come from the cells before, held in register: a load one cell
            // back would straddle the eight cells just stored, which the processor cannot forward
            // from. Their points were raised or not as they were, which keeps them held or not.
            __m128i before = load_lanes(row + x_done - ROW_LANES);
            for (; x_done + ROW_LANES <= rx1 + 1; x_done += ROW_LANES) {
                const int x = x_done;
                const __m128i here = load_lanes(row + x);
                const __m128i left =
                    _mm_or_si128(_mm_slli_si128(here, 2), _mm_srli_si128(before, 14));
                before = here;
                const __m128i p = _mm_and_si128(here, point_bits);
                const __m128i held = _mm_xor_si128(_mm_cmpeq_epi16(p, zero), _mm_set1_epi16(-1));
                const __m128i border = _mm_or_si128(
                    _mm_or_si128(open_cells(left, c + x - 1), open(row + x + 1, c + x + 1)),
                    _mm_or_si128(open(row + x - w, c + x - w), open(row + x + w, c + x + w)));
                unsigned flags = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_packs_epi16(_mm_and_si128(held, border), zero)));
                const __m128i raised = _mm_and_si128(_mm_adds_epi16(p, add), held);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                                 _mm_or_si128(_mm_and_si128(here, mark_bit), raised));
                for (; flags != 0 && n < CELL_QUEUE_SIZE - 1; flags &= flags - 1)
                    cell_queue[n++] = {uint8_t(x + std::countr_zero(flags)), uint8_t(y)};
            }
        }
#endif
        // A cell is queued when it has points and a neighbour without points is enterable.
        static uint8_t wants[MAP_DIM_MAX + 8];
        if (blocked_exact) {
            const uint16_t* const c = cost + idx(0, y);
            const uint16_t *const up = row - w, *const down = row + w;
            auto open = [](uint16_t cell, uint16_t footprint) {
                return static_cast<uint8_t>(((cell & RANGE_POINTS) == 0) &
                                            (footprint < COST_BLOCKED));
            };
            for (int x = x_done; x <= rx1; ++x)
                wants[x] =
                    static_cast<uint8_t>(((row[x] & RANGE_POINTS) != 0) &
                                         (open(row[x - 1], c[x - 1]) | open(row[x + 1], c[x + 1]) |
                                          open(up[x], c[x - w]) | open(down[x], c[x + w])));
        } else {
            for (int x = x_done; x <= rx1; ++x) {
                wants[x] = 0;
                if ((row[x] & RANGE_POINTS) == 0) continue;
                wants[x] = (points_at(x - 1, y) == 0 && enterable(x - 1, y)) ||
                           (points_at(x + 1, y) == 0 && enterable(x + 1, y)) ||
                           (points_at(x, y - 1) == 0 && enterable(x, y - 1)) ||
                           (points_at(x, y + 1) == 0 && enterable(x, y + 1));
            }
        }
        for (int x = x_done; x <= rx1; ++x) row[x] = raise(row[x]);
        // Eight flags at a time: wanted cells are few beside those without.
        std::memset(wants + rx1 + 1, 0, 8);
        for (int x = x_done; x <= rx1 && n < CELL_QUEUE_SIZE - 1; x += 8) {
            uint64_t flags;
            std::memcpy(&flags, wants + x, sizeof flags);
            for (; flags != 0 && n < CELL_QUEUE_SIZE - 1; flags &= flags - 1)
                cell_queue[n++] = {uint8_t(x + std::countr_zero(flags) / 8), uint8_t(y)};
        }
    }
    if (count) *count = n;
    return n > 0 ? 1 : 0;
}

int MAP_RouteMark(uint8_t unit_x, uint8_t unit_y, uint8_t target_x, uint8_t target_y,
                  uint8_t unit) {
    (void)unit_x;
    (void)unit_y;
    MAP_CostGridClear(0x7FFF);
    if (!on_map(target_x, target_y) || range_grid[idx(target_x, target_y)] == 0) return 1;
    FillUnit f = fill_unit(unit, 0);
    f.size = range_fill_size ? range_fill_size : 1;
    range_grid[idx(target_x, target_y)] |= RANGE_MARK;
    cell_queue[0] = {target_x, target_y};
    int head = 0;
    int tail = 1;
    while (head != tail) {
        const int x = cell_queue[head].x;
        const int y = cell_queue[head].y;
        const int cost = footprint_cost(f, x, y);
        if (cost != IMPASSABLE) {
            const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            const bool ok[4] = {x != 0, x + f.size < grid_w, y != 0, y + 1 < grid_h};
            for (int i = 0; i < 4; ++i) {
                if (!ok[i]) continue;
                const int nx = nb[i][0];
                const int ny = nb[i][1];
                uint16_t& cell = range_grid[idx(nx, ny)];
                if ((cell & RANGE_MARK) || !is_predecessor(nx, ny, x, y, cost)) continue;
                if (ring_next(tail) == head) continue;
                cell |= RANGE_MARK;
                cell_queue[tail] = {uint8_t(nx), uint8_t(ny)};
                tail = ring_next(tail);
            }
        }
        head = ring_next(head);
    }
    return 0;
}

int MAP_PathWalk(uint8_t unit_x, uint8_t unit_y, uint8_t target_x, uint8_t target_y, uint8_t unit) {
    sync_map();
    ++grid_changes;
    FillUnit f = fill_unit(unit, 0);
    f.size = range_fill_size ? range_fill_size : 1;
    const int area = f.size * f.size;
    int x = target_x;
    int y = target_y;
    cell_queue[0] = {target_x, target_y};
    path_length = 1;
    if (!on_map(x, y)) return 1;

    // Appends n as often as the cell being left costs per footprint cell; false when the path
    // buffer is full.
    auto step_to = [&](int nx, int ny) {
        const int times = footprint_cost(f, x, y) / area;
        for (int i = 0; i < times; ++i) {
            if (path_length >= CELL_QUEUE_SIZE) return false;
            cell_queue[path_length++] = {uint8_t(nx), uint8_t(ny)};
        }
        x = nx;
        y = ny;
        return true;
    };
    auto try_step = [&](int sx, int sy) {
        if (!usable(f, x, y, x + sx, y + sy)) return 0;
        return step_to(x + sx, y + sy) ? 1 : -1;
    };
    // A diagonal want is split: the x part first, else the y part, then the other from there.
    auto try_split = [&](int sx, int sy) {
        int r = try_step(sx, 0);
        if (r < 0) return -1;
        if (r > 0) return try_step(0, sy);
        r = try_step(0, sy);
        if (r <= 0) return r;
        return try_step(sx, 0);
    };

    // Every step goes to a cell with more points, so the walk ends; the bound is a safeguard.
    for (int guard = 0; guard < MAP_CELLS_MAX; ++guard) {
        if (x == unit_x && y == unit_y) return 0;
        const int dx = unit_x - x;
        const int dy = unit_y - y;
        const int sx = dx >= 0 ? 1 : -1;
        const int sy = dy >= 0 ? 1 : -1;
        const int adx = std::abs(dx);
        const int ady = std::abs(dy);
        int e = 0;
        bool line = true;
        if (ady < adx) {
            for (int i = 0; i < adx && line; ++i) {
                e += ady + 1;
                int r;
                if (e > adx) {
                    e -= adx;
                    r = try_split(sx, sy);
                } else {
                    r = try_step(sx, 0);
                }
                if (r < 0) return 1;
                line = r > 0;
            }
        } else {
            for (int i = 0; i < ady && line; ++i) {
                e += adx + 1;
                int r;
                if (e > ady) {
                    e -= ady;
                    r = try_split(sx, sy);
                } else {
                    r = try_step(0, sy);
                }
                if (r < 0) return 1;
                line = r > 0;
            }
        }
        if (x == unit_x && y == unit_y) return 0;

        int bits = 0;
        if (usable(f, x, y, x - 1, y)) bits |= 1;
        if (usable(f, x, y, x + 1, y)) bits |= 2;
        if (usable(f, x, y, x, y - 1)) bits |= 4;
        if (usable(f, x, y, x, y + 1)) bits |= 8;
        if (bits == 0) return 1;
        const int rdx = std::abs(unit_x - x);
        const int rdy = std::abs(unit_y - y);
        if (rdx < rdy) {
            if (bits & 12) bits &= 12;
        } else if (bits & 3) {
            bits &= 3;
        }
        if ((bits & 3) == 3) bits &= ~2;
        if ((bits & 12) == 12) bits &= ~8;
        int r;
        if (bits & 1)
            r = try_step(-1, 0);
        else if (bits & 2)
            r = try_step(1, 0);
        else if (bits & 4)
            r = try_step(0, -1);
        else
            r = try_step(0, 1);
        if (r <= 0) return 1;
    }
    return 1;
}

int MAP_FootprintCheck(uint8_t unit, uint8_t soldier, int x, int y) {
    sync_map();
    const FillUnit f = fill_unit(unit, soldier);
    if (x < 0 || y < 0 || x + f.size > grid_w || y + f.size > grid_h) return 3;
    const uint8_t side = unit_at(unit).side;
    int result = 0;
    for (int cy = y; cy < y + f.size; ++cy) {
        for (int cx = x; cx < x + f.size; ++cx) {
            if (entry_cost(f, cx, cy) == IMPASSABLE) return 3;
            if (occupancy_map[idx(cx, cy)] == 255) continue;
            UNIT_PosSearch(cx, cy);
            if ((pos_side & side) == 0)
                result = 2;
            else if (result != 2)
                result = 1;
        }
    }
    return result;
}

int MAP_UnitOverlapCheck(uint8_t unit, uint8_t soldier, int x, int y) {
    sync_map();
    const FillUnit f = fill_unit(unit, soldier);
    if (x < 0 || y < 0 || x + f.size > grid_w || y + f.size > grid_h) return 3;
    for (int cy = y; cy < y + f.size; ++cy)
        for (int cx = x; cx < x + f.size; ++cx)
            if (entry_cost(f, cx, cy) == IMPASSABLE) return 3;
    const UnitRecord& me = unit_at(unit);
    const bool ignores_allies = (me.flags & UNIT_F_CONFUSE) || me.turn_effects[3] != 0;
    int result = 0;
    for (int j = 0; j < UNIT_MAX; ++j) {
        if (j == unit) continue;
        const UnitRecord& o = unit_table[j];
        if (o.flags & (UNIT_OUT_OF_PLAY | UNIT_F_LYING)) continue;
        const bool foe = (o.side & me.side) == 0 || ignores_allies;
        if (rects_overlap(x, y, f.size, o.cell_x[0], o.cell_y[0], o.leader_size)) {
            if (foe) return 2;
            result = 1;
        }
        const bool holds = o.stance == 2 || (o.flags & UNIT_F_SLEEP);
        if (!holds || o.soldier_count == 0 || (o.flags & (UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY)))
            continue;
        for (int m = 1; m <= 8; ++m) {
            if (!(o.alive_mask & member_bit_table[m]) || o.hp[m] == 0) continue;
            if (rects_overlap(x, y, f.size, o.cell_x[m], o.cell_y[m], o.soldier_size)) {
                if (foe) return 2;
                result = 1;
            }
        }
    }
    return result;
}

void MAP_RangeOutlineBuild(int dx, int dy, int columns, int rows) {
    sync_map();
    range_list_clear(&range_cells);
    if (grid_w <= 0 || grid_h <= 0) return;
    const int ox = view_x + dx;
    const int oy = view_y + dy;
    const int size = range_fill_size ? range_fill_size : 1;
    // The mask covers the whole grid, so no reached block of a large map is dropped.
    static uint8_t mask[MAP_CELLS_MAX];
    std::memset(mask, 0, static_cast<std::size_t>(grid_w) * grid_h);
    for (int y = oy; y < oy + rows; ++y) {
        for (int x = ox; x < ox + columns; ++x) {
            if (!on_map(x, y) || range_grid[idx(x, y)] == 0) continue;
            for (int by = y; by < y + size && by < grid_h; ++by)
                for (int bx = x; bx < x + size && bx < grid_w; ++bx) mask[idx(bx, by)] = 1;
        }
    }
    auto set = [&](int x, int y) { return on_map(x, y) && mask[idx(x, y)] != 0; };
    for (int y = oy; y < oy + rows; ++y) {
        for (int x = ox; x < ox + columns; ++x) {
            if (!set(x, y)) continue;
            int kind = 0;
            if (set(x, y - 1)) kind |= 1;
            if (set(x + 1, y)) kind |= 2;
            if (set(x, y + 1)) kind |= 4;
            if (set(x - 1, y)) kind |= 8;
            if (kind != 0) range_list_push(&range_cells, x, y, kind);
        }
    }
}

void MAP_RangeOutlineRefresh() {
    if (screen_picture) set_picture_mode(-16 * view_x, -16 * view_y, 1);
    if (pending_frame_skip != 0) {
        frame_skip_count = pending_frame_skip;
        pending_frame_skip = 0;
    }
    if (range_overlay_on == 1) MAP_RangeOutlineBuild(-2, -2, 44, 32);
}

uint8_t UNIT_PosSearch(int x, int y) {
    if (x >= 0 && y >= 0 && x < map_grid_width() && y < map_grid_height()) {
        const uint8_t v = occupancy_map[y * map_grid_width() + x];
        if (v < UNIT_MAX && (unit_table[v].flags & UNIT_OUT_OF_PLAY_OR_LYING) == 0) {
            const UnitRecord& u = unit_table[v];
            pos_unit = v;
            pos_side = u.side;
            if (in_square(x, y, u.cell_x[0], u.cell_y[0], u.leader_size)) {
                pos_member = 0;
                return v;
            }
            if ((u.flags & (UNIT_F_OFF_MAP | UNIT_F_LEADER_ONLY)) == 0) {
                for (int m = 1; m <= 8; ++m) {
                    if (!(u.alive_mask & member_bit_table[m])) continue;
                    if (in_square(x, y, u.cell_x[m], u.cell_y[m], u.soldier_size)) {
                        pos_member = static_cast<uint8_t>(m);
                        return v;
                    }
                }
            }
        }
    }
    pos_unit = pos_member = pos_side = 255;
    const int n = deploy_square_count < DEPLOY_SQUARE_MAX ? deploy_square_count : DEPLOY_SQUARE_MAX;
    for (int i = 0; i < n; ++i) {
        const DeploySquare& s = deploy_squares[i];
        if (s.unit == 255 && in_square(x, y, s.x, s.y, 2)) return static_cast<uint8_t>(128 + i);
    }
    return 255;
}
