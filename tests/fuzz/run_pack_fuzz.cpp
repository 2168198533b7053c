// Run-packed pictures: the input is read as an 8-bit and as a 16-bit run-packed file.
#include "fuzz_support.h"
#include "media/run_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("input.run", data, size)) return 0;
    RunPicture8 run8;
    run8_load(&run8, "input.run");
    run8_free(&run8);
    RunPicture16 run16;
    run16_load(&run16, "input.run");
    run16_free(&run16);
    return 0;
}
