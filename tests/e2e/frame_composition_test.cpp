// The order in which the frame is composed: the dissolve darkens only what lies under the window
// layer, the faces and the in-order list; while frames are skipped both lists are discarded and
// the windows are still shown; a face asked for is drawn in one frame.
#include <algorithm>
#include <utility>

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/core.h"
#include "core/draw_lists.h"
#include "core/emu_memory.h"
#include "core/map_overlay.h"
#include "game_harness.h"
#include "media/picture16.h"
#include "media/window_layer.h"
#include "ui/faces.h"

namespace e2e {
namespace {

constexpr uint16_t WINDOW_COLOUR = 0x1234;
constexpr uint16_t FRONT_COLOUR = 0x07E0;
constexpr uint16_t BACK_COLOUR = 0xF800;

// A 16 x 16 square of one colour.
struct Square {
    explicit Square(uint16_t colour) {
        pic_create(&picture, 16, 16);
        std::fill(picture.pixels.get(), picture.pixels + 16 * 16, colour);
    }
    Picture16 picture;
};

class FrameComposition : public TitleGame {
protected:
    // The test composes the frames alone: the title's actions, fade-in, picture and lists go.
    void SetUp() override {
        TitleGame::SetUp();
        ACT_AllClear();
        fade_state_clear();
        fade_level = 0;
        picture_mode = 0;
        depth_list_discard();
        draw_list_discard();
    }
    void TearDown() override {
        drop_saved_rects();
        fade_level = 0;
        frame_skip_count = 0;
        Game::TearDown();
    }
    // Opens a window over (200, 100)-(260, 140) of the layer with one lit pixel at (230, 120).
    static void open_window() {
        save_rect(200, 100, 60, 40);
        ASSERT_EQ(window_saves.held, 1);
        window_layer.pixels[120 * WINDOW_LAYER_WIDTH + 230] = WINDOW_COLOUR;
    }
    // Whether every pixel of the 16 x 16 square at (x, y) was presented as the colour.
    static bool square_shown(int x, int y, uint16_t colour) {
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                if (presented_pixel(x + i, y + j) != colour) return false;
        return true;
    }
    Square front{FRONT_COLOUR};
    Square back{BACK_COLOUR};
};

TEST_F(FrameComposition, DissolveDarkensTheFrameUnderTheWindowsAndTheInOrderList) {
    open_window();
    draw_list_add(&front.picture, 300, 200, 0, 0);
    depth_list_add(&back.picture, 400, 300, 0, 0);
    // A window pixel under the in-order picture, which lies over the windows.
    window_layer.pixels[205 * WINDOW_LAYER_WIDTH + 305] = WINDOW_COLOUR;
    fade_level = -255;
    step();
    EXPECT_EQ(presented_pixel(230, 120), WINDOW_COLOUR);
    EXPECT_TRUE(square_shown(300, 200, FRONT_COLOUR));
    // The priority list lies under the dissolve; the window's transparent pixels show black.
    EXPECT_TRUE(square_shown(400, 300, 0));
    EXPECT_TRUE(square_shown(210, 104, 0));
    EXPECT_EQ(presented_pixel(231, 120), 0);
    EXPECT_EQ(presented_pixel(229, 120), 0);
}

TEST_F(FrameComposition, SkippedFrameDiscardsBothListsAndAddsNoOverlayButShowsTheWindow) {
    // A map with an overlay set, so that an unskipped frame adds its pictures.
    MAP_OverlayLoad(72);
    ASSERT_EQ(overlay_map, 72);
    struct Case {
        int32_t skip;
        bool lists_drawn;
    };
    for (const Case c : {Case{2, false}, Case{0, true}}) {
        open_window();
        draw_list_add(&front.picture, 300, 200, 0, 0);
        depth_list_add(&back.picture, 400, 300, 0, 0);
        picture_mode = 0;
        frame_skip_count = c.skip;
        step();
        EXPECT_EQ(frame_skip_count, std::max(0, c.skip - 1)) << c.skip;
        EXPECT_EQ(presented_pixel(230, 120), WINDOW_COLOUR) << c.skip;
        EXPECT_EQ(square_shown(300, 200, FRONT_COLOUR), c.lists_drawn) << c.skip;
        EXPECT_EQ(square_shown(400, 300, BACK_COLOUR), c.lists_drawn) << c.skip;
        if (!c.lists_drawn) {
            EXPECT_TRUE(square_shown(300, 200, 0)) << c.skip;
            EXPECT_TRUE(square_shown(400, 300, 0)) << c.skip;
        }
        // The overlay goes to the priority list of the next frame only when no frame is skipped.
        picture_mode = 1;
        frame_skip_count = c.skip;
        overlay_map = 72;
        step();
        EXPECT_EQ(depth_list_count > 0, c.lists_drawn) << c.skip;
        depth_list_discard();
        draw_list_discard();
        drop_saved_rects();
        frame_skip_count = 0;
    }
}

TEST_F(FrameComposition, EachFaceRequestDrawsItsFaceForOneFrame) {
    for (int i = 0; i < 2; ++i) {
        Square face{static_cast<uint16_t>(0x0100 + i)};
        std::swap(face_pictures[i], face.picture);
        face_requests[i] = {100 + 200 * i, 150, 1};
        step();
        EXPECT_TRUE(square_shown(100 + 200 * i, 150, static_cast<uint16_t>(0x0100 + i))) << i;
        EXPECT_EQ(face_requests[i].pending, 0) << i;
        // Not asked again: the next frame is without it.
        step();
        EXPECT_TRUE(square_shown(100 + 200 * i, 150, 0)) << i;
        std::swap(face_pictures[i], face.picture);
    }
}

}  // namespace
}  // namespace e2e
