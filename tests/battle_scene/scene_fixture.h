#pragma once
// A 640 x 480 draw target, the 128 picture slots and a chosen pixel format for the scene tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle_scene/battle_field.h"
#include "battle_scene/rasterizer.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"

namespace scenetest {

inline constexpr uint16_t BACKGROUND = 0x0842;

// Texel (u, v) of the test texture: distinct for most texels, 0 where u ^ v is 0 (the diagonal).
inline uint16_t test_texel(int u, int v) {
    return static_cast<uint16_t>(((u ^ v) * 0x0101 + v * 3) & 0xFFFF) * ((u ^ v) != 0);
}

inline void fill_texture(Picture16& pic, int w = 256, int h = 256) {
    pic_create(&pic, w, h);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) pic.pixels[v * w + u] = test_texel(u & 255, v & 255);
}

class SceneTarget : public ::testing::Test {
protected:
    void SetUp() override {
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        screen.assign(640 * 480, BACKGROUND);
        set_draw_target(screen.data());
        set_clip_rect(0, 0, 640, 480);
        sprite_slots_alloc();
        battle_viewport = {40, 400, 40, 600};
        backface_cull = 1;
    }
    void TearDown() override {
        set_draw_target(nullptr);
        sprite_slots_free();
        set_pixel_format(0xF800, 0x07E0, 0x001F);
        backface_cull = 1;
    }
    uint16_t at(int x, int y) const { return screen[y * 640 + x]; }
    std::vector<uint16_t> screen;
};

}  // namespace scenetest
