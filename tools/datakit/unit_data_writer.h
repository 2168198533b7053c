#pragma once
// Stage fixtures for the unit rules: the byte images of unit and hero records (as the save files
// hold them), a scenario entry and a point table placed where the data loader puts them.
#include <array>
#include <cstdint>

#include "datakit/console_data_writer.h"
#include "datakit/datakit.h"

struct UnitRecord;
struct HeroRecord;

namespace datakit {

// The little-endian byte images of the records (184 and 92 bytes).
Bytes unit_record_image(const UnitRecord& u);
Bytes hero_record_image(const HeroRecord& h);

// Copies a scenario entry to work memory + 0x60000 (as load kind 8 leaves it); false when it
// does not fit.
bool place_scenario_entry(const Bytes& entry);
// Writes the 256 points at work memory + offset and makes point_table point there.
void place_point_table(const std::array<std::array<uint8_t, 2>, 256>& points,
                       uint32_t offset = 0x1000);

}  // namespace datakit
