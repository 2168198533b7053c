/*
 * Checks the polygon and span fills by drawing the same shape twice: once through the real
 * functions into the shared screen, once through a slow model that paints a picture of its own.
 * Both sample the same texture, and the two pictures are then compared pixel by pixel. The pixel
 * format, the viewport and the back-face flag are globals, so a test that changes one must change
 * the model's matching field as well. Other tests call single spans with hand-worked numbers,
 * which pins down clipping, wrapping and saturation without leaning on the model. The last test
 * compares the two packed pixel adds with a channel-wise sum.
 */
#include "battle_scene/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "battle_scene/battle_field.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "media/sound_manager.h"
#include "scene_fixture.h"

using scenetest::BACKGROUND;
using scenetest::SceneTarget;
using scenetest::test_texel;

namespace {

// ---- A per-pixel model of the fill, written step by step from the rules: walkers step row by
// row from the top vertex, spans are cut and interpolated with the same divisions. ----

enum class Kind { TEXTURED, KEY, LIGHT, RGB, GOURAUD, GOURAUD_ADD };

// The Gouraud kinds keep r, g, b in attributes 0 to 2, so treating one of them as textured would
// read its colours as u and v.
bool is_textured(Kind k) {
    return k == Kind::TEXTURED || k == Kind::KEY || k == Kind::LIGHT || k == Kind::RGB;
}

// One polygon as parallel arrays: entry i of x, y and each attribute list belongs to vertex i. The
// vertex count is taken from x, so a shorter list would be read past its end.
struct Poly {
    std::vector<int32_t> x, y;
    std::vector<std::vector<int32_t>> attr;  // u, v[, light | r, g, b] or r, g, b
};

// Change per step in 16.16 fixed point. C++ division truncates towards zero, and the 65535 added
// to a negative numerator pulls the result further up: -1 over 2 steps gives (-65536 + 65535) / 2
// = 0, while +1 over 2 gives 32768. n must not be zero.
int64_t model_delta(int64_t d, int64_t n) { return (d * 65536 + (d < 0 ? 65535 : 0)) / n; }

int64_t sat(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Adds to each channel where it sits in the pixel and clamps it there, so a carry cannot reach the
// next channel. In 5-6-5, red 30 plus 2 is 32 << 11, which is above 0xF800 and becomes 31 << 11.
// The amounts may be negative, hence multiplication rather than a shift. Callers pass green
// already doubled for 5-6-5.
uint16_t model_add(uint16_t base, int64_t r, int64_t g, int64_t b, bool f565) {
    const int64_t rm = f565 ? 0xF800 : 0x7C00, gm = f565 ? 0x07E0 : 0x03E0;
    const int rs = f565 ? 11 : 10;
    const int64_t rr = sat((base & rm) + r * (int64_t{1} << rs), 0, rm);
    const int64_t gg = sat((base & gm) + g * 32, 0, gm);
    const int64_t bb = sat((base & 31) + b, 0, 31);
    return static_cast<uint16_t>(rr | gg | bb);
}

// The limits are half-open: row 40 and column 40 are drawn, row 400 and column 600 are not. span
// writes px with no check other than these limits, so they must stay within 640 by 480.
struct Model {
    std::vector<uint16_t> px = std::vector<uint16_t>(640 * 480, BACKGROUND);
    std::vector<uint16_t> tex;
    int top = 40, bottom = 400, left = 40, right = 600;
    bool f565 = true;
    bool cull = true;

    // Fills columns xa up to but not including xb on row y. a and b hold the attributes at the two
    // ends, taken by value because swapping and clipping change them.
    void span(Kind k, int64_t y, int64_t xa, int64_t xb, std::vector<int64_t> a,
              std::vector<int64_t> b) {
        if (xa == xb) return;
        // The walkers are not known to be left and right, as a bow tie crosses over halfway down.
        // Ends and attributes must swap together or the texture would be mirrored.
        if (xb < xa) {
            std::swap(xa, xb);
            std::swap(a, b);
        }
        if (xb <= left || xa >= right) return;
        const size_t n_attr = a.size();
        // The new start value is measured back from the right end: with u from 0 to 100 over
        // columns 0 to 100 and left at 40, it is 100 - 60 * 100 / 100 = 40. The 128-bit product is
        // there because both factors can be differences of extreme 32-bit values.
        if (xa < left) {
            for (size_t i = 0; i < n_attr; ++i)
                a[i] = b[i] - static_cast<int64_t>(static_cast<__int128>(xb - left) *
                                                   (b[i] - a[i]) / (xb - xa));
            // Only the opaque kind clamps a clipped end to the texture. The other kinds keep the
            // out-of-range value, and the masks further down wrap it.
            if (k == Kind::TEXTURED) a[0] = sat(a[0], 0, 255), a[1] = sat(a[1], 0, 255);
            xa = left;
        }
        // Runs after the left cut and uses the moved xa and a, so a span cut on both sides is
        // rounded twice, in this order.
        if (xb > right) {
            for (size_t i = 0; i < n_attr; ++i)
                b[i] = a[i] + static_cast<int64_t>(static_cast<__int128>(right - xa) *
                                                   (b[i] - a[i]) / (xb - xa));
            if (k == Kind::TEXTURED) b[0] = sat(b[0], 0, 255), b[1] = sat(b[1], 0, 255);
            xb = right;
        }
        // Given the rejections above, n can only be zero or less when the viewport itself is
        // empty. The test also protects the divisions by n below.
        const int64_t n = xb - xa;
        if (n <= 0) return;
        std::vector<int64_t> val(n_attr), step(n_attr);
        for (size_t i = 0; i < n_attr; ++i)
            val[i] = a[i] * 65536, step[i] = model_delta(b[i] - a[i], n);
        uint32_t vrow = 0;
        int32_t vstep = 0;
        // The texture row is kept in the top 8 bits of a 32-bit number, so going past row 255 or
        // below row 0 wraps by plain unsigned overflow. The signed reading of the top byte picks
        // the direction: a difference of 127 steps forwards, 128 becomes -128 and steps backwards.
        if (is_textured(k)) {
            vrow = static_cast<uint32_t>(a[1] & 255) << 24;
            const int64_t d = b[1] - a[1];
            uint32_t raw = static_cast<uint32_t>(d & 255) << 24;
            // Filling the low bits rounds a negative step towards zero. For d = -1 the number
            // becomes -1, so over 10 pixels the step is 0 and the span stays on its first row.
            if (d < 0) raw |= 0xFFFFFF;
            vstep = static_cast<int32_t>(raw) / static_cast<int32_t>(n);
        }
        // Colour amounts are given in five-bit steps. Green has six bits in 5-6-5 and needs twice
        // the amount for the same brightness.
        const int64_t gs = f565 ? 2 : 1;
        for (int64_t x = xa; x < xb; ++x) {
            uint16_t& p = px[y * 640 + x];
            uint16_t t = 0;
            // The shift rounds down, so u = -1 stays -1 and the mask turns it into column 255. The
            // row needs no mask, as 8 bits are all that is left of vrow.
            if (is_textured(k)) t = tex[(vrow >> 24) * 256 + ((val[0] >> 16) & 255)];
            switch (k) {
            case Kind::TEXTURED: p = t; break;
            case Kind::KEY:
                if (t) p = t;
                break;
            // Light is added to the texel, not to what is already on the screen, so a zero texel
            // is written too.
            case Kind::LIGHT: {
                const int64_t l = val[2] >> 16;
                p = model_add(t, l, l * gs, l, f565);
                break;
            }
            case Kind::RGB:
                p = model_add(t, val[2] >> 16, (val[3] >> 16) * gs, val[4] >> 16, f565);
                break;
            case Kind::GOURAUD:
                // The channels are packed without masks or clamping, so a value outside 0 to 31
                // would spill into its neighbour.
                p = static_cast<uint16_t>((val[2] >> 16) | ((val[1] >> 16) * gs) << 5 |
                                          (val[0] >> 16) << (f565 ? 11 : 10));
                break;
            case Kind::GOURAUD_ADD:
                // The one kind that reads the screen: the pixel already there is the base of the
                // sum, so drawing order and the cleared background affect the result.
                p = model_add(p, val[0] >> 16, (val[1] >> 16) * gs, val[2] >> 16, f565);
                break;
            }
            // Stepping after the write gives the first pixel the exact start value and leaves the
            // last pixel one step short of the end value.
            for (size_t i = 0; i < n_attr; ++i) val[i] += step[i];
            vrow += static_cast<uint32_t>(vstep);
        }
    }

    // Walks two edges down from the top vertex and hands one span per row to span. Rows run from
    // the highest vertex up to, but not including, the lowest.
    void poly(Kind k, const Poly& p) {
        const int n = static_cast<int>(p.x.size());
        if (n < 3) return;
        // The sign comes from the first three vertices alone, also for larger polygons. For
        // (100,100), (300,150), (200,300) it is -50 * -100 + 200 * 150 = 35000, so the triangle is
        // kept. Zero, as for points in one line, is not culled.
        if (cull) {
            const int64_t c = (int64_t{p.y[0]} - p.y[1]) * (int64_t{p.x[2]} - p.x[1]) -
                              (int64_t{p.x[0]} - p.x[1]) * (int64_t{p.y[2]} - p.y[1]);
            if (c < 0) return;
        }
        int topv = 0;
        int64_t miny = p.y[0], maxy = p.y[0], minx = p.x[0], maxx = p.x[0];
        for (int i = 1; i < n; ++i) {
            // The strict comparison keeps the first of several equally high vertices as the
            // starting point for both walkers.
            if (p.y[i] < miny) miny = p.y[i], topv = i;
            maxy = std::max<int64_t>(maxy, p.y[i]);
            minx = std::min<int64_t>(minx, p.x[i]);
            maxx = std::max<int64_t>(maxx, p.x[i]);
        }
        if (maxy < top || miny >= bottom) return;
        // Only these two kinds are rejected by their x range here; the others rely on span to drop
        // each row.
        if ((k == Kind::TEXTURED || k == Kind::KEY) && (maxx < left || minx >= right)) return;
        const size_t na = p.attr.size();
        // Column 0 is x and the rest are attributes, so positions and attributes go through
        // exactly the same fixed-point arithmetic.
        auto value = [&](int v, size_t c) -> int64_t { return c == 0 ? p.x[v] : p.attr[c - 1][v]; };
        // An edge walker: end is the vertex it is heading for, cur and step hold x and the
        // attributes in 16.16. Both walkers start with end on the top vertex, which makes the row
        // loop fetch their first edges before anything is drawn.
        struct W {
            int end;
            std::vector<int64_t> cur, step;
        } A{topv, std::vector<int64_t>(na + 1), std::vector<int64_t>(na + 1)}, B = A;
        // Moves a walker on to its next edge, backwards through the list for -1 and forwards for
        // +1; adding n keeps the index from going negative. cur restarts from the vertex's exact
        // value, so rounding does not build up from edge to edge.
        auto take = [&](W& w, int dir) {
            const int s = w.end, e = (s + dir + n) % n;
            const int64_t h = int64_t{p.y[e]} - p.y[s];
            for (size_t c = 0; c <= na; ++c) {
                const int64_t d = value(e, c) - value(s, c);
                w.cur[c] = value(s, c) * 65536;
                // A level edge has no height to divide by. Its step is not used either: take is
                // called when the start vertex is at or above the current row, so a level or
                // upward edge ends there too and is passed at once.
                w.step[c] = h ? model_delta(d, h) : d * 65536 + (d < 0 ? 65535 : 0);
            }
            w.end = e;
        };
        for (int64_t y = miny; y < maxy;) {
            if (y >= bottom) break;
            // Stays on the same row until this walker's end lies below it. That terminates because
            // y is less than maxy, so some vertex is still further down.
            if (p.y[A.end] <= y) {
                take(A, -1);
                continue;
            }
            if (p.y[B.end] <= y) {
                take(B, +1);
                continue;
            }
            std::vector<int64_t> a(na), b(na);
            // The walkers step before the row is drawn, so row y shows the values belonging to y +
            // 1. This gives the top row of a pointed shape some width.
            for (size_t c = 0; c <= na; ++c) A.cur[c] += A.step[c], B.cur[c] += B.step[c];
            for (size_t c = 0; c < na; ++c) a[c] = A.cur[c + 1] >> 16, b[c] = B.cur[c + 1] >> 16;
            // Rows above the viewport are walked but not painted. Skipping them outright would
            // leave the walkers at the wrong position on the first visible row.
            if (y >= top) span(k, y, A.cur[0] >> 16, B.cur[0] >> 16, a, b);
            ++y;
        }
    }
};

// Sends the polygon to the real function of its kind. Attributes are fetched only in the chosen
// case, so a polygon needs just the lists its kind uses: two for the plain textured kinds, three
// for light and Gouraud, five for RGB. The Gouraud calls ignore slot.
void run(Kind k, const Poly& p, int slot) {
    const int n = static_cast<int>(p.x.size());
    auto A = [&](size_t i) { return p.attr[i].data(); };
    switch (k) {
    case Kind::TEXTURED: poly_textured(n, p.x.data(), p.y.data(), A(0), A(1), slot); break;
    case Kind::KEY: poly_textured_key(n, p.x.data(), p.y.data(), A(0), A(1), slot); break;
    case Kind::LIGHT: poly_textured_light(n, p.x.data(), p.y.data(), A(0), A(1), A(2), slot); break;
    case Kind::RGB:
        poly_textured_rgb(n, p.x.data(), p.y.data(), A(0), A(1), A(2), A(3), A(4), slot);
        break;
    case Kind::GOURAUD: poly_gouraud(n, p.x.data(), p.y.data(), A(0), A(1), A(2)); break;
    case Kind::GOURAUD_ADD: poly_gouraud_add(n, p.x.data(), p.y.data(), A(0), A(1), A(2)); break;
    }
}

// Textured polygons: x, y, u, v.
Poly tq(std::vector<int32_t> x, std::vector<int32_t> y, std::vector<int32_t> u,
        std::vector<int32_t> v) {
    // u must come before v, since both run and the model read attribute 0 as u.
    return {std::move(x), std::move(y), {std::move(u), std::move(v)}};
}

// The name is more than a label: one test below matches it as text to decide whether the case
// should draw.
struct PolyCase {
    const char* name;
    Poly poly;
};

// Clockwise on the screen (drawn with the back-face test on) unless the name says otherwise.
const std::vector<PolyCase>& textured_cases() {
    // Built once and shared by reference between the tests. A case added here is run by all of
    // them, so it also needs the right answer in the list of undrawn names.
    static const std::vector<PolyCase> cases = {
        {"inside triangle", tq({100, 300, 200}, {100, 150, 300}, {0, 255, 128}, {0, 40, 255})},
        {"inside quad",
         tq({100, 400, 420, 90}, {60, 80, 350, 330}, {0, 255, 255, 0}, {0, 0, 255, 255})},
        {"flat top", tq({100, 300, 250}, {100, 100, 200}, {0, 200, 30}, {10, 10, 250})},
        {"flat bottom", tq({200, 300, 100}, {100, 250, 250}, {50, 0, 255}, {0, 255, 255})},
        {"clipped left", tq({-50, 200, 100}, {100, 120, 300}, {0, 255, 100}, {0, 30, 255})},
        {"clipped right", tq({500, 700, 560}, {100, 200, 300}, {0, 255, 10}, {0, 100, 255})},
        {"clipped top", tq({200, 400, 300}, {-30, 100, 200}, {0, 255, 128}, {0, 128, 255})},
        {"clipped bottom", tq({200, 400, 300}, {300, 350, 460}, {0, 255, 128}, {0, 128, 255})},
        {"clipped on all sides",
         tq({-100, 800, 900, -50}, {-60, -80, 600, 560}, {0, 255, 255, 0}, {0, 0, 255, 255})},
        {"edge exactly on the viewport",
         tq({40, 600, 600, 40}, {40, 40, 400, 400}, {0, 255, 255, 0}, {0, 0, 255, 255})},
        {"one past the viewport",
         tq({39, 601, 601, 39}, {39, 39, 401, 401}, {0, 255, 255, 0}, {0, 0, 255, 255})},
        {"wholly left", tq({-100, 39, 0}, {100, 150, 300}, {0, 255, 0}, {0, 0, 255})},
        {"wholly right", tq({600, 700, 650}, {100, 150, 300}, {0, 255, 0}, {0, 0, 255})},
        {"wholly above", tq({100, 300, 200}, {-100, -50, 40}, {0, 255, 0}, {0, 0, 255})},
        {"wholly below", tq({100, 300, 200}, {400, 420, 460}, {0, 255, 0}, {0, 0, 255})},
        {"all on one row", tq({100, 300, 200}, {200, 200, 200}, {0, 255, 0}, {0, 0, 255})},
        {"all on one column", tq({200, 200, 200}, {100, 200, 300}, {0, 255, 0}, {0, 0, 255})},
        {"repeated vertex",
         tq({100, 100, 300, 200}, {100, 100, 150, 300}, {0, 0, 255, 0}, {0, 0, 0, 255})},
        {"tiny (no span)", tq({100, 101, 100}, {100, 100, 101}, {5, 6, 5}, {7, 7, 8})},
        {"two rows", tq({100, 110, 100}, {100, 100, 102}, {5, 6, 5}, {7, 7, 8})},
        {"texture wrap coordinates",
         tq({100, 500, 300}, {60, 100, 380}, {-300, 700, 256}, {-1, 512, 1000})},
        {"beyond 16 bits", tq({-40000, 40000, 300}, {100, 120, 390}, {0, 255, 128}, {0, 0, 255})},
        {"huge",
         tq({-2000000000, 2000000000, 300}, {-200000, 100, 200000}, {0, 255, 128}, {0, 0, 255})},
        {"extreme", tq({INT32_MIN, INT32_MAX, 0}, {-100000, 50, 100000}, {INT32_MIN, INT32_MAX, 0},
                       {0, 255, INT32_MAX})},
        {"anticlockwise (culled)",
         tq({100, 200, 300}, {100, 300, 150}, {0, 128, 255}, {0, 255, 40})},
        {"bow tie",
         tq({100, 500, 100, 500}, {60, 380, 380, 60}, {0, 255, 0, 255}, {0, 255, 255, 0})},
        {"walker passes an upward edge",
         tq({200, 300, 250, 100}, {50, 200, 120, 300}, {0, 255, 128, 0}, {0, 64, 128, 255})},
        {"concave dart",
         tq({300, 500, 300, 100}, {50, 350, 200, 350}, {128, 255, 128, 0}, {0, 255, 128, 255})},
        {"pentagon", tq({300, 450, 400, 200, 150}, {50, 150, 350, 350, 150}, {128, 255, 200, 50, 0},
                        {0, 100, 255, 255, 100})},
    };
    return cases;
}

class RasterizerTest : public SceneTarget {
protected:
    // The model gets its own copy of the 256 * 256 = 65536 texels in slot 5, so both sides sample
    // the same picture.
    void SetUp() override {
        SceneTarget::SetUp();
        scenetest::fill_texture(sprite_slots[5]);
        model.tex.assign(sprite_slots[5].pixels.get(), sprite_slots[5].pixels.get() + 65536);
    }
    // Counts the differences and reports them in one message with the first position. The check is
    // not fatal, so the remaining cases still run after a mismatch.
    void expect_model(const std::string& what) {
        int first_bad = -1, bad = 0;
        for (int i = 0; i < 640 * 480; ++i)
            if (screen[i] != model.px[i]) {
                if (first_bad < 0) first_bad = i;
                ++bad;
            }
        EXPECT_EQ(bad, 0) << what << ": first difference at x " << first_bad % 640 << " y "
                          << first_bad / 640;
    }
    Model model;
};

TEST_F(RasterizerTest, TexturedPolygonsMatchThePerPixelModel) {
    for (int cull : {1, 0})
        for (Kind k : {Kind::TEXTURED, Kind::KEY}) {
            // The flag and the model's copy change together; with only one of them set, the
            // anticlockwise case would differ.
            backface_cull = cull;
            model.cull = cull != 0;
            for (const auto& c : textured_cases()) {
                // Both pictures are reset for each case, otherwise pixels left by an earlier
                // polygon could hide or fake a difference.
                std::fill(screen.begin(), screen.end(), BACKGROUND);
                std::fill(model.px.begin(), model.px.end(), BACKGROUND);
                run(k, c.poly, 5);
                model.poly(k, c.poly);
                expect_model(std::string(c.name) + (k == Kind::KEY ? " (key)" : "") +
                             (cull ? "" : " (no culling)"));
            }
        }
}

// Checks the table itself: a case that silently draws nothing would match the model without
// testing anything. The back-face flag is not set here, so the expectations depend on the fixture
// having it on.
TEST_F(RasterizerTest, EveryCaseDrawsOrNotAsItsNameSays) {
    for (const auto& c : textured_cases()) {
        std::fill(screen.begin(), screen.end(), BACKGROUND);
        run(Kind::TEXTURED, c.poly, 5);
        const bool drawn = std::count(screen.begin(), screen.end(), BACKGROUND) != 640 * 480;
        const std::string n = c.name;
        // The upward-edge case belongs here because of its first three vertices: -150 * -50 - -100
        // * -80 = 7500 - 8000 = -500, so it is culled. The tiny triangle has one row, where the
        // right edge steps from 101 down to 100 and leaves a span of no width.
        const bool empty = n.rfind("wholly", 0) == 0 || n == "all on one row" ||
                           n == "all on one column" || n == "anticlockwise (culled)" ||
                           n == "tiny (no span)" || n == "walker passes an upward edge";
        EXPECT_EQ(drawn, !empty) << n;
    }
}

TEST_F(RasterizerTest, NothingOutsideTheViewportIsWritten) {
    for (const auto& c : textured_cases()) {
        std::fill(screen.begin(), screen.end(), BACKGROUND);
        run(Kind::TEXTURED, c.poly, 5);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (y < 40 || y >= 400 || x < 40 || x >= 600) {
                    // A fatal check, so one stray fill stops at its first pixel instead of
                    // printing thousands of lines.
                    ASSERT_EQ(at(x, y), BACKGROUND) << c.name << " " << x << "," << y;
                }
    }
}

TEST_F(RasterizerTest, ViewportEdgesAreExactlyInclusiveAndExclusive) {
    // A quad over the whole screen (u, v constant) covers exactly columns 40-599 and rows 40-399.
    run(Kind::TEXTURED, tq({-10, 700, 700, -10}, {-10, -10, 500, 500}, {3, 3, 3, 3}, {1, 1, 1, 1}),
        5);
    // With u and v constant, every covered pixel shows this one texel, so the checks depend on
    // coverage alone.
    const uint16_t t = test_texel(3, 1);
    EXPECT_EQ(at(40, 40), t);
    EXPECT_EQ(at(599, 399), t);
    EXPECT_EQ(at(39, 200), BACKGROUND);
    EXPECT_EQ(at(600, 200), BACKGROUND);
    EXPECT_EQ(at(300, 39), BACKGROUND);
    EXPECT_EQ(at(300, 400), BACKGROUND);
}

// The sloping edge moves 200 columns in 100 rows, 2 a row, and steps before drawing. Row 100
// therefore covers columns 100 and 101, and row 199 reaches up to column 300.
TEST_F(RasterizerTest, TheLowestRowIsNeverDrawnAndTheHighestIs) {
    // Rows 100..199 of a right triangle: row 100 has a span, row 200 (the lowest vertex) not.
    run(Kind::TEXTURED, tq({100, 300, 100}, {100, 200, 200}, {1, 1, 1}, {2, 2, 2}), 5);
    int row100 = 0, row199 = 0, row200 = 0;
    for (int x = 0; x < 640; ++x) {
        row100 += at(x, 100) != BACKGROUND;
        row199 += at(x, 199) != BACKGROUND;
        row200 += at(x, 200) != BACKGROUND;
    }
    EXPECT_GT(row100, 0);
    EXPECT_GT(row199, 0);
    EXPECT_EQ(row200, 0);
}

TEST_F(RasterizerTest, BackFaceTestFollowsTheFlag) {
    // The same three points in two orders. The cross product is 10000 for the first and -10000 for
    // the second, and pixel (190, 120) lies inside both.
    const Poly cw = tq({100, 200, 200}, {100, 100, 200}, {1, 1, 1}, {1, 1, 1});
    const Poly acw = tq({100, 200, 200}, {100, 200, 100}, {1, 1, 1}, {1, 1, 1});
    struct Row {
        int cull;
        const Poly* p;
        bool drawn;
    } rows[] = {{1, &cw, true}, {1, &acw, false}, {0, &cw, true}, {0, &acw, true}};
    for (const auto& r : rows) {
        std::fill(screen.begin(), screen.end(), BACKGROUND);
        backface_cull = r.cull;
        run(Kind::TEXTURED, *r.p, 5);
        EXPECT_EQ(at(190, 120) != BACKGROUND, r.drawn) << "cull " << r.cull;
    }
}

// With a, b as vertex 0 minus vertex 1 and c, d as vertex 2 minus vertex 1, x before y, this is
// the sum the model uses for its back-face test.
TEST(EdgeCross, IsBTimesCMinusATimesD) {
    EXPECT_EQ(edge_cross(2, 3, 5, 7), 3 * 5 - 2 * 7);
    // The triangle (0, 0), (1, 0), (1, 1) gives +1.
    EXPECT_EQ(edge_cross(0 - 1, 0 - 0, 1 - 1, 1 - 0), 1);
    // The products are 2^62 and -(2^62 - 2^31), so the result is 2^63 - 2^31, which just fits in
    // 64 bits. Arithmetic in 32 bits would lose it.
    EXPECT_EQ(edge_cross(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX),
              int64_t{INT32_MIN} * INT32_MIN - int64_t{INT32_MIN} * INT32_MAX);
}

TEST(TexelClamp, LimitsAndOnePast) {
    struct {
        int32_t in, out;
    } rows[] = {{-1, 0},        {0, 0},           {255, 255}, {256, 255},
                {INT32_MIN, 0}, {INT32_MAX, 255}, {77, 77}};
    for (auto r : rows) EXPECT_EQ(texel_clamp(r.in), r.out) << r.in;
}

TEST_F(RasterizerTest, SpanEndsAreClippedToTheViewport) {
    // After the row and the two columns, the arguments come in pairs: u at the start and end, then
    // v at the start and end.
    span_textured(200, 30, 700, 0, 0, 0, 0, sprite_slots[5].pixels);
    const uint16_t t0 = test_texel(0, 0);
    for (int x = 0; x < 640; ++x)
        EXPECT_EQ(at(x, 200), (x >= 40 && x < 600) ? t0 : BACKGROUND) << x;
    // Rows 399 and 40 are drawn; 400 and 39 not.
    struct {
        int y;
        bool drawn;
    } rows[] = {{39, false}, {40, true}, {399, true}, {400, false}, {-1, false}, {480, false}};
    for (auto r : rows) {
        span_gouraud(r.y, 100, 102, 1, 1, 1, 1, 1, 1);
        // The range test must come first, because at() has no pixel for rows -1 and 480. For those
        // two rows the point is that the call writes nothing.
        EXPECT_EQ(r.y >= 0 && r.y < 480 && at(100, r.y) != BACKGROUND, r.drawn) << r.y;
    }
}

TEST_F(RasterizerTest, TextureCoordinatesWrapModulo256) {
    // Columns 256 and -1 address texels 0 and 255 (the rows of the texture likewise).
    span_textured_key(100, 100, 101, 256, 256, 3, 3, sprite_slots[5].pixels);
    span_textured_key(101, 100, 101, -1, -1, 3, 3, sprite_slots[5].pixels);
    span_textured_key(102, 100, 101, 7, 7, 259, 259, sprite_slots[5].pixels);
    EXPECT_EQ(at(100, 100), test_texel(0, 3));
    EXPECT_EQ(at(100, 101), test_texel(255, 3));
    EXPECT_EQ(at(100, 102), test_texel(7, 3));
}

// A cut start is worked out from the far end: 400 - 60 * 500 / 100 = 100, and 100 - 60 * 1100 /
// 100 = -560, which wraps to -560 + 768 = 208. A cut end is worked out from the start: 200 + 100 *
// 800 / 200 = 600.
TEST_F(RasterizerTest, OpaqueClippedStartIsClampedToTheTexture) {
    const uint16_t* tex = sprite_slots[5].pixels;
    // Columns 0-100 with u from -100 to 400: the start moved to column 40 is u = 100 (in range).
    span_textured(100, 0, 100, -100, 400, 10, 10, tex);
    EXPECT_EQ(at(40, 100), test_texel(100, 10));
    // u from -1000 to 100: the new start -560 clamps to 0 in the opaque span ...
    span_textured(101, 0, 100, -1000, 100, 10, 10, tex);
    EXPECT_EQ(at(40, 101), test_texel(0, 10));
    // ... and wraps to column 208 in the keyed one, which does not clamp.
    span_textured_key(102, 0, 100, -1000, 100, 10, 10, tex);
    EXPECT_EQ(at(40, 102), test_texel(208, 10));
    // A clipped end is clamped too: 200 to 1000 over columns 500-700 ends at 600, clamped to 255,
    // so the last column shows 254; unclamped it steps by 4 to 596, column 84.
    span_textured(103, 500, 700, 200, 1000, 10, 10, tex);
    EXPECT_EQ(at(599, 103), test_texel(254, 10));
    span_textured_key(104, 500, 700, 200, 1000, 10, 10, tex);
    EXPECT_EQ(at(599, 104), test_texel(84, 10));
}

TEST_F(RasterizerTest, ZeroTexelWrittenOpaqueSkippedKeyed) {
    // Guards the test's premise: if the test texture had another value at (4, 4), the two spans
    // below would prove nothing.
    ASSERT_EQ(test_texel(4, 4), 0);
    span_textured(100, 100, 101, 4, 4, 4, 4, sprite_slots[5].pixels);
    span_textured_key(101, 100, 101, 4, 4, 4, 4, sprite_slots[5].pixels);
    EXPECT_EQ(at(100, 100), 0);
    EXPECT_EQ(at(100, 101), BACKGROUND);
}

TEST_F(RasterizerTest, TextureRowRunsTheShortWayRound) {
    const uint16_t* tex = sprite_slots[5].pixels;
    // v from 10 to 200 over 190 pixels steps backwards by 66/190 of a row: row 8 at pixel 5, row 0
    // at pixel 28, row 255 at pixel 29, row 200 at the last pixel.
    span_textured_key(100, 100, 290, 1, 1, 10, 200, tex);
    struct {
        int x, row;
    } rows[] = {{100, 10}, {105, 8}, {128, 0}, {129, 255}, {289, 200}};
    for (auto r : rows) EXPECT_EQ(at(r.x, 100), test_texel(1, r.row)) << r.x;
    // A difference of 127 runs forwards, one row a pixel.
    span_textured_key(101, 100, 227, 2, 2, 0, 127, tex);
    EXPECT_EQ(at(101, 101), test_texel(2, 1));
    EXPECT_EQ(at(226, 101), test_texel(2, 126));
}

TEST_F(RasterizerTest, MissingOrSmallTextureDrawsNothing) {
    const Poly p = tq({100, 300, 200}, {100, 150, 300}, {0, 255, 128}, {0, 40, 255});
    // Width and height each fall one short on their own, so a check of only one of them would be
    // noticed.
    struct {
        int w, h;
        bool drawn;
    } rows[] = {
        {256, 256, true}, {255, 256, false}, {256, 255, false}, {300, 300, true}, {16, 16, false}};
    for (auto r : rows) {
        std::fill(screen.begin(), screen.end(), BACKGROUND);
        scenetest::fill_texture(sprite_slots[7], r.w, r.h);
        run(Kind::TEXTURED, p, 7);
        EXPECT_EQ(std::count(screen.begin(), screen.end(), BACKGROUND) != 640 * 480, r.drawn)
            << r.w << "x" << r.h;
    }
    pic_release(&sprite_slots[7]);
    // The screen is still blank from the 16 by 16 row, so three calls share one check. A row that
    // draws must therefore not be placed last in the table. The slot numbers -1 and 128 must be
    // refused before they are used as an index.
    run(Kind::TEXTURED, p, 7);
    run(Kind::TEXTURED, p, -1);
    run(Kind::TEXTURED, p, 128);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), BACKGROUND), 640 * 480);
}

