#pragma once
// The display, the glyph fonts and the window layer set up once as at start-up, with interface
// pictures drawn in place of the archive's: frame tiles of values 0x101..0x109, cursor cells of
// 0x201 + cell, font cells of an 8 x 8 square of 0x300 + code in the middle (none for the blank).
// Each test starts from a clear layer, an empty save stack, default buttons, window effects on and
// the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/core.h"
#include "core/draw_lists.h"
#include "core/input_state.h"
#include "media/blit.h"
#include "media/dd_context.h"
#include "media/draw_target.h"
#include "media/glyphs.h"
#include "media/picture16.h"
#include "media/picture_banks.h"
#include "media/window_layer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/window.h"
#include "ui/banners.h"
#include "ui/conversation.h"
#include "ui/faces.h"
#include "ui/info_window.h"
#include "ui/menu_cursor.h"
#include "ui/message_window.h"
#include "ui/options.h"
#include "ui/result_reports.h"
#include "ui/window_boxes.h"
#include "ui/yes_no.h"

namespace uitest {

inline void fill_picture(Picture16& p, int w, int h, uint16_t value) {
    pic_create(&p, w, h);
    std::fill(p.pixels.get(), p.pixels.get() + w * h, value);
}

class WindowFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (ready) return;
        window = plat::window_create("korvane", nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(setup_display(640, 480, 16, window), 1);
        ASSERT_EQ(alloc_screen_buffer(), 0);
        ASSERT_EQ(alloc_screen_picture(), 0);
        glyph_create_surface();
        glyph_create_fonts();
        for (int i = 0; i < 9; ++i)
            fill_picture(ui_pictures[UI_SLOT_WINDOW + i], 16, 16, uint16_t(0x101 + i));
        for (int i = 0; i < 12; ++i)
            fill_picture(ui_pictures[UI_SLOT_CURSOR + i], 32, 32, uint16_t(0x201 + i));
        for (int i = 1; i < 256; ++i) {
            pic_create(&font16_cells[i], 16, 16);
            if (i == ' ') continue;
            for (int y = 4; y < 12; ++y)
                for (int x = 4; x < 12; ++x)
                    font16_cells[i].pixels[y * 16 + x] = uint16_t(0x300 + i);
        }
        ready = true;
    }
    void SetUp() override {
        plat::use_test_clock(1000, 1);
        input_reset();
        pad_pressed = pad_held = 0;
        WIN_SystemReset();
        window_anim_step = 0;
        window_drawn_flag = 0;
        option_effects = 1;
        option_voice = 1;
        SYS_SaveDefaultSet();
        draw_list_discard();
        glyph_clear();
        glyph_scale = 100;
        glyph_outline_color = 10;
        MSG_Reset();
        YESNO_Reset();
        MENU_StateReset();
        talk_face_mode = 0;
        TALK_Reset();
        RESULT_Reset();
        FACE_Init();
        INFO_Reset();
        info_text_step = 0;
        PREP_ItemInfoReset();
    }
    void TearDown() override {
        plat::use_real_clock();
        draw_list_discard();
        glyph_clear();
        WIN_SystemReset();
    }

    static uint16_t layer(int x, int y) { return window_layer.pixels[y * WINDOW_LAYER_WIDTH + x]; }
    // The values found in a pixel rectangle of the layer.
    static std::set<uint16_t> layer_values(int x, int y, int w, int h) {
        std::set<uint16_t> s;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) s.insert(layer(i, j));
        return s;
    }
    static bool layer_blank() { return layer_values(0, 0, 640, 480) == std::set<uint16_t>{0}; }
    static std::vector<uint16_t> layer_copy() {
        return std::vector<uint16_t>(window_layer.pixels.get(),
                                     window_layer.pixels.get() + 640 * 480);
    }
    // The frame as the main loop composes it over a black game screen: the layer while a window
    // is saved, the faces, the in-order draw list, then the glyph list.
    static void compose() {
        set_draw_target(screen_buffer);
        std::fill(screen_buffer, screen_buffer + 640 * 480, uint16_t{0});
        if (window_saves.held) pic_put_key(&window_layer, 0, 0);
        for (int i = 0; i < 2; ++i) {
            if (!face_requests[i].pending) continue;
            pic_put_key(&face_pictures[i], face_requests[i].x, face_requests[i].y);
            face_requests[i].pending = 0;
        }
        draw_list_flush();
        glyph_draw();
    }
    static uint16_t frame(int x, int y) { return screen_buffer[y * 640 + x]; }
    // Calls the step until it returns non-zero; the number of calls, or -1 past the limit.
    template <typename F>
    static int calls_until(F step, int limit = 2000) {
        for (int n = 1; n <= limit; ++n)
            if (step()) return n;
        return -1;
    }
    // One frame of input: the pad words as the main loop leaves them.
    static void press(uint16_t pressed, uint16_t held = 0) {
        pad_pressed = pressed;
        pad_held = held ? held : pressed;
    }
    static void release() { pad_pressed = pad_held = 0; }

    static inline plat::Window* window = nullptr;
    static inline bool ready = false;
};

}  // namespace uitest
