// The raw ".hf" picture file and picture sets: the input is read as either.
#include "fuzz_support.h"
#include "media/picture8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("input.hf", data, size)) return 0;
    {
        Picture8 pic;
        hf_read(&pic, "input.hf");
    }
    {
        Picture8 pic;
        pic8_load(&pic, "input.hf");
    }
    {
        PictureSet set;
        pset_load(&set, "input.hf");
    }
    return 0;
}
