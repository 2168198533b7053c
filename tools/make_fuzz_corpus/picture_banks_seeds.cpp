/*
 * Packs PCX pictures into archives for the picture_banks target, one with nine members and one
 * with a single member.
 */
#include <cstdio>
#include <string>

#include "datakit/pcx_writer.h"
#include "datakit/qk_writer.h"
#include "make_fuzz_corpus/seed_files.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(picture_banks) {
    // The ramp is counted in bytes, not pixels: 48 * 3 = 144 a row, 4608 in all.
    const datakit::Bytes cells = datakit::pcx24(48, 32, fuzzseeds::ramp(48 * 3, 32));
    const datakit::Bytes small = datakit::pcx24(16, 16, fuzzseeds::ramp(48, 16, 9));
    std::vector<datakit::QkMember> members = {{"area3.pcx", cells}, {"cur.pcx", cells},
                                              {"win.pcx", small},   {"worm.pcx", small},
                                              {"000.pcx", small},   {"001.pcx", small}};
    // Adds s000.pcx, s001.pcx and s002.pcx, all with the same picture bytes.
    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%03d.pcx", i);
        members.push_back({name, small});
    }
    return {
        {"cells_and_sprites", datakit::qk_archive(members)},
        {"one_member", datakit::qk_archive({{"000.pcx", small}})},
    };
}
