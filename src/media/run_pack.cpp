/*
 * Converts pictures to skip and literal counts and back onto the draw target, with one set of
 * templates serving both pixel sizes. Packing scans the picture into a vector, and store copies
 * the result into the run picture's own buffer. Drawing goes the other way: walk decodes the
 * counts into frame positions, and draw turns each position into a target pixel and clips it. Save
 * and load pass the packed units through undecoded, so counts read from a file are first
 * interpreted when the picture is drawn, and walk must cope with counts that do not fit the data.
 */
#include "media/run_pack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/picture8.h"
#include "media/pixel_buffer.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "platform/files.h"

namespace {

constexpr int MAX_COUNT = 64000;
constexpr int TARGET_WIDTH = 640;
constexpr int TARGET_HEIGHT = 480;

// The packed form of either picture: 8-bit data stores counts as two bytes, 16-bit data as one
// unit.
template <typename Unit>
struct Packer {
    std::vector<Unit> out;
    void count(int n) {
        if constexpr (sizeof(Unit) == 1) {
            out.push_back(static_cast<Unit>(n & 0xFF));
            out.push_back(static_cast<Unit>(n >> 8));
        } else {
            out.push_back(static_cast<Unit>(n));
        }
    }
};

// Scans the picture as if it lay in a frame 1024 pixels wide, so the gap between two picture rows
// is part of one skip. With width 3 and the rows 0 5 5 and 7 0 0, the counts and pixels are 1, 2,
// 5, 5, 1021, 1, 7: after the second 5 at position 2, positions 3 to 1023 are skipped.
template <typename Pixel>
std::vector<Pixel> pack_pixels(const Pixel* pixels, int width, int height) {
    Packer<Pixel> p;
    if (!pixels || width <= 0 || height <= 0) return {};
    const int w = std::min(width, RUN_FRAME_WIDTH), h = std::min(height, RUN_FRAME_HEIGHT);
    const long total = static_cast<long>(RUN_FRAME_WIDTH) * h;
    auto at = [&](long i) -> Pixel {
        long fx = i % RUN_FRAME_WIDTH, fy = i / RUN_FRAME_WIDTH;
        // Rows are stepped by the full width even when w was cut to the frame, and columns past w
        // read as transparent.
        return fx < w ? pixels[fy * width + fx] : Pixel{0};
    };
    size_t kept = 0;  // length up to the last literal: trailing skips are left off
    long i = 0;
    // A run longer than MAX_COUNT is split by a zero count of the other kind: 70000 transparent
    // pixels before an opaque one become skip 64000, literal 0, skip 6000.
    while (i < total) {
        int skip = 0;
        while (i < total && at(i) == 0 && skip < MAX_COUNT) ++skip, ++i;
        if (i >= total) break;
        p.count(skip);
        int lit = 0;
        long start = i;
        while (i < total && at(i) != 0 && lit < MAX_COUNT) ++lit, ++i;
        p.count(lit);
        for (long k = start; k < start + lit; ++k) p.out.push_back(at(k));
        if (lit > 0) kept = p.out.size();
    }
    // Only a split skip can leave counts after the last literal, since a skip that reaches the
    // frame's end is dropped before it is written. A wholly transparent picture ends up empty.
    p.out.resize(kept);
    return p.out;
}

// Walks packed data, handing each opaque pixel's frame position to put; stops at the data's end.
template <typename Unit, typename Put>
void walk(const Unit* data, long length, Put put) {
    long k = 0, pos = 0;
    auto read_count = [&](long* n) {
        if constexpr (sizeof(Unit) == 1) {
            if (length - k < 2) return false;
            *n = plat::ByteReader(data + k, 2).le16();
            k += 2;
        } else {
            if (length - k < 1) return false;
            *n = data[k++];
        }
        return true;
    };
    long n;
    while (k < length) {
        if (!read_count(&n)) return;
        pos += n;
        if (!read_count(&n)) return;
        // A literal count larger than the remaining units is cut to them, so damaged data is not
        // read past its end.
        n = std::min(n, length - k);
        for (long i = 0; i < n; ++i) put(pos++, data[k++]);
    }
}

template <typename Run, typename Unit, typename Pixel>
void draw(const Run* run, int x, int y, Pixel* target) {
    if (!run || !run->data || !target || run->packed_length <= 0) return;
    long long X = static_cast<long long>(x) + run->x_offset,
              Y = static_cast<long long>(y) + run->y_offset;
    if (X >= TARGET_WIDTH || Y >= TARGET_HEIGHT || X + run->width <= 0 || Y + run->height <= 0)
        return;
    walk<Unit>(run->data, run->packed_length, [&](long pos, Unit v) {
        // Position 1034 is column 10 of row 1, so a picture drawn at X = -10 puts it in target
        // column 0.
        long long dx = X + pos % RUN_FRAME_WIDTH, dy = Y + pos / RUN_FRAME_WIDTH;
        if (dx >= 0 && dx < TARGET_WIDTH && dy >= 0 && dy < TARGET_HEIGHT)
            target[dy * draw_pitch + dx] = static_cast<Pixel>(v);
    });
}

bool write_i32s(std::FILE* f, const int32_t* v, int n) {
    for (int i = 0; i < n; ++i) {
        uint8_t b[4];
        plat::ByteWriter(b, sizeof b).sle32(v[i]);
        if (std::fwrite(b, 1, 4, f) != 4) return false;
    }
    return true;
}

template <typename Run>
int save(const Run* run, const char* path, size_t unit_size) {
    if (!run || !path) return -1;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return -1;
    // run8_free and run16_free keep packed_length, so without data the length is written as 0 to
    // match the empty body.
    int32_t len = run->data ? run->packed_length : 0;
    const int32_t fields[5] = {run->width, run->height, run->x_offset, run->y_offset, len};
    bool ok = write_i32s(f, fields, 5);
    for (int32_t i = 0; ok && i < len; ++i) {
        uint8_t b[2];
        plat::ByteWriter out(b, sizeof b);
        if (unit_size == 1)
            out.u8(reinterpret_cast<const uint8_t*>(run->data.get())[i]);
        else
            out.le16(reinterpret_cast<const uint16_t*>(run->data.get())[i]);
        ok = std::fwrite(b, 1, unit_size, f) == unit_size;
    }
    // Closing can still fail while buffered bytes are written out, so its result counts too. The
    // call stands first so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

template <typename Run, typename Unit>
int load(Run* run, const char* path) {
    if (!run || !path) return -1;
    std::FILE* f = plat::open_data_file(path);
    if (!f) return -1;
    uint8_t head[20];
    plat::ByteReader fields(head, std::fread(head, 1, sizeof head, f));
    int32_t v[5] = {};
    for (int32_t& field : v) field = fields.sle32();
    // The offsets v[2] and v[3] may be negative; the sizes and the length may not.
    bool ok = fields.ok() && v[0] >= 0 && v[1] >= 0 && v[4] >= 0;
    std::vector<Unit> data;
    // The data is read in pieces so that a stored length larger than the file allocates nothing.
    for (int32_t got = 0; ok && got < v[4];) {
        uint8_t buf[4096];
        // Counted in whole units, so no 16-bit value is split between pieces: 5000 of them are
        // read as 2048, 2048 and 904.
        size_t want = std::min<size_t>(sizeof buf / sizeof(Unit), static_cast<size_t>(v[4] - got)) *
                      sizeof(Unit);
        if (std::fread(buf, 1, want, f) != want) ok = false;
        plat::ByteReader piece(buf, want);
        while (ok && !piece.at_end()) data.push_back(sizeof(Unit) == 1 ? piece.u8() : piece.le16());
        got += static_cast<int32_t>(want / sizeof(Unit));
    }
    std::fclose(f);
    if (!ok) return -1;
    PixelBuffer<Unit> copy;
    // allocate refuses a count of 0, so an empty picture skips it and still loads.
    if (!data.empty()) {
        if (!copy.allocate(data.size())) return -1;
        std::memcpy(copy, data.data(), data.size() * sizeof(Unit));
    }
    run->data = std::move(copy);
    run->width = v[0];
    run->height = v[1];
    run->x_offset = v[2];
    run->y_offset = v[3];
    run->packed_length = v[4];
    return 0;
}

template <typename Run, typename Unit>
int store(Run* run, const std::vector<Unit>& packed, int width, int height, int xo, int yo) {
    run->data = nullptr;
    run->width = width;
    run->height = height;
    run->x_offset = xo;
    run->y_offset = yo;
    // Stays 0 until the data is in place, so a failed allocation leaves a sized picture with
    // nothing to draw.
    run->packed_length = 0;
    if (packed.empty()) return 0;
    if (!run->data.allocate(packed.size())) return -1;
    std::memcpy(run->data, packed.data(), packed.size() * sizeof(Unit));
    run->packed_length = static_cast<int32_t>(packed.size());
    return 0;
}

}  // namespace

int run8_pack(RunPicture8* run, const Picture8* pic) {
    if (!run || !pic) return -1;
    return store(run, pack_pixels(pic->pixels.get(), pic->width, pic->height), pic->width,
                 pic->height, pic->x_offset, pic->y_offset);
}

int run16_pack(RunPicture16* run, const Picture16* pic) {
    if (!run || !pic) return -1;
    return store(run, pack_pixels(pic->pixels.get(), pic->width, pic->height), pic->width,
                 pic->height, pic->x_offset, pic->y_offset);
}

void run8_draw(const RunPicture8* run, int x, int y) {
    draw<RunPicture8, uint8_t>(run, x, y, draw_target8);
}

void run16_draw(const RunPicture16* run, int x, int y) {
    draw<RunPicture16, uint16_t>(run, x, y, draw_target);
}

int run8_save(const RunPicture8* run, const char* path) { return save(run, path, 1); }
int run16_save(const RunPicture16* run, const char* path) { return save(run, path, 2); }
int run8_load(RunPicture8* run, const char* path) { return load<RunPicture8, uint8_t>(run, path); }
int run16_load(RunPicture16* run, const char* path) {
    return load<RunPicture16, uint16_t>(run, path);
}

void run8_free(RunPicture8* run) {
    if (!run) return;
    run->data = nullptr;
}

void run16_free(RunPicture16* run) {
    if (!run) return;
    run->data = nullptr;
}
