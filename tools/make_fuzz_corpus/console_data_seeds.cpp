/*
 * Seeds the data loader with one small file for each of ten load kinds, every one behind a byte
 * that names its kind. Scenario, map and unit sprite entries are wrapped in a one-entry archive,
 * while the others are bare files. The bytes after the kind come from the data kit's writers or
 * are plain fill.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "datakit/console_data_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

namespace {

// The load kind, then its file.
std::vector<uint8_t> kind_input(int8_t kind, const datakit::Bytes& file) {
    // One extra byte in front holds the kind; the file itself is copied unchanged.
    std::vector<uint8_t> out(1 + file.size());
    out[0] = static_cast<uint8_t>(kind);
    std::copy(file.begin(), file.end(), out.begin() + 1);
    return out;
}

}  // namespace

KORVANE_FUZZ_SEEDS(console_data) {
    datakit::ScenarioEntryDesc scenario;
    scenario.music = 4;
    scenario.deployment.heroes = {{0, 1}, {1, 255}};
    scenario.deployment.squares = {2, 3};
    scenario.units = {datakit::ScenarioUnitDesc{}};
    scenario.messages = {{0x41, 0x42}, {0x43}};
    // The same 8 x 6 map serves as a map archive's entry and as the title file's only picture.
    datakit::MapEntryDesc map;
    map.width = 8;
    map.height = 6;
    // The offsets given below, at most 32, all fall inside these 256 bytes.
    const datakit::Bytes body(256, 0x11);
    // One record goes out in two wrappings: as a table file for the hero troops and as an archive
    // entry for the unit sprites.
    const std::vector<datakit::SpriteSourceDesc> sprites = {
        {0x0001, 0, datakit::sprite_block({1, 2, 3, 4})}};
    return {
        {"font", kind_input(LOAD_FONT, datakit::Bytes(4096, 0x5a))},
        {"scenario",
         kind_input(LOAD_SCENARIO, datakit::console_archive({datakit::scenario_entry(scenario)}))},
        {"map", kind_input(LOAD_MAP, datakit::console_archive({datakit::map_entry(map)}))},
        {"title", kind_input(LOAD_TITLE, datakit::picture_data_file({map}))},
        {"syswin", kind_input(LOAD_SYSWIN, datakit::syswin_file({0, 16, 32}, body))},
        {"anime", kind_input(LOAD_ANIME, datakit::anime_file({0, 8}, body))},
        {"fnt_sys", kind_input(LOAD_FNT_SYS, datakit::fnt_sys_file({0, 4}, {0x1234, 0x5678}))},
        {"hero_troops", kind_input(LOAD_HERO_TROOPS, datakit::sprite_source_table_file(sprites))},
        {"unit_sprites",
         kind_input(LOAD_UNIT_SPRITES,
                    datakit::console_archive({datakit::sprite_source_entry(sprites)}))},
        {"bank", kind_input(LOAD_BANK0_HALF1, datakit::Bytes(64, 0))},
    };
}
