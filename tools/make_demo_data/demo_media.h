#pragma once
// The demo data set's sounds, music, movie and character sprite sheets, all made by code.
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/qk_writer.h"

namespace demo {

// The opening movie's size, rate and length.
inline constexpr int MOVIE_WIDTH = 320;
inline constexpr int MOVIE_HEIGHT = 240;
inline constexpr int MOVIE_FPS = 15;
inline constexpr int MOVIE_FRAMES = 45;
// The music tracks written, music/track02.ogg to track20.ogg: every track the game plays.
inline constexpr int MUSIC_FIRST_TRACK = 2;
inline constexpr int MUSIC_TRACK_COUNT = 19;

// The colour of the movie's picture n (the background it is filled with), as red, green, blue.
void movie_frame_colour(int frame, uint8_t rgb[3]);

// Character sprite sheets named by pattern (a printf form of one number), first .. first +
// count - 1, in colours from colour on.
std::vector<datakit::QkMember> sprite_sheets(const char* pattern, int first, int count,
                                             uint8_t colour);

// Writes se/se.qk, voice/v000.qk, music/trackNN.ogg, avi/korv.avi and the char/ sprite archives
// into directory; false when one could not be written.
bool write_demo_media(const std::string& directory);

}  // namespace demo
