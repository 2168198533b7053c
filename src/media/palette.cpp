/*
 * Fills a palette of 256 three-channel entries from raw, PCX or archived files, changes it in two
 * steps and derives blend tables from it. The effects read colours and write work, and pal_commit
 * copies work back, so effects run over the same range without a commit in between replace each
 * other instead of adding up. Effect and commit both use the stored range, which should stay the
 * same between them. The shared blend tables hold palette indices found by pal_nearest, so they
 * match only the colours they were built from.
 */
#include "media/palette.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "media/mem_file.h"
#include "media/pack_archive.h"
#include "platform/files.h"

std::unique_ptr<uint8_t[]> blend_tables[BLEND_TABLE_COUNT];

namespace {

constexpr size_t BLEND_TABLE_SIZE = 65536;

// The entries of the range, held inside the table.
void range_of(const Palette* pal, int* first, int* last) {
    *first = std::clamp(pal->first, 0, 255);
    *last = std::clamp(pal->last, 0, 255);
}

}  // namespace

Palette::Palette() { pal_init(this); }

void pal_init(Palette* pal) {
    pal->first = 0;
    pal->last = 255;
    pal->colours[0] = 0;
}

void pal_load_pcx(Palette* pal, const char* path) {
    if (!pal || !path) return;
    MemFile* stream = mf_open(path);
    if (!stream) return;
    // The stream now belongs to the reader, which closes it; closing it here as well would release
    // it twice.
    pal_read_pcx_stream(pal, stream);
}

void pal_read_pcx_stream(Palette* pal, MemFile* stream) {
    if (!stream) return;
    if (pal && mf_size(stream) >= 768) {
        uint8_t bytes[768];
        mf_seek(stream, -768, 2);
        // The bytes go through a local buffer, so a short read leaves the colours unchanged. The
        // shift turns 8-bit channels into 6-bit ones: 252 becomes 63, 130 becomes 32.
        if (mf_read(bytes, 1, 768, stream) == 768)
            for (int i = 0; i < 768; ++i)
                pal->colours[i] = static_cast<uint8_t>((bytes[i] >> 2) & 0x3F);
    }
    // Reached also with a null palette or a stream that is too short, since the caller has given
    // the stream up in every case.
    mf_close(stream);
}

void pal_init_load(Palette* pal, const char* path) {
    pal_init(pal);
    pal_load(pal, path);
}

void pal_load(Palette* pal, const char* path) {
    if (!pal || !path) return;
    if (ends_with_nocase(path, ".col"))
        pal_load_col(pal, path);
    else if (ends_with_nocase(path, ".pcx"))
        pal_load_pcx(pal, path);
}

void pal_load_col(Palette* pal, const char* path) {
    if (!pal || !path) return;
    std::FILE* f = plat::open_data_file(path);
    if (!f) return;
    uint8_t bytes[768];
    bool ok = std::fread(bytes, 1, 768, f) == 768;
    std::fclose(f);
    // Raw files already hold 6-bit values, so the bytes are masked, not scaled: 63 stays 63, while
    // 64 would become 0.
    if (ok)
        for (int i = 0; i < 768; ++i) pal->colours[i] = bytes[i] & 0x3F;
}

int pal_save_col(Palette* pal, const char* path) {
    if (!pal || !path) return -1;
    // The mask changes the palette in memory too, even if the file then cannot be opened.
    for (uint8_t& c : pal->colours) c &= 0x3F;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return -1;
    bool ok = std::fwrite(pal->colours, 1, 768, f) == 768;
    // Buffered bytes may reach the disk only at the close, so its result counts; fclose stands
    // first so that it runs after a failed write too.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

void pal_load_pcx_member(Palette* pal, const char* member, const char* archive_path) {
    if (!pal || !member || !archive_path) return;
    PackArchive archive;
    if (pack_open(archive, archive_path) != 0) return;
    // The size has to be read before pack_close, which empties the directory. The loaded data is a
    // block of its own and outlives the archive.
    uint32_t size = pack_member_size(archive, member);
    PackMember data = pack_load(archive, member);
    pack_close(archive);
    MemFile* stream = mf_wrap_member(std::move(data), size);
    if (!stream) return;
    pal_read_pcx_stream(pal, stream);
}

void pal_set(Palette* pal, const uint8_t* colours768) {
    if (pal && colours768) std::memcpy(pal->colours, colours768, 768);
}

void pal_set_range(Palette* pal, int first, int last) {
    pal->first = first;
    pal->last = last;
}

int pal_nearest(const Palette* pal, int r, int g, int b) {
    int best = 0, best_diff = 0x7FFFFFFF;
    // Searches all 256 entries, whatever the range. The strict comparison below keeps the lower
    // index on a tie.
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = pal->colours + i * 3;
        int diff = std::abs(c[0] - r) + std::abs(c[1] - g) + std::abs(c[2] - b);
        if (diff == 0) return i;
        if (diff < best_diff) {
            best_diff = diff;
            best = i;
        }
    }
    return best;
}

