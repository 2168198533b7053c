// The opening movie: the input is the movie file, written where the game looks for it and opened
// through the movie reader the game uses. Pictures are decoded into a buffer with guard bytes
// before it, after it and in each row's padding; the sound track is decoded as the game asks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/movie_decoder.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int PAD = 8;  // pixels of guard after each row
constexpr int PITCH = (WIDTH + PAD) * 2;
constexpr size_t GUARD = 256;  // pixels before and after the picture
constexpr uint16_t GUARD_VALUE = 0xA5C3;
constexpr int FRAMES = 3;
constexpr size_t INPUT_MAX = 1 << 20;

bool guards_intact(const std::vector<uint16_t>& buffer) {
    const size_t rows = static_cast<size_t>(HEIGHT) * (WIDTH + PAD);
    for (size_t i = 0; i < GUARD; ++i)
        if (buffer[i] != GUARD_VALUE || buffer[GUARD + rows + i] != GUARD_VALUE) return false;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = WIDTH; x < WIDTH + PAD; ++x)
            if (buffer[GUARD + static_cast<size_t>(y) * (WIDTH + PAD) + x] != GUARD_VALUE)
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (size > INPUT_MAX) return 0;
    if (!fuzzsupport::write_input("avi/korv.avi", data, size)) std::abort();
    const std::optional<std::string> path = plat::resolve_path("avi\\korv.avi");
    if (!path) std::abort();
    std::string why;
    plat::MoviePtr movie = plat::movie_open(*path, WIDTH, HEIGHT, &why);
    if (!movie) {
        if (why.empty()) std::abort();
        return 0;
    }
    static std::vector<uint16_t> buffer;
    buffer.assign(2 * GUARD + static_cast<size_t>(HEIGHT) * (WIDTH + PAD), GUARD_VALUE);
    uint32_t ms = 0;
    for (int f = 0;
         f < FRAMES && plat::movie_next_frame(movie.get(), buffer.data() + GUARD, PITCH, &ms); ++f)
        if (!guards_intact(buffer)) std::abort();
    if (!guards_intact(buffer)) std::abort();
    const std::vector<int16_t> pcm = plat::movie_sound(*path, 22050, 2);
    if (pcm.size() % 2 != 0 || pcm.size() > size_t{22050} * 2 * plat::MOVIE_SOUND_LIMIT_SECONDS)
        std::abort();
    return 0;
}
