/*
 * Turns raw pixels into complete PCX images in memory. Both picture writers reject bad sizes
 * first, then put down a 128-byte header and pass the picture row by row through one shared
 * scratch row to the run-length packer. Pixels missing from a short input become 0, so the output
 * still covers the full size.
 */
#include "datakit/pcx_writer.h"

#include "platform/byte_writer.h"

namespace datakit {

namespace {

// Called with sizes that size_ok has bounded to 16 bits.
Bytes header(int width, int height, int planes) {
    const auto w16 = static_cast<uint16_t>(width);
    const auto h16 = static_cast<uint16_t>(height);
    Bytes h;
    plat::ByteWriter w(h);
    w.u8(10);           // manufacturer
    w.u8(5);            // version
    w.u8(1);            // run-length coded
    w.u8(8);            // bits per pixel per plane
    w.le16(0).le16(0);  // first pixel
    // The corner is inclusive: a width of 320 is written as 319.
    w.le16(static_cast<uint16_t>(w16 - 1)).le16(static_cast<uint16_t>(h16 - 1));  // last pixel
    w.le16(w16).le16(h16);                                                        // resolution
    // Pads from offset 16 so that the plane count lands at byte 65, where the format wants it.
    w.zeros(65 - w.pos()).u8(static_cast<uint8_t>(planes));
    w.le16(w16);  // bytes per plane row
    w.le16(1);    // colour palette
    w.zeros(128 - w.pos());
    return h;
}

bool size_ok(int width, int height) {
    return width >= 1 && height >= 1 && width <= 65535 && height <= 65535;
}

}  // namespace

void pcx_pack_row(const uint8_t* row, int count, Bytes& out) {
    int i = 0;
    while (i < count) {
        uint8_t v = row[i];
        int run = 1;
        while (i + run < count && run < 63 && row[i + run] == v) ++run;
        // A reader takes a byte with both top bits set as a run count, so a lone 0xC5 must be
        // written as 0xC1 0xC5, while a lone 0x20 stays one byte.
        if (run == 1 && v < 0xC0) {
            out.push_back(v);
        } else {
            // The cap of 63 keeps this within a byte: the longest run gives 0xFF.
            out.push_back(static_cast<uint8_t>(0xC0 + run));
            out.push_back(v);
        }
        i += run;
    }
}

Bytes pcx8(int width, int height, const Bytes& indices, const Bytes& palette) {
    if (!size_ok(width, height)) return {};
    Bytes out = header(width, height, 1);
    Bytes row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t at = static_cast<size_t>(y) * width + x;
            row[x] = at < indices.size() ? indices[at] : 0;
        }
        pcx_pack_row(row.data(), width, out);
    }
    // The marker 12 stands directly before the 768 palette bytes, so a reader finds it 769 bytes
    // from the end.
    out.push_back(12);
    for (size_t i = 0; i < 768; ++i) out.push_back(i < palette.size() ? palette[i] : 0);
    return out;
}

Bytes pcx24(int width, int height, const Bytes& rgb) {
    if (!size_ok(width, height)) return {};
    Bytes out = header(width, height, 3);
    Bytes row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < width; ++x) {
                // Picks one colour out of the interleaved triples: in row 0, x = 2 on plane 1
                // (green) reads rgb[7].
                size_t at = (static_cast<size_t>(y) * width + x) * 3 + plane;
                row[x] = at < rgb.size() ? rgb[at] : 0;
            }
            pcx_pack_row(row.data(), width, out);
        }
    return out;
}

}  // namespace datakit
