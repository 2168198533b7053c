#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/window.h"

namespace plat {

struct Surface {
    Display* display = nullptr;
    int width = 0;
    int height = 0;
    int32_t pitch = 0;  // bytes
    std::vector<uint16_t> pixels;
    bool locked = false;
    bool page = false;  // one of the flip chain's pages
};

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool vsync = false;
    bool headless = false;
    int width = 0;
    int height = 0;
    // The renderer's output size the logical scaling was last worked out for.
    int output_width = 0;
    int output_height = 0;
    Surface* front = nullptr;
    Surface* back = nullptr;
    std::vector<uint16_t> presented;
    int present_count = 0;
    FrameLimiter limiter;
};

namespace {

// Set by the pump on a device reset, cleared when the flip chain is made again.
bool device_lost = false;

void destroy_texture(Display* d) {
    if (d->texture) SDL_DestroyTexture(d->texture);
    d->texture = nullptr;
}

bool make_texture(Display* d) {
    destroy_texture(d);
    d->texture = SDL_CreateTexture(d->renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                   d->width, d->height);
    return d->texture != nullptr;
}

}  // namespace

Display* display_create(Window* window) {
    SDL_Window* w = window ? static_cast<SDL_Window*>(window_native(window)) : nullptr;
    if (!w) return nullptr;
    auto* d = new (std::nothrow) Display;
    if (!d) return nullptr;
    d->window = w;
    const char* driver = SDL_GetCurrentVideoDriver();
    d->headless = driver && std::strcmp(driver, "dummy") == 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const uint32_t flags = d->headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
    d->renderer = SDL_CreateRenderer(w, -1, flags);
    if (!d->renderer && !d->headless) d->renderer = SDL_CreateRenderer(w, -1, 0);
    if (!d->renderer) {
        delete d;
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (!d->headless && SDL_GetRendererInfo(d->renderer, &info) == 0)
        d->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // Every duration of the game is a count of frames, so only a display known to refresh at about
    // 60 Hz may pace it; on any other rate, or one SDL cannot tell (0), the frame limiter does.
    SDL_DisplayMode mode{};
    if (d->vsync && (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w), &mode) != 0 ||
                     !refresh_paces_frames(mode.refresh_rate))) {
        SDL_RenderSetVSync(d->renderer, 0);
        d->vsync = false;
    }
    return d;
}

void display_destroy(Display* display) {
    if (!display) return;
    // Pages that outlive the device no longer point back at it.
    if (display->front) display->front->display = nullptr;
    if (display->back) display->back->display = nullptr;
    destroy_texture(display);
    if (display->renderer) SDL_DestroyRenderer(display->renderer);
    delete display;
}

