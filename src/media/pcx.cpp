#include "media/pcx.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "media/mem_file.h"
#include "media/pack_archive.h"
#include "media/palette.h"
#include "media/picture16.h"
#include "media/picture8.h"
#include "media/pixel_buffer.h"
#include "media/pixel_format.h"
#include "platform/byte_reader.h"
#include "platform/data_report.h"
#include "platform/files.h"

uint16_t palette16[256] = {};

namespace {

constexpr int HEADER_SIZE = 128;
constexpr int PALETTE_SIZE = 768;
constexpr int MAX_RUN = 63;

// The header fields the loaders read; ok is false when fewer than the header's bytes are given.
struct HeadFields {
    bool ok = false;
    uint8_t bits_per_pixel = 0;
    uint8_t planes = 0;
    int width = 0;  // the stored u16 maxima plus one
    int height = 0;
};

HeadFields read_head(const uint8_t* data, size_t size) {
    HeadFields h;
    plat::ByteReader in(data, size);
    if (in.size() < static_cast<size_t>(HEADER_SIZE)) return h;
    in.seek(3);
    h.bits_per_pixel = in.u8();
    in.seek(8);
    h.width = in.le16() + 1;
    h.height = in.le16() + 1;
    in.seek(65);
    h.planes = in.u8();
    h.ok = in.ok();
    return h;
}

bool header_over_limit(const HeadFields& h) {
    return h.width > PCX_SIZE_LIMIT || h.height > PCX_SIZE_LIMIT;
}

// The state a picture is left in by an 8-bit load over the size limit: 0 x 0, no pixels.
void make_empty(Picture16* pic) {
    pic_release(pic);
    pic->width = pic->height = 0;
    pic->x_offset = pic->y_offset = 0;
}

bool stream_open(const MemFile* stream) { return stream && stream->data && stream->size > 0; }

// The 8-bit path from a whole-file stream: palette from the last 768 bytes, entry 0 black, then
// the pixels. The stream is closed. Callers have checked the header.
void load_indexed_stream(Picture16* pic, MemFile* stream) {
    Palette pal;
    mf_seek(stream, -PALETTE_SIZE, 2);
    uint8_t bytes[PALETTE_SIZE];
    if (mf_read(bytes, 1, PALETTE_SIZE, stream) != PALETTE_SIZE) {
        mf_close(stream);
        return;
    }
    for (int i = 0; i < PALETTE_SIZE; ++i) pal.colours[i] = static_cast<uint8_t>(bytes[i] >> 2);
    pal.colours[0] = pal.colours[1] = pal.colours[2] = 0;
    mf_seek(stream, 0, 0);
    Picture8 indexed;
    // Only a failed allocation fails with the size set; it leaves the picture empty at that size.
    if (pcx8_decode(&indexed, stream) != 0 && indexed.width == 0) return;
    pic_from_indexed(pic, &indexed, pal.colours);
}

// Why a PCX header is refused, or nothing when the loaders take it. size is the whole file's.
std::string header_refusal(const HeadFields& head, long size) {
    if (!head.ok) return "too short for a PCX picture";
    if (head.bits_per_pixel != 8)
        return "not a PCX picture of 8 bits a plane (" + std::to_string(head.bits_per_pixel) + ")";
    if (head.planes != 1 && head.planes != 3)
        return "PCX picture of " + std::to_string(head.planes) + " planes (1 or 3 are read)";
    if (head.planes == 1 && size < HEADER_SIZE + PALETTE_SIZE)
        return "PCX picture without its palette";
    if (head.planes == 1 && header_over_limit(head))
        return "PCX picture of " + std::to_string(head.width) + " x " +
               std::to_string(head.height) + " over the size limit";
    return {};
}

// Loads a PCX member whose whole file is in the stream; the stream is closed. A refused picture
// is reported.
void load_from_stream(Picture16* pic, MemFile* stream, const char* archive_path,
                      const char* member) {
    const HeadFields head = read_head(stream->data, static_cast<size_t>(stream->size));
    const std::string refusal = header_refusal(head, stream->size);
    if (!refusal.empty()) plat::report_data_member(archive_path, member, refusal);
    if (!head.ok || head.bits_per_pixel != 8) {
        mf_close(stream);
        return;
    }
    if (head.planes == 1) {
        if (stream->size < HEADER_SIZE + PALETTE_SIZE) {
            mf_close(stream);
        } else if (header_over_limit(head)) {
            mf_close(stream);
            make_empty(pic);
        } else {
            load_indexed_stream(pic, stream);
        }
    } else if (head.planes == 3) {
        pcx24_decode(pic, stream);
    } else {
        mf_close(stream);
    }
}

uint8_t channel_of(uint16_t pixel, uint32_t mask, int shift, int up) {
    return static_cast<uint8_t>(((pixel & mask) >> shift) << up);
}

PcxHeader make_header(int width, int height, int planes) {
    PcxHeader h;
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
    return h;
}

bool write_header(const PcxHeader& h, std::FILE* f) {
    return std::fwrite(&h, 1, sizeof h, f) == sizeof h;
}

}  // namespace