TEST_F(RasterizerTest, FewerThanThreeVerticesDrawNothing) {
    // The arrays hold a full clockwise triangle that would be visible, so only the count can keep
    // it from being drawn.
    const int32_t x[] = {100, 300, 200}, y[] = {100, 150, 300}, c[] = {9, 9, 9};
    poly_gouraud(2, x, y, c, c, c);
    poly_gouraud(0, x, y, c, c, c);
    poly_gouraud(-1, x, y, c, c, c);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), BACKGROUND), 640 * 480);
}

// base and expect are packed pixels, while r, g and b are amounts in five-bit steps.
struct AddCase {
    bool f565;
    uint16_t base;
    int r, g, b;
    uint16_t expect;
};

// In 5-6-5 green is added twice, so 31 on black gives 62 and not the full 63, and 31 on a green of
// 1 gives exactly 63. The amount -40 takes each channel of white down to 0.
TEST_F(RasterizerTest, GouraudAddSaturatesEachChannel) {
    const AddCase rows[] = {
        {false, 0x1234, 0, 0, 0, 0x1234},
        {false, static_cast<uint16_t>(20 << 10), 15, 0, 0, static_cast<uint16_t>(31 << 10)},
        {false, static_cast<uint16_t>(20 << 5), 0, 11, 0, static_cast<uint16_t>(31 << 5)},
        {false, static_cast<uint16_t>(20 << 5), 0, 10, 0, static_cast<uint16_t>(30 << 5)},
        {false, 20, 0, 0, 11, 31},
        {false, 0, 31, 31, 31, 0x7FFF},
        {true, 0, 31, 31, 31, static_cast<uint16_t>(31 << 11 | 62 << 5 | 31)},
        {true, static_cast<uint16_t>(1 << 5), 0, 31, 0, static_cast<uint16_t>(63 << 5)},
        {true, static_cast<uint16_t>(30 << 11), 1, 0, 0, static_cast<uint16_t>(31 << 11)},
        {true, static_cast<uint16_t>(30 << 11), 2, 0, 0, static_cast<uint16_t>(31 << 11)},
        {true, 0xFFFF, -40, -40, -40, 0},
    };
    for (const auto& r : rows) {
        set_pixel_format(r.f565 ? 0xF800 : 0x7C00, r.f565 ? 0x07E0 : 0x03E0, 0x1F);
        // The base goes straight into the one pixel the span covers, and each row overwrites the
        // result of the row before.
        screen[100 * 640 + 100] = r.base;
        span_gouraud_add(100, 100, 101, r.r, r.r, r.g, r.g, r.b, r.b);
        EXPECT_EQ(at(100, 100), r.expect) << std::hex << r.base << " + " << std::dec << r.r << ","
                                          << r.g << "," << r.b << (r.f565 ? " 565" : " 555");
    }
}

