#pragma once
// The demo data set's battle map 0: its map entry with scroll planes, terrain and a few animated
// map objects, the full-screen map picture and the objects' map sprites.
#include <string>

#include "datakit/console_data_writer.h"

namespace demo {

inline constexpr int DEMO_MAP_WIDTH = 60;
inline constexpr int DEMO_MAP_HEIGHT = 40;
// Map objects: a banner moving back and forth, a torch looping in place, a bird flying down once.
inline constexpr int DEMO_MAP_OBJECTS = 3;

// The map entry as it lies in the work memory.
datakit::Bytes demo_map_entry();

// Writes map/sma00.pct and mapsp/s000.qk into directory (the map archive is the campaign's).
bool write_demo_map(const std::string& directory);

}  // namespace demo
