#pragma once
// The demo data's battle scene directory: two terrains (0 grass, 1 sand) drawn by code.
#include <string>

#include "datakit/datakit.h"
#include "datakit/qk_writer.h"

namespace demo {

// The members of "battle.qk": smoke frames, billboards, effect and panel pictures, and per
// terrain its sky, object textures and ground tiles (256 x 256).
std::vector<datakit::QkMember> battle_picture_members();

// Writes sprite.dat, battle.qk, MAP00.dat, MAP01.dat, BBG00.k and BBG01.k into the directory
// (created when missing); false when a file could not be written.
bool write_battle_scene_data(const std::string& directory);

}  // namespace demo
