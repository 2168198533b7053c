#pragma once
// The PC media layer: archives and codec, memory streams, pictures and PCX, the screen and its
// presentation, glyphs, picture caches, sound, CD music and the movie.
#include "media/game_log.h"