DisplayResult display_set_mode(Display* display, int width, int height, int bits_per_pixel) {
    if (!display) return DisplayResult::no_device;
    if (bits_per_pixel != 16 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return DisplayResult::invalid_mode;
    display->width = width;
    display->height = height;
    // The renderer letterboxes the logical size into the window, keeping its proportions, and maps
    // mouse positions back into it.
    SDL_RenderSetLogicalSize(display->renderer, width, height);
    SDL_SetRenderDrawColor(display->renderer, 0, 0, 0, 255);
    return make_texture(display) ? DisplayResult::ok : DisplayResult::out_of_memory;
}

Surface* surface_create(Display* display, int width, int height) {
    if (!display || width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    auto* s = new (std::nothrow) Surface;
    if (!s) return nullptr;
    s->display = display;
    s->width = width;
    s->height = height;
    s->pitch = width * 2;
    s->pixels.assign(static_cast<size_t>(width) * height, 0);
    return s;
}

DisplayResult display_create_flip_chain(Display* display, Surface** front, Surface** back) {
    *front = nullptr;
    *back = nullptr;
    if (!display || display->width == 0) return DisplayResult::no_device;
    if (device_lost) {
        if (!make_texture(display)) return DisplayResult::lost;
        device_lost = false;
    }
    Surface* f = surface_create(display, display->width, display->height);
    Surface* b = surface_create(display, display->width, display->height);
    if (!f || !b) {
        delete f;
        delete b;
        return DisplayResult::out_of_memory;
    }
    f->page = b->page = true;
    display->front = f;
    display->back = b;
    *front = f;
    *back = b;
    return DisplayResult::ok;
}

void surface_destroy(Surface* surface) {
    if (!surface) return;
    if (Display* d = surface->page ? surface->display : nullptr) {
        if (d->front == surface) d->front = nullptr;
        if (d->back == surface) d->back = nullptr;
    }
    delete surface;
}

int surface_width(const Surface* surface) { return surface ? surface->width : 0; }
int surface_height(const Surface* surface) { return surface ? surface->height : 0; }

DisplayResult surface_lock(Surface* surface, uint16_t** pixels, int32_t* pitch) {
    *pixels = nullptr;
    *pitch = 0;
    if (!surface) return DisplayResult::no_device;
    if (device_lost) return DisplayResult::lost;
    if (surface->locked) return DisplayResult::busy;
    surface->locked = true;
    *pixels = surface->pixels.data();
    *pitch = surface->pitch;
    return DisplayResult::ok;
}

void surface_unlock(Surface* surface) {
    if (surface) surface->locked = false;
}

DisplayResult surface_fill(Surface* surface, const Rect* rect, uint16_t value) {
    if (!surface) return DisplayResult::no_device;
    if (device_lost) return DisplayResult::lost;
    Rect r{0, 0, surface->width, surface->height};
    if (rect) {
        r.left = std::max(rect->left, 0);
        r.top = std::max(rect->top, 0);
        r.right = std::min(rect->right, surface->width);
        r.bottom = std::min(rect->bottom, surface->height);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        uint16_t* row = surface->pixels.data() + static_cast<size_t>(y) * surface->width;
        if (r.right > r.left) std::fill(row + r.left, row + r.right, value);
    }
    return DisplayResult::ok;
}

uint16_t color_to_pixel(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

DisplayResult display_flip(Display* display) {
    if (!display || !display->front || !display->back) return DisplayResult::no_device;
    if (device_lost) return DisplayResult::lost;
    std::swap(display->front->pixels, display->back->pixels);
    const Surface* f = display->front;
    const size_t bytes = static_cast<size_t>(f->width) * 2;
    void* dst = nullptr;
    int dst_pitch = 0;
    if (display->texture && SDL_LockTexture(display->texture, nullptr, &dst, &dst_pitch) == 0) {
        for (int y = 0; y < f->height; ++y)
            std::memcpy(static_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dst_pitch,
                        f->pixels.data() + static_cast<size_t>(y) * f->width, bytes);
        SDL_UnlockTexture(display->texture);
    }
    display->presented = f->pixels;
    // A full-screen window can reach its desktop size after the mode was set; the letterbox is
    // worked out again whenever the output size changes.
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(display->renderer, &ow, &oh) == 0 &&
        (ow != display->output_width || oh != display->output_height)) {
        SDL_RenderSetLogicalSize(display->renderer, display->width, display->height);
        display->output_width = ow;
        display->output_height = oh;
    }
    SDL_RenderClear(display->renderer);
    if (display->texture) SDL_RenderCopy(display->renderer, display->texture, nullptr, nullptr);
    SDL_RenderPresent(display->renderer);
    ++display->present_count;
    if (display_pacing(display) == Pacing::limiter) display->limiter.wait();
    return DisplayResult::ok;
}

bool refresh_paces_frames(int refresh_hz) { return refresh_hz >= 59 && refresh_hz <= 61; }

void display_note_device_reset() { device_lost = true; }

Pacing display_pacing(const Display* display) {
    if (!display || display->headless) return Pacing::none;
    return display->vsync ? Pacing::vsync : Pacing::limiter;
}

void FrameLimiter::wait() {
    const uint32_t now = clock_ms();
    if (!started_ || static_cast<int32_t>(now - next_ms_) > 100) {
        started_ = true;
        next_ms_ = now;
        thirds_ = 0;
    }
    const int32_t ahead = static_cast<int32_t>(next_ms_ - now);
    if (ahead > 0) sleep_ms(static_cast<uint32_t>(ahead));
    thirds_ += 50;
    next_ms_ += thirds_ / 3;
    thirds_ %= 3;
}

const uint16_t* display_presented_frame(const Display* display, int32_t* pitch) {
    if (!display || display->presented.empty()) return nullptr;
    if (pitch) *pitch = display->width * 2;
    return display->presented.data();
}

int display_present_count(const Display* display) { return display ? display->present_count : 0; }

}  // namespace plat
