#include "media/opening_movie.h"

#include "platform/clock.h"

namespace {
MovieFrameWait frame_wait = nullptr;
}

void movie_set_frame_wait(MovieFrameWait wait) { frame_wait = wait; }

void play_opening_movie() {  // placeholder: media movie
    plat::sleep_ms(800);
    for (int i = 0; i < 30; ++i) {
        plat::sleep_ms(10);
        if (frame_wait) frame_wait();
    }
}

void movie_close() {}  // placeholder: media movie
