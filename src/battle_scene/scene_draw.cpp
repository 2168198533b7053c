/*
 * Draws the battle scene: the ground as textured polygons, then figures, commanders and map
 * objects grid column by grid column, and last the trails, special attacks and particles. The
 * order of drawing decides what covers what. Sprites are projected to a screen point with a view
 * depth, scaled by that depth and drawn as rectangles, and whatever lies behind the viewer is
 * skipped. Projection leaves its view-space result in the global view_point, and meshes take their
 * texture from the global mesh_texture_slot, so both depend on the latest call. The counter panels
 * and a few helpers that change pictures in place complete it.
 */
#include "battle_scene/scene_draw.h"

#include <algorithm>
#include <cmath>

#include "battle_scene/battle_field.h"
#include "battle_scene/camera.h"
#include "battle_scene/model_packs.h"
#include "battle_scene/particles.h"
#include "battle_scene/rasterizer.h"
#include "battle_scene/scene_records.h"
#include "battle_scene/special_attacks.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/picture16.h"
#include "media/pixel_format.h"
#include "platform/matrix3d.h"

namespace {

constexpr int32_t PANEL_LEFT_SLOT = 123, PANEL_RIGHT_SLOT = 124;
constexpr int32_t SMOKE_FRAMES = 6;

// A world point on the screen, unrounded, with its view depth.
struct FloatPoint {
    float x, y, depth;
};

// Projected x and y from -1 to 1 map to a 640 x 480 screen with y turned downwards: (0.5, 0.5)
// becomes (480, 120). Callers must test the depth before using x and y.
FloatPoint project_float(float x, float y, float z) {
    plat::Vec3 v, p;
    plat::transform_point(&v, {x, y, z}, view_matrix);
    view_point = v;
    plat::transform_point(&p, v, projection_matrix);
    return {p.x * 320 + 320, 240 - p.y * 240, v.z};
}

// Tests the pointer as well, so the result of a slot or set lookup can be passed straight in.
bool has_pixels(const Picture16* pic) {
    return pic && !pic->empty() && pic->width > 0 && pic->height > 0;
}

void key_rect(const Picture16* pic, float x1, float y1, float x2, float y2) {
    pic_key_scaled(pic, float_to_i32(x1), float_to_i32(y1), float_to_i32(x2), float_to_i32(y2));
}
void add_rect(const Picture16* pic, float x1, float y1, float x2, float y2) {
    pic_add_scaled(pic, float_to_i32(x1), float_to_i32(y1), float_to_i32(x2), float_to_i32(y2));
}

// Picture `index` of sprite set `set`, or null when the side has none.
const Picture16* set_picture(int32_t set, int32_t pose, int32_t column, int32_t frame) {
    const Picture16* base = sprite_sets[set];
    if (!base) return nullptr;
    // Each pose takes 12 pictures, four columns of three frames: column 2, frame 1 is picture 7 of
    // its pose. The drawing code here uses only frames 0 and 1.
    return base + pose * 12 + column * 3 + frame;
}

void draw_troop(const BattleScene& s, const SoldierRecord& r, int32_t set) {
    const int32_t column = facing_column(r.facing);
    for (int32_t f = 0; f < SOLDIER_FIGURES; ++f) {
        // Figures beyond the current strength are still drawn while their state is negative, so
        // the lost ones stay visible with their smoke.
        if (f >= r.figures && r.fig_state[f] >= 0) continue;
        const int32_t pose = troop_figure_pose(r, f);
        // The hit pose has a single picture, whatever the facing and the frame.
        const Picture16* pic = pose == POSE_HIT ? set_picture(set, pose, 0, 0)
                                                : set_picture(set, pose, column, s.frame % 2);
        const FloatPoint p = project_float(r.fig_x[f], r.fig_y[f], r.fig_z[f]);
        if (p.depth <= 0) continue;
        // The scaled width is applied to both sides of the point, so at depth 100 the scale of 0.5
        // shows the picture at its own size.
        const float sc = std::min(100 / (p.depth + 100), 2.0f);
        if (r.fig_state[f] < 0) {
            // The state counts below zero and picks the smoke picture: -8 gives 8 % 6, slot 2. The
            // smoke is drawn first, so the figure covers it.
            const Picture16* smoke = sprite_slot(-r.fig_state[f] % SMOKE_FRAMES);
            if (has_pixels(smoke)) {
                const float w = static_cast<float>(smoke->width) * sc,
                            h = static_cast<float>(smoke->height) * sc;
                add_rect(smoke, p.x - w, p.y - 2 * h, p.x + w, p.y);
            }
        }
        if (!has_pixels(pic)) continue;
        const float w = static_cast<float>(pic->width) * sc,
                    h = static_cast<float>(pic->height) * sc;
        key_rect(pic, p.x - w, p.y - h, p.x + w, p.y + h);
    }
}

// Works out the commander's pose and position and draws it. It writes to the record, including row
// and col, which draw_battle allows for.
void draw_leader(BattleScene& s, int32_t k) {
    SoldierRecord& r = s.soldiers[k];
    const bool side_a = k == LEADER_A;
    const float height = (r.mode & 1) ? 30.0f : 0.0f;
    int32_t pose = POSE_STAND;
    if (r.flash < -1) pose = POSE_HIT;
    // Tested last, so the special attack pose wins over the hit pose.
    if (side_a ? s.a_special_active : s.b_special_active) pose = POSE_SPECIAL;
    const Picture16* pic =
        pose == POSE_HIT ? set_picture(side_a ? 0 : 2, pose, 0, 0)
                         : set_picture(side_a ? 0 : 2, pose, facing_column(r.facing), s.frame % 2);
    // A commander holds its cell and moves only during its own special attack.
    if (pose != POSE_SPECIAL) {
        r.row = r.prev_row;
        r.col = r.prev_col;
    }
    // Keeps the divisions below from dividing by zero.
    if (r.step_length < 1) r.step_length = 1;
    const int32_t f = std::clamp(r.step_frame, 0, r.step_length);
    // A cell is 60 units and row 8 is the origin. Multiplying before dividing keeps the fraction:
    // from row 8 to 10 at frame 1 of 4 gives 2 x 60 x 1 / 4 = 30.
    const int32_t x = (r.prev_row - 8) * 60 + (r.row - r.prev_row) * 60 * f / r.step_length;
    const int32_t z = (r.prev_col - 9) * 60 + (r.col - r.prev_col) * 60 * f / r.step_length;
    // Stored before the depth test, since draw_battle passes this position to the special attack
    // even if the commander itself is behind the viewer.
    r.pos = {static_cast<float>(x), static_cast<float>(z), height};
    const FloatPoint p = project_float(r.pos.x, r.pos.y, r.pos.z);
    if (p.depth <= 0) return;
    // Twice the troops' factor, but the width below is halved on each side, so depth 100 again
    // shows the picture at its own size.
    const float sc = std::min(200 / (p.depth + 100), 2.0f);
    if (r.flash < -1) {
        const Picture16* smoke = sprite_slot(-r.flash % SMOKE_FRAMES);
        if (has_pixels(smoke))
            add_rect(smoke, p.x, p.y - static_cast<float>(smoke->height) * sc,
                     p.x + static_cast<float>(smoke->width) * sc, p.y);
    }
    if (!has_pixels(pic)) return;
    const float w = static_cast<float>(pic->width) * sc, h = static_cast<float>(pic->height) * sc;
    // Side A's picture is centred on the projected point, side B's stands on it.
    if (side_a)
        key_rect(pic, p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2);
    else
        key_rect(pic, p.x - w / 2, p.y - h, p.x + w / 2, p.y);
}

// Draws a picture standing on the ground, sized by projecting a second point 10 units along x and
// `height` up. With foot (300, 200) and top (312, 170) it covers columns 288 to 312 and rows 170
// to 200.
void billboard(int32_t slot, float x, float z, float height) {
    const ScreenPoint foot = battle_project_point(x, 0, z);
    const ScreenPoint top = battle_project_point(x + 10, height, z);
    if (foot.depth <= 0 || top.depth <= 0) return;
    // Differences are taken in 64 bits and cut back by c, as points near the viewer can project to
    // very large coordinates.
    const int64_t a = std::llabs(int64_t{top.x} - foot.x), b = std::llabs(int64_t{top.y} - foot.y);
    const auto c = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    pic_key_scaled(sprite_slot(slot), c(foot.x - a), c(foot.y - b), c(foot.x + a), foot.y);
}

bool in_front(float x, float y, float z) {
    // Called for what it leaves in view_point, so no other projection may come between this line
    // and the next.
    battle_project_point(x, y, z);
    return view_point.z > 0;
}

void draw_mesh_with(const BattleScene& s, int32_t texture_slot, int32_t mesh, float x, float z) {
    mesh_texture_slot = texture_slot;
    if (has_pixels(sprite_slot(texture_slot)) && in_front(x, 0, z))
        model_pack_draw_mesh(s.model_pack.get(), mesh, x, 0, z);
}

// Draws the objects of one grid column. The object number sits in the cell above its lowest four
// bits: 1 to 9 are meshes, 10 to 15 upright pictures, and 0 is nothing.
void draw_objects(const BattleScene& s, int32_t c) {
    static constexpr float cluster_x[5] = {0, 0, -50, 50, 50};
    static constexpr float cluster_z[5] = {-25, 25, 0, 0, 50};
    for (int32_t row = 0; row < GRID_ROWS; ++row) {
        const int32_t k = (battle_grid_get(row, c) & CELL_OBJECT_MASK) >> 4;
        float x = static_cast<float>((row - 8) * 60);
        const float z = static_cast<float>((c - 9) * 60);
        if (k >= 1 && k <= 9) {
            int32_t mesh = k;
            // On this terrain objects 1 and 2 share mesh 1, moved half a cell to either side.
            if (s.terrain == 12 && (k == 1 || k == 2)) {
                x += k == 1 ? -30.0f : 30.0f;
                mesh = 1;
            }
            // Object 3 takes slot 82 if at least three tiles are present, and the common object
            // texture otherwise.
            const int32_t slot = s.terrain == 23
                                     ? OBJECT_TEXTURE_SLOT
                                     : (k - 1 < tile_count ? k + 79 : OBJECT_TEXTURE_SLOT);
            draw_mesh_with(s, slot, mesh, x, z);
            // This terrain draws a second mesh at the same place, with a texture slot of its own.
            if (s.terrain == 23) draw_mesh_with(s, k + 80, k + 2, x, z);
        } else if (k >= 10 && k <= 12) {
            billboard(15 + k - 10, x, z, 20);
        } else if (k == 14) {
            billboard(11, x, z, 25);
        } else if (k == 13 || k == 15) {
            for (int i = 0; i < 5; ++i)
                billboard(k == 13 ? 13 : 11, x + cluster_x[i], z + cluster_z[i], 25);
        }
    }
}

void draw_trails(BattleScene& s) {
    for (SoldierRecord& e : s.effects) {
        if (e.figures <= 0) continue;
        // Runs from the oldest point down, so each is copied before it is overwritten. The history
        // moves once per call, and also when the picture is missing, so the trail's length follows
        // the number of frames drawn.
        for (int h = 4; h > 0; --h) {
            e.fig_x[h] = e.fig_x[h - 1];
            e.fig_z[h] = e.fig_z[h - 1];
            e.fig_y[h] = e.fig_y[h - 1];
        }
        e.fig_x[0] = e.pos.x;
        e.fig_z[0] = e.pos.z;
        e.fig_y[0] = e.pos.y;
        const Picture16* pic = sprite_slot(EFFECT_PICTURE_SLOT + e.mode);
        if (!has_pixels(pic)) continue;
        for (int h = 0; h < 5; ++h) {
            // A point parked on all three axes has not been filled yet.
            if (e.fig_x[h] == TRAIL_PARKED && e.fig_y[h] == TRAIL_PARKED &&
                e.fig_z[h] == TRAIL_PARKED)
                continue;
            const FloatPoint p = project_float(e.fig_x[h], e.fig_y[h], e.fig_z[h]);
            if (p.depth <= 0) continue;
            // Older points are drawn smaller: at depth 100 the newest has a scale of 0.3125 and
            // the next 0.1875.
            float sc = std::min((2.5f - static_cast<float>(h)) / 4 * 100 / (p.depth + 100), 0.5f);
            if (e.figures >= EFFECT_FLYING) sc /= 2;
            const float w = static_cast<float>(pic->width) * sc,
                        ht = static_cast<float>(pic->height) * sc;
            add_rect(pic, p.x - w, p.y - ht, p.x + w, p.y + ht);
        }
    }
}

void draw_number(int32_t n, int32_t x1, int32_t x2, int32_t y) {
    n = std::clamp(n, 0, 99);
    // A zero tens digit is left out: 7 shows only its units at x2, while 0 still shows one digit.
    if (n / 10 != 0) pic_put(&hp_digits[n / 10], x1, y);
    pic_put(&hp_digits[n % 10], x2, y);
}

}  // namespace