TEST_F(RasterizerTest, OtherVariantsMatchTheModelInBothFormats) {
    auto P = [](std::vector<std::vector<int32_t>> a) {
        return Poly{{100, 400, 300, 80}, {60, 90, 380, 300}, std::move(a)};
    };
    const std::vector<int32_t> u = {0, 255, 255, 0}, v = {0, 0, 255, 255};
    // The plain Gouraud row keeps its channels within 0 to 31, as that fill does not clamp. Some
    // light and Gouraud add rows leave that range on purpose, to reach saturation at both ends.
    struct {
        Kind k;
        Poly p;
    } rows[] = {
        {Kind::LIGHT, P({u, v, {0, 31, 10, 5}})},
        {Kind::LIGHT, P({u, v, {-31, 0, 40, -5}})},
        {Kind::RGB, P({u, v, {0, 31, 3, 9}, {31, 0, 15, 2}, {5, 5, 31, 0}})},
        {Kind::GOURAUD, P({{0, 31, 10, 5}, {31, 0, 15, 2}, {5, 5, 31, 0}})},
        {Kind::GOURAUD_ADD, P({{0, 31, 10, 5}, {31, 0, 15, 2}, {5, 5, 31, 0}})},
        {Kind::GOURAUD_ADD, P({{-9, 60, 0, 5}, {0, 0, -100, 99}, {31, 31, 31, 31}})},
    };
    for (bool f565 : {true, false}) {
        set_pixel_format(f565 ? 0xF800 : 0x7C00, f565 ? 0x07E0 : 0x03E0, 0x1F);
        // The model does not read the global format, so its flag has to follow the call above.
        model.f565 = f565;
        for (const auto& r : rows) {
            std::fill(screen.begin(), screen.end(), BACKGROUND);
            std::fill(model.px.begin(), model.px.end(), BACKGROUND);
            run(r.k, r.p, 5);
            model.poly(r.k, r.p);
            expect_model("variant " + std::to_string(static_cast<int>(r.k)) +
                         (f565 ? " 565" : " 555"));
        }
    }
}

