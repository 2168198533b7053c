#include "platform/display.h"

#include <SDL.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu_features.h"
#include "platform/window.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(KORVANE_VECTOR_DISPATCH)
#include <immintrin.h>
#endif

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
    uint32_t texture_format = 0;
    bool software = false;  // SDL's software renderer: it draws into the window surface
    bool vsync = false;
    bool headless = false;
    bool pacing_set = false;  // tests chose the pacing
    Pacing pacing = Pacing::NONE;
    int width = 0;
    int height = 0;
    // The renderer's output size the logical scaling was last worked out for.
    int output_width = 0;
    int output_height = 0;
    Surface* front = nullptr;
    Surface* back = nullptr;
    // The last presented frame: the front page itself until something may write to that page,
    // then a copy taken just before (a copy at every flip cost a frame's bytes each frame).
    std::vector<uint16_t> presented;
    bool presented_is_front = false;
    int present_count = 0;
    FrameLimiter limiter;
};

namespace {

// Set by the pump on a device reset, cleared when the flip chain is made again.
bool device_lost = false;
FrameObserver frame_observer = nullptr;

void destroy_texture(Display* d) {
    if (d->texture) SDL_DestroyTexture(d->texture);
    d->texture = nullptr;
}

// The frame goes to the display in the display's own format wherever it can. A GPU renderer
// takes the RGB 5-6-5 texture as it is: nothing is converted on the CPU. SDL's software renderer
// (machines without a GPU, and the dummy driver) draws into the window surface, mostly 32-bit
// X-R-G-B, so there one conversion is unavoidable. Measured on this machine for a 640 x 480
// present: an RGB 5-6-5 texture, converted by SDL's blitter at every copy, 234-356 us;
// SDL_ConvertPixels into a texture of the window's format 257-274 us; the vector widening below
// into such a texture 126-193 us; the same widening straight into the window surface, when it
// is the frame's size, 66-77 us. So the software renderer gets a texture of the window's format
// (used when the window is scaled, where the renderer's nearest-neighbour stretch and its pointer
// mapping are wanted) and, at the frame's size, the direct path in display_flip.
uint32_t texture_format_for(const Display* d) {
    if (!d->software) return SDL_PIXELFORMAT_RGB565;
    const uint32_t window_format = SDL_GetWindowPixelFormat(d->window);
    if (window_format == SDL_PIXELFORMAT_RGB888 || window_format == SDL_PIXELFORMAT_ARGB8888)
        return window_format;
    return SDL_PIXELFORMAT_RGB565;
}

bool make_texture(Display* d) {
    destroy_texture(d);
    SDL_RendererInfo info{};
    d->software =
        SDL_GetRendererInfo(d->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    d->texture_format = texture_format_for(d);
    d->texture = SDL_CreateTexture(d->renderer, d->texture_format, SDL_TEXTUREACCESS_STREAMING,
                                   d->width, d->height);
    d->output_width = d->output_height = 0;
    return d->texture != nullptr;
}

// Called before the surface may change: when it is the front page that holds the presented
// frame, the frame is copied out first.
void keep_presented(const Surface* surface) {
    Display* d = surface->page ? surface->display : nullptr;
    if (!d || d->front != surface || !d->presented_is_front) return;
    d->presented = surface->pixels;
    d->presented_is_front = false;
}

// Writes the page into pixels of the given format (RGB 5-6-5 as it is, else 32-bit X-R-G-B)
// with rows pitch bytes apart.
void write_frame(const Surface* f, void* dst, int pitch, uint32_t format) {
    for (int y = 0; y < f->height; ++y) {
        const uint16_t* row = f->pixels.data() + static_cast<size_t>(y) * f->width;
        uint8_t* out = static_cast<uint8_t*>(dst) + static_cast<size_t>(y) * pitch;
        if (format == SDL_PIXELFORMAT_RGB565)
            std::memcpy(out, row, static_cast<size_t>(f->width) * 2);
        else
            convert_565_to_xrgb8888(row, reinterpret_cast<uint32_t*>(out), f->width);
    }
}

}  // namespace

void convert_565_to_xrgb8888_scalar(const uint16_t* src, uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t p = src[i];
        const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        dst[i] =
            0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
}

namespace {

#if defined(__SSE2__)
// Eight pixels a step: each channel widened to 8 bits by repeating its top bits below it, the
// green and blue bytes and the red and X bytes built in 16-bit lanes and interleaved. Returns the
// pixels done (whole steps).
int convert_sse2(const uint16_t* src, uint32_t* dst, int n) {
    const __m128i low6 = _mm_set1_epi16(0x3F), low5 = _mm_set1_epi16(0x1F);
    const __m128i x_byte = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i r = _mm_srli_epi16(p, 11);
        const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), low6);
        const __m128i b = _mm_and_si128(p, low5);
        const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
        const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
        const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
        const __m128i gb = _mm_or_si128(_mm_slli_epi16(g8, 8), b8);
        const __m128i xr = _mm_or_si128(x_byte, r8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(gb, xr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(gb, xr));
    }
    return i;
}
#endif