// Folds the eight facings into the four picture columns; values outside 1 to 8 take column 0.
int32_t facing_column(int32_t facing) {
    switch (facing) {
    case 6:
    case 7:
    case 8: return 0;
    case 2:
    case 3:
    case 4: return 1;
    case 5: return 2;
    case 1: return 3;
    default: return 0;
    }
}

int32_t ground_scroll(int32_t terrain, int32_t frame) {
    const bool water = terrain == 6 || terrain == 14 || terrain == 16 || terrain == 31;
    // Runs 0, 6, up to 54 and starts again. The next step would be 60, exactly one cell, so the
    // restart falls on the same grid of tiles.
    return water ? (frame % 10) * 6 : 0;
}

int32_t ground_tile_slot(int32_t t) {
    // Numbers outside 0 to 14, and tiles without a picture, fall back to the first ground picture.
    if (t < 0 || t > 14) return GROUND_SLOT;
    const Picture16* pic = sprite_slot(GROUND_SLOT + t);
    return has_pixels(pic) ? GROUND_SLOT + t : GROUND_SLOT;
}

int32_t troop_figure_pose(const SoldierRecord& r, int32_t f) {
    int32_t pose = POSE_STAND;
    if (r.fig_state[f] < 0) pose = POSE_HIT;
    // Checked after the hit pose and so replaces it: a figure with its timer at 11 to 19 strikes
    // even while its state is negative.
    if (r.attack_timer[f] > 10 && r.attack_timer[f] < 20) pose = POSE_STRIKE;
    return pose;
}

