/*
 * Prepares and runs one fight whose result is already known. battle_setup copies and clamps the
 * input block into the scene, then places leaders and troops from those values, so it must come
 * before the first battle_scene_update. Each update marks the grid, lets every record with figures
 * move, aim and walk, fires the volleys, steps effects and camera, advances the clock and tests
 * for the end. Records 0-9 are side A's troops and 10-19 side B's, with the two leaders after
 * them. Targets, engaged flags and attack timers carry the melee from one frame to the next.
 */
#include "battle_scene/behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle_scene/battle_field.h"
#include "battle_scene/camera.h"
#include "battle_scene/grid_walk.h"
#include "battle_scene/model_packs.h"
#include "battle_scene/particles.h"
#include "battle_scene/scene_records.h"
#include "combat/battle_scene_input.h"
#include "media/cd_player.h"
#include "media/sound_control.h"
#include "ui/options.h"

namespace {

// Offsets of the formation points before rotation, read in pairs: figure 4 stands at x 10, z 10.
// move_figures turns each pair by the record's facing angle.
constexpr float figure_offset_x[SOLDIER_FIGURES] = {0, 0, -10, 10, 10, -10, -10, 10, 0, 0};
constexpr float figure_offset_z[SOLDIER_FIGURES] = {-5, 5, 0, 0, 10, -10, 10, -10, -15, 15};

// The comparison is unsigned, so an input with its top bit set becomes the limit instead of a
// negative count: 0xFFFFFFFF with limit 10 gives 10.
int32_t clamp_count(uint32_t v, int32_t limit) {
    return static_cast<int32_t>(std::min<uint32_t>(v, static_cast<uint32_t>(limit)));
}

// Valid for troop records 0-19 only; record 13 reads entry 3 of side B. Leaders go through
// soldier_after_count.
int32_t troop_after(const BattleScene& s, int32_t k) {
    return k < 10 ? s.a_troops_after[k] : s.b_troops_after[k - 10];
}

// Sets the troops of one side from its before counts, placed in ranks on rows centred on row 8.
void place_troops(BattleScene& s, int32_t first, bool side_a) {
    const auto& before = side_a ? s.a_troops_before : s.b_troops_before;
    const int32_t n = static_cast<int32_t>(
        std::count_if(before.begin(), before.end(), [](int32_t c) { return c != 0; }));
    int32_t rank = 0;
    for (int32_t u = 0; u < 10; ++u) {
        SoldierRecord& r = s.soldiers[first + u];
        // The rank advances only past troops with figures, so empty ones leave no gap in the
        // ranks. An empty troop still gets the next rank's row, which does not matter because the
        // update skips records without figures.
        const int32_t row = troop_row(rank, n);
        if (before[u] != 0) ++rank;
        const int32_t c = side_a ? 13 + rand_below(4) : 5 - rand_below(4);
        r.figures = before[u];
        r.mode = side_a ? s.a_troop_mode : s.b_troop_mode;
        r.row = r.prev_row = row;
        r.col = r.prev_col = c;
        // The first target and the home cell lie one column nearer the enemy than the start: side
        // A's troop at column 14 gets 13, side B's at column 4 gets 5.
        r.target_row = r.home_row = row;
        r.target_col = r.home_col = side_a ? c - 1 : c + 1;
        // With the counter at 10, walk() takes a new step on the first update for any step length
        // up to 11.
        r.step_frame = 10;
        r.engaged = 0;
        r.shots = 0;
    }
}

void place_leader(SoldierRecord& r, int32_t figures, int32_t mode, int32_t col,
                  int32_t target_col) {
    r.figures = figures;
    r.mode = mode;
    r.row = r.prev_row = 8;
    r.col = r.prev_col = col;
    r.target_row = 8;
    r.target_col = target_col;
    // Commanders return to where they started once the fighting is over.
    r.home_row = 8;
    r.home_col = col;
    r.engaged = 0;
    r.shots = 0;
}

// The first record of [first, first + 10) above its after count, searched downwards from `start`
// with wrap-around; -1 when none.
int32_t troop_in_reach(const BattleScene& s, int32_t first, int32_t start) {
    // The start must lie inside the ten records. With first 10 and start 13 the order is 13, 12,
    // 11, 10, 19 and so on down to 14.
    int32_t j = start;
    for (int32_t tries = 0; tries < 10; ++tries) {
        if (s.soldiers[j].figures > troop_after(s, j)) return j;
        if (--j < first) j = first + 9;
    }
    return -1;
}

// A troop starts at the enemy troop with its own number and turns to the enemy leader only when no
// troop can still lose figures; -1 means nothing is left to fight. A leader scans the enemy troops
// upwards from the lowest number and falls back to the other leader whatever its count, so a
// leader never gets -1.
int32_t choose_target(const BattleScene& s, int32_t k) {
    if (k < 10) {
        const int32_t t = troop_in_reach(s, 10, k + 10);
        if (t >= 0) return t;
        return s.soldiers[LEADER_B].figures > s.b_leader_after ? LEADER_B : -1;
    }
    if (k < SCENE_TROOPS) {
        const int32_t t = troop_in_reach(s, 0, k - 10);
        if (t >= 0) return t;
        return s.soldiers[LEADER_A].figures > s.a_leader_after ? LEADER_A : -1;
    }
    const int32_t first = k == LEADER_A ? 10 : 0;
    for (int32_t j = first; j < first + 10; ++j)
        if (s.soldiers[j].figures > troop_after(s, j)) return j;
    return k == LEADER_A ? LEADER_B : LEADER_A;
}

// Interpolates the position along the step; the fraction never passes the cell reached.
void place_on_step(SoldierRecord& r) {
    // A length below 1 would divide by zero in the two interpolations below.
    if (r.step_length < 1) r.step_length = 1;
    const int32_t f = std::clamp(r.step_frame, 0, r.step_length);
    const float y = (r.mode & 1) ? 30.0f : 0.0f;
    // The cell offset is multiplied before the integer division, which keeps the fraction: from
    // row 8 to row 9 at frame 5 of 10, x is 0 + 60 * 5 / 10 = 30.
    const int32_t x = (r.prev_row - 8) * 60 + (r.row - r.prev_row) * 60 * f / r.step_length;
    const int32_t z = (r.prev_col - 9) * 60 + (r.col - r.prev_col) * 60 * f / r.step_length;
    r.pos = {static_cast<float>(x), static_cast<float>(z), y};
}

// The formation figures: each stands on its point or swings at its victim. True when one swung.
bool move_figures(BattleScene& s, SoldierRecord& r) {
    // Relies on place_on_step and facing_angle_of having run this frame. The target and engaged
    // flag are those left by the previous frame, since aiming comes afterwards.
    const float x = r.pos.x, z = r.pos.z, y = r.pos.y;
    const float ca = std::cos(r.facing_angle), sa = std::sin(r.facing_angle);
    bool swung = false;
    for (int32_t f = 0; f < SOLDIER_FIGURES; ++f) {
        const float fx = x + figure_offset_x[f] * ca - figure_offset_z[f] * sa;
        const float fz = z + figure_offset_x[f] * sa + figure_offset_z[f] * ca;
        float px = fx, pz = fz;
        const int32_t t = r.target;
        // A negative state holds the figure on its formation point and counts up by one a frame
        // with its attack timer stopped; battle_troop_count_step sets this pause. Otherwise a
        // figure swings only if its own record has mode 0, the victim's mode is not 1, and its
        // timer has not passed 30.
        if (r.fig_state[f] < 0) {
            r.fig_state[f] += 1;
        } else if (r.engaged && t >= 0 && t < SCENE_SOLDIERS && s.soldiers[t].mode != 1 &&
                   r.mode == 0 && s.soldiers[t].figures > 0 && r.attack_timer[f] <= 30) {
            const SoldierRecord& victim = s.soldiers[t];
            // Tested before the timer advances, so the sound comes once per swing, on the frame
            // after figure 0 has reached its victim.
            if (f == 0 && r.attack_timer[0] == 10) se_play(0x217);
            // Each figure strikes the victim figure with its own number, or the last one when the
            // victim has fewer: figure 7 against 3 figures picks 2. The test above ensures at
            // least one figure, so the index cannot go negative.
            const int32_t l =
                std::min(f < victim.figures ? f : victim.figures - 1, SOLDIER_FIGURES - 1);
            // The scatter is drawn once, at the start of a swing, so the point struck does not
            // shake from frame to frame.
            if (r.attack_timer[f] == 0) {
                r.jitter_x[f] = static_cast<float>(rand_below(10) - 5);
                r.jitter_z[f] = static_cast<float>(rand_below(10) - 5);
            }
            // Leaders never pass through move_figures, so their figure positions are not kept up
            // to date and the record's own position is used.
            const float ax = (t >= SCENE_TROOPS ? victim.pos.x : victim.fig_x[l]) + r.jitter_x[f];
            const float az = (t >= SCENE_TROOPS ? victim.pos.z : victim.fig_z[l]) + r.jitter_z[f];
            const int32_t timer = ++r.attack_timer[f];
            // Ten frames out, ten at the victim, then the way back: timer 5 is halfway there and
            // timer 25 halfway home.
            if (timer <= 10) {
                px = fx + (ax - fx) * static_cast<float>(timer) / 10;
                pz = fz + (az - fz) * static_cast<float>(timer) / 10;
            } else if (timer <= 20) {
                px = ax;
                pz = az;
            } else {
                px = ax + (fx - ax) * static_cast<float>(timer - 20) / 10;
                pz = az + (fz - az) * static_cast<float>(timer - 20) / 10;
            }
            swung = true;
        }
        r.fig_x[f] = px;
        r.fig_z[f] = pz;
        r.fig_y[f] = y;
    }
    return swung;
}

void aim_at_target(BattleScene& s, int32_t k, int32_t chosen) {
    SoldierRecord& r = s.soldiers[k];
    // An engaged record keeps the opponent it is fighting while its heading below follows the new
    // choice. A choice of -1 always replaces the target.
    if (!r.engaged || chosen < 0) r.target = chosen;
    int32_t row = r.row, col = r.col;
    if (chosen >= 0) {
        row = s.soldiers[chosen].row;
        col = s.soldiers[chosen].col;
    }
    // A target in the record's own cell gives no direction, so a neighbouring cell is drawn at
    // random.
    if (row == r.row && col == r.col) {
        row += rand_below(3) - 1;
        col += rand_below(3) - 1;
    }
    // From tick 51, during the closing countdown or without a living target, the record heads
    // home. This comes last so that it overrides the choices above.
    if (s.tick > 50 || s.end_countdown > 0 || r.target < 0 || chosen < 0 ||
        s.soldiers[chosen].figures <= 0) {
        row = r.home_row;
        col = r.home_col;
    }
    // The random neighbour can lie off the field: row 0 minus 1 is brought back to 0.
    soldier_dir_to(r, std::clamp(row, 0, GRID_ROWS - 1), std::clamp(col, 0, GRID_COLS - 1));
}

// A step of length 10 counts frames 0 to 9, and the next step is taken on the call that finds 9.
void walk(SoldierRecord& r) {
    if (r.step_frame >= r.step_length - 1) {
        battle_soldier_walk_step(r);
        r.step_frame = 0;
    } else {
        r.step_frame += 1;
    }
}

// One frame of a side's volley: the running record fires one shot a frame at its target.
void volley_step(BattleScene& s, bool side_a) {
    // References let one body serve both sides; the writes below go straight to the scene's volley
    // state.
    int32_t& active = side_a ? s.volley_a_active : s.volley_b_active;
    int32_t& record = side_a ? s.volley_a_record : s.volley_b_record;
    int32_t& count = side_a ? s.volley_a_count : s.volley_b_count;
    const int32_t first = side_a ? 0 : 10;
    if (!active) {
        // The lowest-numbered engaged troop with a target is taken and fires in this same frame.
        // Leaders are outside the searched range.
        for (int32_t j = first; j < first + 10; ++j) {
            const SoldierRecord& r = s.soldiers[j];
            if (r.target >= 0 && r.engaged && r.shots < 20) {
                active = 1;
                record = j;
                count = 0;
                break;
            }
        }
        if (!active) return;
    }
    SoldierRecord& r = s.soldiers[record];
    const int32_t t = r.target;
    // count limits the volley to one frame per figure: a troop of 6 fires on counts 0 to 5 and the
    // next call closes the volley. Clearing the shots then makes the troop eligible again.
    if (!(count < r.figures && r.shots < 20 && t >= 0 && t < SCENE_SOLDIERS && r.engaged)) {
        active = 0;
        r.shots = 0;
        return;
    }
    if (battle_effect_spawn(s, record, t, side_a ? 1 : 0, EFFECT_SHOT)) r.shots += 1;
    const int32_t leader = side_a ? LEADER_B : LEADER_A;
    const SoldierRecord& tgt = s.soldiers[t];
    // Once the target has reached its final count, both counters go to 20, so the next call ends
    // the volley.
    if ((t < SCENE_TROOPS && tgt.figures <= troop_after(s, t)) ||
        (t == leader && tgt.figures <= soldier_after_count(s, leader))) {
        count = 20;
        r.shots = 20;
    }
    // Side A's volley takes the camera only when nothing else holds it and no special attack runs.
    // Side B's takes it only when leader A is the target, on every twentieth frame.
    if (side_a) {
        if (camera_focus == -1 && !s.a_special_active && !s.b_special_active) camera_focus = record;
    } else if (s.frame % 20 == 0 && t == LEADER_A) {
        camera_focus = LEADER_A;
    }
    count += 1;
}

bool every_count_final(const BattleScene& s) {
    for (int32_t k = 0; k < SCENE_SOLDIERS; ++k)
        if (s.soldiers[k].figures > soldier_after_count(s, k)) return false;
    return true;
}

// Leaders are left out because choose_target always gives them a target, which would keep this
// from ever being true.
bool nobody_has_a_target(const BattleScene& s) {
    for (int32_t k = 0; k < SCENE_TROOPS; ++k)
        if (s.soldiers[k].target >= 0 && s.soldiers[k].figures > 0) return false;
    return true;
}

}  // namespace