#if defined(KORVANE_VECTOR_DISPATCH)
// Sixteen pixels a step, as the eight-pixel form; the interleave works within 128-bit halves, so
// the halves of the two results are put back in pixel order. The rest goes at eight.
[[gnu::target("avx2")]] int convert_avx2(const uint16_t* src, uint32_t* dst, int n) {
    const __m256i low6 = _mm256_set1_epi16(0x3F), low5 = _mm256_set1_epi16(0x1F);
    const __m256i x_byte = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i r = _mm256_srli_epi16(p, 11);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi16(p, 5), low6);
        const __m256i b = _mm256_and_si256(p, low5);
        const __m256i r8 = _mm256_or_si256(_mm256_slli_epi16(r, 3), _mm256_srli_epi16(r, 2));
        const __m256i g8 = _mm256_or_si256(_mm256_slli_epi16(g, 2), _mm256_srli_epi16(g, 4));
        const __m256i b8 = _mm256_or_si256(_mm256_slli_epi16(b, 3), _mm256_srli_epi16(b, 2));
        const __m256i gb = _mm256_or_si256(_mm256_slli_epi16(g8, 8), b8);
        const __m256i xr = _mm256_or_si256(x_byte, r8);
        const __m256i lo = _mm256_unpacklo_epi16(gb, xr), hi = _mm256_unpackhi_epi16(gb, xr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    return i + convert_sse2(src + i, dst + i, n - i);
}

// Thirty-two pixels a step; the last step is cut to the pixels left by lane masks, so no pixel
// past the row is read or written.
[[gnu::target("avx512f,avx512bw")]] int convert_avx512(const uint16_t* src, uint32_t* dst, int n) {
    const __m512i low6 = _mm512_set1_epi16(0x3F), low5 = _mm512_set1_epi16(0x1F);
    const __m512i x_byte = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
    // The interleave works within 128-bit quarters: these pick the quarters back in pixel order.
    const __m512i first = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i second = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    for (int i = 0; i < n; i += 32) {
        const int left = n - i;
        const __mmask32 lanes =
            left >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << left) - 1u);
        const __m512i p = _mm512_maskz_loadu_epi16(lanes, src + i);
        const __m512i r = _mm512_srli_epi16(p, 11);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi16(p, 5), low6);
        const __m512i b = _mm512_and_si512(p, low5);
        const __m512i r8 = _mm512_or_si512(_mm512_slli_epi16(r, 3), _mm512_srli_epi16(r, 2));
        const __m512i g8 = _mm512_or_si512(_mm512_slli_epi16(g, 2), _mm512_srli_epi16(g, 4));
        const __m512i b8 = _mm512_or_si512(_mm512_slli_epi16(b, 3), _mm512_srli_epi16(b, 2));
        const __m512i gb = _mm512_or_si512(_mm512_slli_epi16(g8, 8), b8);
        const __m512i xr = _mm512_or_si512(x_byte, r8);
        const __m512i lo = _mm512_unpacklo_epi16(gb, xr), hi = _mm512_unpackhi_epi16(gb, xr);
        _mm512_mask_storeu_epi32(dst + i, static_cast<__mmask16>(lanes & 0xFFFF),
                                 _mm512_permutex2var_epi64(lo, first, hi));
        _mm512_mask_storeu_epi32(dst + i + 16, static_cast<__mmask16>(lanes >> 16),
                                 _mm512_permutex2var_epi64(lo, second, hi));
    }
    return n > 0 ? n : 0;
}
#endif

}  // namespace

void convert_565_to_xrgb8888_at(VectorLevel level, const uint16_t* src, uint32_t* dst, int n) {
    int done = 0;
    switch (level) {
#if defined(KORVANE_VECTOR_DISPATCH)
    case VectorLevel::AVX512: done = convert_avx512(src, dst, n); break;
    case VectorLevel::AVX2: done = convert_avx2(src, dst, n); break;
#endif
#if defined(__SSE2__)
    case VectorLevel::SSE2: done = convert_sse2(src, dst, n); break;
#endif
    default: break;
    }
    convert_565_to_xrgb8888_scalar(src + done, dst + done, n - done);
}

