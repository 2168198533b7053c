#include "media/opening_movie.h"

#include <algorithm>
#include <string>
#include <vector>

#include "media/dd_context.h"
#include "media/sound_manager.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/data_report.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/movie_decoder.h"
#include "platform/music_tracks.h"

namespace {

MovieHost host;

struct Movie {
    plat::MoviePtr decoder;
    plat::SoundPtr sound;
    std::vector<uint16_t> frame;  // the next picture, 640 x 480
    std::vector<uint16_t> shown_frame;
    uint32_t frame_ms = 0;  // its time from the start
    uint32_t end_ms = 0;    // when the last picture decoded so far has had its time
    bool frame_ready = false;
    uint32_t started_ms = 0;
    int32_t playing = 0;
    int32_t shown = 0;
};

Movie movie;

// Puts a picture on the screen: into the back page, flipped to the front.
void show(const std::vector<uint16_t>& picture) {
    if (!dd_context || !dd_context->back) return;
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    if (plat::surface_lock(dd_context->back, &pixels, &pitch) != plat::DisplayResult::OK) return;
    const int width = std::min(plat::surface_width(dd_context->back), SCREEN_BUFFER_WIDTH);
    const int height = std::min(plat::surface_height(dd_context->back), SCREEN_BUFFER_HEIGHT);
    for (int y = 0; y < height; ++y)
        std::copy_n(picture.data() + static_cast<std::size_t>(y) * SCREEN_BUFFER_WIDTH, width,
                    pixels + static_cast<std::size_t>(y) * (pitch / 2));
    plat::surface_unlock(dd_context->back);
    dd_flip();
}

bool decode_next() {
    const uint32_t previous = movie.frame_ms;
    movie.frame_ready = plat::movie_next_frame(movie.decoder.get(), movie.frame.data(),
                                               SCREEN_BUFFER_WIDTH * 2, &movie.frame_ms);
    // The last picture stays as long as the one before it did.
    if (movie.frame_ready)
        movie.end_ms =
            movie.frame_ms + (movie.frame_ms > previous ? movie.frame_ms - previous : 40);
    return movie.frame_ready;
}

}  // namespace

void movie_set_host(const MovieHost& h) { host = h; }

void movie_set_frame_wait(MovieFrameWait wait) { host.wait_focus = wait; }

int movie_open_play(const char* path, plat::Window*) {
    movie_close();
    if (!path) return -1;
    const auto host_path = plat::resolve_path(path);
    std::string why = "not found";
    if (host_path && plat::file_length(path) >= 0)
        movie.decoder =
            plat::movie_open(*host_path, SCREEN_BUFFER_WIDTH, SCREEN_BUFFER_HEIGHT, &why);
    if (!movie.decoder) {
        plat::report_data_file(path, why);
        return -1;
    }
    movie.frame.assign(static_cast<std::size_t>(SCREEN_BUFFER_WIDTH) * SCREEN_BUFFER_HEIGHT, 0);
    if (!decode_next()) {
        plat::report_data_file(path, "no picture can be decoded");
        movie_close();
        return -1;
    }
    if (plat::audio_is_open()) {
        const int rate = plat::audio_frequency();
        const int channels = plat::audio_channels() == 1 ? 1 : 2;
        const std::vector<int16_t> pcm = plat::movie_sound(*host_path, rate, channels);
        if (!pcm.empty()) {
            movie.sound = plat::sound_create(reinterpret_cast<const uint8_t*>(pcm.data()),
                                             pcm.size() * 2, {rate, channels, 16});
            if (movie.sound) plat::sound_play(movie.sound.get(), false);
        }
    }
    movie.started_ms = plat::clock_ms();
    movie.playing = 1;
    return 0;
}

namespace {

// The device plays on its own: every wait of the movie's caller lets it show what is due.
void show_due() {
    if (!movie.playing) return;
    // Shows the latest picture that is due (late ones before it are passed over); it stays on the
    // screen until the next is due.
    bool due = false;
    std::vector<uint16_t>& latest = movie.shown_frame;
    while (movie.frame_ready && plat::clock_ms() - movie.started_ms >= movie.frame_ms) {
        latest.swap(movie.frame);
        movie.frame.resize(latest.size());
        due = true;
        decode_next();
    }
    if (due) {
        show(latest);
        ++movie.shown;
    }
}

}  // namespace

int movie_is_playing() {
    show_due();
    if (!movie.playing) return 0;
    const uint32_t now = plat::clock_ms() - movie.started_ms;
    if (!movie.frame_ready && now >= movie.end_ms) {
        movie.playing = 0;
        return 0;
    }
    // Waits a little for the next picture (or the end) rather than spinning.
    const uint32_t next = movie.frame_ready ? movie.frame_ms : movie.end_ms;
    plat::sleep_ms(std::min<uint32_t>(next - now, 5));
    return 1;
}

void movie_close() {
    movie.playing = 0;
    movie.frame_ready = false;
    movie.frame_ms = 0;
    movie.end_ms = 0;
    movie.sound.reset();
    movie.decoder.reset();
}

int32_t movie_frames_shown() { return movie.shown; }

void play_opening_movie() {
    smgr_shutdown();
    if (dd_context && (dd_context->flags & 1)) dd_flip();
    plat::sleep_ms(800);
    movie.shown = 0;
    movie_open_play(OPENING_MOVIE_PATH, host.window ? host.window() : nullptr);
    for (int i = 0; i < 30; ++i) {
        plat::sleep_ms(10);
        show_due();
        if (host.wait_focus) host.wait_focus();
    }
    if (host.clear_typed_char) host.clear_typed_char();
    while (movie_is_playing() == 1) {
        if (host.wait_focus) host.wait_focus();
        if (host.skip_requested && host.skip_requested()) movie_close();
        if (host.quit_requested && host.quit_requested()) break;
    }
    movie_close();
    smgr_init(host.window ? host.window() : nullptr);
    clear_surfaces();
}
