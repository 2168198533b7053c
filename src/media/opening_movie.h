#pragma once
// The opening movie "avi\\korv.avi": decoded by the platform, each picture shown scaled over the
// whole 640 x 480 screen at its time and the sound played through the mixer. The call blocks
// until the movie ends, the player skips it or a quit is asked for; a movie that cannot be opened
// is not shown.
#include <cstdint>

namespace plat {
class Window;
}

inline constexpr const char* OPENING_MOVIE_PATH = "avi\\korv.avi";

// What the movie needs of the game's shell and input, given by the game at start-up.
struct MovieHost {
    plat::Window* (*window)() = nullptr;
    void (*wait_focus)() = nullptr;
    // Ctrl or Esc held, or a right click as the last mouse event; the mouse event is then cleared.
    bool (*skip_requested)() = nullptr;
    bool (*quit_requested)() = nullptr;
    void (*clear_typed_char)() = nullptr;
};

void movie_set_host(const MovieHost& host);
// Sets only the host's frame wait (null calls nothing).
using MovieFrameWait = void (*)();
void movie_set_frame_wait(MovieFrameWait wait);

void play_opening_movie();
// Opens the movie (a game path) and starts it: 0, or -1 when it cannot be opened or started.
int movie_open_play(const char* path, plat::Window* window);
// 1 while the movie plays; shows the pictures that are due. 0 when nothing was started.
int movie_is_playing();
// Stops the movie; harmless when none plays.
void movie_close();
// Pictures shown of the movie last opened.
int32_t movie_frames_shown();
