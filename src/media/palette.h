#pragma once
// The 6-bit palette object: 256 red, green, blue entries of 0..63, a range the range operations
// touch, and a work copy that receives the palette effects. The PCX loader reads the palette of a
// loose 8-bit picture through it. Blend tables mix two palette entries in 16 steps.
#include <cstdint>
#include <memory>

struct MemFile;

struct Palette {
    int32_t first = 0;   // first entry the range operations touch
    int32_t last = 255;  // last one, inclusive
    uint8_t colours[768] = {};
    uint8_t work[768] = {};

    Palette();  // pal_init
};

void pal_init(Palette* pal);
// Reads the last 768 bytes of a disk PCX file into the colours; nothing when it cannot be opened.
void pal_load_pcx(Palette* pal, const char* path);
// Reads the stream's last 768 bytes into the colours (each shifted right by 2), then closes it.
// A stream shorter than 768 bytes leaves the colours as they were.
void pal_read_pcx_stream(Palette* pal, MemFile* stream);

// Offered operations (no caller in the game).
void pal_init_load(Palette* pal, const char* path);
// By the path's last four characters, in any case: ".col" raw, ".pcx" from a PCX; else nothing.
void pal_load(Palette* pal, const char* path);
// 768 raw bytes, each masked to 6 bits; nothing when the file cannot be opened or is short.
void pal_load_col(Palette* pal, const char* path);
// Masks the colours to 6 bits and writes the 768 bytes: 0, or -1 when the file cannot be written.
int pal_save_col(Palette* pal, const char* path);
// The palette of a PCX member of a .qk archive; nothing when it cannot be read.
void pal_load_pcx_member(Palette* pal, const char* member, const char* archive_path);
void pal_set(Palette* pal, const uint8_t* colours768);
void pal_set_range(Palette* pal, int first, int last);
// The entry with the smallest sum of absolute channel differences; the lower index wins a tie.
int pal_nearest(const Palette* pal, int r, int g, int b);
// Palette effects into the work colours, for the entries of the range.
void pal_scale(Palette* pal, int percent);
void pal_add(Palette* pal, int amount);
void pal_grey(Palette* pal);
void pal_scale_rgb(Palette* pal, int red_percent, int green_percent, int blue_percent);
// Colours = work colours for the entries of the range.
void pal_commit(Palette* pal);

// 16 tables of 65536 bytes, indexed by (source index x 256 + destination index); null until
// allocated.
inline constexpr int BLEND_TABLE_COUNT = 16;
extern std::unique_ptr<uint8_t[]> blend_tables[BLEND_TABLE_COUNT];
void blend_tables_alloc();
void blend_tables_free();
// Table i maps (j, k) to the entry nearest to (colour j x (15 - i) + colour k x i) / 15.
// Allocates the tables when they are not.
void blend_tables_build(const Palette* pal);
// The 16 tables in order: 0, or 255 when the file cannot be opened (or is short, or written short).
int blend_tables_load(const char* path);
int blend_tables_save(const char* path);
