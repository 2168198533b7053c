#pragma once
// What the battle scene shows apart from the sky: the ground of textured quads, the field content
// column by column from the far side (troops, commanders, terrain objects, effect trails, the
// special attacks, the sprite particles) and the two bottom panels with their numbers.
#include <cstdint>

struct BattleScene;
struct Picture16;
struct SoldierRecord;

// Picture poses of a sprite set: a picture is pose x 12 + column x 3 + frame.
enum : int32_t { POSE_STAND = 0, POSE_STRIKE = 1, POSE_SPECIAL = 2, POSE_HIT = 3 };

// The picture column of a facing code: 6-8 -> 0, 2-4 -> 1, 5 -> 2, 1 -> 3, else 0.
int32_t facing_column(int32_t facing);
// Ground-quad scroll of a terrain at a frame: flowing water (6, 14, 16, 31) slides 6 units a frame.
int32_t ground_scroll(int32_t terrain, int32_t frame);
// The slot of a ground tile nibble: 50 + t, or 50 when t is above 14 or that slot is empty.
int32_t ground_tile_slot(int32_t t);
// The picture of a troop figure, or null: the side's soldier set at its pose.
int32_t troop_figure_pose(const SoldierRecord& rec, int32_t figure);

void draw_ground(BattleScene& scene);
void draw_battle(BattleScene& scene);
void battle_hud_draw(BattleScene& scene);

// Picture helpers of the module (nothing in the scene calls them).
void pic_darken(Picture16* pic, int32_t n);
void pic_brighten(Picture16* pic, int32_t n);
void pic_copy_pixels(Picture16* pic, const Picture16* source);
int32_t round_nearest(float x);
