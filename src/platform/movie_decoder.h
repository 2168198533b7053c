#pragma once
// The movie stand-in (MCI avivideo's role): FFmpeg's libavformat and libavcodec decode a movie
// file, libswscale scales its pictures to the screen in RGB 5-6-5 and libswresample turns its
// sound into 16-bit PCM for the mixer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct MovieDecoder;
struct MovieDecoderDeleter {
    void operator()(MovieDecoder* movie) const;
};
using MoviePtr = std::unique_ptr<MovieDecoder, MovieDecoderDeleter>;

// Sound longer than this is cut off, so a damaged length cannot exhaust memory.
inline constexpr uint32_t MOVIE_SOUND_LIMIT_SECONDS = 600;

// Opens the movie at a host path for pictures of width x height. Null when the file cannot be
// opened or holds no decodable video stream; `why` then tells the reason.
MoviePtr movie_open(const std::string& host_path, int width, int height, std::string* why);

// Decodes the next picture into pixels (rows of pitch bytes, width x height) with its time in
// milliseconds from the start. False at the end of the video or when it can no longer be decoded.
bool movie_next_frame(MovieDecoder* movie, uint16_t* pixels, int32_t pitch, uint32_t* time_ms);

// The movie's whole sound track as interleaved signed 16-bit PCM at the rate and channel count
// asked for; empty when it has none or it cannot be decoded.
std::vector<int16_t> movie_sound(const std::string& host_path, int rate, int channels);

}  // namespace plat
