#pragma once
// The opening movie.

void play_opening_movie();  // placeholder: media movie
void movie_close();  // placeholder: media movie