void pal_scale(Palette* pal, int percent) {
    int first, last;
    range_of(pal, &first, &last);
    // Runs over single channels, from the red of the first entry to the blue of the last; a
    // reversed range gives no steps. At 150 percent, 40 becomes 60 and 50 is capped from 75 to 63.
    for (int i = first * 3; i <= last * 3 + 2; ++i)
        pal->work[i] = static_cast<uint8_t>(std::min(63, pal->colours[i] * percent / 100));
}

void pal_add(Palette* pal, int amount) {
    int first, last;
    range_of(pal, &first, &last);
    // A negative amount darkens, so both ends are clamped: 10 with -20 gives 0, and 60 with 10
    // gives 63.
    for (int i = first * 3; i <= last * 3 + 2; ++i)
        pal->work[i] = static_cast<uint8_t>(std::clamp(pal->colours[i] + amount, 0, 63));
}

void pal_grey(Palette* pal) {
    int first, last;
    range_of(pal, &first, &last);
    for (int e = first; e <= last; ++e) {
        const uint8_t* c = pal->colours + e * 3;
        // The weights 3, 5 and 2 add up to 10, so a grey entry keeps its level; (60, 20, 10) gives
        // 300 / 10 = 30.
        uint8_t v = static_cast<uint8_t>(std::min(63, (3 * c[0] + 5 * c[1] + 2 * c[2]) / 10));
        pal->work[e * 3] = pal->work[e * 3 + 1] = pal->work[e * 3 + 2] = v;
    }
}

void pal_scale_rgb(Palette* pal, int red_percent, int green_percent, int blue_percent) {
    int first, last;
    range_of(pal, &first, &last);
    const int percent[3] = {red_percent, green_percent, blue_percent};
    for (int e = first; e <= last; ++e)
        for (int ch = 0; ch < 3; ++ch)
            pal->work[e * 3 + ch] = static_cast<uint8_t>(
                std::clamp(pal->colours[e * 3 + ch] * percent[ch] / 100, 0, 63));
}

void pal_commit(Palette* pal) {
    int first, last;
    range_of(pal, &first, &last);
    // With a reversed range the byte count could go negative and turn huge as a size_t, hence the
    // test.
    if (first <= last)
        std::memcpy(pal->colours + first * 3, pal->work + first * 3,
                    static_cast<size_t>(last - first + 1) * 3);
}

void blend_tables_alloc() {
    // Existing tables keep their contents and new ones start zeroed. A failed allocation leaves a
    // null pointer instead of throwing, which the users of the tables check for.
    for (std::unique_ptr<uint8_t[]>& t : blend_tables)
        if (!t) t.reset(new (std::nothrow) uint8_t[BLEND_TABLE_SIZE]());
}

void blend_tables_free() {
    for (std::unique_ptr<uint8_t[]>& t : blend_tables) t.reset();
}

void blend_tables_build(const Palette* pal) {
    if (!pal) return;
    blend_tables_alloc();
    for (int i = 0; i < BLEND_TABLE_COUNT; ++i) {
        uint8_t* table = blend_tables[i].get();
        if (!table) continue;
        for (int j = 0; j < 256; ++j) {
            const uint8_t* a = pal->colours + j * 3;
            for (int k = 0; k < 256; ++k) {
                const uint8_t* b = pal->colours + k * 3;
                // Table 0 gives the colour of j and table 15 that of k. In table 5, channels 30
                // and 60 mix to (30 * 10 + 60 * 5) / 15 = 40.
                int r = (a[0] * (15 - i) + b[0] * i) / 15;
                int g = (a[1] * (15 - i) + b[1] * i) / 15;
                int bl = (a[2] * (15 - i) + b[2] * i) / 15;
                table[j * 256 + k] = static_cast<uint8_t>(pal_nearest(pal, r, g, bl));
            }
        }
    }
}

int blend_tables_load(const char* path) {
    if (!path) return 255;
    std::FILE* f = plat::open_data_file(path);
    if (!f) return 255;
    blend_tables_alloc();
    bool ok = true;
    // After the first failure the remaining reads are skipped, but tables already read keep their
    // new contents.
    for (const std::unique_ptr<uint8_t[]>& t : blend_tables)
        ok = ok && t && std::fread(t.get(), 1, BLEND_TABLE_SIZE, f) == BLEND_TABLE_SIZE;
    std::fclose(f);
    return ok ? 0 : 255;
}

int blend_tables_save(const char* path) {
    if (!path) return 255;
    std::FILE* f = plat::open_file(path, "wb");
    if (!f) return 255;
    bool ok = true;
    for (const std::unique_ptr<uint8_t[]>& t : blend_tables)
        ok = ok && t && std::fwrite(t.get(), 1, BLEND_TABLE_SIZE, f) == BLEND_TABLE_SIZE;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 255;
}
