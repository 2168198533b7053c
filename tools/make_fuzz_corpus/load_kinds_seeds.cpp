/*
 * Seeds the bare files of several load kinds, with no kind byte in front and the map entry outside
 * an archive, plus one four-byte input.
 */
#include "core/data_prepare.h"
#include "datakit/console_data_writer.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(load_kinds) {
    datakit::MapEntryDesc map;
    map.width = 4;
    map.height = 4;
    const datakit::Bytes body(128, 0x22);
    return {
        {"syswin", datakit::syswin_file({0, 4}, body)},
        {"anime", datakit::anime_file({0}, body)},
        {"fnt_sys", datakit::fnt_sys_file({0}, {1, 2, 3})},
        {"map_entry", datakit::map_entry(map)},
        {"title", datakit::picture_data_file({map, map})},
        {"short", {0, 0, 0, 1}},
    };
}
