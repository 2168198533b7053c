// The path resolver and the directory listing: the input, split at its first zero byte, is a
// game path to resolve and open and a pattern to list and match names against.
#include <string>

#include "fuzz_support.h"
#include "media/dir_list.h"
#include "platform/file_search.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    static bool made = false;
    if (!made) {
        made = true;
        const uint8_t byte = 1;
        fuzzsupport::write_input("Data/Sub/File.TXT", &byte, 1);
        fuzzsupport::write_input("data/other.bin", &byte, 1);
        fuzzsupport::write_input("top.dat", &byte, 1);
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string path = input.substr(0, zero);
    const std::string pattern = zero == std::string::npos ? path : input.substr(zero + 1);
    (void)plat::resolve_path(path);
    (void)plat::file_length(path);
    if (std::FILE* f = plat::open_file(path, "rb")) std::fclose(f);
    for (const char* name : {"FILE.TXT", "other.bin", "", "a.b.c"})
        (void)plat::wildcard_match(pattern, name);
    (void)plat::find_files(pattern);
    DirList list;
    if (dir_list(&list, pattern.c_str()) > 0) {
        for (int i = 0; i < 4; ++i) {
            (void)dir_name(&list);
            (void)dir_size(&list);
            dir_move(&list, i % 2);
        }
    }
    return 0;
}
