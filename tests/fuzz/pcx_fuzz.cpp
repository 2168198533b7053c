// PCX pictures: the input is an 8-bit and a 24-bit PCX file and the palette at its end.
#include "fuzz_support.h"
#include "media/palette.h"
#include "media/picture16.h"
#include "media/picture8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("input.pcx", data, size)) return 0;
    {
        Picture8 pic;
        pcx8_load_file(&pic, "input.pcx");
    }
    {
        Picture16 pic;
        pic_load_pcx(&pic, "input.pcx");
    }
    {
        Palette pal;
        pal_load_pcx(&pal, "input.pcx");
    }
    (void)palette16_from_pcx_file("input.pcx");
    return 0;
}
