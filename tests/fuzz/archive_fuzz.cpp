// The .qk archive reader: the input is the archive file; every member is unpacked.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "media/pack_archive.h"

// Writes the input to disk, opens it as an archive and looks up its members by name, stopping
// early if either step fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("input.qk", data, size)) return 0;
    PackArchive archive;
    if (pack_open(archive, "input.qk") != 0) return 0;
    std::vector<std::string> names;
    // Caps the work of one run: with a count of 1000, only the first 64 names are taken.
    for (uint32_t i = 0; i < archive.member_count && i < 64; ++i)
        names.emplace_back(archive.directory[i].name);
    // Added whatever the directory holds, so the three lookups below run even with zero members.
    names.emplace_back("absent.dat");
    for (const std::string& name : names) {
        (void)pack_member_size(archive, name.c_str());
        (void)pack_member_extra(archive, name.c_str());
        (void)pack_load(archive, name.c_str());
    }
    pack_close(archive);
    return 0;
}
