/*
 * Reads and writes PCX pictures: header, run-length coded pixels and, for one-plane files, a
 * palette at the end. In the coding a byte above 192 is a run length plus 192 and the next byte is
 * its value; other bytes stand for themselves. pcx_read_head collects the fields that pcx_refusal
 * judges, and the two unpackers decode either a whole block or one row at a time. pcx8_write
 * drives the writing side in file order, with pcx_encode_row splitting rows into runs for
 * pcx_put_run.
 */
#include "media/pcx.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/files.h"

namespace {

constexpr int MAX_RUN = 63;

}  // namespace

PcxHead pcx_read_head(const uint8_t* data, size_t size) {
    PcxHead h;
    plat::ByteReader in(data, size);
    if (in.size() < static_cast<size_t>(PCX_HEADER_SIZE)) return h;
    in.seek(3);
    h.bits_per_pixel = in.u8();
    in.seek(8);
    // The file stores the last column and row, not the size, so 639 means a width of 640.
    h.width = in.le16() + 1;
    h.height = in.le16() + 1;
    in.seek(65);
    h.planes = in.u8();
    h.ok = in.ok();
    return h;
}

bool pcx_over_limit(const PcxHead& head) {
    return head.width > PCX_SIZE_LIMIT || head.height > PCX_SIZE_LIMIT;
}

std::string pcx_refusal(const PcxHead& head, long file_size) {
    // This test comes first because the other fields mean something only in a head that was read
    // whole. An empty result at the end means the picture is accepted.
    if (!head.ok) return "too short for a PCX picture";
    if (head.bits_per_pixel != 8)
        return "not a PCX picture of 8 bits a plane (" + std::to_string(head.bits_per_pixel) + ")";
    if (head.planes != 1 && head.planes != 3)
        return "PCX picture of " + std::to_string(head.planes) + " planes (1 or 3 are read)";
    if (head.planes == 1 && file_size < PCX_HEADER_SIZE + PCX_PALETTE_SIZE)
        return "PCX picture without its palette";
    if (head.planes == 1 && pcx_over_limit(head))
        return "PCX picture of " + std::to_string(head.width) + " x " +
               std::to_string(head.height) + " over the size limit";
    return {};
}

size_t pcx_unpack(const uint8_t* data, size_t size, uint8_t* out, size_t count) {
    plat::ByteReader in(data, size);
    size_t written = 0;
    while (!in.at_end() && written < count) {
        // A stretch of plain bytes is copied at once, a run filled at once: whole textures are
        // decoded as a battle scene starts.
        const std::span<const uint8_t> rest = in.data().subspan(in.pos());
        const auto marker =
            std::find_if(rest.begin(), rest.end(), [](uint8_t b) { return b > 192; });
        // With the marker at the front this is 0 and the run code below takes over; otherwise the
        // copy stops at the marker or when the output is full.
        const size_t plain = std::min<size_t>(marker - rest.begin(), count - written);
        if (plain > 0) {
            in.copy(out + written, plain);
            written += plain;
            continue;
        }
        const size_t run = in.u8() - 192u;
        // A marker as the last byte has no value to repeat, so decoding ends and the count written
        // so far is returned.
        if (in.at_end()) break;
        const uint8_t value = in.u8();
        const size_t n = std::min(run, count - written);
        std::memset(out + written, value, n);
        written += n;
    }
    return written;
}

bool pcx_unpack_row(plat::ByteReader& in, uint8_t* row, int width) {
    int x = 0;
    while (x < width) {
        uint8_t b = in.u8();
        int run = 1;
        if (b > 192) {
            run = b - 192;
            b = in.u8();
        }
        if (!in.ok()) return false;
        // A run reaching past the row is cut and its remainder dropped, not carried into the next
        // row as pcx_unpack would do.
        if (run > width - x) run = width - x;
        std::memset(row + x, b, static_cast<size_t>(run));
        x += run;
    }
    return true;
}

bool pcx_write_header(std::FILE* file, int width, int height, int planes) {
    PcxHeader h;
    // The struct is written out as it lies in memory, so fields not set below must be zero.
    std::memset(&h, 0, sizeof h);
    h.manufacturer = 10;
    h.version = 5;
    h.encoding = 1;
    h.bits_per_pixel = 8;
    h.xmax = static_cast<uint16_t>(width - 1);
    h.ymax = static_cast<uint16_t>(height - 1);
    h.h_resolution = static_cast<uint16_t>(width);
    h.v_resolution = static_cast<uint16_t>(height);
    h.planes = static_cast<uint8_t>(planes);
    h.bytes_per_line = static_cast<uint16_t>(width);
    return std::fwrite(&h, 1, sizeof h, file) == sizeof h;
}

int pcx_encode_row(const uint8_t* bytes, int count, std::FILE* file) {
    if (!bytes || count <= 0 || !file) return 0;
    int total = 0;
    uint8_t value = bytes[0];
    int run = 1;
    for (int i = 1; i < count; ++i) {
        // A run ends at a new value or at 63, the longest that one marker byte can hold: 100 equal
        // bytes become runs of 63 and 37, four bytes in the file.
        if (bytes[i] == value && run < MAX_RUN) {
            ++run;
            continue;
        }
        int n = pcx_put_run(value, run, file);
        if (n == 0) return 0;
        total += n;
        value = bytes[i];
        run = 1;
    }
    // The loop writes a run only when the next one starts, so the last is still pending here.
    int n = pcx_put_run(value, run, file);
    return n == 0 ? 0 : total + n;
}

int pcx_put_run(uint8_t value, int length, std::FILE* file) {
    if (length <= 0 || length > MAX_RUN || !file) return 0;
    // A single byte from 0xC0 up cannot stand alone, as readers may take it for a marker; 200 is
    // written as 0xC1, 200. A run of five 7s becomes 0xC5, 7.
    if (length == 1 && value < 0xC0) return std::fputc(value, file) == EOF ? 0 : 1;
    if (std::fputc(0xC0 + length, file) == EOF || std::fputc(value, file) == EOF) return 0;
    return 2;
}

int pcx8_write(const char* path, int width, int height, const uint8_t* indices,
               const uint8_t* colours768) {
    if (!path || !indices || width <= 0 || height <= 0 || !colours768) return -1;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return -1;
    bool ok = pcx_write_header(f, width, height, 1);
    for (int y = 0; ok && y < height; ++y)
        ok = pcx_encode_row(indices + static_cast<size_t>(y) * width, width, f) != 0;
    uint8_t tail[1 + PCX_PALETTE_SIZE];
    tail[0] = 12;
    // The format expects a byte 12 before the palette. Colours go from 6 to 8 bits, 63 to 252,
    // which pal_read_pcx_stream reverses.
    for (int i = 0; i < PCX_PALETTE_SIZE; ++i)
        tail[1 + i] = static_cast<uint8_t>(colours768[i] << 2);
    ok = ok && std::fwrite(tail, 1, sizeof tail, f) == sizeof tail;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}
