#pragma once
// The demo data set's unit sprite sources: the layout records that tell how a unit's sprite sheet
// is cut (heroes by character and class, hero troops, summoned creatures, the hero tables of the
// talk parts) and the computer side's sheets of each scenario part.
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// Writes orgdata/pc_dat/PC_DATA.DAT, PC_YOHE.DAT, PCSUMMON.DAT, PC_DATA.CMP and
// char/sspNNN.qk for each script entry given; false when one could not be written.
bool write_demo_unit_sprites(const std::string& directory,
                             const std::vector<uint8_t>& script_entries);

}  // namespace demo
