/*
 * Keeps the one display context and the 16-bit memory frame, and brings that frame to the display.
 * setup_display creates the context, stores size and flags, then sets the mode, which also builds
 * the primary and back surfaces. For each frame present_screen locks the back surface, copies the
 * game rows into it, unlocks and flips; if the lock fails, it builds the surfaces again instead.
 * The context must exist before size, flags or mode are set, and a stored size takes effect only
 * at the next dd_set_mode.
 */
#include "media/dd_context.h"

#include <algorithm>

#include <cstring>
#include <new>

#include "media/game_log.h"
#include "platform/display.h"
#include "platform/window.h"

DdContext* dd_context = nullptr;
// Independent of the context: dd_destroy and a change of mode leave it in place.
uint16_t* screen_buffer = nullptr;
// In bytes, not pixels; 0 when the last lock attempt failed.
int32_t locked_pitch = 0;
int32_t display_width = 0;
int32_t display_height = 0;
// Switches between 0 and 1 with each flip that succeeds.
int32_t flip_parity = 0;
DisplayModeEntry display_modes[DISPLAY_MODE_LIST_SIZE] = {};
int32_t display_mode_count = 0;

namespace {

plat::Surface* locked_surface = nullptr;
// Non-null only while the lock is held. locked_surface stays set after an unlock, so it does not
// show that by itself.
uint16_t* locked_memory = nullptr;

// The game-area copy: screen-buffer rows 0..447 go to surface rows 16..463.
constexpr int GAME_ROWS = 448;

// One result can stand for different texts, depending on whether surfaces were being created or a
// mode was being set: BUSY logs "DDERR_INVALIDOBJECT" in the first case and "DDERR_SURFACEBUSY" in
// the second.
void log_failure(plat::DisplayResult r, bool creating) {
    switch (r) {
    case plat::DisplayResult::INVALID_MODE:
        log_string(creating ? "DDERR_INVALIDPARAMS\n" : "DDERR_UNSUPPORTEDMODE\n");
        break;
    case plat::DisplayResult::OUT_OF_MEMORY:
        log_string(creating ? "DDERR_OUTOFMEMORY\n" : "DDERR_GENERIC\n");
        break;
    case plat::DisplayResult::NO_DEVICE:
        log_string(creating ? "DDERR_NODIRECTDRAWHW\n" : "DDERR_INVALIDOBJECT\n");
        break;
    case plat::DisplayResult::LOST: log_string("DDERR_NOEXCLUSIVEMODE\n"); break;
    case plat::DisplayResult::BUSY:
        log_string(creating ? "DDERR_INVALIDOBJECT\n" : "DDERR_SURFACEBUSY\n");
        break;
    case plat::DisplayResult::OK: break;
    }
}

}  // namespace

int alloc_screen_buffer() {
    // An existing buffer is kept (the draw target may point at it) and cleared.
    const size_t n = static_cast<size_t>(SCREEN_BUFFER_WIDTH) * SCREEN_BUFFER_HEIGHT;
    if (screen_buffer) {
        std::fill(screen_buffer, screen_buffer + n, uint16_t{0});
        return 0;
    }
    // The trailing () zeroes the pixels, so a new buffer starts as clear as a kept one. A failed
    // allocation gives null and so -1, not an exception.
    screen_buffer = new (std::nothrow) uint16_t[n]();
    return screen_buffer ? 0 : -1;
}

// An earlier context is destroyed first, so there is at most one. The global is set only once the
// display exists, which leaves it null on failure. The returned display still belongs to the
// context; dd_destroy ends it.
plat::Display* dd_create(plat::Window* window) {
    if (dd_context) dd_destroy();
    auto* c = new (std::nothrow) DdContext;
    if (!c) return nullptr;
    c->draw = plat::display_create(window);
    if (!c->draw) {
        delete c;
        return nullptr;
    }
    c->window = window;
    c->flags = DD_FLAGS_WINDOWED;
    dd_context = c;
    return c->draw;
}

void dd_destroy() {
    if (!dd_context) return;
    // Surfaces still held would outlive their device and be lost with the context.
    if (dd_context->primary || dd_context->back) dd_release_surfaces();
    // The display goes after its surfaces and before the context, which holds the only pointer to
    // it here.
    plat::display_destroy(dd_context->draw);
    delete dd_context;
    dd_context = nullptr;
}

