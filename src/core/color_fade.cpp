/*
 * Moves a colour offset from one level to another over a number of frames and turns such a level
 * into black pixels. MAIN_ColFade fills the work area of MAIN_ColFadeAct, which then advances once
 * per action pass until it frees its slot and clears fade_running. Separately, dissolve_fade
 * converts fade_level to 0..16 dither positions and blanks them in the screen buffer.
 */
#include "core/color_fade.h"

#include <cstring>

#include "core/action_table.h"
#include "core/console_stubs.h"
#include "core/core.h"
#include "core/emu_memory.h"
#include "media/dd_context.h"

uint8_t fade_running = 0;
uint16_t fade_plane_mask = 0;
int16_t color_calc_ctrl = 0;
int16_t color_calc_plane = 0;
int16_t color_calc_ratio = 0;
int16_t color_calc_extra = 0;

const DitherPosition dither_order[16] = {
    {0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 1}, {3, 3}, {1, 3}, {3, 1},
    {0, 1}, {2, 3}, {0, 3}, {2, 1}, {1, 0}, {3, 2}, {1, 2}, {3, 0},
};

static constexpr int GAME_WIDTH = 640;
static constexpr int GAME_HEIGHT = 448;

void MAIN_ColFade(uint16_t plane_mask, int32_t frames, int32_t from, int32_t to) {
    if (from == to) return;
    ActionSlot* slot = ACT_Start(MAIN_ColFadeAct, "MAIN_ColFadeAct");
    fade_running = 1;
    fade_plane_mask |= plane_mask;
    auto* w = action_work<ColFadeWork>(slot);
    w->plane_mask = plane_mask;
    w->frames = static_cast<uint16_t>(frames);
    w->from = static_cast<int16_t>(from);
    w->to = static_cast<int16_t>(to);
    w->counter = 0;
    const int32_t span = static_cast<int32_t>(static_cast<double>(w->to - w->from) * 65536.0);
    // From 0 to -255 in 30 frames the rate is -16711680 / 30 = -557056. At counter 15 the action
    // gets -8355840 >> 16 = -128, as the shift rounds down.
    w->rate = w->frames == 0 ? 0 : span / static_cast<int32_t>(w->frames);
    emu_set_color_offset_enable(fade_plane_mask);
    emu_set_color_offset(w->from, w->from, w->from);
}

void MAIN_ColFadeAct(ActionSlot* slot) {
    auto* w = action_work<ColFadeWork>(slot);
    int32_t level = w->from;
    fade_plane_mask |= w->plane_mask;
    // The first pass shows the start level, so a fade of n frames takes n + 1 passes.
    if (w->counter != 0) {
        level = w->from + static_cast<int32_t>((static_cast<int64_t>(w->rate) * w->counter) >> 16);
        if (static_cast<uint32_t>(w->counter) >= w->frames) {
            // The end level is set directly, so rounding in the rate leaves no remainder.
            level = w->to;
            slot->active = 0;
            fade_running = 0;
        }
    }
    w->counter += 1;
    emu_set_color_offset_enable(fade_plane_mask);
    emu_set_color_offset(level, level, level);
    // The planes leave the mask after the final level has been sent with them still enabled.
    if (fade_running == 0) fade_plane_mask &= static_cast<uint16_t>(~w->plane_mask);
}

int32_t MAIN_FadeSet(int32_t kind, int32_t frames, int32_t extra) {
    if (kind == 2) {
        if (frames == 0 && extra == 40) MAIN_ColFade(0, 1, -127, -128);
        return 0;
    }
    if (frames < 1) frames = 1;
    if (kind == 0)
        MAIN_ColFade(0, frames, -255, 0);
    else if (kind == 1)
        MAIN_ColFade(0, frames, 0, -255);
    return 0;
}

void MAIN_DisplayReset() {
    // Plane priorities of the console set-up; they have no effect on the PC picture.
    for (int id = -8; id <= 7; ++id) emu_set_priority(id, 0);
    color_calc_ctrl = color_calc_plane = color_calc_ratio = color_calc_extra = 0;
    set_picture_mode(0, 0, 0);
}

void fade_state_clear() {
    fade_running = 0;
    fade_plane_mask = 0;
}

void set_picture_mode(int32_t /*x*/, int32_t /*y*/, int32_t on) { picture_mode = on; }

int dissolve_level_of(int32_t level) {
    // Integer division drops the fraction: -15 gives 0, -16 gives 1, -128 gives 8 and -255 gives
    // 16. Positive levels give 0.
    const int32_t n = (-level * 16) / 255;
    if (n <= 0) return 0;
    return n > 16 ? 16 : n;
}

void dissolve_step_into(uint16_t* pixels, int pitch, int level) {
    if (!pixels || level <= 0) return;
    // Keeps k inside the 16 entries of dither_order.
    if (level > 16) level = 16;
    for (int k = 0; k < level; ++k) {
        const int row = dither_order[k].row;
        const int col = dither_order[k].column;
        for (int by = 0; by < GAME_HEIGHT; by += 4) {
            uint16_t* line = pixels + static_cast<long>(by + row) * pitch + col;
            for (int bx = 0; bx < GAME_WIDTH; bx += 4) line[bx] = 0;
        }
    }
}

void dissolve_fade() {
    const int n = dissolve_level_of(fade_level);
    if (n == 0 || !screen_buffer) return;
    // All 16 positions are black at this level, so whole rows are cleared, 640 pixels of each and
    // not the rest of the buffer's width.
    if (n >= 16) {
        for (int y = 0; y < GAME_HEIGHT; ++y)
            std::memset(screen_buffer + static_cast<long>(y) * SCREEN_BUFFER_WIDTH, 0,
                        GAME_WIDTH * 2);
        return;
    }
    dissolve_step(n);
}

void dissolve_step(int level) { dissolve_step_into(screen_buffer, SCREEN_BUFFER_WIDTH, level); }