TEST_F(RasterizerTest, GouraudWritesChannelsUnclamped) {
    // A green of 4 is stored as 8 in 5-6-5 and as 4 in 5-5-5, while red only changes its shift.
    span_gouraud(100, 100, 101, 3, 3, 4, 4, 5, 5);
    EXPECT_EQ(at(100, 100), static_cast<uint16_t>(3 << 11 | 8 << 5 | 5));
    set_pixel_format(0x7C00, 0x03E0, 0x1F);
    span_gouraud(101, 100, 101, 3, 3, 4, 4, 5, 5);
    EXPECT_EQ(at(100, 101), static_cast<uint16_t>(3 << 10 | 4 << 5 | 5));
}

TEST_F(RasterizerTest, LightAddsTwiceOnGreenIn565) {
    // A texel of 0 plus light 4: red 4, green 8, blue 4 in 5-6-5; green 4 in 5-5-5.
    span_textured_light(100, 100, 101, 4, 4, 4, 4, 4, 4, sprite_slots[5].pixels);
    EXPECT_EQ(at(100, 100), static_cast<uint16_t>(4 << 11 | 8 << 5 | 4));
    set_pixel_format(0x7C00, 0x03E0, 0x1F);
    span_textured_light(101, 100, 101, 4, 4, 4, 4, 4, 4, sprite_slots[5].pixels);
    EXPECT_EQ(at(100, 101), static_cast<uint16_t>(4 << 10 | 4 << 5 | 4));
}