void dd_set_size(int width, int height, int bits_per_pixel) {
    if (!dd_context) return;
    dd_context->width = width;
    dd_context->height = height;
    dd_context->bits_per_pixel = bits_per_pixel;
}

int dd_set_flags(int flags) {
    if (!dd_context) return 1;
    // With a mode active, the new flags are stored between releasing the surfaces and setting the
    // mode again. The result is 1 even if that fails, so it says nothing about the display.
    if (dd_context->active) {
        dd_release_surfaces();
        dd_context->flags = flags;
        dd_set_mode();
    } else {
        dd_context->flags = flags;
    }
    return 1;
}

int dd_set_mode() {
    if (!dd_context) return 0;
    DdContext* c = dd_context;
    // Cleared first, so a refused mode leaves the context inactive.
    c->active = 0;
    // Only the exclusive full-screen context is built; the windowed one gets the same display.
    const auto r = plat::display_set_mode(c->draw, c->width, c->height, c->bits_per_pixel);
    if (r != plat::DisplayResult::OK) {
        log_failure(r, false);
        return 0;
    }
    // Tells that the mode was set, not that the surfaces exist; the return value covers both.
    c->active = 1;
    return dd_create_surfaces();
}

int dd_create_surfaces() {
    if (!dd_context) return 0;
    const auto r =
        plat::display_create_flip_chain(dd_context->draw, &dd_context->primary, &dd_context->back);
    if (r != plat::DisplayResult::OK) {
        log_failure(r, true);
        return 0;
    }
    return 1;
}

// The third argument is ignored. The surface is not kept in the context, so dd_release_surfaces
// does not destroy it.
plat::Surface* dd_create_surface(int width, int height, int) {
    if (!dd_context) return nullptr;
    plat::Surface* s = plat::surface_create(dd_context->draw, width, height);
    if (!s) log_string("DDERR_OUTOFMEMORY\n");
    return s;
}

void dd_release_surfaces() {
    if (!dd_context) return;
    // The lock is forgotten before the surfaces go, so a later unlock_screen_surface does not
    // reach a destroyed one.
    if (locked_surface == dd_context->back || locked_surface == dd_context->primary) {
        locked_surface = nullptr;
        locked_memory = nullptr;
    }
    plat::surface_destroy(dd_context->back);
    dd_context->back = nullptr;
    plat::surface_destroy(dd_context->primary);
    dd_context->primary = nullptr;
    dd_context->active = 0;
    // Empties the mode list, so dd_enumerate_modes fills it again from the next active mode.
    display_mode_count = 0;
}

int dd_flip() {
    // Bit 0 of the flags must be set, or nothing is flipped.
    if (!dd_context || !(dd_context->flags & 1)) return 0;
    if (plat::display_flip(dd_context->draw) != plat::DisplayResult::OK) return 0;
    flip_parity ^= 1;
    return 1;
}

// A colour of -1 writes nothing and gives the value the first pixel already has. Pixel values run
// from 0 to 65535, so a result of -1 can only mean that the lock failed.
int32_t dd_physical_color(plat::Surface* surface, int32_t colour) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    if (plat::surface_lock(surface, &pixels, &pitch) != plat::DisplayResult::OK) return -1;
    // The value a colour is drawn as is the one the surface holds after setting a pixel to it;
    // the pixel is put back afterwards.
    const uint16_t kept = pixels[0];
    if (colour != -1) pixels[0] = plat::color_to_pixel(static_cast<uint32_t>(colour));
    const int32_t value = pixels[0];
    pixels[0] = kept;
    plat::surface_unlock(surface);
    return value;
}

int fill_surface(plat::Surface* surface, const plat::Rect* rect, int32_t colour) {
    if (!surface) return 0;
    // Colour 0 is taken as pixel value 0 directly, which saves locking the surface.
    const int32_t value = colour == 0 ? 0 : dd_physical_color(surface, colour);
    if (value < 0) return 0;
    return plat::surface_fill(surface, rect, static_cast<uint16_t>(value)) ==
                   plat::DisplayResult::OK
               ? 1
               : 0;
}

void clear_surfaces() {
    if (!dd_context) return;
    // The back buffer only when the primary surface could be filled.
    if (fill_surface(dd_context->primary, nullptr, 0)) fill_surface(dd_context->back, nullptr, 0);
}

