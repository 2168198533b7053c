#include "battle_scene/battle_field.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "battle_scene/rasterizer.h"
#include "core/core.h"
#include "media/draw_target.h"
#include "media/pack_archive.h"
#include "media/picture16.h"
#include "platform/byte_reader.h"
#include "platform/data_report.h"
#include "platform/files.h"

const char* const btsrc_dir = "BTSRC";
std::vector<std::array<int32_t, GRID_COLS>> battle_grid;
std::vector<Picture16> sprite_slots;
int32_t tile_count = 0;
std::array<Picture16, 10> hp_digits;

namespace {

// Largest sprite list read; a longer one is refused.
constexpr std::size_t SPRITE_LIST_LIMIT = 1 << 20;
constexpr int LINE_BUFFER = 80;

// Reads at most limit bytes; *longer tells whether the file holds more. The buffer starts at the
// file's length (one byte more, to see the end) and grows only if the file turns out longer.
std::optional<std::vector<uint8_t>> read_file(const std::string& game_path, std::size_t limit,
                                              bool* longer) {
    std::FILE* f = plat::open_file(game_path, "rb");
    if (!f) return std::nullopt;
    std::size_t length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        if (end > 0) length = static_cast<std::size_t>(end);
    }
    std::rewind(f);
    const std::size_t cap = limit < SIZE_MAX ? limit + 1 : limit;
    std::vector<uint8_t> data(std::min(length, limit) + 1);
    std::size_t got = std::fread(data.data(), 1, data.size(), f);
    while (got == data.size() && data.size() < cap) {
        data.resize(data.size() + std::min(data.size(), cap - data.size()));
        got += std::fread(data.data() + got, 1, data.size() - got, f);
    }
    std::fclose(f);
    *longer = got > limit;
    data.resize(std::min(got, limit));
    return data;
}

}  // namespace

std::string btsrc_path(std::string_view name) {
    std::string p = btsrc_dir;
    p += '\\';
    p += name;
    return p;
}

std::optional<std::vector<uint8_t>> scene_file_read(const std::string& game_path,
                                                    std::size_t limit) {
    bool longer = false;
    auto data = read_file(game_path, limit, &longer);
    if (data && longer) {
        plat::report_data_file(game_path, "file too large");
        return std::nullopt;
    }
    return data;
}

std::optional<std::vector<uint8_t>> scene_file_read_head(const std::string& game_path,
                                                         std::size_t limit) {
    bool longer = false;
    return read_file(game_path, limit, &longer);
}

// ---- Field grid ----

void battle_grid_alloc() { battle_grid.assign(GRID_ROWS, {}); }

void battle_grid_free() {
    battle_grid.clear();
    battle_grid.shrink_to_fit();
}

void battle_grid_load(const std::string& game_path) {
    auto data = scene_file_read_head(game_path, GRID_ROWS * GRID_COLS);
    if (data) battle_grid_parse(*data);
}

void battle_grid_parse(std::span<const uint8_t> bytes) {
    if (battle_grid.size() != GRID_ROWS) battle_grid_alloc();
    plat::ByteReader in(bytes.first(std::min<std::size_t>(bytes.size(), GRID_ROWS * GRID_COLS)));
    for (int col = 0; col < GRID_COLS; ++col)
        for (int row = 0; row < GRID_ROWS; ++row) battle_grid[row][col] = in.u8();
}

int32_t battle_grid_get(int32_t row, int32_t col) {
    if (row < 0 || row >= GRID_ROWS || col < 0 || col >= GRID_COLS) return 0;
    if (battle_grid.size() != GRID_ROWS) return 0;
    return battle_grid[row][col];
}

void battle_grid_clear_marks() {
    for (auto& r : battle_grid)
        for (auto& c : r) c &= 0xFF;
}

void battle_grid_mark(int32_t row, int32_t col, int32_t bits) {
    if (row < 0 || row >= GRID_ROWS || col < 0 || col >= GRID_COLS) return;
    if (battle_grid.size() != GRID_ROWS) return;
    battle_grid[row][col] |= bits;
}

// ---- Picture slots ----

void sprite_slots_alloc() { sprite_slots = std::vector<Picture16>(SPRITE_SLOTS); }

void sprite_slots_free() {
    sprite_slots.clear();
    sprite_slots.shrink_to_fit();
}

Picture16* sprite_slot(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(sprite_slots.size())) return nullptr;
    return &sprite_slots[slot];
}

