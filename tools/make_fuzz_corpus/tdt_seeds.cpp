/*
 * Writes name lines, messages and links for the tdt target, with tabs, line breaks, "@" and "%"
 * inside the texts and link values up to 65535.
 */
#include "datakit/tdt_writer.h"
#include "make_fuzz_corpus/seeds.h"

KORVANE_FUZZ_SEEDS(tdt) {
    datakit::Bytes names, messages;
    datakit::tdt_lines({"Aren", "Mira\tof the hills", "a@b", "100%"}, names);
    datakit::tdt_messages({"First line\nsecond line", "Another\r\nmessage"}, messages);
    return {
        {"names", names},
        {"messages", messages},
        {"links", datakit::tdt_links({{0x10, 0x0, 1}, {0xfff, 0x20, 2}, {0xffff, 0xffff, 65535}})},
    };
}
