// Seeds of the opening movie: small AVI files made by the datakit's movie encoder, with and
// without sound, one cut short, and a playlist under the movie's name.
#include <string>

#include "datakit/av_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

namespace {

std::vector<uint8_t> movie(int width, int height, int frames, bool sound) {
    datakit::AviMovie m;
    m.width = width;
    m.height = height;
    m.frames_per_second = 10;
    m.frame_count = frames;
    m.draw = [width, height](int frame, std::vector<uint8_t>& rgb) {
        rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + frame * 40);
    };
    if (sound)
        for (int i = 0; i < m.sound_rate * frames / 10; ++i)
            m.sound.push_back(static_cast<int16_t>((i % 50) * 600 - 15000));
    return fuzzseeds::written_by([&](const char* path) { datakit::write_avi(path, m); });
}

}  // namespace

KORVANE_FUZZ_SEEDS(movie) {
    std::vector<uint8_t> cut = movie(32, 24, 4, true);
    cut.resize(cut.size() / 2);
    const std::string list = "#EXTM3U\n#EXTINF:1.0,\n/tmp/other.avi\n#EXT-X-ENDLIST\n";
    return {{"pictures", movie(32, 24, 3, false)},
            {"pictures and sound", movie(16, 16, 4, true)},
            {"cut short", cut},
            {"playlist", std::vector<uint8_t>(list.begin(), list.end())}};
}
