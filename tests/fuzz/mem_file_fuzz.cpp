// Memory files: the input is read as a file and as a wrapped block, then walked with reads,
// seeks and single bytes that its own bytes choose.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "media/mem_file.h"

namespace {

void walk(MemFile* f, const uint8_t* data, size_t size) {
    uint8_t buffer[64];
    for (size_t i = 0; i + 2 < size && i < 96; i += 3) {
        const int32_t n = data[i + 1] % 70;
        switch (data[i] % 4) {
        case 0: mf_read(buffer, 1, n < 64 ? n : 64, f); break;
        case 1: mf_seek(f, static_cast<int8_t>(data[i + 2]) * 16, data[i] % 3); break;
        case 2: mf_getc(f); break;
        default: mf_read(buffer, 4, n / 4 < 16 ? n / 4 : 16, f); break;
        }
        (void)mf_tell(f);
    }
    (void)mf_size(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (fuzzsupport::write_input("input.bin", data, size)) {
        MemFile* f = mf_open("input.bin");
        walk(f, data, size);
        mf_close(f);
        (void)file_length("input.bin");
        std::free(file_read_all("input.bin"));
    }
    if (size > 0) {
        uint8_t* copy = static_cast<uint8_t*>(std::malloc(size));
        std::memcpy(copy, data, size);
        MemFile* f = mf_wrap(copy, static_cast<int32_t>(size));
        if (!f) std::free(copy);
        walk(f, data, size);
        mf_close(f);
    }
    return 0;
}
