/*
 * Builds five inputs for the map_objects target from one demo map entry, one whole and four
 * shortened or altered.
 */
#include "demo_map.h"
#include "make_fuzz_corpus/seeds.h"
#include "media/sound_manager.h"

KORVANE_FUZZ_SEEDS(map_objects) {
    const datakit::Bytes entry = demo::demo_map_entry();
    datakit::Bytes truncated(entry.begin(),
                             entry.begin() + static_cast<std::ptrdiff_t>(entry.size() / 2));
    datakit::Bytes no_end_bytes = entry;
    // Needs an entry of at least 64 bytes, since the unsigned subtraction would wrap below that.
    for (std::size_t i = entry.size() - 64; i < entry.size(); ++i)
        if (no_end_bytes[i] == 255) no_end_bytes[i] = 1;
    datakit::Bytes big_counts = entry;
    // Hits offsets 0x100, 0x161, 0x1C2 and so on, leaving the last byte alone.
    for (std::size_t i = 0x100; i + 1 < big_counts.size(); i += 97) big_counts[i] = 0xFF;
    return {
        {"demo_map", entry},
        {"truncated", truncated},
        {"scripts_without_end", no_end_bytes},
        {"large_counts", big_counts},
        {"header_only", datakit::Bytes(entry.begin(), entry.begin() + 0x59)},
    };
}
