#pragma once
// The window layer: a 640 x 480 picture that windows and menus draw into, laid over the frame
// with colour key while a window is open, and its save-under stack. Opening a window saves the
// layer's rectangle under it; closing the window writes the most recent save back.
#include <cstdint>
#include <memory>

#include "media/picture16.h"

// One level of the save-under stack; window_saves is the root.
struct SavedRect {
    Picture16 picture;  // the saved pixels; none when the rectangle lay outside the layer
    int32_t x = 0;      // where the saved pixels go back in the layer
    int32_t y = 0;
    int32_t held = 0;                   // 1 while this level holds a save, even one of no pixels
    std::unique_ptr<SavedRect> nested;  // the next, more recent level
};

inline constexpr int WINDOW_LAYER_WIDTH = 640;
inline constexpr int WINDOW_LAYER_HEIGHT = 480;

extern Picture16 window_layer;
// The stack holds a save (a window is open) exactly while window_saves.held is 1.
extern SavedRect window_saves;

// Creates the all-zero window layer: 0, or -1 when its pixels could not be allocated.
int alloc_screen_picture();
// Pushes a save of the layer's inclusive rectangle (x, y)-(x + w, y + h), clipped to the layer.
void save_rect(int x, int y, int w, int h);
// Writes the most recent save back and removes it: 1 when that was the last save, else 0
// (also 0 on an empty stack).
int restore_rect();
// Removes every save without writing anything back.
void drop_saved_rects();
