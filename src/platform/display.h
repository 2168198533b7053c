#pragma once
// The display stand-in: memory surfaces with a pitch, lock and unlock and colour fill, and a flip
// chain whose flip uploads the front page to a streaming texture (RGB565 as it is for a GPU; the
// window's own 32-bit format for SDL's software renderer, also used in place of an OpenGL that
// draws on the CPU) and presents it, scaled to the window with black borders. Frames are paced by
// vsync where the display has it, else by a 60 Hz limiter, and not at all under SDL's dummy video
// driver. A render-device reset makes every lock fail as lost until the flip chain is created
// again.
#include <cstdint>
#include <string>

#include "platform/cpu_features.h"

namespace plat {

class Window;
struct Display;
struct Surface;

// Right and bottom exclusive.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

enum class DisplayResult {
    OK,
    INVALID_MODE,  // size or depth the display cannot show
    OUT_OF_MEMORY,
    NO_DEVICE,  // no render device
    LOST,       // the render device was reset
    BUSY,       // already locked
};

// The pixel format every surface has: RGB 5-6-5.
inline constexpr uint32_t DISPLAY_RED_MASK = 0xF800;
inline constexpr uint32_t DISPLAY_GREEN_MASK = 0x07E0;
inline constexpr uint32_t DISPLAY_BLUE_MASK = 0x001F;

// Opens the render device on the window: null on failure.
Display* display_create(Window* window);
// Releases the device; surfaces must be destroyed first.
void display_destroy(Display* display);
DisplayResult display_set_mode(Display* display, int width, int height, int bits_per_pixel);

// The flip chain: a front page of the mode's size with one back page. Creating it again after a
// reset ends the lost state.
DisplayResult display_create_flip_chain(Display* display, Surface** front, Surface** back);
// A plain surface.
Surface* surface_create(Display* display, int width, int height);
// Destroys a surface (a page of the flip chain too).
void surface_destroy(Surface* surface);
int surface_width(const Surface* surface);
int surface_height(const Surface* surface);
// pixels and pitch (bytes) of the locked surface; lost after a device reset.
DisplayResult surface_lock(Surface* surface, uint16_t** pixels, int32_t* pitch);
void surface_unlock(Surface* surface);
// Fills the rectangle, clipped to the surface (the whole surface when null).
DisplayResult surface_fill(Surface* surface, const Rect* rect, uint16_t value);
// What the text rasterizer writes a colour reference (0x00BBGGRR) as on a surface.
uint16_t color_to_pixel(uint32_t colour);

// Holds presents to 60 a second on the clock seam when the display has no vsync: each wait ends
// 16 2/3 ms after the end of the last; a present more than 100 ms late starts the count again.
class FrameLimiter {
public:
    void wait();

private:
    bool started_ = false;
    uint32_t next_ms_ = 0;
    uint32_t thirds_ = 0;  // fraction of a millisecond carried, in thirds
};

enum class Pacing { VSYNC, LIMITER, NONE };

// Whether a display refreshing at this rate (0: unknown) may pace the frames by vsync.
bool refresh_paces_frames(int refresh_hz);

// Swaps front and back pages, uploads the new front and presents it, paced.
DisplayResult display_flip(Display* display);
// Marks the render device as reset (the pump calls it on SDL's device-reset event).
void display_note_device_reset();
// How flips are paced: none under SDL's dummy video driver.
Pacing display_pacing(const Display* display);
// Tests give a display under the dummy driver the pacing of a real one.
void display_set_pacing(Display* display, Pacing pacing);
// Holds a frame that is not presented (the display switched off) as long as a presented one:
// by the limiter wherever frames are paced, since there is no present to wait on for vsync.
void display_skip_frame(Display* display);

// Called once for every frame the displays present or skip, before the frame's pacing wait; null
// for none. A frame timer splits the work of blocking screens, which present many frames within
// one pass of the caller's loop, at these points.
using FrameObserver = void (*)();
void display_set_frame_observer(FrameObserver observer);

// Whether a renderer draws on the CPU: SDL's software renderer, or OpenGL whose GL_RENDERER
// names one of Mesa's software rasterizers (llvmpipe, softpipe, swrast), as under Xvfb or a
// remote X server. Such a display presents through SDL's software renderer, which converts
// the frame straight into the window surface, instead of a GL texture drawn on the CPU.
bool renderer_is_software(const char* renderer_name, uint32_t renderer_flags,
                          const char* gl_renderer);
// Asks a child process for the GL_RENDERER string of the OpenGL a window here would get, before
// this process starts SDL's video: a software rasterizer loaded here would keep some 70 MB and a
// thread a core for the rest of the run, even unused. Once a run; nothing under SDL's dummy or
// offscreen drivers. video_start calls it; display_create reads the answer.
void probe_gl_renderer();
// The answer: empty when there was none (no probe, no OpenGL, or the child did not tell).
std::string probed_gl_renderer();

// Whether the display draws with SDL's software renderer.
bool display_is_software(const Display* display);

// The last presented frame as uploaded (rows of pitch bytes), null before the first flip.
const uint16_t* display_presented_frame(const Display* display, int32_t* pitch);
int display_present_count(const Display* display);

// RGB 5-6-5 pixels to 32-bit X-R-G-B 8-8-8-8 (X all ones), each channel widened by repeating its
// top bits; the scalar form is the vector one's fallback and what it is tested against.
void convert_565_to_xrgb8888(const uint16_t* src, uint32_t* dst, int n);
void convert_565_to_xrgb8888_scalar(const uint16_t* src, uint32_t* dst, int n);
// The conversion at a given vector level (the plain form uses the level in use).
void convert_565_to_xrgb8888_at(VectorLevel level, const uint16_t* src, uint32_t* dst, int n);

}  // namespace plat