int32_t category_mode(int32_t c) {
    if (c >= 13 && c <= 16) return 2;
    if (c >= 17 && c <= 19) return 1;
    return 0;
}

// A tick is ten frames, so a length of 7 lasts 70 frames. Categories outside the listed ranges, 0
// included, get 2.
int32_t special_length_for(int32_t c) {
    if (c >= 1 && c <= 4) return 7;
    if (c >= 13 && c <= 16) return 25;
    if ((c >= 17 && c <= 19) || (c >= 24 && c <= 26)) return 3;
    if ((c >= 20 && c <= 23) || c == 27) return 5;
    return 2;
}

int32_t soldier_after_count(const BattleScene& s, int32_t k) {
    if (k >= 0 && k < SCENE_TROOPS) return troop_after(s, k);
    if (k == LEADER_A) return s.a_leader_after;
    if (k == LEADER_B) return s.b_leader_after;
    return 0;
}

// With three troops the ranks 0, 1 and 2 give rows 5, 7 and 9. The clamp matters for a full side:
// with eight troops, rank 8 would give row 16 and is held at 15.
int32_t troop_row(int32_t rank, int32_t n) {
    return std::clamp(2 * rank - n + 8, 0, GRID_ROWS - 1);
}

float facing_angle_of(const SoldierRecord& r) {
    const int32_t a = (r.facing >= 0 && r.facing <= 8) ? r.facing : 0;
    const int32_t b = (r.prev_facing >= 0 && r.prev_facing <= 8) ? r.prev_facing : 0;
    if (a == b) return direction_angles[a];
    const float A = direction_angles[a];
    float B = direction_angles[b];
    // The turn between directions 8 and 1 crosses the end of the circle, so the start angle is
    // replaced by one that leads the short way round.
    if (a == 1 && b == 8) B = -3.141592f / 4;
    if (a == 8 && b == 1) B = 6.283184f;
    // Callers may come here before place_on_step has corrected the length, so zero is guarded
    // against again.
    const int32_t len = std::max(r.step_length, 1);
    return B +
           (A - B) * static_cast<float>(std::clamp(r.step_frame, 0, len)) / static_cast<float>(len);
}

