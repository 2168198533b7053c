// Raw pictures and palettes: the input is read as a raw 8-bit and 16-bit picture, a picture
// after a PCX header, a picture record, a palette file of each kind and the blend tables.
#include <vector>

#include "fuzz_support.h"
#include "media/palette.h"
#include "media/picture16.h"
#include "media/picture8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("input.raw", data, size)) return 0;
    {
        Picture8 pic;
        pic8_load_raw_pcx(&pic, "input.raw");
    }
    {
        Picture8 pic;
        const std::vector<uint8_t> record(data, data + size);
        pic8_from_record(&pic, record.empty() ? nullptr : record.data(), record.size());
    }
    {
        Picture16 pic;
        pic_load_raw16(&pic, "input.raw");
    }
    {
        Picture16 pic;
        pic_load_raw8(&pic, "input.raw");
    }
    {
        Palette pal;
        pal_load(&pal, "input.raw");
        pal_load_col(&pal, "input.raw");
        pal_init_load(&pal, "input.raw");
    }
    blend_tables_alloc();
    blend_tables_load("input.raw");
    blend_tables_free();
    return 0;
}