TEST_F(RasterizerTest, ViewportLargerThanTheTargetIsCut) {
    battle_viewport = {-100, 1000, -100, 1000};
    // The model does not cut its limits to the picture, so it is given the 640 by 480 edges
    // directly. With the wider limits it would write outside px.
    model.top = 0, model.bottom = 480, model.left = 0, model.right = 640;
    const Poly p =
        tq({-500, 900, 900, -500}, {-500, -500, 900, 900}, {0, 255, 255, 0}, {0, 0, 255, 255});
    run(Kind::TEXTURED, p, 5);
    model.poly(Kind::TEXTURED, p);
    expect_model("viewport beyond the target");
}

}  // namespace

// The pixel add of the scaled blits against the channel-wise reference: every added pixel on
// bases at each channel's edges, in both pixel formats (on 5-5-5 the added pixel's top bit counts
// to red).
TEST(PixelAdd, MatchesTheChannelSumInBothFormats) {
    struct Format {
        uint32_t r, g, b;
        int red_shift;
        uint32_t green_mask;
    };
    for (const Format f :
         {Format{0xF800, 0x07E0, 0x001F, 11, 0x07E0}, Format{0x7C00, 0x03E0, 0x001F, 10, 0x03E0}}) {
        // Adds the red shift, 11 or 10, to failure messages, which tells the two formats apart.
        SCOPED_TRACE(f.red_shift);
        set_pixel_format(f.r, f.g, f.b);
        // Built after the format is set, since nothing passes the masks to it.
        const PixelAdd add;
        const uint16_t bases[] = {0x0000, 0xFFFF, 0x8000, 0x7FFF, 0x0001, 0x001E, 0x001F, 0x0020,
                                  0x03E0, 0x07C0, 0x07E0, 0x0400, 0x7800, 0x7C00, 0xF800, 0x5555};
        // 16 bases by 65536 added pixels by 2 formats is about two million pairs, hence the fatal
        // checks. The counter is 32 bits wide because a 16-bit one would wrap at 0xFFFF and never
        // end the loop.
        for (const uint16_t base : bases)
            for (uint32_t a = 0; a <= 0xFFFF; ++a) {
                const uint16_t p = static_cast<uint16_t>(a);
                // Red is shifted but not masked: in 5-5-5 the pixel 0x8000 passes 32, one more
                // than the channel holds. Green is passed in the format's own steps, up to 63 in
                // 5-6-5, without doubling.
                const uint16_t want =
                    pixel_add_saturate(base, p >> f.red_shift, (p & f.green_mask) >> 5, p & 0x1F);
                ASSERT_EQ(add(base, p), want) << std::hex << base << " + " << a;
                ASSERT_EQ(pixel_add_pixels(base, p), want) << std::hex << base << " + " << a;
            }
    }
    // The format is global and this test has no fixture to restore it, so it puts 5-6-5 back for
    // whatever runs next.
    set_pixel_format(0xF800, 0x07E0, 0x001F);
}
