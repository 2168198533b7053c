#include "media/opening_movie.h"

#include "core/core.h"
#include "platform/clock.h"

void play_opening_movie() {  // placeholder: media movie
    plat::sleep_ms(800);
    for (int i = 0; i < 30; ++i) {
        plat::sleep_ms(10);
        wait_focus();
    }
    last_char = 0;
}

void movie_close() {}  // placeholder: media movie