int dd_get_display_mode(DisplayMode* mode) {
    if (!dd_context || !dd_context->primary || !mode) return 0;
    mode->width = plat::surface_width(dd_context->primary);
    mode->height = plat::surface_height(dd_context->primary);
    // Worked out from two bytes a pixel, so a width of 640 gives 1280. Code that walks a locked
    // surface needs locked_pitch, which comes from the lock itself.
    mode->pitch = mode->width * 2;
    mode->bits_per_pixel = dd_context->bits_per_pixel;
    mode->red_mask = plat::DISPLAY_RED_MASK;
    mode->green_mask = plat::DISPLAY_GREEN_MASK;
    mode->blue_mask = plat::DISPLAY_BLUE_MASK;
    return 1;
}

// The list holds just the mode in use, and is built once and kept until the surfaces are released.
// With no active mode the count stays 0.
int dd_enumerate_modes() {
    if (display_mode_count == 0 && dd_context && dd_context->active) {
        display_modes[0] = {dd_context->width, dd_context->height, 16};
        display_mode_count = 1;
    }
    return display_mode_count;
}

// The lock globals are cleared first, so a failure leaves null memory and pitch 0 rather than the
// last frame's values. A non-null result must be followed by unlock_screen_surface.
uint16_t* lock_screen_surface() {
    locked_surface = dd_context ? dd_context->back : nullptr;
    locked_memory = nullptr;
    locked_pitch = 0;
    if (locked_surface) {
        uint16_t* memory = nullptr;
        int32_t pitch = 0;
        if (plat::surface_lock(locked_surface, &memory, &pitch) == plat::DisplayResult::OK) {
            locked_memory = memory;
            locked_pitch = pitch;
        }
    }
    return locked_memory;
}

void unlock_screen_surface() {
    // Testing the memory as well makes a second call, or one after a failed lock, do nothing.
    if (locked_surface && locked_memory) plat::surface_unlock(locked_surface);
    locked_memory = nullptr;
}

int setup_display(int width, int height, int bits_per_pixel, plat::Window* window) {
    dd_destroy();
    if (!dd_create(window)) return 0;
    plat::show_cursor(false);
    dd_set_size(width, height, bits_per_pixel);
    dd_set_flags(DD_FLAGS_FULL_SCREEN);
    if (!dd_set_mode()) return 0;
    // The window covers the desktop with the mode letterboxed into it: the screen the game sees
    // is the mode's.
    display_width = plat::surface_width(dd_context->primary);
    display_height = plat::surface_height(dd_context->primary);
    // Both fills run before either result is tested, so the back surface is cleared even if the
    // primary could not be.
    const int front = fill_surface(dd_context->primary, nullptr, 0);
    const int back = fill_surface(dd_context->back, nullptr, 0);
    return front && back ? 1 : 0;
}

void skip_present() {
    if (dd_context) plat::display_skip_frame(dd_context->draw);
}

int present_screen() {
    uint16_t* memory = lock_screen_surface();
    if (!memory) {
        // Lost surfaces are set up again; nothing is shown this frame.
        dd_release_surfaces();
        dd_set_mode();
        log_string("!!! dx-destroyed !!!\n");
        return 0;
    }
    const int surface_rows = plat::surface_height(locked_surface);
    const int surface_cols = plat::surface_width(locked_surface);
    // A surface narrower than the buffer gets no copy, but is still flipped. Rows are copied one
    // by one because the buffer's rows are packed while the surface's are locked_pitch bytes
    // apart. On a surface of 480 rows all 448 fit below the top margin of 16; one of 400 rows
    // stops the loop after 384.
    if (screen_buffer && surface_cols >= SCREEN_BUFFER_WIDTH) {
        for (int r = 0; r < GAME_ROWS && r + GAME_AREA_TOP < surface_rows; ++r)
            std::memcpy(reinterpret_cast<uint8_t*>(memory) +
                            static_cast<size_t>(r + GAME_AREA_TOP) * locked_pitch,
                        screen_buffer + static_cast<size_t>(r) * SCREEN_BUFFER_WIDTH,
                        SCREEN_BUFFER_WIDTH * 2);
    }
    // The lock is given back before the flip, which swaps the surface just written.
    unlock_screen_surface();
    dd_flip();
    return 1;
}