void battle_setup(BattleScene& s, int32_t terrain) {
    const BattleSceneInput& in = battle_input_block;
    s.a_leader_mode = s.a_troop_mode = s.b_leader_mode = s.b_troop_mode = 0;
    s.terrain = terrain;
    s.sprite_particles->particles_reset();
    s.sprite_particles->enabled = 1;

    char name[32];
    std::snprintf(name, sizeof name, "BBG%02d.k", terrain);
    s.model_pack = std::make_unique<ModelPack>();
    model_pack_read(s.model_pack.get(), btsrc_path(name));
    // A terrain without its field file has an empty field, not the previous fight's.
    battle_grid_alloc();
    std::snprintf(name, sizeof name, "MAP%02d.dat", terrain);
    battle_grid_load(btsrc_path(name));

    s.a_level = static_cast<int32_t>(std::min<uint32_t>(in.level_a, 9999));
    s.b_level = static_cast<int32_t>(std::min<uint32_t>(in.level_b, 9999));
    const auto copy_side = [](const BattleSceneSide& side, int32_t& id, int32_t& before,
                              int32_t& after, int32_t& category, int32_t& troop_class,
                              int32_t& troop_category) {
        id = static_cast<int32_t>(side.character_id & 0xFFFF);
        before = clamp_count(side.leader_hp_before, LEADER_FIGURE_LIMIT);
        // Limiting the after value to the before value keeps a count from rising: 300 before and
        // 400 after is stored as 300 and 300.
        after = std::min(clamp_count(side.leader_hp_after, LEADER_FIGURE_LIMIT), before);
        category = clamp_count(side.category, 9999);
        troop_class = static_cast<int32_t>(side.troop_class & 0xFFFF);
        troop_category = clamp_count(side.troop_category, 9999);
    };
    copy_side(in.side_a, s.a_char_id, s.a_leader_before, s.a_leader_after, s.a_category,
              s.a_troop_class, s.a_troop_category);
    copy_side(in.side_b, s.b_char_id, s.b_leader_before, s.b_leader_after, s.b_category,
              s.b_troop_class, s.b_troop_category);
    s.a_leader_mode = category_mode(s.a_category);
    s.a_troop_mode = category_mode(s.a_troop_category);
    s.b_leader_mode = category_mode(s.b_category);
    s.b_troop_mode = category_mode(s.b_troop_category);

    s.point_particles->particles_reset();
    // Nothing of the last fight's records (targets, facings, steps, positions) carries over.
    for (SoldierRecord& r : s.soldiers) r.clear();
    for (SoldierRecord& r : s.effects) r.clear();
    camera_focus = camera_prev_focus = -1;
    // Ten counts a side: eight soldiers and two words that are always 0.
    const auto counts = [](const BattleSceneSide& side, std::array<int32_t, 10>& before,
                           std::array<int32_t, 10>& after) {
        uint32_t b[10], a[10];
        std::copy(std::begin(side.soldier_hp_before), std::end(side.soldier_hp_before), b);
        std::copy(std::begin(side.zero_before), std::end(side.zero_before), b + 8);
        std::copy(std::begin(side.soldier_hp_after), std::end(side.soldier_hp_after), a);
        std::copy(std::begin(side.zero_after), std::end(side.zero_after), a + 8);
        for (int32_t u = 0; u < 10; ++u) {
            before[u] = clamp_count(b[u], TROOP_FIGURE_LIMIT);
            // Both values are capped before they are compared, so a soldier going from 25 to 12
            // shows 10 figures before and after and loses none.
            after[u] = std::min(clamp_count(a[u], TROOP_FIGURE_LIMIT), before[u]);
        }
    };
    counts(in.side_a, s.a_troops_before, s.a_troops_after);
    counts(in.side_b, s.b_troops_before, s.b_troops_after);

    s.volley_a_active = s.volley_b_active = 0;
    s.volley_a_record = s.volley_b_record = -1;
    s.volley_a_count = s.volley_b_count = 0;
    // These are ticks, not frames: a draw of 0 opens side A's window at tick 5, which is frame 50,
    // after the opening camera sweep.
    s.a_special_start = rand_below(10) + 5;
    s.b_special_start = rand_below(10) + 6;
    s.end_countdown = s.frame = s.tick = 0;
    battle_input_block.finished = 0;

    // Placement reads the counts and modes set above and must follow the clearing of the records,
    // which would wipe it.
    place_leader(s.soldiers[LEADER_A], s.a_leader_before, s.a_leader_mode, 12, 11);
    place_troops(s, 0, true);
    place_leader(s.soldiers[LEADER_B], s.b_leader_before, s.b_leader_mode, 6, 7);
    place_troops(s, 10, false);
    for (int32_t i = 0; i < SCENE_EFFECTS; ++i) effect_park(s, i);
    s.a_special_length = special_length_for(s.a_category);
    s.b_special_length = special_length_for(s.b_category);
    s.a_special_active = s.b_special_active = 0;
    battle_camera_points(s);
}

