#pragma once
// Colour fades and the dissolve. The game logic fades by moving the console colour offset
// (fade_level) over a number of frames; the PC shows the offset as a dissolve to black that blanks
// a growing number of pixels of every 4 x 4 block in a fixed ordered-dither sequence.
#include <cstdint>

#include "core/action_table.h"

extern uint8_t fade_running;
extern uint16_t fade_plane_mask;
// Console colour-calculation values of the map set-up and transitions; cleared by the display
// reset.
extern int16_t color_calc_ctrl;
extern int16_t color_calc_plane;
extern int16_t color_calc_ratio;
extern int16_t color_calc_extra;

struct DitherPosition {
    uint8_t row;
    uint8_t column;
};
extern const DitherPosition dither_order[16];

// Work area of MAIN_ColFadeAct.
struct ColFadeWork {
    uint16_t plane_mask;
    int16_t from;
    int16_t to;
    uint16_t pad;
    uint32_t frames;
    int32_t counter;
    int32_t rate;  // 16.16 per frame
};

void MAIN_ColFade(uint16_t plane_mask, int32_t frames, int32_t from, int32_t to);
void MAIN_ColFadeAct(ActionSlot* slot);
int32_t MAIN_FadeSet(int32_t kind, int32_t frames, int32_t extra);
void MAIN_DisplayReset();
// Clears the fade state (no fade running, plane mask 0), as the game reset does.
void fade_state_clear();

// Sets picture_mode; x and y have no effect.
void set_picture_mode(int32_t x, int32_t y, int32_t on);

// The number of dither positions a fade level blanks: 0..16.
int dissolve_level_of(int32_t level);
// Blanks the first level (0..16) dither positions of every 4 x 4 block of a 640 x 448 area of
// 16-bit pixels with the given pitch in pixels.
void dissolve_step_into(uint16_t* pixels, int pitch, int level);
// Shows fade_level as a dissolve of the game area of the screen buffer.
void dissolve_fade();
// Blanks the first level (0..16) dither positions of every 4 x 4 block of the screen buffer's
// game area.
void dissolve_step(int level);