void draw_ground(BattleScene& s) {
    // The corners stay one texel inside the 256 x 256 picture. They pair with cx and cz below, u
    // following x and v following z, so the two sets must keep the same order.
    static constexpr int32_t corner_u[4] = {1, 1, 254, 254};
    static constexpr int32_t corner_v[4] = {1, 254, 254, 1};
    const float scroll = static_cast<float>(ground_scroll(s.terrain, s.frame));
    for (int32_t c = 0; c < GRID_COLS; ++c) {
        const float z0 = static_cast<float>((c - 9) * 60 - 30) + scroll, z1 = z0 + 60;
        // Begins at -7, before the first row draw_objects visits, so the ground reaches past the
        // grid; battle_grid_get is asked for those rows too.
        for (int32_t r = -7; r <= 23; ++r) {
            const float x0 = static_cast<float>((r - 8) * 60 - 30) + scroll, x1 = x0 + 60;
            const float cx[4] = {x0, x0, x1, x1}, cz[4] = {z0, z1, z1, z0};
            int32_t sx[4], sy[4];
            bool drawn = true;
            // One corner too near or behind drops the whole tile. The loop stops there and leaves
            // the later corners unset, which is why the tile must be skipped.
            for (int i = 0; i < 4 && drawn; ++i) {
                const ScreenPoint p = battle_project_point(cx[i], 0, cz[i]);
                drawn = p.depth >= 1;
                sx[i] = p.x;
                sy[i] = p.y;
            }
            if (!drawn) continue;
            poly_textured(4, sx, sy, corner_u, corner_v,
                          ground_tile_slot(battle_grid_get(r, c) & CELL_GROUND_MASK));
        }
    }
    mesh_texture_slot = 120;
}