void battle_scene_update(BattleScene& s) {
    // The window includes its first tick and excludes its end: start 8 with length 7 covers ticks
    // 8 to 14.
    s.a_special_active =
        s.tick >= s.a_special_start && s.tick - s.a_special_start < s.a_special_length;
    s.b_special_active =
        s.tick >= s.b_special_start && s.tick - s.b_special_start < s.b_special_length;
    // Each test holds in the tick before the window and in all ticks after it. Side A's is asked
    // first, so leader B gets the focus only while A's test fails.
    if (s.tick >= s.a_special_start - 1 && !s.a_special_active)
        camera_focus = LEADER_A;
    else if (s.tick >= s.b_special_start - 1 && !s.b_special_active)
        camera_focus = LEADER_B;

    // All marks are rebuilt before any record moves, so the whole movement loop starts from one
    // picture of the field.
    battle_grid_clear_marks();
    static constexpr int32_t cell_marks[4] = {CELL_MARK_SIDE_A, CELL_MARK_SIDE_B,
                                              CELL_MARK_LEADER_A, CELL_MARK_LEADER_B};
    for (int32_t k = 0; k < SCENE_SOLDIERS; ++k) {
        const SoldierRecord& r = s.soldiers[k];
        if (r.figures <= 0) continue;
        const int32_t mark = cell_marks[k < 10 ? 0 : k < SCENE_TROOPS ? 1 : k - 18];
        // A record between two cells occupies just one of them: the old cell up to step frame 5,
        // the new one from 6.
        if (r.step_frame > 5)
            battle_grid_mark(r.row, r.col, mark);
        else
            battle_grid_mark(r.prev_row, r.prev_col, mark);
    }

    for (int32_t k = 0; k < SCENE_SOLDIERS; ++k) {
        SoldierRecord& r = s.soldiers[k];
        if (r.figures <= 0) continue;
        if (r.flash < 0) r.flash += 1;
        place_on_step(r);
        r.facing_angle = facing_angle_of(r);
        bool swung = false;
        if (k < SCENE_TROOPS) swung = move_figures(s, r);
        if (!swung) {
            // Without a swing the melee is over and the timers restart from 0. Leaders never
            // swing, so volley_step and the camera see them engaged only if the flag is set again
            // later in the frame.
            r.engaged = 0;
            for (int32_t& t : r.attack_timer) t = 0;
        }
        aim_at_target(s, k, choose_target(s, k));
        if (k < SCENE_TROOPS) walk(r);
    }
    SoldierRecord& la = s.soldiers[LEADER_A];
    SoldierRecord& lb = s.soldiers[LEADER_B];
    // A leader stands still during its own special attack unless its mode is 2.
    if (la.figures > 0 && (!s.a_special_active || la.mode == 2)) walk(la);
    if (lb.figures > 0 && (!s.b_special_active || lb.mode == 2)) walk(lb);

    // Released before the volleys run, so that side A's volley can claim the camera in the same
    // frame.
    if (s.frame % 50 == 0) camera_focus = -1;
    volley_step(s, true);
    volley_step(s, false);
    if (s.volley_b_active) {
        la.facing_angle = facing_angle_of(la);
        lb.facing_angle = facing_angle_of(lb);
    }
    battle_effect_update(s);
    battle_camera_sweep(s);

    s.frame += 1;
    if (s.frame % 10 == 0) {
        s.tick += 1;
        if (s.tick == 10) battle_camera_points(s);
    }

    // Tick 65 is reached after 650 frames. The flag is only ever set here; battle_setup clears it.
    if (s.tick >= 65 || la.figures <= 0 || lb.figures <= 0) battle_input_block.finished = 1;
    if (s.end_countdown > 0) {
        // The countdown starts at 1 and passes 50 on the fiftieth update after that, which leaves
        // time for the walk home.
        if (++s.end_countdown > 50) battle_input_block.finished = 1;
    } else if (every_count_final(s) || nobody_has_a_target(s)) {
        s.end_countdown = 1;
    }
    // The last frame shows the resolved fight, also when the scene ended by its time limit or
    // was skipped.
    if (battle_input_block.finished)
        for (int32_t k = 0; k < SCENE_SOLDIERS; ++k)
            s.soldiers[k].figures = std::min(s.soldiers[k].figures, soldier_after_count(s, k));
    battle_scene_music(s);
}

