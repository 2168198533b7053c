#pragma once
// The demo data's battle scene directory: two terrains (0 grass, 1 sand) drawn by code.
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "datakit/qk_writer.h"

namespace demo {

// The members of "battle.qk": smoke frames, billboards, effect and panel pictures, and per
// terrain its sky, object textures and ground tiles (256 x 256).
std::vector<datakit::QkMember> battle_picture_members();

// One file of the scene directory: its name and bytes.
struct SceneFile {
    std::string name;
    datakit::Bytes data;
};
// sprite.dat, battle.qk, MAP00.dat, MAP01.dat, BBG00.k and BBG01.k.
std::vector<SceneFile> battle_scene_files();

}  // namespace demo
