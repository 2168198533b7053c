/*
 * Copies records out to byte images, and places scenario data and points into work memory for the
 * rules to read. The images are raw struct copies, so they follow the host's layout and byte
 * order.
 */
#include "datakit/unit_data_writer.h"

#include <cstring>

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "map/unit_records.h"

namespace datakit {

Bytes unit_record_image(const UnitRecord& u) {
    Bytes b(sizeof(UnitRecord));
    std::memcpy(b.data(), &u, b.size());
    return b;
}

Bytes hero_record_image(const HeroRecord& h) {
    Bytes b(sizeof(HeroRecord));
    std::memcpy(b.data(), &h, b.size());
    return b;
}

bool place_scenario_entry(const Bytes& entry) {
    auto dest = work_span(SCENARIO_ENTRY_OFFSET, entry.size());
    // An empty span means no room, unless the entry itself is empty, which counts as placed.
    if (dest.empty() && !entry.empty()) return false;
    if (!entry.empty()) std::memcpy(dest.data(), entry.data(), entry.size());
    return true;
}

void place_point_table(const std::array<std::array<uint8_t, 2>, 256>& points, uint32_t offset) {
    auto dest = work_span(offset, 512);
    // Without room for all 512 bytes, point_table keeps its former target.
    if (dest.empty()) return;
    for (int p = 0; p < 256; ++p) {
        dest[2 * p] = points[p][0];
        dest[2 * p + 1] = points[p][1];
    }
    point_table = dest;
}

}  // namespace datakit