void pic_load_pack(Picture16* pic, const char* member, const char* archive_path) {
    if (!pic || !member || !archive_path) return;
    PackArchive archive;
    if (pack_open(archive, archive_path) != 0) return;
    PackMember data = pack_load(archive, member);
    MemFile* stream = mf_wrap_member(std::move(data), pack_member_size(archive, member));
    if (stream) load_from_stream(pic, stream, archive_path, member);
    pack_close(archive);
}

void pic_load_pcx(Picture16* pic, const char* path) {
    if (!pic || !path) return;
    uint8_t bytes[HEADER_SIZE];
    std::FILE* f = plat::open_data_file(path);
    if (!f) return;
    size_t got = std::fread(bytes, 1, HEADER_SIZE, f);
    std::fclose(f);
    const HeadFields head = read_head(bytes, got);
    const std::string refusal = header_refusal(head, plat::file_length(path));
    if (!refusal.empty()) plat::report_data_file(path, refusal);
    if (!head.ok || head.bits_per_pixel != 8) return;
    if (head.planes == 1) {
        if (plat::file_length(path) < HEADER_SIZE + PALETTE_SIZE) return;
        if (header_over_limit(head)) {
            make_empty(pic);
            return;
        }
        Picture8 indexed;
        // As for a stream: a failed allocation still hands its size on.
        if (pcx8_load_file(&indexed, path) != 0 && indexed.width == 0) return;
        Palette pal;
        pal_load_pcx(&pal, path);
        pal.colours[0] = pal.colours[1] = pal.colours[2] = 0;
        pic_from_indexed(pic, &indexed, pal.colours);
    } else if (head.planes == 3) {
        pcx24_decode(pic, mf_open(path));
    }
}

int pcx8_decode(Picture8* pic, MemFile* stream) {
    if (!stream_open(stream)) {
        mf_close(stream);
        return -1;
    }
    if (!pic || stream->size < HEADER_SIZE + PALETTE_SIZE) {
        mf_close(stream);
        return -1;
    }
    const uint8_t* data = stream->data;
    const HeadFields head = read_head(data, static_cast<size_t>(stream->size));
    const int width = head.width, height = head.height;
    if (header_over_limit(head)) {
        mf_close(stream);
        return -1;
    }
    pic8_free(pic);
    pic->width = width;
    pic->height = height;
    pic->x_offset = pic->y_offset = 0;
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!pic->pixels.allocate(total)) {
        mf_close(stream);
        return -1;
    }
    // Pixels a short data stream does not reach stay transparent.
    std::memset(pic->pixels, 0, total);
    plat::ByteReader in(data, static_cast<size_t>(stream->size) - PALETTE_SIZE);
    in.seek(HEADER_SIZE);
    uint8_t* out = pic->pixels;
    size_t written = 0;
    int count = 0;
    while (!in.at_end() && written < total) {
        uint8_t b = in.u8();
        if (count > 0) {
            while (count > 0 && written < total) {
                out[written++] = b;
                --count;
            }
            count = 0;
        } else if (b > 192) {
            count = b - 192;
        } else {
            out[written++] = b;
        }
    }
    mf_close(stream);
    return 0;
}

void pcx24_decode(Picture16* pic, MemFile* stream) {
    if (!stream_open(stream) || !pic || stream->size < HEADER_SIZE) {
        mf_close(stream);
        return;
    }
    const uint8_t* data = stream->data;
    const HeadFields head = read_head(data, static_cast<size_t>(stream->size));
    const int width = head.width, height = head.height;
    if (header_over_limit(head)) {
        mf_close(stream);
        return;
    }
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    PixelBuffer<uint16_t> pixels;
    if (!pixels.allocate(total)) {
        mf_close(stream);
        pic_release(pic);
        pic->width = width;
        pic->height = height;
        pic->x_offset = pic->y_offset = 0;
        return;
    }
    const bool is565 = pixel_format_is_565();
    const int shift[3] = {red_shift, green_shift, 0};
    const int down[3] = {3, is565 ? 2 : 3, 3};
    plat::ByteReader in(data, static_cast<size_t>(stream->size));
    in.seek(HEADER_SIZE);
    bool complete = true;
    for (int y = 0; y < height && complete; ++y) {
        uint16_t* row = pixels + static_cast<size_t>(y) * width;
        for (int plane = 0; plane < 3 && complete; ++plane) {
            int x = 0;
            while (x < width) {
                uint8_t b = in.u8();
                int run = 1;
                if (b > 192) {
                    run = b - 192;
                    b = in.u8();
                }
                if (!in.ok()) {
                    complete = false;
                    break;
                }
                // A run that would cross the end of its plane row is cut there.
                if (run > width - x) run = width - x;
                uint16_t v = static_cast<uint16_t>((b >> down[plane]) << shift[plane]);
                if (plane == 0)
                    for (int i = 0; i < run; ++i) row[x + i] = v;
                else
                    for (int i = 0; i < run; ++i) row[x + i] |= v;
                x += run;
            }
        }
    }
    mf_close(stream);
    if (!complete) return;
    pic_release(pic);
    pic->pixels = std::move(pixels);
    pic->width = width;
    pic->height = height;
    pic->x_offset = pic->y_offset = 0;
}