void draw_battle(BattleScene& s) {
    // Drawing a commander can put it back on a later column: it is drawn once all the same.
    bool leader_drawn[2] = {false, false};
    // Columns are painted in rising order, and within a column troops come first, then commanders,
    // then objects. Changing either order changes what covers what.
    for (int32_t c = 0; c < GRID_COLS; ++c) {
        for (int32_t k = 0; k < SCENE_TROOPS; ++k) {
            const SoldierRecord& r = s.soldiers[k];
            // Troops 0 to 9 use sprite set 1 and the later ones set 3; sets 0 and 2 belong to the
            // commanders.
            if (r.col == c && r.figures > 0) draw_troop(s, r, k < 10 ? 1 : 3);
        }
        for (int32_t k = LEADER_A; k <= LEADER_B; ++k)
            if (!leader_drawn[k - LEADER_A] && s.soldiers[k].figures > 0 &&
                s.soldiers[k].col == c) {
                draw_leader(s, k);
                leader_drawn[k - LEADER_A] = true;
            }
        draw_objects(s, c);
    }
    draw_trails(s);
    if (s.b_special_active) {
        const SoldierRecord& r = s.soldiers[LEADER_B];
        // The start is kept in units of ten frames: a start of 12 at frame 125 gives step 5. The
        // position is the one draw_leader stored, so this has to follow the column loop.
        special_attack_step(s, LEADER_B, s.frame - s.b_special_start * 10, s.b_category,
                            s.b_char_id, s.b_level, r.pos.x, r.pos.y, r.pos.z);
    }
    if (s.a_special_active) {
        const SoldierRecord& r = s.soldiers[LEADER_A];
        special_attack_step(s, LEADER_A, s.frame - s.a_special_start * 10, s.a_category,
                            s.a_char_id, s.a_level, r.pos.x, r.pos.y, r.pos.z);
    }
    s.sprite_particles->draw();
}