void convert_565_to_xrgb8888(const uint16_t* src, uint32_t* dst, int n) {
    convert_565_to_xrgb8888_at(vector_level(), src, dst, n);
}

namespace {

bool gl_probed = false;
std::string gl_probe_answer;

using GlGetString = const unsigned char* (*)(unsigned int);
constexpr unsigned int GL_RENDERER_NAME = 0x1F01;

// In the child: the renderer string of a hidden window's OpenGL context.
std::string child_gl_renderer() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!context) return {};
    const auto get = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(GL_RENDERER_NAME) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

void probe_gl_renderer() {
    if (gl_probed || SDL_WasInit(SDL_INIT_VIDEO)) return;
    gl_probed = true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string name = child_gl_renderer();
        if (write(fds[1], name.data(), name.size()) < 0) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    // A child that hangs (a display that does not answer) is given two seconds.
    std::string answer;
    const uint32_t until = SDL_GetTicks() + 2000;
    bool ended = false;
    while (!ended) {
        const int left = static_cast<int>(until - SDL_GetTicks());
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            answer.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            ended = true;
    }
    close(fds[0]);
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) gl_probe_answer = answer;
}

std::string probed_gl_renderer() { return gl_probe_answer; }

namespace {

// GL_RENDERER of an OpenGL renderer's context (current once the renderer is made); empty for
// any other renderer.
std::string gl_renderer_string(const SDL_RendererInfo& info) {
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    const auto get = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(GL_RENDERER_NAME) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool renderer_is_software(const char* renderer_name, uint32_t renderer_flags,
                          const char* gl_renderer) {
    if (renderer_flags & SDL_RENDERER_SOFTWARE) return true;
    if (renderer_name && std::strcmp(renderer_name, "software") == 0) return true;
    if (!gl_renderer) return false;
    std::string name(gl_renderer);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* rasterizer : {"llvmpipe", "softpipe", "swrast"})
        if (name.find(rasterizer) != std::string::npos) return true;
    return false;
}

Display* display_create(Window* window) {
    SDL_Window* w = window ? static_cast<SDL_Window*>(window_native(window)) : nullptr;
    if (!w) return nullptr;
    auto* d = new (std::nothrow) Display;
    if (!d) return nullptr;
    d->window = w;
    const char* driver = SDL_GetCurrentVideoDriver();
    d->headless = driver && std::strcmp(driver, "dummy") == 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // OpenGL that rasterizes on the CPU spends most of a core on each scaled present; SDL's
    // software renderer does the same work in a fraction of it. Known from the probe, the
    // software renderer is made at once; else a renderer found to be one is replaced.
    const bool soft_gl =
        !d->headless && renderer_is_software(nullptr, 0, probed_gl_renderer().c_str());
    const uint32_t flags =
        d->headless || soft_gl ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
    // The window surface is then the X11 image itself, not one more OpenGL texture.
    if (soft_gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    d->renderer = SDL_CreateRenderer(w, -1, flags);
    if (!d->renderer && !d->headless) d->renderer = SDL_CreateRenderer(w, -1, 0);
    if (!d->renderer) {
        delete d;
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (!d->headless && SDL_GetRendererInfo(d->renderer, &info) == 0 &&
        !(info.flags & SDL_RENDERER_SOFTWARE) &&
        renderer_is_software(info.name, info.flags, gl_renderer_string(info).c_str())) {
        SDL_DestroyRenderer(d->renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        d->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        if (!d->renderer) {
            delete d;
            return nullptr;
        }
    }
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
    if (!display) return DisplayResult::NO_DEVICE;
    if (bits_per_pixel != 16 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return DisplayResult::INVALID_MODE;
    display->width = width;
    display->height = height;
    // The renderer letterboxes the logical size into the window, keeping its proportions, and maps
    // mouse positions back into it.
    SDL_RenderSetLogicalSize(display->renderer, width, height);
    SDL_SetRenderDrawColor(display->renderer, 0, 0, 0, 255);
    return make_texture(display) ? DisplayResult::OK : DisplayResult::OUT_OF_MEMORY;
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
    if (!display || display->width == 0) return DisplayResult::NO_DEVICE;
    if (device_lost) {
        if (!make_texture(display)) return DisplayResult::LOST;
        device_lost = false;
    }
    Surface* f = surface_create(display, display->width, display->height);
    Surface* b = surface_create(display, display->width, display->height);
    if (!f || !b) {
        delete f;
        delete b;
        return DisplayResult::OUT_OF_MEMORY;
    }
    f->page = b->page = true;
    display->front = f;
    display->back = b;
    *front = f;
    *back = b;
    return DisplayResult::OK;
}

void surface_destroy(Surface* surface) {
    if (!surface) return;
    keep_presented(surface);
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
    if (!surface) return DisplayResult::NO_DEVICE;
    if (device_lost) return DisplayResult::LOST;
    if (surface->locked) return DisplayResult::BUSY;
    keep_presented(surface);
    surface->locked = true;
    *pixels = surface->pixels.data();
    *pitch = surface->pitch;
    return DisplayResult::OK;
}

void surface_unlock(Surface* surface) {
    if (surface) surface->locked = false;
}

DisplayResult surface_fill(Surface* surface, const Rect* rect, uint16_t value) {
    if (!surface) return DisplayResult::NO_DEVICE;
    if (device_lost) return DisplayResult::LOST;
    keep_presented(surface);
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
    return DisplayResult::OK;
}

uint16_t color_to_pixel(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

DisplayResult display_flip(Display* display) {
    if (!display || !display->front || !display->back) return DisplayResult::NO_DEVICE;
    if (device_lost) return DisplayResult::LOST;
    std::swap(display->front->pixels, display->back->pixels);
    const Surface* f = display->front;
    display->presented_is_front = true;
    // A full-screen window can reach its desktop size after the mode was set; the letterbox is
    // worked out again whenever the output size changes.
    int ow = 0, oh = 0;
    bool resized = false;
    if (SDL_GetRendererOutputSize(display->renderer, &ow, &oh) == 0 &&
        (ow != display->output_width || oh != display->output_height)) {
        SDL_RenderSetLogicalSize(display->renderer, display->width, display->height);
        display->output_width = ow;
        display->output_height = oh;
        resized = true;
    }
    // The software renderer draws into the window surface: when that surface is the frame's size
    // and format, the frame is widened straight into it and shown, skipping the texture and the
    // renderer's copy of it (see texture_format_for).
    if (display->software) {
        SDL_Surface* out = SDL_GetWindowSurface(display->window);
        if (out && out->format->format == display->texture_format && out->w == f->width &&
            out->h == f->height && SDL_LockSurface(out) == 0) {
            write_frame(f, out->pixels, out->pitch, display->texture_format);
            SDL_UnlockSurface(out);
            SDL_UpdateWindowSurface(display->window);
            ++display->present_count;
            if (frame_observer) frame_observer();
            if (display_pacing(display) == Pacing::LIMITER) display->limiter.wait();
            return DisplayResult::OK;
        }
    }
    void* dst = nullptr;
    int dst_pitch = 0;
    if (display->texture && SDL_LockTexture(display->texture, nullptr, &dst, &dst_pitch) == 0) {
        write_frame(f, dst, dst_pitch, display->texture_format);
        SDL_UnlockTexture(display->texture);
    }
    // A GPU's back buffer holds nothing after a present, so it is cleared every frame; the
    // software renderer's window surface keeps its black borders, and the frame covers the rest,
    // so it is cleared only when the letterbox changes.
    if (!display->software || resized) SDL_RenderClear(display->renderer);
    if (display->texture) SDL_RenderCopy(display->renderer, display->texture, nullptr, nullptr);
    SDL_RenderPresent(display->renderer);
    ++display->present_count;
    if (frame_observer) frame_observer();
    if (display_pacing(display) == Pacing::LIMITER) display->limiter.wait();
    return DisplayResult::OK;
}

bool refresh_paces_frames(int refresh_hz) { return refresh_hz >= 59 && refresh_hz <= 61; }

void display_note_device_reset() { device_lost = true; }

Pacing display_pacing(const Display* display) {
    if (display && display->pacing_set) return display->pacing;
    if (!display || display->headless) return Pacing::NONE;
    return display->vsync ? Pacing::VSYNC : Pacing::LIMITER;
}

void display_set_pacing(Display* display, Pacing pacing) {
    if (!display) return;
    display->pacing_set = true;
    display->pacing = pacing;
}

void display_skip_frame(Display* display) {
    if (frame_observer) frame_observer();
    if (display_pacing(display) != Pacing::NONE) display->limiter.wait();
}

void display_set_frame_observer(FrameObserver observer) { frame_observer = observer; }

bool display_is_software(const Display* display) { return display && display->software; }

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
    if (!display) return nullptr;
    const std::vector<uint16_t>* frame = display->presented_is_front && display->front
                                             ? &display->front->pixels
                                             : &display->presented;
    if (frame->empty()) return nullptr;
    if (pitch) *pitch = display->width * 2;
    return frame->data();
}

int display_present_count(const Display* display) { return display ? display->present_count : 0; }

}  // namespace plat
