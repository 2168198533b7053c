#pragma once
// Encoders of the music tracks and the movie, through FFmpeg's libraries: Ogg Vorbis audio files
// and AVI movies of MPEG-4 video with 16-bit PCM sound.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datakit {

// Mono samples -1..1 at `rate` as an Ogg Vorbis file at a host path; false on failure.
bool write_ogg_vorbis(const std::string& host_path, const std::vector<float>& samples, int rate);

// Fills one picture: width x height pixels of red, green, blue bytes, row-major.
using FrameDrawer = std::function<void(int frame, std::vector<uint8_t>& rgb)>;

struct AviMovie {
    int width = 320;
    int height = 240;
    int frames_per_second = 15;
    int frame_count = 45;
    FrameDrawer draw;
    std::vector<int16_t> sound;  // mono samples at sound_rate; none when empty
    int sound_rate = 22050;
};

// The movie as an AVI file at a host path; false on failure.
bool write_avi(const std::string& host_path, const AviMovie& movie);

}  // namespace datakit
