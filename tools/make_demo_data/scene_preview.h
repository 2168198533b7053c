#pragma once
// A demo fight for the battle scene without the rest of the game: the input block of two full
// armies, drawn figure sets for their units, and frames of the scene written as PCX pictures for
// a person to look at.
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// The fight: side A eight soldiers of 10 figures falling to 4, side B eight of 10 falling to 2,
// leaders 40 -> 30 and 35 -> 20, on `terrain`, with the two commanders' unit categories.
void scene_demo_input(uint32_t terrain, uint32_t category_a, uint32_t category_b);
// Drawn leader and soldier sets for units 0 (side A) and 1 (side B) in the character sprite cache.
void scene_demo_sprites();
// Starts the scene module in the working directory (its BTSRC folder), begins the demo fight and
// renders it frame by frame up to the last frame listed, writing the listed frames into the
// working directory as "scene_NNN.pcx" (the frame number): the number of files written.
int write_scene_frames(const std::vector<int>& frames, uint32_t seed);

}  // namespace demo
