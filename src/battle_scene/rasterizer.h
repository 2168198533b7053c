#pragma once
// The battle scene's polygon rasterizer: convex polygons filled row by row into the draw target,
// integer fixed point (16.16 edge and span values, the texture row 8.24), no depth buffer and
// affine texture mapping. Six routines share one edge walker and differ in their spans' pixel
// rule. Vertex coordinates are used as full 32-bit values and every fixed-point product is formed
// in 64 bits, so far off-screen and huge coordinates clip instead of wrapping.
#include <algorithm>
#include <cstdint>

struct Picture16;

// The clip window: rows top <= y < bottom and columns left <= x < right are drawn.
struct BattleViewport {
    int32_t top, bottom, left, right;
};
extern BattleViewport battle_viewport;  // 40, 400, 40, 600
// While non-zero every polygon routine skips polygons whose first three vertices run
// anticlockwise as seen on the screen.
extern int32_t backface_cull;

// Texture pictures are read as 256 rows of 256 texels: true when the picture holds them.
bool texture_size_ok(const Picture16& pic);

// Clamps to 0..255.
int32_t texel_clamp(int32_t v);
// b x c - a x d, in 64 bits.
int64_t edge_cross(int64_t a, int64_t b, int64_t c, int64_t d);

// The pixel plus the addends (channel steps: green in the channel's own steps), each channel
// clamped to 0..its full value.
uint16_t pixel_add_saturate(uint16_t base, int64_t red, int64_t green, int64_t blue);
// Channel-wise saturating sum of two pixels.
uint16_t pixel_add_pixels(uint16_t base, uint16_t add);
// pixel_add_pixels with the masks of the pixel format taken once, for pixel loops. The added
// pixel's red is all the bits above green (on a 5-5-5 display the top bit too).
struct PixelAdd {
    uint32_t red, red_add, green;
    PixelAdd();  // the masks of the pixel format in use
    uint16_t operator()(uint16_t base, uint16_t add) const {
        const uint32_t r = std::min((base & red) + (add & red_add), red);
        const uint32_t g = std::min<uint32_t>((base & green) + (add & green), green);
        const uint32_t b = std::min<uint32_t>((base & 0x1Fu) + (add & 0x1Fu), 0x1Fu);
        return static_cast<uint16_t>(r | g | b);
    }
};

// Polygons of `count` (at least 3) vertices given as parallel arrays; u and v in texels, light
// and colours in 5-bit channel steps (green is doubled on a 5-6-5 display). `slot` is the
// picture slot of the texture; a slot without a 256 x 256 picture draws nothing.
void poly_textured(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                   const int32_t* v, int32_t slot);
void poly_textured_key(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                       const int32_t* v, int32_t slot);
void poly_textured_light(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                         const int32_t* v, const int32_t* light, int32_t slot);
void poly_textured_rgb(int count, const int32_t* x, const int32_t* y, const int32_t* u,
                       const int32_t* v, const int32_t* r, const int32_t* g, const int32_t* b,
                       int32_t slot);
void poly_gouraud(int count, const int32_t* x, const int32_t* y, const int32_t* r, const int32_t* g,
                  const int32_t* b);
void poly_gouraud_add(int count, const int32_t* x, const int32_t* y, const int32_t* r,
                      const int32_t* g, const int32_t* b);

// The spans of row y from column xa to column xb (exclusive after ordering), clipped to the
// viewport; `tex` is a texture of 256 x 256 texels.
void span_textured(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                   int32_t vb, const uint16_t* tex);
void span_textured_key(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                       int32_t vb, const uint16_t* tex);
void span_textured_light(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                         int32_t vb, int32_t la, int32_t lb, const uint16_t* tex);
void span_textured_rgb(int32_t y, int32_t xa, int32_t xb, int32_t ua, int32_t ub, int32_t va,
                       int32_t vb, int32_t ra, int32_t rb, int32_t ga, int32_t gb, int32_t ba,
                       int32_t bb, const uint16_t* tex);
void span_gouraud(int32_t y, int32_t xa, int32_t xb, int32_t ra, int32_t rb, int32_t ga, int32_t gb,
                  int32_t ba, int32_t bb);
void span_gouraud_add(int32_t y, int32_t xa, int32_t xb, int32_t ra, int32_t rb, int32_t ga,
                      int32_t gb, int32_t ba, int32_t bb);