void pic_from_indexed(Picture16* pic, const Picture8* src, const uint8_t* colours768) {
    if (!pic || !src || !colours768) return;
    const bool is565 = pixel_format_is_565();
    for (int i = 0; i < 256; ++i) {
        int r = colours768[i * 3] >> 1;
        int g = is565 ? colours768[i * 3 + 1] : colours768[i * 3 + 1] >> 1;
        int b = colours768[i * 3 + 2] >> 1;
        if (i != 0 && r == 0 && g == 0 && b == 0) b = 1;
        palette16[i] = static_cast<uint16_t>((r << red_shift) | (g << green_shift) | b);
    }
    pic_release(pic);
    pic->width = src->width;
    pic->height = src->height;
    pic->x_offset = src->x_offset;
    pic->y_offset = src->y_offset;
    if (!src->pixels || src->width <= 0 || src->height <= 0) return;
    size_t total = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
    if (!pic->pixels.allocate(total)) return;
    for (size_t i = 0; i < total; ++i) pic->pixels[i] = palette16[src->pixels[i]];
}

bool pic_save_pcx24(const Picture16* pic, const char* path) {
    if (!pic || !pic->pixels || pic->width <= 0 || pic->height <= 0 || !path) return false;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) {
        plat::report_write_failure(path, std::strerror(errno));
        return false;
    }
    const int w = pic->width;
    const int green_up = pixel_format_is_565() ? 2 : 3;
    std::vector<uint8_t> red(w), green(w), blue(w);
    bool ok = write_header(make_header(w, pic->height, 3), f);
    for (int y = 0; ok && y < pic->height; ++y) {
        const uint16_t* row = pic->pixels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            red[x] = channel_of(row[x], red_mask, red_shift, 3);
            green[x] = channel_of(row[x], green_mask, green_shift, green_up);
            blue[x] = channel_of(row[x], blue_mask, blue_shift, 3);
        }
        ok = pcx_encode_row(red.data(), w, f) && pcx_encode_row(green.data(), w, f) &&
             pcx_encode_row(blue.data(), w, f);
    }
    const int write_errno = errno;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) plat::report_write_failure(path, std::strerror(write_errno ? write_errno : EIO));
    return ok;
}

int pcx_encode_row(const uint8_t* bytes, int count, std::FILE* file) {
    if (!bytes || count <= 0 || !file) return 0;
    int total = 0;
    uint8_t value = bytes[0];
    int run = 1;
    for (int i = 1; i < count; ++i) {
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
    int n = pcx_put_run(value, run, file);
    return n == 0 ? 0 : total + n;
}

int pcx_put_run(uint8_t value, int length, std::FILE* file) {
    if (length <= 0 || length > MAX_RUN || !file) return 0;
    if (length == 1 && value < 0xC0) return std::fputc(value, file) == EOF ? 0 : 1;
    if (std::fputc(0xC0 + length, file) == EOF || std::fputc(value, file) == EOF) return 0;
    return 2;
}

int pcx8_save(const char* path, const Picture8* pic, const uint8_t* colours768) {
    if (!path || !pic || !pic->pixels || pic->width <= 0 || pic->height <= 0 || !colours768)
        return -1;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return -1;
    const int w = pic->width;
    bool ok = write_header(make_header(w, pic->height, 1), f);
    for (int y = 0; ok && y < pic->height; ++y)
        ok = pcx_encode_row(pic->pixels + static_cast<size_t>(y) * w, w, f) != 0;
    uint8_t tail[1 + PALETTE_SIZE];
    tail[0] = 12;
    for (int i = 0; i < PALETTE_SIZE; ++i) tail[1 + i] = static_cast<uint8_t>(colours768[i] << 2);
    ok = ok && std::fwrite(tail, 1, sizeof tail, f) == sizeof tail;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

int pcx8_save(const char* path, const Picture8* pic, const Palette* pal) {
    return pal ? pcx8_save(path, pic, pal->colours) : -1;
}