std::vector<SpriteListEntry> sprite_list_parse(std::span<const uint8_t> text) {
    std::vector<SpriteListEntry> entries;
    plat::ByteReader in(text);
    while (static_cast<int>(entries.size()) < SPRITE_LIST_SLOTS) {
        // One read of at most 79 characters, ending after a line feed; an empty buffer at the end.
        char line[LINE_BUFFER] = {};
        for (int n = 0; n < LINE_BUFFER - 1 && !in.at_end();) {
            const char c = static_cast<char>(in.u8());
            line[n++] = c;
            if (c == '\n') break;
        }
        if (line[0] == '!') break;
        if (line[0] == '/' || line[0] == ';') continue;
        SpriteListEntry e;
        e.mirrored = line[0] == '-';
        const char* name = e.mirrored ? line + 1 : line;
        int len = 0;
        while (len < LINE_BUFFER - 2 && static_cast<signed char>(name[len]) > 32) ++len;
        e.name.assign(name, static_cast<std::size_t>(len));
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string sprite_list_refusal(std::span<const uint8_t> text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = text[i];
        if ((c < 0x20 || c == 0x7F) && c != '\t' && c != '\r' && c != '\n')
            return "not a sprite list (byte " + std::to_string(i) + " is " + std::to_string(c) +
                   ")";
    }
    return {};
}

void load_sprite_list() {
    const std::string list = btsrc_path("sprite.dat");
    auto text = scene_file_read(list, SPRITE_LIST_LIMIT);
    if (!text) return;
    if (const std::string refusal = sprite_list_refusal(*text); !refusal.empty()) {
        plat::report_data_file(list, refusal);
        return;
    }
    const std::string archive = btsrc_path("battle.qk");
    const auto entries = sprite_list_parse(*text);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Picture16* slot = sprite_slot(static_cast<int32_t>(i));
        if (!slot) break;
        if (entries[i].name.empty()) continue;
        pic_load_pack(slot, entries[i].name.c_str(), archive.c_str());
        if (entries[i].mirrored) pic_mirror_rows(slot);
    }
}

namespace {

// The scene archive's directory, so that the loader can probe for numbered members (the object
// textures and ground tiles end at the first one missing) without reporting the end of a run.
struct SceneArchive {
    std::string path;
    PackArchive pack;
    bool open = false;
    explicit SceneArchive(std::string p) : path(std::move(p)) {
        open = pack_open(pack, path.c_str()) == 0;
    }
    ~SceneArchive() {
        if (open) pack_close(pack);
    }
    bool has(const char* member) const { return open && pack_member_size(pack, member) > 0; }
};

// Loads a member of the scene archive into a slot; the slot keeps its picture unless the member
// gave one. True when it did.
bool load_slot(int32_t slot, const char* member, SceneArchive& archive) {
    Picture16* dest = sprite_slot(slot);
    if (!dest || !archive.has(member)) return false;
    Picture16 pic;
    pic_load_pack_member(&pic, member, archive.pack);
    if (pic.empty()) return false;
    const bool texture = (slot >= GROUND_SLOT && slot < GROUND_SLOT + 15) ||
                         (slot >= OBJECT_TEXTURE_SLOT && slot < OBJECT_TEXTURE_SLOT + 14);
    if (texture && !texture_size_ok(pic))
        plat::report_data_member(archive.path, member, "texture smaller than 256 x 256, not drawn");
    *dest = std::move(pic);
    return true;
}

// One pass of the terrain load; true when the terrain's own sky and first ground tile loaded.
bool load_terrain_pass(int32_t t, SceneArchive& archive) {
    // A terrain's pictures replace every one of the previous terrain's: a sky, base texture or
    // tile this terrain lacks is left empty, never shown from the last fight.
    pic_release(sprite_slot(SKY_SLOT));
    for (int k = 0; k <= 13; ++k) pic_release(sprite_slot(OBJECT_TEXTURE_SLOT + k));
    for (int j = 0; j <= 14; ++j) pic_release(sprite_slot(GROUND_SLOT + j));
    char name[32];
    int32_t sky = t;
    if (t == 17 || scenario_number == 12) sky = 31;
    if ((scenario_number == 27 || scenario_number == 28) && sky == 0) sky = 32;
    std::snprintf(name, sizeof name, "back%02d.pcx", sky);
    const bool sky_loaded = load_slot(SKY_SLOT, name, archive);
    tile_count = 0;
    std::snprintf(name, sizeof name, "tile%02d.pcx", t);
    load_slot(OBJECT_TEXTURE_SLOT, name, archive);
    int k = 1;
    for (; k <= 13; ++k) {
        std::snprintf(name, sizeof name, "tile%02d%02d.pcx", t, k);
        if (!load_slot(OBJECT_TEXTURE_SLOT + k, name, archive)) break;
    }
    tile_count = k;
    if (t == 23) {
        load_slot(OBJECT_TEXTURE_SLOT + 1, "tile2301.pcx", archive);
        load_slot(OBJECT_TEXTURE_SLOT + 2, "tile2302.pcx", archive);
    }
    bool ground_loaded = false;
    for (int j = 0; j <= 14; ++j) {
        std::snprintf(name, sizeof name, "gr%02d%02d.pcx", t, j);
        if (!load_slot(GROUND_SLOT + j, name, archive)) break;
        if (j == 0) ground_loaded = true;
    }
    return sky_loaded && ground_loaded;
}

}  // namespace

