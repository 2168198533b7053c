// The .tdt texts: the input is read as each name table, the message texts and the links.
#include "fuzz_support.h"
#include "ui/text_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::enter_private_dir();
    if (!fuzzsupport::write_input("input.tdt", data, size)) return 0;
    load_sname_table("input.tdt");
    load_cname_table("input.tdt");
    load_yname_table("input.tdt");
    load_spare_table("input.tdt");
    fm_text_load("input.tdt");
    load_text_links("input.tdt");
    (void)find_text_link(size > 1 ? static_cast<uint16_t>(data[0] | (data[1] << 8)) : 0);
    return 0;
}
