#pragma once
// Window boxes: a rectangle of cells on the window layer with a frame style and a list of items.
// Every drawing of a box first saves the layer under it; windows come off in the reverse order of
// their drawing. WIN_Open grows a box over a few frames, WIN_Close shrinks it away.
#include <cstdint>

// One entry of a window's contents; kind 0 ends the list.
struct WindowItem {
    uint8_t kind;  // 1 text, 2 and 11 code string, 4 5 13 14 numbers, 7 8 10 15 17 values,
                   // 9 money, 12 amount; any other kind is skipped
    int8_t dx;     // cell offset from the window's top-left cell
    int8_t dy;
    uint8_t attribute;  // text colour index of the glyph-text kinds
    const void* data;   // text, code string, or the int32 value of the number kinds
};

struct WindowBox {
    uint8_t kind;  // 1 nine-tile frame; 0 and 2 no frame; 6 no frame and no save; others stippled
    int8_t x, y;
    int8_t w, h;
    const WindowItem* items;
    uint16_t word_a;  // carried along, not drawn
    uint16_t word_b;
};

struct WindowAnim {
    uint8_t
        style;  // 0 from the top-left corner, 1 from the centre, 2 from the left, 3 from the right
    uint8_t steps;
};

constexpr uint8_t WINDOW_KIND_UNSAVED = 6;
constexpr uint16_t WINDOW_ANIM_LAST = 0xFFFF;

extern WindowAnim window_anim_default;
extern uint16_t window_anim_step;
extern WindowBox window_open_box;
extern WindowBox window_close_box;
// What heavy drawing this frame has done: 0 nothing, 1 an item list, 2 a face, 3 a glyph.
extern uint8_t window_drawn_flag;

// Draws the box at once: saves what lies under it (unless kind 6), its frame or fill, and its
// items when with_items is set.
void WIN_Draw(const WindowBox* box, int with_items);
// One frame of the opening: 0 while it runs, 1 on the call that drew the whole window.
int WIN_Open(const WindowBox* box, WindowAnim anim);
// One frame of the closing: 0 while it runs, 1 when the window is gone.
int WIN_Close(const WindowBox* box, WindowAnim anim);
// Writes the most recent save back into the layer and drops it.
void WIN_RectRestore();
void WIN_RectSave(int8_t x, int8_t y, int8_t w, int8_t h);
void WIN_ItemsDraw(const WindowBox* box);
// Clears the layer, drops every save, sets the default animation {0, 6}.
void WIN_SystemReset();
// Clears the layer, drops every save, stops an animation in progress.
void WIN_LayerClear();
void WIN_DrawnFlagClear();
void WIN_Update();
// Saves on the layer's save-under stack.
int window_save_depth();
