#pragma once
// The opening movie.

// What the movie needs of the game while it plays: one frame's wait, called once a frame.
using MovieFrameWait = void (*)();
// Sets the frame wait the movie calls; null calls nothing.
void movie_set_frame_wait(MovieFrameWait wait);

void play_opening_movie();  // placeholder: media movie
void movie_close();  // placeholder: media movie