void load_terrain_pictures(int32_t terrain) {
    if (sprite_slots.size() != SPRITE_SLOTS) return;
    SceneArchive archive(btsrc_path("battle.qk"));
    // Two digits are formatted: a terrain outside 0..99 is terrain 0's pictures.
    const int32_t t = (terrain >= 0 && terrain <= 99) ? terrain : 0;
    if (!load_terrain_pass(t, archive) && t != 0) {
        if (archive.open)
            plat::report_data_file(
                archive.path,
                "terrain " + std::to_string(t) +
                    " lacks its sky or first ground tile; terrain 0's pictures are used");
        load_terrain_pass(0, archive);
    }
}

void pic_mirror_rows(Picture16* pic) {
    if (!pic || pic->empty() || pic->width <= 0 || pic->height <= 0) return;
    for (int y = 0; y < pic->height; ++y) {
        uint16_t* row = pic->pixels + static_cast<std::size_t>(y) * pic->width;
        std::reverse(row, row + pic->width);
    }
}

namespace {

bool drawable(const Picture16* pic) {
    return pic && !pic->empty() && pic->width > 0 && pic->height > 0 && draw_target;
}

// Nearest source index of destination step d of n over a source of size s.
inline int32_t nearest(int64_t d, int64_t n, int32_t s) { return static_cast<int32_t>(d * s / n); }

// nearest(d, n, s) for d = 0, 1, 2 ... without a division per step: index is the quotient and
// rest the remainder of d x s by n.
struct NearestStep {
    int64_t n, s, index = 0, rest = 0;
    NearestStep(int64_t n_, int32_t s_) : n(n_), s(s_) {}
    void next() {
        rest += s;
        while (rest >= n) {
            rest -= n;
            ++index;
        }
    }
};

}  // namespace

void pic_key_scaled(const Picture16* pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!drawable(pic) || x2 <= x1 || y2 <= y1) return;
    // The rectangle is inclusive and the clip's right and bottom exclusive.
    if (x1 < clip_x1 || y1 < clip_y1 || x2 >= clip_x2 || y2 >= clip_y2) return;
    const int64_t w = int64_t{x2} - x1 + 1, h = int64_t{y2} - y1 + 1;
    for (int64_t dy = 0; dy < h; ++dy) {
        const uint16_t* src =
            pic->pixels + static_cast<std::size_t>(nearest(dy, h, pic->height)) * pic->width;
        uint16_t* dst = draw_target + static_cast<std::size_t>(y1 + dy) * draw_pitch + x1;
        NearestStep col(w, pic->width);
        for (int64_t dx = 0; dx < w; ++dx, col.next()) {
            const uint16_t p = src[col.index];
            if (p) dst[dx] = p;
        }
    }
}

void pic_add_scaled(const Picture16* pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!drawable(pic) || x2 <= x1 || y2 <= y1) return;
    if (x2 < clip_x1 || x1 >= clip_x2 || y2 < clip_y1 || y1 >= clip_y2) return;
    x1 = std::max(x1, clip_x1);
    y1 = std::max(y1, clip_y1);
    x2 = std::min(x2, clip_x2 - 1);
    y2 = std::min(y2, clip_y2 - 1);
    const int64_t w = int64_t{x2} - x1 + 1, h = int64_t{y2} - y1 + 1;
    const PixelAdd add;
    for (int64_t dy = 0; dy < h; ++dy) {
        const uint16_t* src =
            pic->pixels + static_cast<std::size_t>(nearest(dy, h, pic->height)) * pic->width;
        uint16_t* dst = draw_target + static_cast<std::size_t>(y1 + dy) * draw_pitch + x1;
        NearestStep col(w, pic->width);
        for (int64_t dx = 0; dx < w; ++dx, col.next()) dst[dx] = add(dst[dx], src[col.index]);
    }
}