void battle_troop_count_step(BattleScene& s, int32_t side) {
    const bool a_strikes = side == LEADER_A;
    const int32_t first = a_strikes ? 10 : 0;
    // A step of 100 exceeds the ten-figure limit, so a side of equal or higher level brings each
    // enemy troop to its final count in one call. A weaker side takes one figure per troop and
    // call, from 10 to 9.
    const int32_t step =
        a_strikes ? (s.a_level >= s.b_level ? 100 : 1) : (s.b_level >= s.a_level ? 100 : 1);
    for (int32_t j = first; j < first + 10; ++j) {
        SoldierRecord& r = s.soldiers[j];
        const int32_t after = troop_after(s, j);
        if (r.figures <= after) continue;
        r.figures = std::max(r.figures - step, after);
        // Each surviving figure of a troop that lost some pauses five frames more; repeated calls
        // add up.
        for (int32_t f = 0; f < r.figures && f < SOLDIER_FIGURES; ++f) r.fig_state[f] -= 5;
    }
    SoldierRecord& leader = s.soldiers[a_strikes ? LEADER_B : LEADER_A];
    const int32_t after = a_strikes ? s.b_leader_after : s.a_leader_after;
    if (leader.figures > after) leader.figures = after;
    leader.flash = -5;
}

void battle_scene_music(BattleScene& s) {
    if (cd_music_ok && option_bgm_off == 0) {
        bool restart = s.frame == 1;
        if (!restart) restart = cd_status() != battle_track;
        bool started = false;
        // A restart waits until the watchdog has run out, so a drive that has not yet reported the
        // track is not told to play it on every frame.
        if (restart && music_watchdog <= 0) {
            // The remainder gives tracks 2 to 11: character 37 plays track 9.
            battle_track = s.a_char_id % 10 + 2;
            cd_play(battle_track);
            music_watchdog = 500;
            started = true;
        }
        if (!started && music_watchdog > -1) --music_watchdog;
    }
    if (cd_music_ok && battle_input_block.finished) cd_stop();
}
