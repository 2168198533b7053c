#pragma once
// The display context and the screen buffer. Every frame is composed into screen_buffer (640 x 480
// pixels in the display's pixel format); present_screen copies its top 448 rows, the game area,
// 16 rows down into the back buffer and flips. The flip is what paces the game.
#include <cstdint>

#include "media/pixel_format.h"
#include "platform/display.h"
#include "platform/window.h"

// Cooperative-level flags of the context.
enum : int32_t {
    DD_FLAGS_WINDOWED = 8,      // normal cooperative level
    DD_FLAGS_FULL_SCREEN = 17,  // full screen and exclusive: bit 0 the flip chain, bit 4 the mode
};

struct DdContext {
    plat::Window* window = nullptr;
    plat::Display* draw = nullptr;
    plat::Surface* primary = nullptr;
    plat::Surface* back = nullptr;
    int32_t active = 0;
    int32_t flags = DD_FLAGS_WINDOWED;
    int32_t width = 640;
    int32_t height = 480;
    int32_t bits_per_pixel = 16;
    int32_t buffer_count = 2;
};

// What dd_get_display_mode reports of the current display mode.
struct DisplayMode {
    int32_t width;
    int32_t height;
    int32_t pitch;  // bytes
    int32_t bits_per_pixel;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
};

// One entry of the display-mode list.
struct DisplayModeEntry {
    int32_t width;
    int32_t height;
    int32_t bits_per_pixel;
};

inline constexpr int SCREEN_BUFFER_WIDTH = 640;
inline constexpr int SCREEN_BUFFER_HEIGHT = 480;
inline constexpr int GAME_AREA_TOP = 16;  // display row of the game area's first row
inline constexpr int DISPLAY_MODE_LIST_SIZE = 19;

extern DdContext* dd_context;
extern uint16_t* screen_buffer;
extern int32_t locked_pitch;
extern int32_t display_width;
extern int32_t display_height;
extern int32_t flip_parity;
extern DisplayModeEntry display_modes[DISPLAY_MODE_LIST_SIZE];
extern int32_t display_mode_count;

// Allocates the zeroed 640 x 480 screen buffer once; later calls keep it. 0, or -1 when it could
// not be allocated.
int alloc_screen_buffer();

// Destroys an existing context first; null on failure (dd_context stays null).
plat::Display* dd_create(plat::Window* window);
void dd_destroy();
void dd_set_size(int width, int height, int bits_per_pixel);
// On an active context re-creates the surfaces with the new flags; else only stores them.
int dd_set_flags(int flags);
// 1 when cooperative level, mode and surfaces are set up; 0 otherwise.
int dd_set_mode();
int dd_create_surfaces();
plat::Surface* dd_create_surface(int width, int height, int system_memory);
void dd_release_surfaces();
// 1 when flipped (flip_parity toggles), 0 otherwise.
int dd_flip();
// The surface's own pixel value of the colour reference (0x00BBGGRR), or -1 when the surface
// cannot be locked; -1 as the colour reads the value at the top-left pixel.
int32_t dd_physical_color(plat::Surface* surface, int32_t colour);
// Fills the rectangle (the whole surface when null) with the surface's value of the colour
// reference: 1, or 0 on failure.
int fill_surface(plat::Surface* surface, const plat::Rect* rect, int32_t colour);
// Fills the primary surface and the back buffer black.
void clear_surfaces();
// Reads the current display mode: 1, or 0 without a display.
int dd_get_display_mode(DisplayMode* mode);
// Fills the display-mode list on first request; returns its count.
int dd_enumerate_modes();

// Locks the back buffer: its memory, or null with locked_pitch 0 when it is lost or missing.
uint16_t* lock_screen_surface();
void unlock_screen_surface();

// Sets the display up: 1 on success, 0 on failure.
int setup_display(int width, int height, int bits_per_pixel, plat::Window* window);
// Presents the game area of the screen buffer: 1, or 0 when the surfaces were lost and have been
// set up again (nothing shown this frame).
int present_screen();
// A frame the display is switched off for: nothing is shown, but it lasts as long as a shown one.
void skip_present();