void battle_hud_draw(BattleScene& s) {
    // The clip rectangle is not put back afterwards, so later drawing inherits it.
    set_clip_rect(0, 0, GAME_AREA_WIDTH, GAME_AREA_HEIGHT);
    Picture16* left = sprite_slot(PANEL_LEFT_SLOT);
    Picture16* right = sprite_slot(PANEL_RIGHT_SLOT);
    // The panels sit in the bottom corners and the numbers are placed relative to them. A missing
    // panel counts as size 0, and its numbers are still drawn.
    const int32_t ly = GAME_AREA_HEIGHT - (left ? left->height : 0);
    const int32_t rx = GAME_AREA_WIDTH - (right ? right->width : 0);
    const int32_t ry = GAME_AREA_HEIGHT - (right ? right->height : 0);
    if (left) pic_put_key(left, 0, ly);
    if (right) pic_put_key(right, rx, ry);
    int32_t a = 0, b = 0;
    for (int32_t k = 0; k < 10; ++k) {
        // Negative counts are taken as 0 so that they do not lower the side's total.
        a += std::max(s.soldiers[k].figures, 0);
        b += std::max(s.soldiers[k + 10].figures, 0);
    }
    draw_number(s.soldiers[LEADER_A].figures, 56, 72, ly + 35);
    draw_number(a, 15, 31, ly + 119);
    draw_number(s.soldiers[LEADER_B].figures, rx + 37, rx + 53, ry + 35);
    draw_number(b, rx + 84, rx + 100, ry + 117);
}

// Lowers each channel by n in 5-bit steps, in place. A negative n brightens. Channels stop at
// their limits, so darkening and then brightening by the same n does not bring back what was cut
// off.
void pic_darken(Picture16* pic, int32_t n) {
    if (!has_pixels(pic)) return;
    const int32_t gn = green_bits == 6 ? 2 * n : n;
    const int32_t rmax = (1 << red_bits) - 1, gmax = (1 << green_bits) - 1,
                  bmax = (1 << blue_bits) - 1;
    for (int64_t i = 0, e = int64_t{pic->width} * pic->height; i < e; ++i) {
        const uint32_t p = pic->pixels[i];
        // The channel is made signed before subtracting; unsigned, 10 - 15 would wrap to a huge
        // number instead of being clamped to 0.
        const int32_t r =
            std::clamp(static_cast<int32_t>((p & red_mask) >> red_shift) - n, 0, rmax);
        const int32_t g =
            std::clamp(static_cast<int32_t>((p & green_mask) >> green_shift) - gn, 0, gmax);
        const int32_t b = std::clamp(static_cast<int32_t>(p & blue_mask) - n, 0, bmax);
        pic->pixels[i] = static_cast<uint16_t>((r << red_shift) | (g << green_shift) | b);
    }
}

// Pixels of 0 are raised like the others, so a texture brightened this way no longer has the zero
// texels that poly_textured_key skips.
void pic_brighten(Picture16* pic, int32_t n) { pic_darken(pic, -n); }

void pic_copy_pixels(Picture16* pic, const Picture16* source) {
    if (!pic || !source || pic == source) return;
    // The target's offsets are kept across the copy, so it takes the source's pixels but stays at
    // its own place.
    const int32_t x_offset = pic->x_offset, y_offset = pic->y_offset;
    pic_copy(pic, source);
    pic->x_offset = x_offset;
    pic->y_offset = y_offset;
}

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t round_nearest(float x) { return float_to_i32(std::nearbyint(x)); }
