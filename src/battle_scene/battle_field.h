#pragma once
// The battle scene's files and pictures: the scene directory "BTSRC" under the working directory,
// the 16 x 18 field grid with its file "MAP%02d.dat", the 128 picture slots filled from the
// archive "battle.qk" by the sprite list "sprite.dat" and the terrain pictures, and the scaled
// blits of the scene.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/picture16.h"

// ---- Scene files ----

// The scene directory as a game path; the platform's path resolver places it under the working
// directory and keeps every scene file inside it.
extern const char* const btsrc_dir;
// btsrc_dir + "\\" + name, as a value of its own.
std::string btsrc_path(std::string_view name);

// Reads a scene file whole when it holds at most `limit` bytes. Nothing when it cannot be opened
// (silently) or is longer (one line on standard error naming the file).
std::optional<std::vector<uint8_t>> scene_file_read(const std::string& game_path,
                                                    std::size_t limit);
// Reads the first `limit` bytes of a scene file (fewer when it is shorter); nothing when it cannot
// be opened.
std::optional<std::vector<uint8_t>> scene_file_read_head(const std::string& game_path,
                                                         std::size_t limit);

// ---- Field grid ----

inline constexpr int GRID_ROWS = 16;
inline constexpr int GRID_COLS = 18;
// Bits of a cell: 0-3 ground tile, 4-7 terrain object kind, 8-11 occupancy marks.
inline constexpr int32_t CELL_GROUND_MASK = 0x0F;
inline constexpr int32_t CELL_OBJECT_MASK = 0xF0;
inline constexpr int32_t CELL_MARK_SIDE_A = 256, CELL_MARK_SIDE_B = 512, CELL_MARK_LEADER_A = 1024,
                         CELL_MARK_LEADER_B = 2048;

// 16 rows of 18 cells; empty until allocated.
extern std::vector<std::array<int32_t, GRID_COLS>> battle_grid;

void battle_grid_alloc();  // every cell 0
void battle_grid_free();
// Reads a field file: 288 bytes, one per cell, column-major (index = column x 16 + row); bytes a
// short file lacks leave their cells 0; a file that cannot be opened keeps the grid as it was.
void battle_grid_load(const std::string& game_path);
// The same from the file's bytes (at most the first 288 are read).
void battle_grid_parse(std::span<const uint8_t> bytes);
// The cell; 0 outside the grid (or before allocation).
int32_t battle_grid_get(int32_t row, int32_t col);
// Keeps bits 0-7 of every cell.
void battle_grid_clear_marks();
// ORs bits into a cell inside the grid; others are ignored.
void battle_grid_mark(int32_t row, int32_t col, int32_t bits);

// ---- Picture slots ----

inline constexpr int SPRITE_SLOTS = 128;
inline constexpr int SPRITE_LIST_SLOTS = 125;
inline constexpr int GROUND_SLOT = 50;          // 50-64 ground tiles 0-14
inline constexpr int OBJECT_TEXTURE_SLOT = 80;  // 80 base texture, 81-93 object textures 1-13
inline constexpr int SKY_SLOT = 126;

// 128 pictures; empty until allocated.
extern std::vector<Picture16> sprite_slots;
// After a terrain load, the k (1-14) at which the object textures first failed.
extern int32_t tile_count;
// The digits 0-9 of the hit-point numbers.
extern std::array<Picture16, 10> hp_digits;

void sprite_slots_alloc();
void sprite_slots_free();
// The slot's picture, or null for an index outside the slots (or before allocation).
Picture16* sprite_slot(int32_t slot);

// One line of the sprite list: the member name (empty for a slot left as it is) and the mirror
// mark.
struct SpriteListEntry {
    std::string name;
    bool mirrored = false;
};
// The entries of a sprite list, one per slot from 0, at most 125. Lines are read 79 characters at
// a time; "!" ends the list, "/" and ";" lines are skipped, a leading "-" marks a mirrored picture
// and a name ends at the first space, control character or byte with its top bit set. After the
// end of the text every further slot gets an empty name.
std::vector<SpriteListEntry> sprite_list_parse(std::span<const uint8_t> text);
// Why a sprite list cannot be used, or empty when it can: a text holds no control byte other
// than TAB, CR and LF (bytes with the top bit set are code page 949 comments).
std::string sprite_list_refusal(std::span<const uint8_t> text);
// Loads "sprite.dat": one PCX member of "battle.qk" per line into slots 0, 1, ... ("!" ends,
// "/" and ";" start comments, a leading "-" mirrors the picture). A list that is not such a text
// is reported and loads nothing.
void load_sprite_list();
// Loads terrain t's sky, object textures and ground tiles; a terrain without its own sky or first
// ground tile falls back to terrain 0 once.
void load_terrain_pictures(int32_t terrain);

// Mirrors every row left to right in place.
void pic_mirror_rows(Picture16* pic);
// Stretches the picture to the inclusive rectangle (x1, y1)-(x2, y2) of the draw target with
// colour key 0; nothing unless the rectangle lies wholly inside the clip rectangle.
void pic_key_scaled(const Picture16* pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Squeezes the picture into the part of the inclusive rectangle inside the clip rectangle, adding
// it channel by channel with saturation.
void pic_add_scaled(const Picture16* pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
